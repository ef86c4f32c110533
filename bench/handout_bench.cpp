// What handing a symbol out costs: reading a picture back before it leaves
// (the window's bitmap, its vector drawing, the largest symbol the tool
// draws) beside the whole export document it guards. Prints the medians and
// the check's share of an export.
//
//   handout_bench [benchmark flags]
#include "docx_writer.h"
#include "document_record.h"
#include "exception.h"
#include "export_document.h"
#include "gbk_codec.h"
#include "symbol_check.h"
#include "symbol_drawing.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

// The fields of a document whose record is the largest that the window's
// symbol holds: the custom field grown a character at a time.
TDocumentFields LargestWindowFields() {
    TDocumentFields fields;
    fields.BarcodeNumber = "2026-0001";
    fields.IssuingUnit = Utf8ToGbk("江南省人民政府办公厅", "");
    fields.DocumentTitle = Utf8ToGbk("关于加强政务信息化\r\n项目建设管理的通知", "");
    fields.SecrecyLevel = fields.Urgency = Utf8ToGbk("无", "");
    fields.DocumentDate = fields.BarcodeDate = "20261212";
    const std::string character = Utf8ToGbk("档", "");
    while (true) {
        TDocumentFields longer = fields;
        longer.CustomField += character;
        try {
            WindowSymbolModules(BuildDocumentRecord(longer));
        } catch (const TTextTooBig&) {
            return fields;
        }
        fields = longer;
    }
}

const TDocumentFields& Fields() {
    static const TDocumentFields fields = LargestWindowFields();
    return fields;
}

// The largest symbol at all: 30 data columns filled with random bytes.
struct TLargest {
    std::string Bytes;
    TSymbolModules Symbol;
};
const TLargest& Largest() {
    static const TLargest largest = [] {
        std::mt19937 random(7);
        TLargest found;
        const TSymbolRequest request{efFixedColumns, 30, 0, std::nullopt};
        for (size_t length = 100;; length += 10) {
            std::string bytes(length, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random());
            try {
                found.Symbol = *EncodeSymbol(bytes, request);
                found.Bytes = bytes;
            } catch (const TTextTooBig&) {
                return found;
            }
        }
    }();
    return largest;
}

void WindowBitmap(benchmark::State& state) {
    const std::string record = BuildDocumentRecord(Fields());
    const TMonoRaster picture = RasterizeSymbol(WindowSymbolModules(record), WindowPictureLayout());
    for (auto _ : state)
        CheckSymbolReadsBack(picture, record);
}

void WindowVector(benchmark::State& state) {
    const std::string record = BuildDocumentRecord(Fields());
    const TSymbolDrawing drawing =
        DrawSymbol(WindowSymbolModules(record), WindowSymbolLineHeight, WindowVectorQuietZone);
    for (auto _ : state)
        CheckSymbolReadsBack(RasterizeDrawing(drawing), record);
}

void LargestSymbol(benchmark::State& state) {
    const TLargest& largest = Largest();
    // The tool's default picture: rows three modules high, two of quiet zone.
    const TMonoRaster picture = RasterizeSymbol(largest.Symbol, {1, 3, 2});
    char label[64];
    std::snprintf(label, sizeof label, "%zu bytes, %d rows of %d modules", largest.Bytes.size(),
                  largest.Symbol.Rows, largest.Symbol.Width);
    state.SetLabel(label);
    for (auto _ : state)
        CheckSymbolReadsBack(picture, largest.Bytes);
}

void BuildDocument(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildExportDocument(Fields()));
}

void WriteDocument(benchmark::State& state) {
    const TDocumentModel document = BuildExportDocument(Fields());
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteDocx(document));
}

// The document of the export, its symbol read back once, written as .docx.
void ExportDocument(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteDocx(BuildExportDocument(Fields())));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("read back/window bitmap", WindowBitmap)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("read back/window vector", WindowVector)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("read back/largest symbol", LargestSymbol)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("build document", BuildDocument)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("write document", WriteDocument)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("export document", ExportDocument)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("window record bytes",
                                std::to_string(BuildDocumentRecord(Fields()).size()));
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& m = reporter.Medians;
    if (m.contains("read back/window vector") && m.contains("export document"))
        std::printf("\nread back of the document's symbol: %.0f us of an export's %.0f us (%.1f %%); "
                    "largest symbol: %.0f us\n",
                    m.at("read back/window vector"), m.at("export document"),
                    100 * m.at("read back/window vector") / m.at("export document"),
                    m.contains("read back/largest symbol") ? m.at("read back/largest symbol") : 0.0);
    return 0;
}
