// The register's speed as an office meets it, on each store: a batch of
// read records registered in one call, and a text search over a year's
// worth of entries. Medians of several runs; the machine is shared.
//   register_bench [--runs N]
#include "office_register.h"
#include "postgres_server.h"
#include "store_location.h"

#include "document_record.h"
#include "gbk_codec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Records as a receiving office reads them: Chinese titles, units and
// numbers, every one a different document.
std::vector<TNewEntry> Records(int count, int seed) {
    // Units and words are picked by index from a generator seeded per call, so the same seed
    // yields the same records on every store.
    static const char* Units[] = {"省人民政府办公厅", "省财政厅", "省教育厅", "市人民政府", "省发展和改革委员会",
                                  "省卫生健康委员会", "省自然资源厅", "省交通运输厅"};
    static const char* Words[] = {"关于", "做好", "年度", "预算", "管理", "工作", "的", "通知", "意见",
                                  "加强", "安全", "生产", "印发", "实施", "方案", "报告", "节能", "检查"};
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<TNewEntry> entries;
    for (int i = 0; i < count; ++i) {
        TDocumentFields fields;
        // Barcode numbers join the seed and the index, so records from different seeds never share
        // one.
        fields.BarcodeNumber = std::to_string(seed) + "-" + std::to_string(i);
        fields.IssuingUnit = Utf8ToGbk(Units[random() % std::size(Units)], "");
        // For seed 105 and index 123 this gives 105000123, the number the document-number search
        // below looks for among the searched entries.
        fields.DocumentNumber = Utf8ToGbk("发〔2026〕" + std::to_string(seed * 1'000'000 + i) + "号", "");
        std::string title;
        for (int w = 0; w < 8; ++w) title += Words[random() % std::size(Words)];
        fields.DocumentTitle = Utf8ToGbk(title, "");
        fields.SecrecyLevel = Utf8ToGbk("无", "");
        fields.Urgency = Utf8ToGbk("无", "");
        fields.DocumentDate = "20261213";
        entries.push_back({TDirection::Received, BuildDocumentRecord(fields), {TSourceKind::Scan, "stack.pdf", i + 1, 0}});
    }
    return entries;
}

// Takes the values by copy so sorting leaves the caller's alone. With an even count it returns the
// upper middle value, and with 15 values it returns index 7.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// mkdtemp replaces the X's and creates a new folder, so every store starts empty; the bench aborts
// if it cannot.
std::string NewSqliteFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trelvanic-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern + "/register.sqlite3";
}

void Measure(const char* name, const std::function<std::string()>& newStore, int runs) {
    std::vector<double> registering;
    // Each registering run gets a new store and its own seed, so every run times the same 10,000
    // inserts into an empty register.
    for (int run = 0; run < runs; ++run) {
        TOfficeRegister office(ConnectToStore(newStore()));
        const std::vector<TNewEntry> entries = Records(10'000, run);
        const Clock::time_point start = Clock::now();
        office.Register(entries, {"bench", false, 0});
        registering.push_back(Seconds(start));
    }
    std::printf("| %s | register 10,000 records in one call | %.2f s | |\n", name, Median(registering));

    // Ten parts of 10,000 records with seeds 100 to 109 make the 100,000 searched entries, none
    // shared with the registering runs.
    TOfficeRegister office(ConnectToStore(newStore()));
    for (int part = 0; part < 10; ++part) office.Register(Records(10'000, 100 + part), {"bench", false, 0});
    const struct {
        const char* What;
        TRegisterFilter Filter;
    } searches[] = {
        {"text of 4 characters (\"预算管理\"), first 100", [] { TRegisterFilter f; f.Text = "预算管理"; f.Limit = 100; return f; }()},
        {"text of 2 characters (\"节能\"), first 100", [] { TRegisterFilter f; f.Text = "节能"; f.Limit = 100; return f; }()},
        {"text of 4 characters (\"预算管理\"), every entry", [] { TRegisterFilter f; f.Text = "预算管理"; return f; }()},
        {"a document number", [] { TRegisterFilter f; f.Text = "发〔2026〕105000123号"; return f; }()},
        {"issuing unit equal, first 50", [] {
             TRegisterFilter f;
             f.Fields = {{1, Utf8ToGbk("省财政厅", "")}};
             f.Limit = 50;
             return f;
         }()},
    };
    for (const auto& [what, filter] : searches) {
        std::vector<double> times;
        size_t found = 0;
        // Listing and counting are timed separately, three times as often as registering; the
        // count shown is the last run's.
        for (int run = 0; run < 3 * runs; ++run) {
            const Clock::time_point start = Clock::now();
            found = office.List(filter).size();
            times.push_back(Seconds(start));
        }
        std::vector<double> counting;
        int64_t all = 0;
        for (int run = 0; run < 3 * runs; ++run) {
            const Clock::time_point start = Clock::now();
            all = office.Count(filter);
            counting.push_back(Seconds(start));
        }
        std::printf("| %s | search 100,000 entries: %s | %.1f ms (%zu listed) | %.1f ms (%lld counted) |\n", name, what,
                    Median(times) * 1000, found, Median(counting) * 1000, static_cast<long long>(all));
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    // Only exactly "--runs N" is read. A count that is not a number or is below 1 becomes 1.
    if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));
    std::printf("| store | what | median | median of counting them |\n|---|---|---|---|\n");
    Measure("SQLite", NewSqliteFile, runs);
    Measure("PostgreSQL", trelvanic::test::FreshPostgresDatabase, runs);
}
