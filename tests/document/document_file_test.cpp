// Where documents and pictures land on disk: names made safe from the
// barcode number, files that appear whole or not at all, never replacing a
// file they must not replace, with the permissions any new file gets.
#include "document_file.h"
#include "exception.h"
#include "file_output.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class TScratchFolder {
public:
    TScratchFolder() {
        char pattern[] = "/tmp/trelvanic-file-XXXXXX";
        Path = ::mkdtemp(pattern);
    }
    ~TScratchFolder() {
        std::error_code ignored;
        fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(Path, ignored);
    }
    fs::path Path;
};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t Mode(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(DocumentFileStemTest, KeepsTheNumberReadableAndTheNameSafe) {
    struct Case {
        std::string Number;
        std::string Stem;
    };
    const Case cases[] = {
        {"公文-2026-001", "公文-2026-001"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"tab\there\r\n", "tab_here__"},
        {" . ", "document"},
        {"", "document"},
        {std::string(100, '9'), std::string(64, '9')},
        // 64 characters, not bytes, and never half a character.
        {std::string(70 * 3, '\0')
             .replace(0, 210,
                      [] {
                          std::string s;
                          for (int i = 0; i < 70; ++i)
                              s += "文";
                          return s;
                      }()),
         [] {
             std::string s;
             for (int i = 0; i < 64; ++i)
                 s += "文";
             return s;
         }()},
        {"\xE6\x96 stray", "_ stray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Number);
        EXPECT_EQ(DocumentFileStem(c.Number), c.Stem);
    }
}

TEST(FileOutputTest, NewFilesNeverReplaceAndTakeTheUmasksPermissions) {
    TScratchFolder scratch;
    const fs::path folder = scratch.Path / "made" / "on demand";
    const mode_t oldMask = ::umask(022);
    const fs::path first = WriteNewFile(folder, "No_7", ".docx", "one");
    const fs::path second = WriteNewFile(folder, "No_7", ".docx", "two");
    ::umask(oldMask);

    EXPECT_EQ(first.filename(), "No_7.docx");
    EXPECT_EQ(second.filename(), "No_7 (2).docx");
    EXPECT_EQ(Read(first), "one");
    EXPECT_EQ(Read(second), "two");
    EXPECT_EQ(Mode(first), 0644u) << "as any new file under umask 022, not private";
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"No_7 (2).docx", "No_7.docx"}))
        << "no temporary file is left";
}

TEST(FileOutputTest, ReplacingKeepsTheFilesPermissions) {
    TScratchFolder scratch;
    const fs::path path = scratch.Path / "symbol.png";
    WriteFileWhole(path, "old");
    ::chmod(path.c_str(), 0640);
    WriteFileWhole(path, "new");
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Mode(path), 0640u);
    EXPECT_EQ(Entries(scratch.Path), (std::vector<std::string>{"symbol.png"}));
}

TEST(FileOutputTest, FailuresNameTheFileAndLeaveNothingBehind) {
    TScratchFolder scratch;
    const fs::path kept = scratch.Path / "kept.docx";
    WriteFileWhole(kept, "whole");
    const fs::path locked = scratch.Path / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0; // root writes into a read-only folder

    struct Case {
        const char* Name;
        std::function<void()> Write;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"missing folder",
         [&] { WriteFileWhole(scratch.Path / "missing" / "x.docx", "x", "the document"); },
         "Cannot write the document \"" + (scratch.Path / "missing" / "x.docx").string() + "\""},
        {"a folder as the file", [&] { WriteFileWhole(scratch.Path, "x"); }, "it is a folder."},
        {"full device", [&] { WriteFileWhole("/dev/full", "x"); },
         "Cannot write \"/dev/full\": No space left on device."},
        {"folder under a file", [&] { WriteNewFile(kept / "sub", "a", ".docx", "x"); },
         "Cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Write();
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
    if (!root) {
        EXPECT_THROW(WriteFileWhole(locked / "x.docx", "x"), Exception);
        EXPECT_THROW(WriteNewFile(locked, "x", ".docx", "x"), Exception);
    }
    EXPECT_EQ(Read(kept), "whole");
    EXPECT_EQ(Entries(scratch.Path), (std::vector<std::string>{"kept.docx", "locked"}));
    EXPECT_TRUE(fs::is_empty(locked));
}

} // namespace
