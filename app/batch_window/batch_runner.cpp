/*
 * Runs a batch on a worker std::thread and hands every outcome back to this object's thread
 * through queued calls. Start raises a generation counter and Stop raises it again. Each posted
 * call compares against that counter, so anything from a stopped run is dropped, even if it is
 * already queued. The worker reads the table, runs the rows with a throttled progress callback and
 * the shared cancel flag, and writes the CSV report. Its last post joins the thread and then emits
 * Finished, Failed or UnknownColumns.
 */
#include "batch_runner.h"

#include "batch_columns.h"
#include "batch_report.h"
#include "batch_row_message.h"
#include "exception_message.h"
#include "file_output.h"

#include <QDateTime>

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

namespace {

// A queued call per row would flood the window's event queue on a big table.
constexpr auto ProgressInterval = std::chrono::milliseconds(50);

// Rethrowing is how an exception_ptr's text is read; anything not derived from std::exception gets
// a generic text.
QString MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return TExceptionMessage::Of(caught);
    } catch (...) {
        return QStringLiteral("未知错误。");
    }
}

} // namespace

TBatchRunner::TBatchRunner(QObject* parent) : QObject(parent) {}

TBatchRunner::~TBatchRunner() {
    Stop();
}

void TBatchRunner::Start(TBatchJob job) {
    // A run still going is stopped first; the new generation then discards anything the old run
    // posted.
    if (IsRunning()) Stop();
    FCancel = false;
    const uint64_t generation = ++FGeneration;
    // The job is moved into the lambda, so the reference that Run takes stays valid for the whole
    // run.
    FThread = std::thread([this, job = std::move(job), generation] { Run(job, generation); });
}

void TBatchRunner::Cancel() {
    FCancel = true;
}

void TBatchRunner::Stop() {
    FCancel = true;
    // The generation is raised before joining, so reports the worker already queued fail the check
    // in Post.
    ++FGeneration;
    if (FThread.joinable()) FThread.join();
}

void TBatchRunner::Post(uint64_t generation, std::function<void()> report) {
    // Queued to this object: dropped with it, and skipped once the run was stopped.
    QMetaObject::invokeMethod(
        this,
        [this, generation, report = std::move(report)] {
            // This check runs on this object's thread, where Start and Stop change FGeneration, so
            // it is a plain integer.
            if (generation == FGeneration) report();
        },
        Qt::QueuedConnection);
}

void TBatchRunner::Ended() {
    // Called from the worker's last posted report, after which the worker only returns, so this
    // join waits at most briefly.
    if (FThread.joinable()) FThread.join();
}

void TBatchRunner::Run(const TBatchJob& job, uint64_t generation) {
    std::vector<TBatchRowResult> results;
    try {
        // A header that names no field is refused before the rows are read.
        const TTable table =
            ReadTableFile(job.Table, job.Encoding, {}, [&](const std::vector<std::string>& header) {
                FieldColumns(header, job.Options.IgnoreUnknownColumns);
            });
        Post(generation, [this, encoding = QString::fromStdString(table.Encoding),
                          rows = static_cast<qsizetype>(table.Rows.size())] {
            emit TableRead(encoding, rows);
        });
        // Called one row at a time.
        auto last = std::chrono::steady_clock::now() - ProgressInterval;
        const auto progress = [&](size_t done, size_t total) {
            const auto now = std::chrono::steady_clock::now();
            // The final call, with done equal to total, always gets through, so the bar reaches
            // its end.
            if (done < total && now - last < ProgressInterval) return;
            last = now;
            Post(generation,
                 [this, done = static_cast<qsizetype>(done),
                  total = static_cast<qsizetype>(total)] { emit Progress(done, total); });
        };
        TBatchOptions options = job.Options;
        options.DocumentFolder = job.Table.parent_path();
        options.Table = job.Table;
        results = RunBatch(table, options, progress, &FCancel);
    } catch (const TUnknownColumns& unknown) {
        QStringList names;
        for (const std::string& name : unknown.Names) names << QString::fromStdString(name);
        Post(generation, [this, names] {
            // Ended runs before the signal, so IsRunning is already false when the window reacts;
            // the window can then call Start again from its handler.
            Ended();
            emit UnknownColumns(names);
        });
        return;
    } catch (...) {
        Post(generation, [this, message = MessageOf(std::current_exception())] {
            Ended();
            emit Failed(message);
        });
        return;
    }
    // Each run's report is kept beside the files, named for the run's start.
    QString report, reportError;
    try {
        const QString stem =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(BatchReportStem),
                                        QDateTime::fromSecsSinceEpoch(job.Options.Now)
                                            .toString(QStringLiteral("yyyy-MM-dd HHmmss")));
        report = QString::fromStdU16String(
            WriteNewFile(job.Options.OutputFolder, stem.toStdString(), ".csv",
                         BatchReportCsv(results, ClerkBatchReport()), "the report")
                .u16string());
    } catch (...) {
        reportError = MessageOf(std::current_exception());
    }
    Post(generation, [this, results = std::move(results), report, reportError] {
        Ended();
        emit Finished(results, report, reportError);
    });
}
