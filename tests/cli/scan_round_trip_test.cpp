// The whole way a document barcode travels, with real parts: trelvanic-cli
// writes the Word documents, LibreOffice lays them out as PDF (one
// conversion for all of them, it is slow to start), and trelvanic-cli scan
// reads every PDF back into the fields that were typed in.
#include "hex_text.h"
#include "cli_runner.h"
#include "document_record.h"
#include "gbk_codec.h"
#include "record_parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using trelvanic::test::RunCli;

constexpr size_t FieldCount = DocumentFieldInfos.size();

// UTF-8 values by DocumentFieldInfos, as typed: lines joined by LF.
using Values = std::array<std::string, FieldCount>;

size_t FieldIndex(std::string_view name) {
    for (size_t i = 0; i < FieldCount; ++i)
        if (DocumentFieldInfos[i].Name == name) return i;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// "DocumentTitle" -> "--document-title".
std::string OptionOf(std::string_view name) {
    std::string option = "-";
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') option += '-';
        option += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return option;
}

std::vector<std::string> DocumentArgs(const Values& values, const std::string& docx) {
    std::vector<std::string> args{"document"};
    for (size_t i = 0; i < FieldCount; ++i) {
        args.push_back(OptionOf(DocumentFieldInfos[i].Name));
        args.push_back(values[i]);
    }
    args.insert(args.end(), {"--output", docx});
    return args;
}

// What the record holds and the scan gives back: multi-line values with CR LF.
std::string AsRecorded(const std::string& utf8, bool multiLine) {
    if (!multiLine) return utf8;
    std::string text;
    for (const char c : utf8)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

std::string RecordOf(const Values& values) {
    TDocumentFields fields;
    for (size_t i = 0; i < FieldCount; ++i)
        fields.*DocumentFieldInfos[i].Member = Utf8ToGbk(
            AsRecorded(values[i], DocumentFieldInfos[i].MultiLine), DocumentFieldInfos[i].Label);
    return BuildDocumentRecord(fields);
}

// Field values as an office types them: mostly Chinese, with the numbers,
// Latin letters and full-width brackets of document numbers.
class FieldMaker {
public:
    explicit FieldMaker(unsigned seed) : Random(seed) {}

    std::string Chinese(int least, int most) {
        static const std::u32string pool =
            U"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工"
            U"也能下过子说"
            U"产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都"
            U"两体制机当使点"
            U"从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数"
            U"正心反你明看原"
            U"又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程"
            U"展五果料象员革"
            U"位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论"
            U"运农指几九区强"
            U"放决西被干做必战先回则任取据处府档案局省市县厅办通知函批复纪要";
        std::string text;
        for (int n = Between(least, most); n > 0; --n)
            text += Utf8(pool[Pick(pool.size())]);
        return text;
    }
    std::string Latin(int least, int most) {
        static const std::string pool = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789-/";
        std::string text;
        for (int n = Between(least, most); n > 0; --n)
            text += pool[Pick(pool.size())];
        return text;
    }
    // Chinese with the odd bracket, number, comma, blank or Latin word.
    std::string Mixed(int least, int most) {
        static const char* const extras[] = {"〔", "〕", "（", "）", "《", "》",
                                             "、", "，", "：", " ",  "-"};
        std::string text = Chinese(1, 3);
        for (int n = Between(least, most); n > 0; --n) {
            switch (Between(0, 5)) {
            case 0:
                text += extras[Pick(std::size(extras))];
                break;
            case 1:
                text += std::to_string(Between(1, 2026));
                break;
            case 2:
                text += Latin(1, 4);
                break;
            default:
                text += Chinese(1, 6);
            }
        }
        return text;
    }
    std::string Lines(int least, int most) {
        std::string text;
        for (int n = Between(least, most); n > 0; --n)
            text += (text.empty() ? "" : "\n") + Mixed(1, 5);
        return text;
    }
    std::string Date() {
        char date[9];
        std::snprintf(date, sizeof date, "%04d%02d%02d", Between(1990, 2030), Between(1, 12),
                      Between(1, 28));
        return date;
    }
    // Now and then a field an office leaves empty.
    std::string MaybeEmpty(std::string value) { return Between(0, 9) == 0 ? std::string() : value; }
    int Between(int least, int most) {
        return std::uniform_int_distribution<int>(least, most)(Random);
    }

private:
    size_t Pick(size_t size) { return static_cast<size_t>(Between(0, static_cast<int>(size) - 1)); }
    static std::string Utf8(char32_t c) {
        std::string text;
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
        return text;
    }
    std::mt19937 Random;
};

// Document `index` of a run: secrecy levels and urgencies in turn from the
// window's lists, so that every level is met with and without a period.
Values RandomValues(FieldMaker& maker, size_t index) {
    Values v;
    v[FieldIndex("BarcodeNumber")] = maker.Latin(4, 16);
    v[FieldIndex("IssuingUnit")] = maker.Chinese(4, 12);
    v[FieldIndex("DocumentType")] = maker.MaybeEmpty(maker.Chinese(1, 4));
    v[FieldIndex("DocumentNumber")] =
        maker.MaybeEmpty(maker.Chinese(2, 4) + "〔" + std::to_string(maker.Between(1990, 2030)) +
                         "〕" + std::to_string(maker.Between(1, 300)) + "号");
    v[FieldIndex("MainRecipient")] = maker.MaybeEmpty(maker.Mixed(1, 4));
    v[FieldIndex("DocumentTitle")] = maker.Lines(1, 3);
    v[FieldIndex("SecrecyLevel")] = SecrecyLevels[index % SecrecyLevels.size()];
    v[FieldIndex("SecrecyPeriod")] =
        index / SecrecyLevels.size() % 2 == 0 ? "" : std::to_string(maker.Between(1, 30)) + "年";
    v[FieldIndex("Urgency")] = UrgencyLevels[index % UrgencyLevels.size()];
    v[FieldIndex("DocumentDate")] = maker.Date();
    v[FieldIndex("ReleaseLevel")] = maker.MaybeEmpty(maker.Chinese(2, 5));
    v[FieldIndex("BarcodeMaker")] = maker.Chinese(4, 12);
    v[FieldIndex("BarcodeDate")] = maker.Date();
    v[FieldIndex("CustomField")] = maker.MaybeEmpty(maker.Lines(1, 3));
    return v;
}

// The most text the custom field takes before the record no longer fits one
// symbol: grown (by halving the step) until `document` refuses it with 3.
Values LargestFitting(Values values, FieldMaker& maker, const std::string& docx) {
    const size_t custom = FieldIndex("CustomField");
    std::vector<std::string> characters; // long enough never to fit
    for (int line = 0; line < 40; ++line) {
        if (line > 0) characters.push_back("\n");
        const std::string text = maker.Chinese(20, 20);
        for (size_t at = 0; at < text.size(); at += 3)
            characters.push_back(text.substr(at, 3));
    }
    const auto exitWith = [&](size_t count) {
        values[custom].clear();
        for (size_t i = 0; i < count; ++i)
            values[custom] += characters[i];
        const auto result = RunCli(DocumentArgs(values, docx));
        EXPECT_TRUE(result.ExitCode == 0 || result.ExitCode == 3) << result.ExitCode << result.Err;
        if (result.ExitCode == 3) {
            EXPECT_NE(result.Err.find("The text is too big"), std::string::npos) << result.Err;
        }
        return result.ExitCode;
    };
    size_t fits = 0, tooBig = characters.size();
    EXPECT_EQ(exitWith(tooBig), 3);
    while (tooBig - fits > 1) {
        const size_t middle = (fits + tooBig) / 2;
        (exitWith(middle) == 0 ? fits : tooBig) = middle;
    }
    EXPECT_EQ(exitWith(fits + 1), 3);
    EXPECT_EQ(exitWith(fits), 0);
    return values;
}

bool RunProgram(const QString& program, const QStringList& args, int seconds, QString& output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool done = process.waitForFinished(seconds * 1000);
    if (!done) process.kill();
    output = program + " " + args.join(' ') + ":\n" + QString::fromUtf8(process.readAll());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(ScanRoundTrip, WordDocumentsThroughLibreOfficeReadBackToTheFieldsGiven) {
    constexpr unsigned seed = 20260105;
    SCOPED_TRACE("seed " + std::to_string(seed));
    FieldMaker maker(seed);
    QTemporaryDir dir;
    // To look at the documents of a failure.
    if (qEnvironmentVariableIsSet("TRELVANIC_KEEP_SCANS")) {
        dir.setAutoRemove(false);
        std::printf("documents kept in %s\n", dir.path().toUtf8().constData());
    }
    const auto docxOf = [&](size_t i) {
        return dir.filePath(QString("doc%1.docx").arg(i, 2, 10, QChar('0')));
    };

    std::vector<Values> documents;
    for (size_t i = 0; i < 14; ++i)
        documents.push_back(RandomValues(maker, i));
    // An ordinary notice: on its page zxing 1.4 also reported a phantom
    // symbol ("AAAA") in the text above the real one.
    documents.push_back(Values{"2026-001", "江南省人民政府办公厅", "通知", "江南政办发〔2026〕11号",
                               "各市人民政府", "关于做好年度档案\n归档工作的通知", "秘密", "10年",
                               "特急", "20261212", "", "", "20261212", ""});
    // A caret inside a value: the positions no longer tell the fields apart.
    const size_t caret = documents.size();
    documents.push_back(RandomValues(maker, caret));
    documents.back()[FieldIndex("DocumentNumber")] = "档^发〔2026〕3号";
    const size_t largest = documents.size();
    documents.push_back(
        LargestFitting(RandomValues(maker, largest), maker, docxOf(largest).toStdString()));
    const std::string largestRecord = RecordOf(documents[largest]);
    std::printf("largest record that fits one symbol: %zu bytes\n", largestRecord.size());
    RecordProperty("largest_record_bytes", static_cast<int>(largestRecord.size()));

    QStringList docxFiles;
    for (size_t i = 0; i < documents.size(); ++i) {
        const auto result = RunCli(DocumentArgs(documents[i], docxOf(i).toStdString()));
        ASSERT_EQ(result.ExitCode, 0) << "document " << i << ": " << result.Err;
        docxFiles << docxOf(i);
    }

    // A private profile, so that no user setting or running instance interferes.
    QString output;
    ASSERT_TRUE(
        RunProgram("soffice",
                   QStringList{"-env:UserInstallation=" +
                                   QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                               "--headless", "--convert-to", "pdf", "--outdir", dir.path()} +
                       docxFiles,
                   300, output))
        << output.toStdString();

    std::vector<std::string> scanArgs{"scan"};
    for (QString file : docxFiles)
        scanArgs.push_back(file.replace(".docx", ".pdf").toStdString());
    scanArgs.insert(scanArgs.end(), {"--format", "json"});
    const auto scan = RunCli(scanArgs);
    EXPECT_EQ(scan.ExitCode, 0) << scan.Err;
    std::map<std::string, std::vector<QJsonObject>> symbolsOf;
    for (const QJsonValue symbol :
         QJsonDocument::fromJson(QByteArray::fromStdString(scan.Out)).array())
        symbolsOf[symbol.toObject()["file"].toString().toStdString()].push_back(symbol.toObject());

    for (size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE("document " + std::to_string(i));
        const std::vector<QJsonObject>& symbols = symbolsOf[scanArgs[i + 1]];
        EXPECT_EQ(symbols.size(), 1u);
        if (symbols.size() != 1) continue;
        const QJsonObject& symbol = symbols[0];
        const std::string record = RecordOf(documents[i]);
        EXPECT_EQ(symbol["record_hex"].toString().toStdString(), ToHex(record));
        const QJsonObject fields = symbol["fields"].toObject();
        // What the reader can be sure of: every field, or for the caret
        // record those that every reading of the positions agrees on.
        const TParsedRecord parsed = ParseDocumentRecord(record);
        EXPECT_EQ(symbol["ambiguous"].toBool(), i == caret);
        EXPECT_EQ(parsed.Ambiguous, i == caret);
        std::vector<std::string> problems;
        for (const QJsonValue problem : symbol["problems"].toArray())
            problems.push_back(problem.toString().toStdString());
        EXPECT_EQ(problems, parsed.Problems);
        for (size_t f = 0; f < FieldCount; ++f) {
            const TDocumentFieldInfo& info = DocumentFieldInfos[f];
            SCOPED_TRACE(std::string(info.Name));
            const QJsonValue value = fields[QString::fromUtf8(
                info.Name.data(), static_cast<qsizetype>(info.Name.size()))];
            if (i == caret && !parsed.Read[f]) {
                EXPECT_TRUE(value.isNull());
                continue;
            }
            EXPECT_TRUE(value.isString());
            EXPECT_EQ(value.toString().toStdString(), AsRecorded(documents[i][f], info.MultiLine));
        }
    }

    // The caret is named, and its field is among those not given.
    ASSERT_FALSE(symbolsOf[scanArgs[caret + 1]].empty());
    const QJsonObject caretSymbol = symbolsOf[scanArgs[caret + 1]][0];
    const QJsonArray caretProblems = caretSymbol["problems"].toArray();
    ASSERT_EQ(caretProblems.size(), 1);
    EXPECT_TRUE(caretProblems[0].toString().contains("caret"))
        << caretProblems[0].toString().toStdString();
    EXPECT_TRUE(caretSymbol["fields"].toObject()["DocumentNumber"].isNull());
    EXPECT_FALSE(caretSymbol["fields"].toObject()["DocumentDate"].isNull());
}

} // namespace
