// A batch off the UI thread: the table is read and its rows worked on a
// worker thread (a big workbook takes a while to read), and what happens
// reaches the window as signals on the window's thread. A run that was
// stopped reports nothing more, even what was already on its way.
#pragma once

#include "batch_run.h"
#include "table_file.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

struct TBatchJob {
    std::filesystem::path Table;
    TTextEncoding Encoding = TTextEncoding::Detect;
    TBatchOptions Options;
};

// The report beside the files, whatever the formats: this, the run's start
// ("批量生成报告 2026-12-13 093015.csv"), and " (2)" when the name is taken.
inline constexpr char BatchReportStem[] = "批量生成报告";

class TBatchRunner : public QObject {
    Q_OBJECT

public:
    explicit TBatchRunner(QObject* parent = nullptr);
    // Stops the run.
    ~TBatchRunner() override;
    TBatchRunner(const TBatchRunner&) = delete;
    TBatchRunner& operator=(const TBatchRunner&) = delete;

    // One run at a time: call it when IsRunning is false. Every run ends in
    // Finished or Failed, unless it is stopped.
    void Start(TBatchJob job);
    // Rows not yet begun end as cancelled; the run still finishes, with its
    // report.
    void Cancel();
    // Cancels and waits for the worker; the run reports nothing more.
    void Stop();
    bool IsRunning() const { return FThread.joinable(); }

signals:
    // encoding: what ReadTableFile read the text as.
    void TableRead(const QString& encoding, qsizetype rows);
    // Not after every row: often enough for a progress bar.
    void Progress(qsizetype done, qsizetype total);
    // In the table's row order. report: the report's file; reportError: why
    // it could not be written, or empty.
    void Finished(const std::vector<TBatchRowResult>& results, const QString& report,
                  const QString& reportError);
    // Nothing was written: the table could not be read, its header names a
    // field twice, or the output folder cannot be made.
    void Failed(const QString& message);
    // Nothing was written: the header names columns that are no field (their
    // headers), and the job does not leave them out.
    void UnknownColumns(const QStringList& names);

private:
    void Run(const TBatchJob& job, uint64_t generation);
    // Runs `report` on this object's thread unless the run was stopped by then.
    void Post(uint64_t generation, std::function<void()> report);
    // Joins the worker, which has posted its last report and is ending.
    void Ended();

    std::atomic<bool> FCancel{false};
    uint64_t FGeneration = 0; // of the runs, on this object's thread
    std::thread FThread;
};
