#include "platform/safe_replace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "testing/replace_faults.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReplaceCall;
using testing_support::ReplaceFaults;

// The whole file in one read (the kill test reads megabytes many times).
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

class SafeReplace : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dklsafeXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        target_ = (dir_ / "T.DIR").string();
        backup_ = (dir_ / "T.BAK").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // One whole replacement of `target` with `bytes`: the status of the first step that failed.
    static int replace(const std::string& target, const std::string& bytes,
                       const std::string& backup = {}) {
        ReplacementFile f;
        const int begun = begin_replacement(f, target, backup);
        if (begun != REPLACED) return begun;
        // In small pieces, as the record writers do.
        for (std::size_t at = 0; at < bytes.size(); at += 100) {
            const std::size_t n = std::min<std::size_t>(100, bytes.size() - at);
            if (std::fwrite(bytes.data() + at, 1, n, f.stream) != n) return REPLACE_WRITE_FAILED;
        }
        return commit_replacement(f);
    }
    fs::path dir_;
    std::string target_;
    std::string backup_;
};

// While the new file is written it has no name, so a crash leaves nothing behind.
TEST_F(SafeReplace, TargetChangesOnlyAtTheCommit) {
    std::ofstream(target_) << "old";
    chmod(target_.c_str(), 0640);
    ReplacementFile f;
    ASSERT_EQ(begin_replacement(f, target_), REPLACED);
    std::fputs("new contents", f.stream);
    std::fflush(f.stream);
    EXPECT_EQ(contents(target_), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"T.DIR"});
    EXPECT_EQ(commit_replacement(f), REPLACED);
    EXPECT_EQ(f.stream, nullptr);
    EXPECT_EQ(contents(target_), "new contents");
    EXPECT_EQ(names(), std::vector<std::string>{"T.DIR"});
    struct stat st;
    ASSERT_EQ(stat(target_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions
}

// Files left beside the target by earlier crashes, under any names, neither block a save nor
// are touched by it.
TEST_F(SafeReplace, LeftoverTemporariesNeverBlock) {
    std::vector<std::string> leftovers;
    for (int n = 0; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".$%02d", n);
        leftovers.push_back(target_ + suffix);
        std::ofstream(leftovers.back()) << "someone else's";
    }
    ASSERT_EQ(replace(target_, "x"), REPLACED);
    EXPECT_EQ(contents(target_), "x");
    for (const std::string& name : leftovers) EXPECT_EQ(contents(name), "someone else's");
    EXPECT_EQ(names().size(), leftovers.size() + 1);
}

TEST_F(SafeReplace, AbandonedOrDroppedReplacementsLeaveNothing) {
    std::ofstream(target_) << "old";
    {
        ReplacementFile f;
        ASSERT_EQ(begin_replacement(f, target_), REPLACED);
        std::fputs("half", f.stream);
        abandon_replacement(f);
        EXPECT_EQ(f.stream, nullptr);
        EXPECT_EQ(commit_replacement(f), REPLACE_NO_TEMPORARY);
    }
    {
        ReplacementFile f;
        ASSERT_EQ(begin_replacement(f, target_, backup_), REPLACED);
        std::fputs(std::string(10000, 'h').c_str(), f.stream);
    }  // dropped while writing
    EXPECT_EQ(contents(target_), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"T.DIR"});
}

TEST_F(SafeReplace, MissingDirectoryCannotBegin) {
    ReplacementFile f;
    EXPECT_EQ(begin_replacement(f, (dir_ / "NODIR" / "T.DIR").string()), REPLACE_NO_TEMPORARY);
    EXPECT_EQ(f.error, ENOENT);
    EXPECT_EQ(f.stream, nullptr);
    EXPECT_EQ(commit_replacement(f), REPLACE_NO_TEMPORARY);
    EXPECT_TRUE(names().empty());
}

// A directory, FIFO or device under the target's or the backup's name is refused before
// anything is written; nothing is renamed, opened or made beside it. (Devices need root to
// be made; they are made here only, never used from /dev.)
TEST_F(SafeReplace, OnlyRegularFilesAreReplaced) {
    const bool root = geteuid() == 0;
    for (const char* what : {"directory", "fifo", "device"}) {
        for (bool as_backup : {false, true}) {
            SCOPED_TRACE(std::string(what) + (as_backup ? " as the backup" : " as the target"));
            if (std::string(what) == "device" && !root) continue;
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            const std::string special = as_backup ? backup_ : target_;
            if (as_backup) std::ofstream(target_) << "old";
            if (std::string(what) == "directory") {
                fs::create_directory(special);
                std::ofstream(fs::path(special) / "inside") << "kept";
            } else if (std::string(what) == "fifo") {
                ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
            } else {
                ASSERT_EQ(mknod(special.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
            }
            const std::vector<std::string> before = names();
            EXPECT_EQ(replace(target_, "new", backup_),
                      as_backup ? REPLACE_BACKUP_FAILED : REPLACE_NOT_A_FILE);
            EXPECT_EQ(names(), before);
            struct stat st;
            ASSERT_EQ(lstat(special.c_str(), &st), 0);
            EXPECT_FALSE(S_ISREG(st.st_mode));
            if (as_backup) {
                EXPECT_EQ(contents(target_), "old");
            }
            if (std::string(what) == "directory") {
                EXPECT_EQ(contents(fs::path(special) / "inside"), "kept");
            }
        }
    }
    EXPECT_TRUE(is_special_file(dir_.string()));
    EXPECT_FALSE(is_special_file(target_));
}

// A link is written through: the file it leads to gets the new bytes and the link stays,
// whether the link is absolute, relative, a chain, or leads to a file not there yet.
TEST_F(SafeReplace, LinksAreWrittenThrough) {
    fs::create_directory(dir_ / "real");
    const fs::path real = dir_ / "real" / "DATA.DIR";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link name, what it holds
        bool real_exists;
    };
    const Case cases[] = {
        {"absolute", {{"T.DIR", real.string()}}, true},
        {"relative", {{"T.DIR", "real/DATA.DIR"}}, true},
        {"chain", {{"T.DIR", "L2"}, {"L2", "real/DATA.DIR"}}, true},
        {"dangling", {{"T.DIR", "real/DATA.DIR"}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove(real);
        for (const auto& [link, to] : k.links) fs::remove(dir_ / link);
        if (k.real_exists) std::ofstream(real) << "old";
        for (const auto& [link, to] : k.links) fs::create_symlink(to, dir_ / link);
        EXPECT_EQ(link_target(target_), (dir_ / "real" / "DATA.DIR").string());
        ASSERT_EQ(replace(target_, "new", backup_), REPLACED);
        EXPECT_TRUE(fs::is_symlink(target_));
        EXPECT_EQ(contents(real), "new");
        // The backup lies beside the file replaced.
        EXPECT_EQ(fs::exists(dir_ / "real" / "T.BAK"), k.real_exists);
        if (k.real_exists) {
            EXPECT_EQ(contents(dir_ / "real" / "T.BAK"), "old");
        }
        fs::remove(dir_ / "real" / "T.BAK");
    }
    // A loop of links is no file to follow; it cannot be replaced.
    fs::remove(target_);
    fs::create_symlink("T.DIR", target_);
    EXPECT_EQ(link_target(target_), target_);
    EXPECT_EQ(replace(target_, "x"), REPLACE_NOT_A_FILE);
    EXPECT_TRUE(fs::is_symlink(target_));
}

// The old file becomes the backup only after the new one is in place, replacing any older
// backup; without an old file no backup is made.
TEST_F(SafeReplace, Backups) {
    ASSERT_EQ(replace(target_, "first", backup_), REPLACED);
    EXPECT_EQ(names(), std::vector<std::string>{"T.DIR"});
    ASSERT_EQ(replace(target_, "second", backup_), REPLACED);
    EXPECT_EQ(contents(backup_), "first");
    ASSERT_EQ(replace(target_, "third", backup_), REPLACED);
    EXPECT_EQ(contents(backup_), "second");
    EXPECT_EQ(contents(target_), "third");
    EXPECT_EQ(names(), (std::vector<std::string>{"T.BAK", "T.DIR"}));
}

// Every call on the way fails in turn, with each error: the target and the backup are then
// byte for byte as they were, or (when only the last rename failed) the new file is in place
// and the backup is the previous one. No temporary is ever left, and a good replacement
// removes nothing.
TEST_F(SafeReplace, EveryFailingCallLosesNothing) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += static_cast<char>('A' + i % 26);
    for (bool backups : {false, true}) {
        const std::string backup = backups ? backup_ : std::string();
        std::ofstream(target_) << "old database";
        if (backups) std::ofstream(backup_) << "old backup";
        const std::vector<std::string> before = names();

        int good_calls[6];
        {
            ReplaceFaults counting;
            ASSERT_EQ(replace(target_, big, backup), REPLACED);
            for (ReplaceCall call : testing_support::ALL_REPLACE_CALLS)
                good_calls[static_cast<int>(call)] = counting.count(call);
            EXPECT_EQ(counting.count(ReplaceCall::UNLINK), 0);
            EXPECT_GE(counting.count(ReplaceCall::WRITE), 5);
        }
        struct Fault {
            int error;
            bool short_write;
        };
        const Fault faults[] = {{ENOSPC, false}, {EIO, false}, {EIO, true}};
        for (ReplaceCall call : testing_support::ALL_REPLACE_CALLS) {
            for (const Fault& fault : faults) {
                if (fault.short_write && call != ReplaceCall::WRITE) continue;
                for (int n = 1; n <= good_calls[static_cast<int>(call)]; ++n) {
                    SCOPED_TRACE(std::string(testing_support::replace_call_name(call)) + " " +
                                 std::to_string(n) + (fault.short_write ? " short" : "") +
                                 (backups ? " with backup" : ""));
                    std::ofstream(target_) << "old database";
                    if (backups) std::ofstream(backup_) << "old backup";
                    ReplaceFaults faulty;
                    faulty.fail(call, n, fault.error, fault.short_write);
                    const int status = replace(target_, big, backup);
                    EXPECT_TRUE(faulty.fired());
                    EXPECT_NE(status, REPLACED);
                    EXPECT_EQ(names(), before);
                    if (status == REPLACE_BACKUP_NOT_RENAMED) {
                        EXPECT_EQ(contents(target_), big);
                    } else {
                        EXPECT_EQ(contents(target_), "old database");
                    }
                    if (backups) {
                        EXPECT_EQ(contents(backup_), "old backup");
                    }
                }
            }
        }
        fs::remove(backup_);
    }
}

// Where the file system has no hard links (a FAT mount refuses them with EPERM), the old file
// is kept for the backup as a copy; a copy that fails loses nothing either.
TEST_F(SafeReplace, BackupsWithoutHardLinksAreCopies) {
    const std::string old_bytes(20000, 'o');
    std::ofstream(target_) << old_bytes;
    std::ofstream(backup_) << "older";
    {
        ReplaceFaults faults;
        faults.fail(ReplaceCall::LINK, 2, EPERM);  // the first names the new file
        ASSERT_EQ(replace(target_, "new", backup_), REPLACED);
        EXPECT_TRUE(faults.fired());
    }
    EXPECT_EQ(contents(target_), "new");
    EXPECT_EQ(contents(backup_), old_bytes);
    EXPECT_EQ(names(), (std::vector<std::string>{"T.BAK", "T.DIR"}));

    std::ofstream(target_) << old_bytes;
    std::ofstream(backup_) << "older";
    {
        ReplaceFaults faults;
        faults.fail(ReplaceCall::LINK, 2, EPERM);
        ReplacementFile f;
        ASSERT_EQ(begin_replacement(f, target_, backup_), REPLACED);
        std::fputs("new", f.stream);
        ASSERT_EQ(std::fflush(f.stream), 0);
        // From here on writes fail: the new file is written, the copy of the old one is not.
        platform::replace_calls.write = [](int, const void*, std::size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        EXPECT_EQ(commit_replacement(f), REPLACE_BACKUP_FAILED);
    }
    EXPECT_EQ(contents(target_), old_bytes);
    EXPECT_EQ(contents(backup_), "older");
    EXPECT_EQ(names(), (std::vector<std::string>{"T.BAK", "T.DIR"}));
}

// A file-size limit reached while writing is a failed write: the program goes on and the old
// file stays. The bytes written end where unreadable memory begins, so that a stream reading
// on past them after the failure crashes here.
TEST_F(SafeReplace, FileSizeLimitIsAFailedWrite) {
    std::ofstream(target_) << "old";
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t BIG = 10000;
    const std::size_t pages = (BIG + page - 1) / page + 1;
    void* mapped = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* guard = static_cast<char*>(mapped) + (pages - 1) * page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    char* big = guard - BIG;
    std::fill(big, guard, 'x');

    ReplacementFile f;
    int status = -1;
    ASSERT_TRUE(testing_support::with_file_size_limit(1000, [&] {
        status = begin_replacement(f, target_);
        if (status == REPLACED) {
            std::fwrite(big, 1, BIG, f.stream);
            status = commit_replacement(f);
        }
    }));
    munmap(mapped, pages * page);
    EXPECT_EQ(status, REPLACE_WRITE_FAILED);
    EXPECT_EQ(f.error, EFBIG);
    EXPECT_EQ(contents(target_), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"T.DIR"});
}

// Killed at random moments of replacing a large file with a backup, a process always leaves
// the target and the backup each whole: old or new.
TEST_F(SafeReplace, KilledReplacementsLeaveWholeFiles) {
    const std::string old_bytes(3 << 20, 'o'), new_bytes(3 << 20, 'n');
    std::ofstream(target_) << old_bytes;
    std::mt19937 random(14);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(testing_support::kill_at_random_moment(
            [&] {
                for (;;) {
                    replace(target_, new_bytes, backup_);
                    replace(target_, old_bytes, backup_);
                }
            },
            random, 60000));
        const std::string now = contents(target_);
        EXPECT_TRUE(now == old_bytes || now == new_bytes) << now.size();
        if (fs::exists(backup_)) {
            const std::string kept = contents(backup_);
            EXPECT_TRUE(kept == old_bytes || kept == new_bytes) << kept.size();
        }
    }
    // Whatever a kill left behind does not stand in the way of the next save.
    ASSERT_EQ(replace(target_, "last", backup_), REPLACED);
    EXPECT_EQ(contents(target_), "last");
}

}  // namespace
}  // namespace platform
