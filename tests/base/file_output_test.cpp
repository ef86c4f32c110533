// A row's files put in place together: a name found taken or a rename that
// fails takes back what was done, the files of the same names as they were
// and no temporary file left.
#include "file_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class StagedFilesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "trelvanic-staged-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Bytes(const std::string& name) const {
        std::ifstream file(Dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Dir / name, std::ios::binary) << bytes;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // "new a" and "new b", staged for a and b.
    void StageBoth(TStagedFiles& staged) const {
        staged.Add(Dir / "a", "new a");
        staged.Add(Dir / "b", "new b");
    }

    fs::path Dir;
};

TEST_F(StagedFilesTest, AllAreInPlaceTogether) {
    Write("b", "older b");
    {
        TStagedFiles staged(true);
        StageBoth(staged);
        // Nothing under the names until all are made.
        EXPECT_FALSE(fs::exists(Dir / "a"));
        EXPECT_EQ(Bytes("b"), "older b");
        EXPECT_EQ(staged.PutInPlace(), std::nullopt);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Bytes("a"), "new a");
    EXPECT_EQ(Bytes("b"), "new b");
}

TEST_F(StagedFilesTest, ANameTakenTakesBackTheNewFiles) {
    Write("b", "older b");
    {
        TStagedFiles staged(false);
        StageBoth(staged);
        EXPECT_EQ(staged.PutInPlace(), std::optional<size_t>(1));
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(Bytes("b"), "older b");
}

TEST_F(StagedFilesTest, AFailedRenamePutsTheReplacedFilesBack) {
    Write("a", "older a");
    {
        TStagedFiles staged(true);
        StageBoth(staged);
        // A folder that appears under the second name: no file replaces it.
        fs::create_directories(Dir / "b" / "inside");
        EXPECT_THROW(staged.PutInPlace(), Exception);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Bytes("a"), "older a");
}

TEST_F(StagedFilesTest, FilesNeverPutInPlaceLeaveNothing) {
    {
        TStagedFiles staged(true);
        staged.Add(Dir / "a", "new a");
        EXPECT_THROW(staged.Add(Dir / "missing" / "b", "new b"), Exception);
    }
    EXPECT_TRUE(Names().empty());
}

} // namespace
