#include "scan_reader.h"

#include "exception.h"
#include "isolated_symbol_finder.h"
#include "scan_pages.h"
#include "symbol_thumbnail.h"

#include <QFile>

#include <exception>
#include <filesystem>
#include <utility>

TScanReader::TScanReader(TScanLimits limits, QObject* parent) : QObject(parent), FLimits(limits) {}

TScanReader::~TScanReader() {
    Cancel();
    if (FThread.joinable()) FThread.join();
}

void TScanReader::Read(std::vector<TScanInput> inputs) {
    {
        const std::lock_guard lock(FMutex);
        for (TScanInput& input : inputs)
            FQueue.push_back({std::move(input), FGeneration.load()});
        if (FRunning || FQueue.empty()) return;
        FRunning = true;
    }
    // A worker that found the queue empty has finished or is about to.
    if (FThread.joinable()) FThread.join();
    FThread = std::thread([this] { Run(); });
}

std::vector<QString> TScanReader::Cancel() {
    const std::lock_guard lock(FMutex);
    ++FGeneration;
    std::vector<QString> dropped;
    for (const TQueued& queued : FQueue)
        dropped.push_back(queued.Input.Name);
    FQueue.clear();
    return dropped;
}

void TScanReader::Run() {
    for (;;) {
        TQueued queued;
        {
            const std::lock_guard lock(FMutex);
            if (FQueue.empty()) {
                FRunning = false;
                return;
            }
            queued = std::move(FQueue.front());
            FQueue.pop_front();
        }
        ReadInput(queued);
    }
}

void TScanReader::ReadInput(const TQueued& queued) {
    const QString& name = queued.Input.Name;
    const std::string file = name.toStdString();
    const auto wanted = [&] { return queued.Generation == FGeneration.load(); };
    emit FileStarted(name);
    int pages = 0;
    int symbols = 0;
    bool stopped = false;
    QString pageError;
    const auto readPage = [&](int32_t page, const TGrayPage& picture) {
        if (!wanted()) {
            stopped = true;
            return false;
        }
        emit PageStarted(name, page);
        try {
            for (const TFoundSymbol& found : FindSymbolsIsolated(picture, file, page)) {
                emit SymbolRead({ScannedSymbol(file, page, found),
                                 SymbolThumbnail(picture, found.Corners)});
                ++symbols;
            }
        } catch (const Exception& error) {
            // The reader failed on this page alone: the file's other pages are read.
            if (pageError.isEmpty()) pageError = QString::fromUtf8(error.what());
        }
        ++pages;
        // Asked again so that a cancel stops before the next page is decoded.
        stopped = !wanted();
        return !stopped;
    };
    try {
        if (queued.Input.Picture)
            readPage(1, *queued.Input.Picture);
        else
            ReadScanFile(std::filesystem::path(QFile::encodeName(name).toStdString()), FLimits,
                         readPage);
        if (pageError.isEmpty())
            emit FileRead(name, pages, symbols, stopped);
        else
            emit FileFailed(name, pageError);
    } catch (const std::exception& error) {
        emit FileFailed(name, QString::fromUtf8(error.what()));
    } catch (...) {
        emit FileFailed(name, QStringLiteral("Unknown error."));
    }
}
