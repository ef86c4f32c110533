// Table files as the batch opens them: by content, not by name; standard
// input for "-"; sizes refused before the file is read; every message names
// the file.
#include "gbk_codec.h"
#include "table_file.h"
#include "table_test_support.h"
#include "workbook_package.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

using namespace table_test;

// Returns the detected encoding name, a line break, then the table as Describe writes it. If
// reading throws an Exception, it returns the message instead, so a single string comparison
// checks either outcome. Default limits come from a default-constructed TTableLimits.
std::string Outcome(const std::filesystem::path& path, const TTableLimits& limits = {}) {
    try {
        const TTable table = ReadTableFile(path, TTextEncoding::Detect, limits);
        return table.Encoding + "\n" + Describe(table);
    } catch (const Exception& e) {
        return e.what();
    }
}

// One header row holding a single inline-string cell, used as the sheet data of every workbook
// built in this file.
const std::string Cell = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>文号</t></is></c></row>";

TEST(TableFile, ReadsByContent) {
    const TScratchFolder folder;
    // A workbook saved under a .csv name, and CSV under an .xlsx name.
    EXPECT_EQ(Outcome(folder.Write("register.csv", Zip(Workbook(Cell)))), "xlsx\nheader: 文号\n");
    // GBK bytes with CR LF line ends under an .xlsx name: the reader detects GBK text, and the CR
    // LF does not appear in the cells.
    EXPECT_EQ(Outcome(folder.Write("register.xlsx", Utf8ToGbk("文号\r\n1\r\n", ""))),
              "GBK\nheader: 文号\n2: 1\n");
}

TEST(TableFile, NamesTheFileInEveryMessage) {
    const TScratchFolder folder;
    // Every expected message below continues this prefix with the file name and a closing quote,
    // so each one checks the full quoted path.
    const std::string name = "\"" + folder.Path.string() + "/";
    struct Case {
        const char* File;
        std::optional<std::string> Bytes; // none: no such file
        std::string Message;
    };
    // In "a\n\xFF" the byte 0xFF sits at offset 2 because "a\n" takes offsets 0 and 1. The 70000
    // bytes in A2 are more than 64 KiB (65536). The .xls case is eight leading bytes padded with
    // zeros to 512 bytes.
    const Case cases[] = {
        {"broken.csv", "a\n\xFF",
         "The table " + name +
             "broken.csv\" is neither UTF-8 nor GBK text: read as GBK it breaks "
             "at line 2 (byte 0xFF at offset 2), read as UTF-8 at line 2 (byte 0xFF at offset 2)."},
        {"limits.csv", "a\n" + std::string(70000, 'x'),
         "The table " + name +
             "limits.csv\" holds more than 64 KiB in cell A2, which is the limit "
             "for one cell."},
        {"no sheet.xlsx", Zip(With(Workbook(Cell), "xl/workbook.xml", WorkbookXml(""))),
         "The workbook " + name + "no sheet.xlsx\" has no worksheet."},
        {"old.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
         "The table " + name +
             "old.xls\" is an Excel 97-2003 workbook (.xls) or a workbook with a "
             "password, which cannot be read: save it without a password as an .xlsx workbook or "
             "as "
             "CSV."},
        {"missing.csv", std::nullopt,
         "The table " + name + "missing.csv\" cannot be opened: No such file or directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        // With no bytes, the path is only built and never written, so opening it fails with the
        // system's own message.
        const std::filesystem::path path =
            c.Bytes ? folder.Write(c.File, *c.Bytes) : folder.Path / c.File;
        EXPECT_EQ(Outcome(path), c.Message);
    }
    // The scratch folder itself is passed as a table, to check that a directory is refused by
    // name.
    EXPECT_EQ(Outcome(folder.Path),
              "The table \"" + folder.Path.string() + "\" is a folder, not a file.");
}

TEST(TableFile, RefusesAFileOverTheLimitBeforeReadingIt) {
    const TScratchFolder folder;
    // Designated initializer: every other limit keeps its default, and only the file size is
    // lowered to 1024 bytes.
    const TTableLimits limits{.MaxFileBytes = 1024};
    // 1023 letters plus a line break make exactly 1024 bytes, which is the limit itself and is
    // still accepted.
    EXPECT_EQ(Outcome(folder.Write("at.csv", std::string(1023, 'a') + "\n"), limits),
              "UTF-8\nheader: " + std::string(1023, 'a') + "\n");
    // 2000 bytes is over 1024; the message gives the limit in KiB and the actual byte count.
    const std::filesystem::path over = folder.Write("over.csv", std::string(2000, 'a'));
    EXPECT_EQ(Outcome(over, limits),
              "The table \"" + over.string() +
                  "\" is larger than the limit of 1 KiB: it holds 2000 bytes.");
    // A sparse file of 1 GiB against the default limit: its size alone tells.
    const std::filesystem::path huge = folder.Path / "huge.csv";
    // Write creates an empty file, and resize_file extends it to 1 << 30 = 1073741824 bytes
    // without writing data. The refusal comes from the size alone, checked against the default 64
    // MiB limit.
    std::filesystem::resize_file(folder.Write("huge.csv", ""), uintmax_t{1} << 30);
    EXPECT_EQ(Outcome(huge),
              "The table \"" + huge.string() +
                  "\" is larger than the limit of 64 MiB: it holds 1073741824 bytes.");
}

// Standard input, replaced by a file for the length of a call.
std::string FromStandardInput(const TScratchFolder& folder, const std::string& bytes,
                              const TTableLimits& limits = {}) {
    // The written file takes over descriptor 0. dup keeps the real standard input in saved, dup2
    // points descriptor 0 at the file, and the extra descriptor is closed because descriptor 0 now
    // holds the file open.
    const int file = ::open(folder.Write("input", bytes).c_str(), O_RDONLY);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(file, STDIN_FILENO);
    ::close(file);
    // Clears any end-of-file or error flag left on stdin by an earlier call, so the new descriptor
    // is read from its start.
    std::clearerr(stdin);
    // The path "-" makes ReadTableFile read standard input instead of opening a file.
    const std::string outcome = Outcome("-", limits);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    // Descriptor 0 is restored and its flags cleared again, so a later test reads the real
    // standard input in a clean state.
    std::clearerr(stdin);
    return outcome;
}

TEST(TableFile, ReadsCsvFromStandardInput) {
    const TScratchFolder folder;
    // A leading UTF-8 byte order mark is reported as its own encoding name and is not part of the
    // header text.
    EXPECT_EQ(FromStandardInput(folder, "\xEF\xBB\xBF文号\n1\n"),
              "UTF-8 with BOM\nheader: 文号\n2: 1\n");
    EXPECT_EQ(
        FromStandardInput(folder, "a\n\xFF"),
        "The table from standard input is neither UTF-8 nor GBK text: read as GBK it breaks "
        "at line 2 (byte 0xFF at offset 2), read as UTF-8 at line 2 (byte 0xFF at offset 2).");
    // 17 bytes against a limit of 16. Unlike the named-file case, the message for standard input
    // gives no byte count.
    EXPECT_EQ(FromStandardInput(folder, std::string(17, 'a'), {.MaxFileBytes = 16}),
              "The table from standard input is larger than the limit of 16 bytes.");
}

} // namespace
