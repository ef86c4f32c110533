/*
 * Runs each register test once for every store dialect that EveryStore gives, each time on a fresh
 * store. A TOfficeRegister registers entries built from records, then reads them back, lists,
 * counts, previews and annotates them. A registration keeps the raw record with its parsed fields
 * and source, and numbers the entry within its direction and year. A document counts as already
 * registered when its record matches, or when its issuing unit and document number both match.
 * Batches are committed in groups and each committed group is reported to a callback; concurrent
 * connections must still receive consecutive serials, and neither entries nor history can be
 * deleted.
 */
#include "office_register.h"
#include "test_stores.h"

#include "document_record.h"
#include "gbk_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace trelvanic::test;
using testing::ElementsAre;

namespace {

// The barcode, unit, number and title vary; the secrecy, urgency and document date are fixed.
// Every value is converted to GBK.
TDocumentFields Fields(std::string_view barcode, std::string_view unit, std::string_view number,
                       std::string_view title = "关于做好年终工作的通知") {
    TDocumentFields fields;
    fields.BarcodeNumber = Utf8ToGbk(barcode, "");
    fields.IssuingUnit = Utf8ToGbk(unit, "");
    fields.DocumentNumber = Utf8ToGbk(number, "");
    fields.DocumentTitle = Utf8ToGbk(title, "");
    fields.SecrecyLevel = Utf8ToGbk("无", "");
    fields.Urgency = Utf8ToGbk("无", "");
    fields.DocumentDate = "20261201";
    return fields;
}

// By default the entry comes from page 1 of a scanned file.
TNewEntry Received(const TDocumentFields& fields, TEntrySource source = {TSourceKind::Scan, "stack.pdf", 1, 0}) {
    return {TDirection::Received, BuildDocumentRecord(fields), std::move(source)};
}

// A sent entry is given an export source with no file or page.
TNewEntry Sent(const TDocumentFields& fields) {
    return {TDirection::Sent, BuildDocumentRecord(fields), {TSourceKind::Export, "", 0, 0}};
}

// 2026-12-13 and 2027-01-04, noon UTC.
constexpr std::time_t December = 1'797'163'200;
constexpr std::time_t January = 1'799'064'000;

// Each test gets its own store of the given dialect, with a register opened on it.
class OfficeRegisterTest : public testing::TestWithParam<TSqlDialect> {
protected:
    OfficeRegisterTest() : Store(GetParam()), Register(Store.Open()) {}

    // Registers one entry as 收文员, with the repeat flag and clock given, and returns its only
    // outcome; at(0) throws if none came back.
    TRegisterOutcome One(const TNewEntry& entry, bool repeats = false, std::time_t now = December) {
        TRegisterOptions options{"收文员", repeats, now};
        return Register.Register(std::span(&entry, 1), options).at(0);
    }

    // The ids that List returns for the filter, in the order it returns them.
    std::vector<int64_t> Ids(const TRegisterFilter& filter) {
        std::vector<int64_t> ids;
        for (const TRegisterEntry& entry : Register.List(filter)) ids.push_back(entry.Id);
        return ids;
    }

    // Store is declared before Register, so it already exists when the constructor calls
    // Store.Open() for Register.
    TTestStore Store;
    TOfficeRegister Register;
};

TEST_P(OfficeRegisterTest, AnEntryKeepsTheRecordItsFieldsAndWhereItCameFrom) {
    TDocumentFields fields = Fields("0001", "办公厅", "办发〔2026〕1号");
    // Values that would break SQL built as text, and bytes text cannot hold.
    fields.DocumentTitle = "'); DROP TABLE register_entries; --";
    // The explicit length keeps the embedded NUL, which a literal would cut at.
    fields.CustomField = std::string("a\0b\x01\xff", 5);
    const TNewEntry entry = Received(fields, {TSourceKind::Scan, "收文/stack.pdf", 3, 0});
    const TRegisterOutcome outcome = One(entry);
    ASSERT_EQ(outcome.Result, TRegistration::Registered);

    const std::optional<TRegisterEntry> read = Register.Entry(outcome.Entry.Id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Record, entry.Record);
    EXPECT_EQ(read->Parsed.Fields.DocumentTitle, fields.DocumentTitle);
    EXPECT_EQ(read->Parsed.Fields.CustomField, fields.CustomField);
    EXPECT_EQ(read->Parsed.Fields.IssuingUnit, fields.IssuingUnit);
    // The stored Read flags equal those of a fresh parse of the record.
    EXPECT_EQ(read->Parsed.Read, ParseDocumentRecord(entry.Record).Read);
    EXPECT_EQ(read->Direction, TDirection::Received);
    // A ledger number is the year, a dash and a four-digit serial.
    EXPECT_EQ(LedgerNumber(*read), "2026-0001");
    EXPECT_EQ(read->RegisteredBy, "收文员");
    // The day digit accepts two values because the local day of the fixed clock depends on the
    // time zone.
    EXPECT_THAT(read->RegisteredAt, testing::MatchesRegex("2026-12-1[34]T[0-9:]{8}[+-][0-9]{2}:[0-9]{2}"));
    EXPECT_EQ(read->Source.Kind, TSourceKind::Scan);
    EXPECT_EQ(read->Source.File, "收文/stack.pdf");
    EXPECT_EQ(read->Source.Page, 3);
    EXPECT_FALSE(read->RepeatOf);
    EXPECT_EQ(Register.Count({}), 1);

    // Problems and ambiguity as the parser gave them.
    const TNewEntry odd{TDirection::Received, "GB0626-2005^only^|", {}};
    // A record that parses with problems is still registered, and its problems are stored exactly
    // as the parser gave them.
    const TRegisterEntry oddEntry = *Register.Entry(One(odd).Entry.Id);
    EXPECT_EQ(oddEntry.Parsed.Problems, ParseDocumentRecord(odd.Record).Problems);
    EXPECT_FALSE(oddEntry.Parsed.Problems.empty());
}

// Sent and received entries count separately, and the year comes from the clock passed in, not
// from the record.
TEST_P(OfficeRegisterTest, LedgerNumbersCountPerDirectionAndYear) {
    EXPECT_EQ(LedgerNumber(One(Received(Fields("1", "甲", "1号"))).Entry), "2026-0001");
    EXPECT_EQ(LedgerNumber(One(Sent(Fields("S1", "本机关", "本发1号"))).Entry), "2026-0001");
    EXPECT_EQ(LedgerNumber(One(Received(Fields("2", "甲", "2号"))).Entry), "2026-0002");
    const TRegisterOutcome nextYear = One(Received(Fields("3", "甲", "3号")), false, January);
    EXPECT_EQ(LedgerNumber(nextYear.Entry), "2027-0001");
    // The id runs across both directions and years: this is the fourth row.
    EXPECT_EQ(nextYear.Entry.Id, 4);
}

TEST_P(OfficeRegisterTest, ADocumentIsRegisteredOnceUnlessTheClerkSaysAgain) {
    const TNewEntry first = Received(Fields("0001", "办公厅", "办发〔2026〕1号"));
    const int64_t id = One(first).Entry.Id;

    // The same record again, and another record of the same unit and number
    // (read from another copy, its barcode number typed differently).
    for (const TNewEntry& again :
         {first, Received(Fields("9999", "办公厅", "办发〔2026〕1号", "另一标题"))}) {
        const TRegisterOutcome outcome = One(again);
        EXPECT_EQ(outcome.Result, TRegistration::AlreadyRegistered);
        EXPECT_EQ(outcome.Entry.Id, id);
    }
    // Unit and number both needed for a match; another unit is another document.
    EXPECT_EQ(One(Received(Fields("0002", "办公厅", ""))).Result, TRegistration::Registered);
    EXPECT_EQ(One(Received(Fields("0003", "", ""))).Result, TRegistration::Registered);
    EXPECT_EQ(One(Received(Fields("0001", "财政厅", "办发〔2026〕1号"))).Result,
              TRegistration::Registered);

    // With repeats allowed the entry is registered again and points back to the first entry.
    const TRegisterOutcome repeat = One(first, true);
    EXPECT_EQ(repeat.Result, TRegistration::Registered);
    EXPECT_EQ(repeat.Entry.RepeatOf, id);
    EXPECT_EQ(Register.Entry(repeat.Entry.Id)->RepeatOf, id);
    // A repeat is matched to the first entry, not to itself.
    EXPECT_EQ(One(first).Entry.Id, id);
}

TEST_P(OfficeRegisterTest, RepeatsWithinOneCallAndMixedUnitsAndNumbersAreToldApart) {
    One(Received(Fields("1", "甲厅", "1号")));
    One(Received(Fields("2", "乙厅", "2号")));
    // 甲厅 with 2号 and 乙厅 with 1号 are other documents.
    const std::vector<TNewEntry> stack{Received(Fields("3", "甲厅", "2号")), Received(Fields("4", "乙厅", "1号")),
                                       Received(Fields("3", "甲厅", "2号")), Received(Fields("5", "丙厅", "9号")),
                                       Received(Fields("6", "丙厅", "9号"))};
    // Duplicates are caught within one batch as well as against stored entries.
    const std::vector<TRegisterOutcome> outcomes = Register.Register(stack, {"", false, December});
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_EQ(outcomes[0].Result, TRegistration::Registered);
    EXPECT_EQ(outcomes[1].Result, TRegistration::Registered);
    EXPECT_EQ(outcomes[2].Result, TRegistration::AlreadyRegistered);
    EXPECT_EQ(outcomes[2].Entry.Id, outcomes[0].Entry.Id);
    // The outcome carries the earlier entry of the batch, which is third in its ledger after the
    // two registered before it.
    EXPECT_EQ(LedgerNumber(outcomes[2].Entry), "2026-0003");
    EXPECT_EQ(outcomes[4].Result, TRegistration::AlreadyRegistered);
    EXPECT_EQ(outcomes[4].Entry.Id, outcomes[3].Entry.Id);
    // Two entries from before the batch plus three new ones; the two duplicates add nothing.
    EXPECT_EQ(Register.Count({}), 5);
}

TEST_P(OfficeRegisterTest, ASentBarcodeNumberIssuedWithAnotherRecordIsReported) {
    const TNewEntry sent = Sent(Fields("2026-0007", "本机关", "本发〔2026〕7号"));
    const int64_t id = One(sent).Entry.Id;
    EXPECT_EQ(One(sent).Result, TRegistration::AlreadyRegistered);
    const TRegisterOutcome other = One(Sent(Fields("2026-0007", "本机关", "本发〔2026〕8号")));
    // In the sent ledger, a barcode number already used with another record is reported with the
    // entry that holds it, and nothing is added.
    EXPECT_EQ(other.Result, TRegistration::NumberIssued);
    EXPECT_EQ(other.Entry.Id, id);
    // Received documents are another ledger.
    EXPECT_EQ(One(Received(Fields("2026-0007", "本机关", "本发〔2026〕7号"))).Result,
              TRegistration::Registered);
}

TEST_P(OfficeRegisterTest, APreviewRegistersNothingAndTheLastNumberIsTheLastSent) {
    EXPECT_FALSE(Register.LastBarcodeNumber(TDirection::Sent));
    One(Sent(Fields("2026-0007", "本机关", "7号")));
    One(Received(Fields("R-9", "外单位", "9号")));
    One(Sent(Fields("", "本机关", "无号")));
    // The entry with an empty barcode number is passed over, so the last sent number is the one
    // before it.
    EXPECT_EQ(Register.LastBarcodeNumber(TDirection::Sent), "2026-0007");
    EXPECT_EQ(Register.LastBarcodeNumber(TDirection::Received), "R-9");

    const TRegisterOptions options{"", false, December};
    // A preview runs the same checks as Register and returns the outcome a registration would
    // have.
    const TRegisterOutcome issued = Register.Preview(Sent(Fields("2026-0007", "本机关", "8号")), options);
    EXPECT_EQ(issued.Result, TRegistration::NumberIssued);
    EXPECT_EQ(issued.Entry.Id, 1);
    const TRegisterOutcome fresh = Register.Preview(Sent(Fields("2026-0008", "本机关", "8号")), options);
    EXPECT_EQ(fresh.Result, TRegistration::Registered);
    // This is the ledger number that registering would give: the third sent entry, after 0007 and
    // the entry with no number.
    EXPECT_EQ(LedgerNumber(fresh.Entry), "2026-0003");
    // Neither preview stored anything.
    EXPECT_EQ(Register.Count({}), 3);
}

TEST_P(OfficeRegisterTest, SearchFindsTextFieldsDatesAndDirection) {
    One(Received(Fields("A-1", "省人民政府办公厅", "省政办发〔2026〕3号", "关于印发节能方案的通知")));
    One(Received(Fields("A-2", "财政厅", "财发〔2026〕15号", "关于预算管理的意见")), false, January);
    One(Sent(Fields("B-1", "本机关", "本发〔2026〕1号", "关于节能_工作100%完成的报告")));
    One(Received(Fields("a-3", "教育厅", "教发〔2026〕2号", "Notice on IT")));

    // Runs a text search and returns the ids in registration order.
    const auto text = [&](std::string_view searched) {
        TRegisterFilter filter;
        filter.Text = searched;
        filter.Order = TRegisterOrder::Registered;
        return Ids(filter);
    };
    EXPECT_THAT(text("节能"), ElementsAre(1, 3));           // two characters: below a trigram
    EXPECT_THAT(text("节能方案"), ElementsAre(1));          // the index
    EXPECT_THAT(text("办公厅"), ElementsAre(1));            // issuing unit
    EXPECT_THAT(text("财发〔2026〕15"), ElementsAre(2));     // document number
    EXPECT_THAT(text("A-"), ElementsAre(1, 2, 4));          // barcode number, either case
    EXPECT_THAT(text("notice ON it"), ElementsAre(4));
    EXPECT_THAT(text("_工作100%"), ElementsAre(3));         // wildcards taken as they are
    EXPECT_THAT(text("%"), ElementsAre(3));
    EXPECT_THAT(text("\"'); --"), ElementsAre());
    EXPECT_THAT(text("不存在的标题"), ElementsAre());

    TRegisterFilter received;
    received.Direction = TDirection::Received;
    received.Order = TRegisterOrder::Registered;
    EXPECT_THAT(Ids(received), ElementsAre(1, 2, 4));
    // From and To bound the registration date, and an empty string removes the bound.
    received.From = "2027-01-01";
    EXPECT_THAT(Ids(received), ElementsAre(2));
    received.From = "";
    received.To = "2026-12-31";
    EXPECT_THAT(Ids(received), ElementsAre(1, 4));

    TRegisterFilter unit;
    // Field 1 is matched against the issuing unit values used in this data.
    unit.Fields = {{1, Utf8ToGbk("财政厅", "")}};
    EXPECT_THAT(Ids(unit), ElementsAre(2));
    unit.Fields = {{1, Utf8ToGbk("财政", "")}}; // a field filter is the whole value
    EXPECT_THAT(Ids(unit), ElementsAre());

    // By ledger number: the sent ledger before the received one; pages of it.
    TRegisterFilter all;
    EXPECT_THAT(Ids(all), ElementsAre(1, 4, 2, 3));
    all.Descending = true;
    EXPECT_THAT(Ids(all), ElementsAre(3, 2, 4, 1));
    all.Offset = 1;
    all.Limit = 2;
    EXPECT_THAT(Ids(all), ElementsAre(2, 4));
    // A limit of -1 removes the limit while the offset still applies.
    all.Limit = -1;
    EXPECT_THAT(Ids(all), ElementsAre(2, 4, 1));
    // Count applies the same filter as List.
    EXPECT_EQ(Register.Count(received), 2);
}

TEST_P(OfficeRegisterTest, NotesChangeWithTheirHistoryAndNothingIsDeleted) {
    const int64_t id = One(Received(Fields("0001", "办公厅", "1号"))).Entry.Id;
    TRegisterOptions clerk{"李明", false, December};
    // Each note is optional, and nullopt leaves that note as it is.
    const std::optional<TRegisterEntry> signedEntry =
        Register.SetNotes(id, std::string("王芳"), std::nullopt, clerk);
    ASSERT_TRUE(signedEntry);
    EXPECT_EQ(signedEntry->SignedBy, "王芳");
    Register.SetNotes(id, std::string("王芳"), std::string("已转办公室'); --"), clerk);
    Register.SetNotes(id, std::nullopt, std::string("已办结"), clerk);

    const TRegisterEntry entry = *Register.Entry(id);
    EXPECT_EQ(entry.SignedBy, "王芳");
    EXPECT_EQ(entry.Handling, "已办结");
    const std::vector<THistoryItem> history = Register.History(id);
    ASSERT_EQ(history.size(), 3u); // the unchanged 签收人 left no line
    EXPECT_EQ(history[0].What, "signed_by");
    EXPECT_EQ(history[0].Before, "");
    EXPECT_EQ(history[0].After, "王芳");
    EXPECT_EQ(history[1].After, "已转办公室'); --");
    EXPECT_EQ(history[2].Before, "已转办公室'); --");
    EXPECT_EQ(history[2].After, "已办结");
    // Each history line records who made the change, as given in the options of that call.
    EXPECT_EQ(history[2].ChangedBy, "李明");

    // An unknown id changes nothing and gives an empty optional.
    EXPECT_FALSE(Register.SetNotes(id + 100, std::string("x"), std::nullopt, clerk));
    // The store itself refuses the deletes with TStoreError, even through the register's own
    // connection.
    EXPECT_THROW(Register.Connection().Run("DELETE FROM register_entries"), TStoreError);
    EXPECT_THROW(Register.Connection().Run("DELETE FROM register_history"), TStoreError);
    EXPECT_EQ(Register.Count({}), 1);
}

TEST_P(OfficeRegisterTest, ACallerLearnsWhatIsCommittedAsItIsCommitted) {
    std::vector<TNewEntry> entries;
    for (int i = 0; i < 1234; ++i) {
        entries.push_back(Received(Fields(std::to_string(i), "办公厅", std::to_string(i) + "号")));
    }
    // A duplicate of an earlier entry is added at the end, after all the new ones.
    entries.push_back(entries[7]);
    std::vector<size_t> reported;
    int64_t countWhenReported = 0;
    const std::vector<TRegisterOutcome> outcomes =
        Register.Register(entries, {"", false, December}, [&](std::span<const TRegisterOutcome> done) {
            reported.push_back(done.size());
            // Another connection sees them: they are committed.
            countWhenReported = TOfficeRegister(Store.Open()).Count({});
        });
    // 1234 new entries plus one duplicate are reported in groups of 500, 500 and 235, one group
    // per commit.
    EXPECT_THAT(reported, ElementsAre(500, 500, 235));
    // By the last report a second connection already counts every new entry.
    EXPECT_EQ(countWhenReported, 1234);
    ASSERT_EQ(outcomes.size(), 1235u);
    EXPECT_EQ(outcomes.back().Result, TRegistration::AlreadyRegistered);
    EXPECT_EQ(outcomes.back().Entry.Id, outcomes[7].Entry.Id);
    EXPECT_EQ(LedgerNumber(outcomes[1233].Entry), "2026-1234");
}

// Four threads, each with its own connection, register distinct documents at the same time.
TEST_P(OfficeRegisterTest, ClerksRegisteringAtOnceGetEveryNumberOnce) {
    constexpr int Clerks = 4;
    constexpr int Each = 150;
    std::vector<std::thread> clerks;
    for (int clerk = 0; clerk < Clerks; ++clerk) {
        clerks.emplace_back([&, clerk] {
            TOfficeRegister own(Store.Open());
            for (int i = 0; i < Each; ++i) {
                const TNewEntry entry =
                    Received(Fields(std::to_string(clerk) + "-" + std::to_string(i), "单位" + std::to_string(clerk),
                                    std::to_string(i) + "号"));
                own.Register(std::span(&entry, 1), {"", false, December});
            }
        });
    }
    for (std::thread& clerk : clerks) clerk.join();
    TRegisterFilter all;
    std::vector<int64_t> serials;
    for (const TRegisterEntry& entry : Register.List(all)) serials.push_back(entry.Serial);
    ASSERT_EQ(serials.size(), size_t{Clerks * Each});
    // Listed in ledger order, the serials run from 1 with no gap and no repeat.
    for (size_t i = 0; i < serials.size(); ++i) EXPECT_EQ(serials[i], int64_t(i + 1));
}

INSTANTIATE_TEST_SUITE_P(Stores, OfficeRegisterTest, EveryStore, DialectName);

} // namespace
