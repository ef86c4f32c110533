// Reading scans off the UI thread: inputs are queued and read one after the
// other on a worker thread, whose findings reach the window as queued
// signals, so the window stays responsive and rows appear page by page. The
// pages are read in the page reader's process (isolated_scan_file.h), which
// a cancel ends at once.
#pragma once

#include "gray_page.h"
#include "reader_stop.h"
#include "scan_limits.h"
#include "scan_row.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A file by its name as the user gave it, or a picture already in memory
// (pasted or dropped) under the name the window calls it.
struct TScanInput {
    QString Name;
    std::optional<TGrayPage> Picture;
};

class TScanReader : public QObject {
    Q_OBJECT

public:
    explicit TScanReader(TScanLimits limits, QObject* parent = nullptr);
    // Cancels, ending the page reader at once, and waits for the worker.
    ~TScanReader() override;
    TScanReader(const TScanReader&) = delete;
    TScanReader& operator=(const TScanReader&) = delete;

    // Queues the inputs behind those waiting. Every input gets FileStarted,
    // then FileRead or FileFailed, unless Cancel drops it before it starts.
    void Read(std::vector<TScanInput> inputs);

    // Stops the input being read at once, killing its page reader (the
    // pages read before stay), and drops those waiting; returns the names of
    // those dropped. Inputs queued afterwards are read.
    std::vector<QString> Cancel();

signals:
    void FileStarted(const QString& name);
    void PageStarted(const QString& name, int page);
    void SymbolRead(const TScanRow& row);
    // pages: pages read; stopped: cancelled before the file's end.
    void FileRead(const QString& name, int pages, int symbols, bool stopped);
    // The symbols read were sent: those of the pages before a fault in the
    // file, or of every page but those the barcode reader failed on (the
    // error names the first).
    void FileFailed(const QString& name, const QString& error);

private:
    struct TQueued {
        TScanInput Input;
        uint64_t Generation = 0; // of the cancels: a later cancel stops it
    };

    void Run();
    void ReadInput(const TQueued& queued, TReaderStop& stop);

    const TScanLimits FLimits;
    std::mutex FMutex;
    std::deque<TQueued> FQueue; // under FMutex
    bool FRunning = false;      // under FMutex
    std::atomic<uint64_t> FGeneration{0};
    std::shared_ptr<TReaderStop> FStop; // under FMutex: the input being read
    std::thread FThread;
};
