/*
 * Turns every row of a table into its files. TBatch is built once: it maps the header to field
 * columns, gives each row a file stem and keeps one result slot per row. RunBatch makes the output
 * folder, then the calling thread and its helpers each claim row indices from a shared counter and
 * call TBatch::Row on them. Row merges the row's document and cells into fields, makes every file
 * in memory with RowFiles, and hands them to Write, which puts all of them in place or none.
 * Results are reported under one mutex, in table order through rowDone, and the folder is flushed
 * once every thread has joined.
 */
#include "batch_run.h"

#include "batch_columns.h"
#include "batch_documents.h"
#include "batch_names.h"
#include "document_record.h"
#include "docx_writer.h"
#include "exception.h"
#include "export_document.h"
#include "field_values.h"
#include "field_warnings.h"
#include "file_identity.h"
#include "file_output.h"
#include "picture_formats.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Builds the path from the UTF-8 bytes as char8_t, so a file name is read as UTF-8 rather than in
// the platform's narrow encoding.
fs::path Utf8Path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

struct TBatchFile {
    std::string Name;
    std::string Bytes;
};

// Everything a row writes, made in memory first: a row that cannot be made
// writes nothing.
std::vector<TBatchFile> RowFiles(const TDocumentFields& fields, const std::string& stem,
                                 const std::vector<TBatchFormat>& formats) {
    // The record is built once per row. The bitmap is made only when a Png or Pbm is asked for,
    // and it is shared when both are; Svg draws from the modules instead.
    const std::string record = BuildDocumentRecord(fields);
    std::optional<TMonoRaster> bitmap;
    const auto windowBitmap = [&]() -> const TMonoRaster& {
        if (!bitmap) bitmap = WindowSymbolPicture(record);
        return *bitmap;
    };
    std::vector<TBatchFile> files;
    // Files follow the order of formats, and Write's error message relies on that order when it
    // names a file by its index.
    for (const TBatchFormat format : formats) {
        const std::string name = stem + "." + std::string(BatchFormatName(format));
        switch (format) {
        case TBatchFormat::Docx:
            files.push_back({name, WriteDocx(BuildExportDocument(fields))});
            break;
        case TBatchFormat::Png:
            files.push_back({name, EncodePng(windowBitmap())});
            break;
        case TBatchFormat::Pbm:
            files.push_back({name, EncodePbm(windowBitmap())});
            break;
        case TBatchFormat::Svg:
            files.push_back({name, VectorSymbol(WindowSymbolModules(record), record,
                                                WindowSymbolLineHeight, WindowModuleMillimetres)
                                       .Svg});
            break;
        }
    }
    return files;
}

class TBatch {
public:
    // FieldColumns can throw here, which is why RunBatch builds TBatch before it makes any folder.
    // Stems are made from all rows together, in table order, so a row's names do not depend on
    // which thread makes it. Results is sized once, so each thread writes only its own slot and
    // the vector is never reallocated.
    TBatch(const TTable& table, const TBatchOptions& options)
        : FTable(table), FOptions(options), FColumns(FieldColumns(table.Header, options.IgnoreUnknownColumns)),
          FDocuments(options.DocumentFolder) {
        std::vector<TNamedRow> named;
        for (const TTableRow& row : table.Rows)
            named.push_back({row.Number, BarcodeNumberOf(row)});
        FStems = BatchFileStems(named);
        Results.resize(table.Rows.size());
    }

    // Writes only Results[index]. Every error is caught and kept in the result, so a bad row never
    // stops the others.
    void Row(size_t index) {
        const TTableRow& row = FTable.Rows[index];
        TBatchRowResult& result = Results[index];
        result.Row = row.Number;
        result.BarcodeNumber = BarcodeNumberOf(row);
        try {
            // More cells than the header is refused. Fewer cells is allowed: the missing fields
            // keep their start values.
            if (row.Cells.size() > FColumns.size())
                throw Exception("The row has " + std::to_string(row.Cells.size()) +
                                " cells, more than the header's " +
                                std::to_string(FColumns.size()) + ".");
            CheckRowCells(row, FColumns);
            TDocumentFields fields = StartDocumentFields(FOptions.Now);
            // With a document, what it states comes first and only the cells
            // the row fills override it; without one an empty cell is an
            // empty value.
            const std::string document = DocumentOf(row);
            std::optional<fs::path> documentPath;
            if (!document.empty()) {
                documentPath = FDocuments.Path(document);
                fields = WithProposals(fields, *FDocuments.Reading(*documentPath));
            }
            // Columns at or past DocumentColumn are not fields and are skipped. With a document,
            // an empty cell keeps the document's value. For example, a document titled "A" and an
            // empty title cell keep "A"; without a document the title becomes empty.
            for (size_t cell = 0; cell < row.Cells.size(); ++cell) {
                if (FColumns[cell] >= DocumentColumn) continue;
                if (!document.empty() && row.Cells[cell].empty()) continue;
                const TDocumentFieldInfo& field = DocumentFieldInfos[FColumns[cell]];
                fields.*field.Member = FieldValue(field, row.Cells[cell]);
            }
            // Record and warnings are filled only once the files are in place.
            Write(RowFiles(fields, FStems[index], FOptions.Formats), documentPath, result);
            result.Record = BuildDocumentRecord(fields);
            // Written as typed, but a receiving office would not read it back as meant.
            result.Warnings = FindFieldWarnings(fields);
            for (const TFieldWarning& warning : result.Warnings)
                result.Message += (result.Message.empty() ? "" : " ") + FieldWarningText(warning);
        } catch (const std::exception& error) {
            result.Status = TBatchStatus::Failed;
            result.Message = error.what();
            result.Error = std::current_exception();
        }
    }

    std::vector<TBatchRowResult> Results;

private:
    // Bounded by both sizes because the constructor calls this before Row checks the cell count,
    // so a row longer than the header cannot index past FColumns.
    std::string BarcodeNumberOf(const TTableRow& row) const {
        for (size_t cell = 0; cell < row.Cells.size() && cell < FColumns.size(); ++cell)
            if (FColumns[cell] < DocumentColumn &&
                DocumentFieldInfos[FColumns[cell]].Member == &TDocumentFields::BarcodeNumber)
                return row.Cells[cell];
        return {};
    }

    // Takes the first document column's cell; an empty result means the row has no document.
    std::string DocumentOf(const TTableRow& row) const {
        for (size_t cell = 0; cell < row.Cells.size() && cell < FColumns.size(); ++cell)
            if (FColumns[cell] == DocumentColumn) return row.Cells[cell];
        return {};
    }

    // All of a row's files or none of them, none replacing what the row
    // was made from.
    void Write(const std::vector<TBatchFile>& files, const std::optional<fs::path>& document,
               TBatchRowResult& result) const {
        // Flushed all together once the rows are done.
        TStagedFiles staged(FOptions.Overwrite, false);
        // Every path is checked against the row's document and the table before it is staged, so a
        // refused name stages nothing from the row.
        for (const TBatchFile& file : files) {
            const fs::path path = FOptions.OutputFolder / Utf8Path(file.Name);
            if (document && SameFile(path, *document))
                throw Exception("\"" + file.Name +
                                "\" in the output folder is the row's document itself and was "
                                "not replaced.");
            if (!FOptions.Table.empty() && SameFile(path, FOptions.Table))
                throw Exception(
                    "\"" + file.Name +
                    "\" in the output folder is the table itself and was not replaced.");
            staged.Add(path, file.Bytes);
        }
        // PutInPlace gives the index of a file it found already present. The message names that
        // file from the same files vector, so the index must match its order.
        if (const std::optional<size_t> taken = staged.PutInPlace())
            throw Exception("\"" + files[*taken].Name +
                            "\" is already in the output folder and was not replaced.");
        // Status and Files are set only after every file is placed, so a failed row lists no
        // files.
        result.Status = TBatchStatus::Written;
        for (const TBatchFile& file : files)
            result.Files.push_back(file.Name);
    }

    const TTable& FTable;
    const TBatchOptions& FOptions;
    std::vector<size_t> FColumns;
    TBatchDocuments FDocuments;
    std::vector<std::string> FStems;
};

} // namespace

std::string_view BatchFormatName(TBatchFormat format) {
    switch (format) {
    case TBatchFormat::Docx:
        return "docx";
    case TBatchFormat::Png:
        return "png";
    case TBatchFormat::Svg:
        return "svg";
    case TBatchFormat::Pbm:
        return "pbm";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// The folder is also checked with is_directory, so an existing path that is not a folder is
// refused even when create_directories reports no error.
void MakeBatchOutputFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        throw Exception("Cannot make the output folder \"" + folder.string() +
                        "\": " + (error ? error.message() : "it is not a folder") + ".");
}

std::vector<TBatchRowResult> RunBatch(const TTable& table, const TBatchOptions& options,
                                      const TBatchProgress& progress,
                                      const std::atomic<bool>* cancel,
                                      const TBatchRowDone& rowDone) {
    TBatch batch(table, options);
    // Made after TBatch, so a header that names no field throws before any folder is made.
    MakeBatchOutputFolder(options.OutputFolder);

    const size_t total = table.Rows.size();
    std::atomic<size_t> next{0};
    std::mutex reporting;
    size_t done = 0;
    // Rows done out of order wait here for the ones before them.
    std::vector<bool> finished(total);
    size_t inOrder = 0;
    const auto work = [&] {
        // Post-increment on the shared atomic hands each index to exactly one thread; a thread
        // stops once its claim passes total.
        for (size_t index = next++; index < total; index = next++) {
            // Checked before each row, so rows already begun still finish and only later rows end
            // as Cancelled.
            if (cancel != nullptr && cancel->load()) {
                TBatchRowResult& result = batch.Results[index];
                result.Row = table.Rows[index].Number;
                result.Status = TBatchStatus::Cancelled;
                result.Message = "Cancelled before the row was made.";
            } else {
                batch.Row(index);
            }
            // The lock covers the count, finished, inOrder and both callbacks, so callbacks run
            // one at a time. Whichever thread closes a gap reports the rows it frees. For example,
            // with rows 0 to 2, if row 2 finishes first nothing is reported; row 0 then reports 0,
            // and row 1 reports 1 and 2.
            const std::lock_guard lock(reporting);
            ++done;
            finished[index] = true;
            for (; inOrder < total && finished[inOrder]; ++inOrder)
                if (rowDone) rowDone(batch.Results[inOrder]);
            if (progress) progress(done, total);
        }
    };
    // hardware_concurrency may return 0, hence at least 1. The thread count is capped at the
    // number of rows, with at least one thread. The calling thread works too, so 8 cores and 3
    // rows give 3 threads, 2 of them helpers.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>(options.Threads == 0 ? cores : options.Threads,
                                            std::max<size_t>(total, 1));
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    // Flushed only after every helper has joined; this can throw after all rows are done.
    FlushFolder(options.OutputFolder);
    return std::move(batch.Results);
}
