#include "platform/host_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/scoped_env.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A directory tree of mixed-case names, made for each test and entered; the working
// directory is put back afterwards.
class HostPath : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_cwd_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "dklpathXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::current_path(dir_);
        fs::create_directories("Data/Old");
        for (const char* name :
             {"Data/Disklore.dir", "Data/Old/cat.DIR", "a.txt", "A.TXT", "b.Txt", "B.tXT"}) {
            std::ofstream(name) << name;
        }
    }
    void TearDown() override {
        fs::current_path(saved_cwd_);
        fs::remove_all(dir_);
    }
    fs::path dir_;

  private:
    fs::path saved_cwd_;
};

TEST_F(HostPath, ComponentsMatchExactlyThenWithoutCase) {
    struct Case {
        const char* typed;
        const char* host;
    };
    const Case cases[] = {
        {"DATA\\DISKLORE.DIR", "Data/Disklore.dir"},
        {"data/disklore.DIR", "Data/Disklore.dir"},
        {"DATA\\OLD\\CAT.DIR", "Data/Old/cat.DIR"},
        {"Data//Old\\\\cat.dir", "Data/Old/cat.DIR"},  // doubled separators
        {"a.txt", "a.txt"},                            // exact matches win
        {"A.TXT", "A.TXT"},
        {"A.txt", "A.TXT"},  // several without case: the least in byte order
        {"B.TXT", "B.tXT"},
        {"DATA\\NEW.DIR", "Data/NEW.DIR"},           // a new file keeps its case
        {"NODIR\\DATA\\X.DIR", "NODIR/DATA/X.DIR"},  // nothing below a missing one
        {".\\DATA\\..\\DATA\\DISKLORE.DIR", "./Data/../Data/Disklore.dir"},
        {"DATA\\", "Data/"},
        {"A:\\DATA\\DISKLORE.DIR", "A:\\DATA\\DISKLORE.DIR"},  // no host path: unmapped
        {"", ""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(host_path(k.typed), k.host) << k.typed;
    }
}

// A drive mapped to a host directory, and the unmapped current drive C:, hold that directory's
// files, resolved as host paths are; on other drives a name keeps its letter (it has no host
// path).
TEST_F(HostPath, DriveLettersOfHostDirectories) {
    testing_support::ScopedEnv drives("DKLDRIVES", "D=" + (dir_ / "Data").string() + ",E=x.img");
    const std::string here = fs::current_path().string();
    struct Case {
        std::string typed;
        std::string host;
    };
    const Case cases[] = {
        {"D:\\DISKLORE.DIR", here + "/Data/Disklore.dir"},
        {"d:old\\CAT.DIR", here + "/Data/Old/cat.DIR"},
        {"D:\\NEW.TXT", here + "/Data/NEW.TXT"},
        {"C:\\DATA\\DISKLORE.DIR", here + "/Data/Disklore.dir"},
        {"C:A.TXT", here + "/A.TXT"},
        {"E:\\OUT.TXT", "E:\\OUT.TXT"},
        {"Q:\\OUT.TXT", "Q:\\OUT.TXT"},
    };
    for (const Case& k : cases) EXPECT_EQ(host_path(k.typed), k.host) << k.typed;
    EXPECT_TRUE(has_drive_letter("e:x"));
    EXPECT_FALSE(has_drive_letter("1:x"));
    EXPECT_FALSE(has_drive_letter("x"));
}

TEST_F(HostPath, AbsolutePathsResolveFromTheRoot) {
    const std::string base = dir_.string();
    std::string upper = base + "\\DATA\\OLD\\CAT.DIR";
    EXPECT_EQ(host_path(upper), base + "/Data/Old/cat.DIR");
    EXPECT_EQ(host_path("/"), "/");
    EXPECT_EQ(host_path("\\"), "/");
    EXPECT_TRUE(fs::exists(host_path(base + "/data/disklore.dir")));
}

// One file under two names: the same existing file however it is reached, or the same place
// for names that do not exist yet; never two files that merely look alike.
TEST_F(HostPath, SameFileByWhatTheNamesLeadTo) {
    fs::create_symlink("Data/Disklore.dir", "link.dir");
    testing_support::ScopedEnv drives("DKLDRIVES", "D=" + (dir_ / "Data").string());
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"DATA\\DISKLORE.DIR", "data/disklore.dir", true},
        {"DATA\\DISKLORE.DIR", "link.dir", true},
        {"DATA\\DISKLORE.DIR", "D:\\DISKLORE.DIR", true},
        {"DATA\\DISKLORE.DIR", "DATA\\OLD\\..\\DISKLORE.DIR", true},
        {"NEW.DIR", "./new.dir", false},  // a new file keeps its case: two names
        {"NEW.DIR", "Data/../NEW.DIR", true},
        {"a.txt", "A.TXT", false},  // two files that differ in case only
        {"DATA\\DISKLORE.DIR", "DATA\\OLD\\CAT.DIR", false},
    };
    for (const auto& c : cases) EXPECT_EQ(same_file(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace platform
