// The comment editor run by "Auto coMment after disk indexed" over a disk just indexed.
#include <gtest/gtest.h>

#include <string>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "comments/addcom.h"
#include "config/settings.h"
#include "indexing/index_disk.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace comments {
namespace {

using catalog::catalog;
using config::settings;

// A floppy ALPHA with a program, a text file, \DOCS with a file and an empty \DOCS\OLD: six
// records with the disk's own entry and the two subdirectory entries.
class AutoComment : public ::testing::Test {
  protected:
    AutoComment() : console(0), image(scratch.path, "a.img", 1440, "ALPHA") {
        settings.max_files_setting = 100;
        settings.max_subdirs_setting = 20;
        settings.max_disks_setting = 10;
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        settings.auto_comment = 1;
        settings.ibm_function_keys = 0;  // the keys as the editor names them
        indexing::comment_editor = addcom;
        image.put("COMMAND.COM", "command");
        image.put("A.TXT", "first");
        image.mkdir("DOCS");
        image.put("DOCS/README.TXT", "read me");
        image.mkdir("DOCS/OLD");
    }
    void index(const char* keys) {
        testing_support::DriveMap map("A=" + image.path());
        console.term.keys(keys);
        indexing::diskadd(0);
        EXPECT_FALSE(console.term.input_left()) << keys;
    }
    std::size_t times_said(const std::string& s) const {
        const std::string t = console.term.plain_output();
        std::size_t n = 0;
        for (std::size_t at = t.find(s); at != std::string::npos; at = t.find(s, at + 1)) ++n;
        return n;
    }

    testing_support::ScriptedConsole console;
    testing_support::ScratchDir scratch;
    testing_support::FatImage image;
};

TEST_F(AutoComment, StartsOnTheNewDisksFirstRecord) {
    // The disk's own ".ID" entry comes first; F10 leaves the editor on the next record, and
    // indexing goes on to its next-disk question.
    index(" Disk one<F5><F10>n");
    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(catalog.files[0].comment, "Disk one");
    EXPECT_FALSE(catalog.files[1].comment);
    EXPECT_EQ(times_said("Add comments menu"), 1u);
    EXPECT_EQ(times_said("Hit space bar to read next disk from drive A"), 2u);
}

TEST_F(AutoComment, EndsAfterTheNewDisksLastRecord) {
    // x leaves the end-of-list message, n answers the next-disk question.
    index(" <F4><F4><F4><F4><F4><F4>xn");
    ASSERT_EQ(catalog.nf, 6);
    EXPECT_EQ(times_said("No more files match specification"), 1u);
}

}  // namespace
}  // namespace comments
