// One file under several names is one file: the same path, a symbolic link
// and a hard link; another file, even with the same bytes, is not, and a
// missing file is nobody's.
#include "file_identity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(SameFileTest, LinksAreTheFileTheyLeadTo) {
    std::string pattern = (fs::temp_directory_path() / "trelvanic-identity-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "a") << "same bytes";
    std::ofstream(dir / "copy") << "same bytes";
    fs::create_symlink("a", dir / "symbolic");
    fs::create_hard_link(dir / "a", dir / "hard");
    fs::create_directory(dir / "sub");
    const struct {
        fs::path Other;
        bool Same;
    } cases[] = {
        {dir / "a", true},        {dir / "sub" / ".." / "a", true},
        {dir / "symbolic", true}, {dir / "hard", true},
        {dir / "copy", false},    {dir / "missing", false},
        {dir / "sub", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Other.string());
        EXPECT_EQ(SameFile(dir / "a", c.Other), c.Same);
        EXPECT_EQ(SameFile(c.Other, dir / "a"), c.Same);
    }
    EXPECT_FALSE(SameFile(dir / "missing", dir / "missing"));
    // Two outputs of one call, neither there yet, by two spellings of one path.
    EXPECT_TRUE(SameDestination(dir / "missing", dir / "." / "missing"));
    EXPECT_FALSE(SameDestination(dir / "missing", dir / "other"));
    EXPECT_TRUE(SameDestination(dir / "a", dir / "symbolic"));
    fs::remove_all(dir);
}

} // namespace
