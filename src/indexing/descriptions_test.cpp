/*
 * Checks how the lines of a DESCRIPT.ION file become comments of catalog records. Most tests build
 * a disk as a host directory or a FAT image, name it as drive A: through DKLDRIVES, run the whole
 * directory walk and compare the map that comments() makes of the catalog. One test lays out
 * records by hand and calls apply_descriptions directly. The fixture allocates a small catalog and
 * clears the walk state and the stop flags, which are globals that a walk leaves changed.
 */
#include "indexing/descriptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "catalog/catalog_test_support.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "indexing/directory_walk.h"
#include "indexing/disk_access.h"
#include "platform/critical_error.h"
#include "platform/drives.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace indexing {
namespace {

using testing_support::ScopedEnv;

using catalog::catalog;
using config::settings;
using testing_support::FatImage;
using testing_support::ScratchDir;
using testing_support::ScriptedConsole;

// The comment of every record that has one: files as NAME.EXT, ".ID" entries as the path of
// their subdirectory.
std::map<std::string, std::string> comments() {
    std::map<std::string, std::string> out;
    for (uint16_t k = 0; k < catalog.nf; ++k) {
        const catalog::FileRecord& f = catalog.files[k];
        if (!f.comment) continue;
        // An ".ID" entry has no name of its own; its parent is the number of its subdirectory,
        // whose path is kept without the drive: "\SUB" for A:\SUB. Other keys always contain the
        // dot, so the file TWO appears as "TWO.".
        const bool id = f.name[0] == '\0' && std::strcmp(f.ext, "ID") == 0;
        out[id ? *catalog.subdirs[f.parent].path : std::string(f.name) + "." + f.ext] = *f.comment;
    }
    return out;
}

// Gives each test a scripted console, a scratch directory and an empty catalog, and resets the
// shared state afterwards.
class Descriptions : public ::testing::Test {
  protected:
    Descriptions() : c(0) {
        settings.extract_description_files = 1;
        allocate();
    }
    // The body runs before the members are destroyed, so the console is still there while the
    // handler is restored and the globals are reset.
    ~Descriptions() override {
        platform::restore_critical_handler();
        catalog = catalog::Catalog{};
        walk = WalkState{};
    }
    // A separate void function because ASSERT_EQ returns from the function it stands in, which a
    // constructor does not allow. A failure here ends only this function, not the test that called
    // it.
    static void allocate() {
        catalog = catalog::Catalog{};
        settings.max_files_setting = 100;
        settings.max_subdirs_setting = 20;
        settings.max_disks_setting = 10;
        ASSERT_EQ(catalog::allocate_catalog(), 0);
        walk = WalkState{};
        // dklifl returns at once while indexing_stopped is set, and a search breaks off on either
        // flag, so one left from an earlier walk would give an empty catalog.
        console::indexing_stopped = 0;
        console::user_break = 0;
    }
    static void walk_disk() {
        platform::install_critical_handler();
        dklifl("A:\\", MODE_INDEX, false);
        platform::restore_critical_handler();
    }
    bool shows(const std::string& s) const { return c.term.output().find(s) != std::string::npos; }

    ScriptedConsole c;
    ScratchDir d;
};

TEST_F(Descriptions, LinesOfAHostDirectoryBecomeCommentsOfTheFilesTheyName) {
    struct Case {
        const char* name;
        std::string file;
        std::map<std::string, std::string> expected;
        // Most cases leave these two at their defaults; they are copied into the settings before
        // the walk.
        uint16_t longest = 64;
        uint16_t enabled = 1;
    };
    // Some results follow from limits in read_line. It looks at 134 bytes of a line, so after the
    // 8 bytes of "ONE.TXT " there is room for 126 of the 200 x's, and 1023 keeps the comment limit
    // from cutting first. In "VERYLONGNAME.TXT x" the blank is the 17th byte, beyond the 13
    // searched, so the line has no name. "ONE.X.TXT" gives ONE, before the first dot, and TXT,
    // after the last. The literal is split after \x04 because the d of "drop" would be read as
    // another hex digit.
    const Case cases[] = {
        {"CR LF lines, a subdirectory by its name",
         "ONE.TXT first\r\nTWO second\r\nsub third\r\n",
         {{"ONE.TXT", "first"}, {"TWO.", "second"}, {"\\SUB", "third"}}},
        {"LF and CR lines, the last without an end",
         "ONE.TXT a\nTWO b\rTHREE.TXT c",
         {{"ONE.TXT", "a"}, {"TWO.", "b"}, {"THREE.TXT", "c"}}},
        {"names in lower case", "one.txt lower\r\n", {{"ONE.TXT", "lower"}}},
        {"Ctrl-D ends the description",
         "ONE.TXT keep\x04"
         "drop\r\nTWO next\r\n",
         {{"ONE.TXT", "keep"}, {"TWO.", "next"}}},
        {"Ctrl-Z in a description ends the file", "ONE.TXT a\x1aTWO b\r\n", {{"ONE.TXT", "a"}}},
        {"Ctrl-Z at a line start ends the file", "ONE.TXT a\r\n\x1aTWO b\r\n", {{"ONE.TXT", "a"}}},
        {"cut to the longest comment",
         "ONE.TXT 0123456789ABCDEF\r\nTWO b",
         {{"ONE.TXT", "0123456789"}, {"TWO.", "b"}},
         10},
        {"a line longer than the line buffer",
         "ONE.TXT " + std::string(200, 'x') + "\r\nTWO b",
         {{"ONE.TXT", std::string(126, 'x')}, {"TWO.", "b"}},
         1023},
        {"no blank in the first 13 bytes", "VERYLONGNAME.TXT x\r\nTWO b\r\n", {{"TWO.", "b"}}},
        {"an empty line", "\r\nTWO b\r\n", {{"TWO.", "b"}}},
        {"an empty description", "ONE.TXT \r\nTWO b", {{"TWO.", "b"}}},
        {"a subdirectory with an extension", "DIR.EXT d1\r\nDIR d2\r\n", {}},
        {"the last dot begins the extension", "ONE.X.TXT multi\r\n", {{"ONE.TXT", "multi"}}},
        {"a later line replaces", "ONE.TXT first\r\nONE.TXT second\r\n", {{"ONE.TXT", "second"}}},
        {"the setting off", "ONE.TXT first\r\n", {}, 64, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir host;
        namespace fs = std::filesystem;
        for (const char* f : {"ONE.TXT", "TWO", "THREE.TXT"})
            std::ofstream(host.path + "/" + f) << "x";
        fs::create_directory(host.path + "/SUB");
        // A subdirectory is compared by its whole name with the part of the line before the first
        // dot. Both "DIR.EXT d1" and "DIR d2" give DIR, which is not "DIR.EXT", so neither line
        // applies.
        fs::create_directory(host.path + "/DIR.EXT");
        // Binary mode keeps the CR, LF and Ctrl-Z bytes of the case exactly as written.
        std::ofstream(host.path + "/DESCRIPT.ION", std::ios::binary) << k.file;
        ScopedEnv drives("DKLDRIVES", "A=" + host.path);
        settings.longest_comment = k.longest;
        settings.extract_description_files = k.enabled;
        // Each case needs a new catalog: the file count would otherwise go on from the case
        // before, and its comments would show up in the comparison.
        allocate();
        walk_disk();
        EXPECT_EQ(comments(), k.expected);
    }
}

TEST_F(Descriptions, AnArchiveMemberOfTheSameNameGetsNoDescription) {
    ScratchDir host;
    std::ofstream(host.path + "/DESCRIPT.ION")
        << "ONE.TXT for the file\r\nPACK.ZIP the archive\r\n";
    ScopedEnv drives("DKLDRIVES", "A=" + host.path);
    auto put = [](catalog::FileNumber k, const char* name, const char* ext,
                  catalog::test_support::DiskOf disk, uint32_t parent) {
        catalog::FileRecord& f = catalog.files[k];
        std::strcpy(f.name, name);
        std::strcpy(f.ext, ext);
        catalog::test_support::set_disk(f, disk);
        f.parent = parent;
    };
    put(0, "PACK", "ZIP", 0, 0);
    put(1, "ONE", "TXT", catalog::test_support::member_on(0), 0);
    // With the count at 2, a first record of 0 means files are to be described; were the two
    // equal, the call would look for a subdirectory's line instead.
    catalog.nf = 2;

    EXPECT_EQ(apply_descriptions("A:\\", 0, ""), 0);

    // This comment shows that the file was read and applied, so the missing one below comes from
    // the member being passed over.
    EXPECT_EQ(catalog.files[0].comment, "the archive");
    EXPECT_FALSE(catalog.files[1].comment);
}

TEST_F(Descriptions, AHiddenFileOfADirectoryWithoutFilesStillDescribesItsSubdirectories) {
    FatImage img(d.path, "a.img", 1440, "DESCRIBED");
    img.mkdir("SUB");
    img.put("DESCRIPT.ION", "SUB The subdirectory's own note\r\n");
    // The file search leaves a hidden file out, hence "No files match", while apply_descriptions
    // asks for hidden files itself and still finds it.
    img.attrib("DESCRIPT.ION", "+h");
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());

    walk_disk();

    EXPECT_TRUE(shows("No files match A:\\*.*"));
    EXPECT_EQ(comments(),
              (std::map<std::string, std::string>{{"\\SUB", "The subdirectory's own note"}}));
}

TEST_F(Descriptions, RunningOutOfMemoryStopsTheWalk) {
    FatImage img(d.path, "a.img", 1440, "DESCRIBED");
    img.mkdir("SUB");
    // The description is 18 characters and asks for 19 bytes with its NUL; the name list and the
    // path "\SUB" ask for 5 each.
    img.put("DESCRIPT.ION", "SUB twenty characters!\r\n");
    // Hidden, the file gets no record, so the walk does not reach the check of free memory in
    // record_file and goes on to the subdirectory.
    img.attrib("DESCRIPT.ION", "+h");
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());
    // Room for the name list and the path, not for the description.
    ScopedEnv memory("DKLMEMORY", "10");
    // One key for each of the two messages: the one from the descriptions, then the one dklifl
    // adds when it sees the failure. The last check makes sure both were taken.
    c.term.keys("  ");

    walk_disk();

    EXPECT_TRUE(shows("Out of memory while processing 4/NDOS descriptions"));
    EXPECT_TRUE(shows("Out of memory in routine dklifl"));
    EXPECT_TRUE(console::indexing_stopped);
    EXPECT_TRUE(comments().empty());
    EXPECT_FALSE(c.term.input_left());
}

}  // namespace
}  // namespace indexing
