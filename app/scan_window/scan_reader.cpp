/*
 * One worker thread drains a queue of inputs held under FMutex: Read starts it when none is
 * running, and Run returns once it finds the queue empty. Each input gets its own TReaderStop,
 * published as FStop so Cancel can stop it from the UI thread while the worker keeps its own
 * reference. FGeneration counts the cancels and tags each queued input. ReadInput speaks only
 * through signals, so each input that starts ends in one FileRead or FileFailed.
 */
#include "scan_reader.h"

#include "exception.h"
#include "isolated_scan_file.h"
#include "isolated_symbol_finder.h"
#include "scan_source.h"
#include "symbol_thumbnail.h"

#include <QFile>

#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

TScanReader::TScanReader(TScanLimits limits, QObject* parent) : QObject(parent), FLimits(limits) {}

TScanReader::~TScanReader() {
    Cancel();
    // Cancel has emptied the queue, so the worker returns once the input it is reading stops, and
    // the join waits for nothing more.
    if (FThread.joinable()) FThread.join();
}

void TScanReader::Read(std::vector<TScanInput> inputs) {
    {
        const std::lock_guard lock(FMutex);
        for (TScanInput& input : inputs)
            FQueue.push_back({std::move(input), FGeneration.load()});
        // A running worker takes the new inputs from the queue itself; with no worker and nothing
        // queued, nothing is started.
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
    // Stops the input being read; the worker then reports it through ReadInput's usual signals and
    // finds the queue empty.
    if (FStop) FStop->Stop();
    std::vector<QString> dropped;
    for (const TQueued& queued : FQueue)
        dropped.push_back(queued.Input.Name);
    FQueue.clear();
    return dropped;
}

void TScanReader::Run() {
    for (;;) {
        TQueued queued;
        const auto stop = std::make_shared<TReaderStop>();
        {
            const std::lock_guard lock(FMutex);
            if (FQueue.empty()) {
                FRunning = false;
                // Cleared so that a Cancel while no input is being read stops nothing.
                FStop.reset();
                return;
            }
            queued = std::move(FQueue.front());
            FQueue.pop_front();
            // Stopped at once by a cancel that came since it was queued.
            if (queued.Generation != FGeneration.load()) stop->Stop();
            FStop = stop;
        }
        // Read outside the lock, so Read and Cancel are not held up while a file is read.
        ReadInput(queued, *stop);
    }
}

void TScanReader::ReadInput(const TQueued& queued, TReaderStop& stop) {
    const QString& name = queued.Input.Name;
    const std::string file = name.toStdString();
    emit FileStarted(name);
    int pages = 0;
    int symbols = 0;
    QString pageError;
    const auto keepError = [&](const std::string& error) {
        // The reader failed on this page alone: the file's other pages are read.
        if (pageError.isEmpty()) pageError = QString::fromUtf8(error);
    };
    try {
        if (queued.Input.Picture) {
            emit PageStarted(name, 1);
            try {
                const TGrayPage& picture = *queued.Input.Picture;
                for (const TFoundSymbol& found : FindSymbolsIsolated(picture, file, 1, &stop)) {
                    emit SymbolRead({ScannedSymbol(file, 1, found),
                                     SymbolThumbnail(picture, found.Corners), {}, {}});
                    ++symbols;
                }
            } catch (const Exception& error) {
                // An error that comes from being stopped is not the picture's fault and is not
                // reported.
                if (!stop.Stopped()) keepError(error.what());
            }
            // A picture stopped part-way counts as no pages read.
            pages = stop.Stopped() ? 0 : 1;
        } else {
            TIsolatedReading how;
            how.WithCuts = true;
            how.Stop = &stop;
            how.OnPageBegin = [&](int32_t page) { emit PageStarted(name, page); };
            ReadScanFileIsolated(
                std::filesystem::path(QFile::encodeName(name).toStdString()), FLimits,
                [&](TIsolatedPage page) {
                    if (page.Error) keepError(*page.Error);
                    for (size_t i = 0; i < page.Symbols.size(); ++i) {
                        // With WithCuts set the reader returns Cuts indexed alongside Symbols, so
                        // Cuts[i] is the piece of page around Symbols[i] that its thumbnail is
                        // drawn from.
                        const TSymbolCut& cut = page.Cuts[i];
                        emit SymbolRead({ScannedSymbol(file, page.Page, page.Symbols[i]),
                                         SymbolThumbnail(cut.Picture, cut.Corners), {}, {}});
                        ++symbols;
                    }
                    // A page is counted even when the barcode reader failed on it.
                    ++pages;
                },
                how);
        }
        // Any page error turns the whole file into FileFailed naming the first one; its symbols
        // have already been sent.
        if (pageError.isEmpty())
            emit FileRead(name, pages, symbols, stop.Stopped());
        else
            emit FileFailed(name, pageError);
    } catch (const std::bad_alloc&) {
        // Page 0 in the message: the fault belongs to no single page.
        emit FileFailed(name, QString::fromStdString(ReadFaultMessage(
                                  file, 0, "this program ran out of memory taking in its pages")));
    } catch (const std::exception& error) {
        emit FileFailed(name, QString::fromUtf8(error.what()));
    } catch (...) {
        emit FileFailed(name, QStringLiteral("未知错误。"));
    }
}
