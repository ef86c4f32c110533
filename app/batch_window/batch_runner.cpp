#include "batch_runner.h"

#include "batch_columns.h"
#include "batch_report.h"
#include "file_output.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

namespace {

// A queued call per row would flood the window's event queue on a big table.
constexpr auto ProgressInterval = std::chrono::milliseconds(50);

QString MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return QString::fromUtf8(caught.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

} // namespace

TBatchRunner::TBatchRunner(QObject* parent) : QObject(parent) {}

TBatchRunner::~TBatchRunner() {
    Stop();
}

void TBatchRunner::Start(TBatchJob job) {
    if (IsRunning()) Stop();
    FCancel = false;
    const uint64_t generation = ++FGeneration;
    FThread = std::thread([this, job = std::move(job), generation] { Run(job, generation); });
}

void TBatchRunner::Cancel() {
    FCancel = true;
}

void TBatchRunner::Stop() {
    FCancel = true;
    ++FGeneration;
    if (FThread.joinable()) FThread.join();
}

void TBatchRunner::Post(uint64_t generation, std::function<void()> report) {
    // Queued to this object: dropped with it, and skipped once the run was stopped.
    QMetaObject::invokeMethod(
        this,
        [this, generation, report = std::move(report)] {
            if (generation == FGeneration) report();
        },
        Qt::QueuedConnection);
}

void TBatchRunner::Ended() {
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
    QString reportError;
    const std::filesystem::path report = job.Options.OutputFolder / BatchReportName;
    std::error_code ignored; // a report not yet there is not the table
    if (std::filesystem::equivalent(job.Table, report, ignored)) {
        // A table kept as report.csv in the output folder is the user's data.
        reportError = QStringLiteral("The table is \"%1\" itself, which the report would replace.")
                          .arg(QString::fromLatin1(BatchReportName));
    } else {
        try {
            WriteFileWhole(report, BatchReportCsv(results), "the report");
        } catch (...) {
            reportError = MessageOf(std::current_exception());
        }
    }
    Post(generation, [this, results = std::move(results), reportError] {
        Ended();
        emit Finished(results, reportError);
    });
}
