#include "platform/safe_replace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SafeReplace : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dklsafeXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        target_ = (dir_ / "T.DIR").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
    std::string target_;
};

TEST_F(SafeReplace, TargetChangesOnlyAtTheCommit) {
    std::ofstream(target_) << "old";
    chmod(target_.c_str(), 0640);
    ReplacementFile f;
    ASSERT_EQ(begin_replacement(f, target_), 0);
    EXPECT_EQ(f.temp_name, target_ + ".$00");
    std::fputs("new contents", f.stream);
    EXPECT_EQ(finish_replacement(f), 0);
    EXPECT_EQ(f.stream, nullptr);
    EXPECT_EQ(contents(target_), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"T.DIR", "T.DIR.$00"}));
    EXPECT_EQ(commit_replacement(f), 0);
    EXPECT_EQ(contents(target_), "new contents");
    EXPECT_EQ(names(), std::vector<std::string>{"T.DIR"});
    struct stat st;
    ASSERT_EQ(stat(target_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions
}

TEST_F(SafeReplace, TemporaryNamesInUseAreNeverTouched) {
    std::ofstream(target_ + ".$00") << "someone else's";
    ReplacementFile f;
    ASSERT_EQ(begin_replacement(f, target_), 0);
    EXPECT_EQ(f.temp_name, target_ + ".$01");
    std::fputs("x", f.stream);
    ASSERT_EQ(finish_replacement(f), 0);
    ASSERT_EQ(commit_replacement(f), 0);
    EXPECT_EQ(contents(target_ + ".$00"), "someone else's");
    EXPECT_EQ(contents(target_), "x");
}

TEST_F(SafeReplace, AbandonedOrDroppedReplacementsLeaveNothing) {
    std::ofstream(target_) << "old";
    {
        ReplacementFile f;
        ASSERT_EQ(begin_replacement(f, target_), 0);
        std::fputs("half", f.stream);
        abandon_replacement(f);
        EXPECT_EQ(f.stream, nullptr);
        EXPECT_EQ(commit_replacement(f), 1);
    }
    {
        ReplacementFile f;
        ASSERT_EQ(begin_replacement(f, target_), 0);
        std::fputs("half", f.stream);
    }  // dropped while writing
    {
        ReplacementFile f;
        ASSERT_EQ(begin_replacement(f, target_), 0);
        ASSERT_EQ(finish_replacement(f), 0);
    }  // dropped before the commit
    EXPECT_EQ(contents(target_), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"T.DIR"});
}

TEST_F(SafeReplace, MissingDirectoryCannotBegin) {
    ReplacementFile f;
    EXPECT_EQ(begin_replacement(f, (dir_ / "NODIR" / "T.DIR").string()), 1);
    EXPECT_EQ(f.stream, nullptr);
    EXPECT_EQ(finish_replacement(f), 1);
    EXPECT_TRUE(names().empty());
}

// A target that cannot be replaced (here a directory) fails the commit and loses nothing.
TEST_F(SafeReplace, FailedCommitKeepsTheTarget) {
    fs::create_directory(target_);
    std::ofstream(fs::path(target_) / "inside") << "kept";
    ReplacementFile f;
    ASSERT_EQ(begin_replacement(f, target_), 0);
    std::fputs("x", f.stream);
    ASSERT_EQ(finish_replacement(f), 0);
    EXPECT_EQ(commit_replacement(f), 1);
    EXPECT_EQ(contents(fs::path(target_) / "inside"), "kept");
    EXPECT_EQ(names(), std::vector<std::string>{"T.DIR"});
}

}  // namespace
}  // namespace platform
