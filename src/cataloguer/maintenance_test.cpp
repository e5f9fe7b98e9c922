/*
 * These tests drive the maintenance commands through scripted keys and compare the resulting
 * screen rows and catalog contents. The fixture gives each test a freshly allocated catalog,
 * disks() fills it with small records, and the keys are queued before the command runs because it
 * reads them while running. Most commands go through do_command, so the dispatch is exercised too.
 * The catalog, selection and settings are globals, which is why the fixture resets state and why
 * table-driven tests rebuild the catalog and clear the screen for each case.
 */
#include "cataloguer/maintenance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "cataloguer/commands.h"
#include "config/program.h"
#include "cataloguer/startup.h"
#include "config/settings.h"
#include "console/screen.h"
#include "platform/drives.h"
#include "catalog/selection_list.h"
#include "testing/fat_images.h"
#include "testing/scripted_terminal.h"
#include "testing/scoped_env.h"

namespace cataloguer {

using namespace catalog;  // the model this application is built on
using catalog::catalog;
namespace {

using testing_support::DriveMap;

using testing_support::FatImage;
using testing_support::ScratchDir;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// Empty rows at the bottom are dropped but those between texts are kept, so expected lists must
// contain the blank rows that the prompts' leading newlines produce.
std::vector<std::string> screen_rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(screen_row(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The text must lie within one row; a message that continues on the next row is not matched as a
// whole.
bool shows(const std::string& text) {
    for (const std::string& row : screen_rows())
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// The volumes in the catalog, in disk order, as their full 11-character fields.
std::vector<std::string> volumes() {
    std::vector<std::string> out;
    for (uint16_t d = 0; d < catalog.nv; ++d) out.emplace_back(volume_of(catalog.disks[d]));
    return out;
}

class Maintenance : public ::testing::Test {
  protected:
    // The catalog is a global, so whatever an earlier test left is thrown away before the arrays
    // are allocated. The limits are small but ample: no test here adds more than three disks.
    Maintenance() {
        catalog = Catalog{};
        selection::selection = selection::SelectionList{};
        config::settings.max_files_setting = 20;
        config::settings.max_subdirs_setting = 10;
        config::settings.max_disks_setting = 10;
        EXPECT_EQ(allocate_catalog(), 0);
    }
    ~Maintenance() override {
        catalog = Catalog{};
        selection::selection = selection::SelectionList{};
    }

    // Disks with one file each, and a subdirectory on the first, as indexing leaves them.
    void disks(std::initializer_list<const char*> names) {
        // Each name appends one disk and one file, so file i lies on disk i. The comment records
        // the original disk name, which lets a test tell which file survived after disks have been
        // renumbered.
        for (const char* name : names) {
            set_volume(catalog.disks[catalog.nv], name);
            FileRecord& f = catalog.files[catalog.nf];
            f = FileRecord{};
            f.name[0] = 'F';
            f.disk = catalog.nv;
            f.comment = std::string("on ") + name;
            ++catalog.nf;
            ++catalog.nv;
        }
        // Slot 0 belongs to the root entry, so the subdirectory goes into slot 1 and the count
        // becomes 2.
        catalog.subdirs[1] = SubdirRecord{0, std::string("\\DOCS")};
        catalog.ns = 2;
        // The flag starts false and the subset starts valid, so that a change in either afterwards
        // comes from the command under test or from the test itself.
        catalog.modified = false;
        selection::selection.subset_valid = true;
    }

    ScriptedConsole c;
    ScratchDir d;
};

// ---- Renaming ------------------------------------------------------------------------------

TEST_F(Maintenance, RenameByCaseFlag) {
    // The volumes in "after" are full padded fields, while "message" need only occur somewhere in
    // the last row that is not empty.
    struct Case {
        const char* what;
        int upper;
        const char* keys;
        std::vector<std::string> after;
        const char* message;  // the last line shown
    };
    const Case cases[] = {
        {"upper case, padded",
         1,
         "abc<Enter>xyz<Enter>",
         {"XYZ        ", "DEF        "},
         "Name changed to XYZ         in database."},
        {"upper case makes abc the same name",
         1,
         "abc<Enter>abc<Enter>",
         {"ABC        ", "DEF        "},
         "That name already exists in the database"},
        {"another disk's name",
         0,
         "ABC<Enter>DEF<Enter>",
         {"ABC        ", "DEF        "},
         "That name already exists in the database"},
        {"mixed case keeps abc",
         0,
         "ABC<Enter>abc<Enter>",
         {"abc        ", "DEF        "},
         "Name changed to abc         in database."},
        {"mixed case does not find abc",
         0,
         "abc<Enter>",
         {"ABC        ", "DEF        "},
         "Not found in database"},
        {"not there", 1, "nope<Enter>", {"ABC        ", "DEF        "}, "Not found in database"},
        {"no new name",
         1,
         "abc<Enter><Enter>",
         {"ABC        ", "DEF        "},
         "Enter new disk name:"},
        {"escape at the old name",
         1,
         "ab<Esc>",
         {"ABC        ", "DEF        "},
         "*** Command aborted ***"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A successful rename would otherwise leave XYZ in place of ABC for the next case.
        catalog = Catalog{};
        ASSERT_EQ(allocate_catalog(), 0);
        disks({"ABC", "DEF"});
        console::clear_screen(console::DEST_SCREEN);
        c.term.keys(k.keys);
        EXPECT_EQ(do_command(console::CMD_RENAME_DISK, k.upper), 0);
        EXPECT_EQ(volumes(), k.after);
        // Only the first disk is ever renamed, so its expected name tells whether the case changes
        // anything. A refused or abandoned rename must leave the modified flag false.
        const bool changed = k.after[0] != "ABC        ";
        EXPECT_EQ(catalog.modified, changed);
        // The name fills characters 0 to 10, and the terminator behind them must survive the
        // rename.
        EXPECT_EQ(catalog.disks[0].volume[11], '\0');
        const std::vector<std::string> rows = screen_rows();
        ASSERT_FALSE(rows.empty());
        // The prompt begins with a newline, which leaves row 0 empty on a cleared screen.
        EXPECT_EQ(rows[1], "Enter old disk name:");
        EXPECT_NE(rows.back().find(k.message), std::string::npos) << rows.back();
        // No key may remain, which shows that the command read the whole script and did not stop
        // early.
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(Maintenance, CommandsOnAnEmptyCatalogSayNoDisks) {
    // No keys are queued and disks() is not called: each command has to stop at its check for an
    // empty catalog, before its first prompt.
    for (int command : {console::CMD_RENAME_DISK, console::CMD_REMOVE_DISKS, console::CMD_REMOVE_ALL_DISKS}) {
        SCOPED_TRACE(command);
        console::clear_screen(console::DEST_SCREEN);
        EXPECT_EQ(do_command(command, 1), 0);
        EXPECT_EQ(screen_rows(), std::vector<std::string>{"No disks in database"});
    }
}

// ---- Removing disks ------------------------------------------------------------------------

TEST_F(Maintenance, RemoveTypedNamesFirstMatchFirst) {
    // The first two removals take disk 0 and then the other AAA, which has moved from number 2 to
    // 1. Only BBB is left, and neither bbb nor ZZZ matches it.
    disks({"AAA", "BBB", "AAA"});
    c.term.keys("eaaa<Enter>");
    c.term.keys("Eaaa<Enter>");
    c.term.keys("<Ctrl-E>bbb<Enter>");  // mixed case: not BBB
    c.term.keys("ezzz<Enter>");
    c.term.keys("<Enter>");
    EXPECT_EQ(do_command(console::CMD_REMOVE_DISKS, 0), 0);
    EXPECT_EQ(volumes(), std::vector<std::string>{"BBB        "});
    EXPECT_EQ(catalog.nf, 1);
    EXPECT_EQ(catalog.files[0].comment, "on BBB");
    // BBB was disk 1; removing the disk before it moves it to 0, and its file record must follow.
    EXPECT_EQ(catalog.files[0].disk, 0);
    EXPECT_EQ(catalog.ns, 1) << "the first disk's subdirectory went with it";
    EXPECT_TRUE(catalog.modified);
    // Removing a disk changes the records a selection was built on, so the subset must no longer
    // count as valid.
    EXPECT_FALSE(selection::selection.subset_valid);
    EXPECT_TRUE(shows("Enter name of volume to remove: AAA"));
    EXPECT_TRUE(shows("Volume AAA         deleted"));
    EXPECT_TRUE(shows("Volume bbb        not found in database"));
    EXPECT_TRUE(shows("Volume ZZZ        not found in database"));
    EXPECT_FALSE(c.term.input_left());
}

TEST_F(Maintenance, RemoveKeyPromptAndWaysOut) {
    // The first three leave at the key prompt, through the branch for keys that have no meaning
    // there. The last chooses E and then gives no name, which also leaves the whole command.
    const char* endings[] = {"<Enter>", "<Esc>", "x", "e<Enter>"};
    for (const char* keys : endings) {
        SCOPED_TRACE(keys);
        catalog = Catalog{};
        ASSERT_EQ(allocate_catalog(), 0);
        disks({"AAA"});
        console::clear_screen(console::DEST_SCREEN);
        c.term.keys(keys);
        EXPECT_EQ(do_command(console::CMD_REMOVE_DISKS, 0), 0);
        EXPECT_EQ(volumes(), std::vector<std::string>{"AAA        "});
        const std::vector<std::string> rows = screen_rows();
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[1], "Hit space to read volume name from disk drive A, E to enter by");
        // The prompt's second row is 54 characters long; cutting there keeps whatever follows the
        // colon out of the comparison.
        EXPECT_EQ(rows[2].substr(0, 54), "hand (^E mixed case), or ENTER to return to main menu:");
        // The key names are highlighted: "space" at column 4 of the first prompt row.
        const uint8_t highlight = console::role_attribute(console::ROLE_HIGHLIGHT);
        EXPECT_EQ(testing_support::attr_at(4, 1), highlight);
        // Column 10 is the "t" of "to", just after the highlighted word. The \f and \t that switch
        // the highlight take up no column themselves.
        EXPECT_EQ(testing_support::attr_at(10, 1), console::role_attribute(console::ROLE_NORMAL));
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(Maintenance, RemoveByLabelFromTheFirstIndexingDrive) {
    // A queue of two disks: the first Space reads the disk in the drive, each further one the
    // next disk put in; past the last the drive is empty.
    FatImage first(d.path, "1.img", 1440, "BBB");
    FatImage second(d.path, "2.img", 1440);
    DriveMap map("A=" + d.path + ",D=" + first.path() + ";" + second.path());
    // The command takes its drive letter from file_spec, so the prompts below name drive D
    // although A is mapped as well.
    config::settings.first_index_drive = {"D:\\", "D:\\*.*"};
    disks({"AAA", "BBB"});
    c.term.keys(" ");   // BBB deleted
    c.term.keys(" ");   // the unlabelled disk
    c.term.keys(" n");  // no disk left: the retry question, answered N
    c.term.keys("<Enter>");
    EXPECT_EQ(do_command(console::CMD_REMOVE_DISKS, 0), 0);
    EXPECT_EQ(volumes(), std::vector<std::string>{"AAA        "});
    const std::vector<std::string> rows = screen_rows();
    // The blank rows follow from the newlines: the "deleted" message leaves the cursor on its own
    // row, so the prompt's leading newline only ends that row. "No volume name found" ends its row
    // itself, and the same newline then leaves an empty one.
    const std::vector<std::string> expected = {
        "",
        "Hit space to read volume name from disk drive D, E to enter by",
        "hand (^E mixed case), or ENTER to return to main menu:",
        "Volume BBB         deleted",
        "Hit space to read volume name from disk drive D, E to enter by",
        "hand (^E mixed case), or ENTER to return to main menu:",
        "No volume name found",
        "",
        "Hit space to read volume name from disk drive D, E to enter by",
        "hand (^E mixed case), or ENTER to return to main menu:",
        "Error reading drive D:, is disk properly inserted?",
        "Hit Y to retry, N to cancel operation: N",
        "",
        "Hit space to read volume name from disk drive D, E to enter by",
        "hand (^E mixed case), or ENTER to return to main menu:",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(c.term.input_left());
}

// A label that was read properly but matches no disk gets the same message as an unknown typed
// name, and the catalog must not be marked as modified.
TEST_F(Maintenance, RemoveByLabelNotInTheCatalog) {
    FatImage img(d.path, "a.img", 1440, "CCC");
    DriveMap map("A=" + img.path());
    disks({"AAA"});
    c.term.keys(" <Enter>");
    EXPECT_EQ(do_command(console::CMD_REMOVE_DISKS, 0), 0);
    EXPECT_EQ(volumes(), std::vector<std::string>{"AAA        "});
    EXPECT_TRUE(shows("Volume CCC        not found in database"));
    EXPECT_FALSE(catalog.modified);
}

TEST_F(Maintenance, RemoveByLabelOfAnUnreadableRootReportsTheError) {
    FatImage img(d.path, "a.img", 1440, "AAA");
    // On a 1.44 MB FAT12 disk the boot sector and two tables of 9 sectors fill sectors 0 to 18, so
    // the root directory starts at sector 19. The cut leaves everything before it readable, and
    // the failure comes only when the label is looked up.
    std::filesystem::resize_file(img.path(), 19 * 512);  // the root directory is cut off
    DriveMap map("A=" + img.path());
    disks({"AAA"});
    c.term.keys("  <Enter>");
    EXPECT_EQ(do_command(console::CMD_REMOVE_DISKS, 0), 0);
    EXPECT_EQ(volumes(), std::vector<std::string>{"AAA        "});
    EXPECT_TRUE(shows("Sector not found error reading disk."));
    // A failed read and a missing label both yield no label; the critical error code keeps the
    // second message from following the first.
    EXPECT_FALSE(shows("No volume name found"));
    EXPECT_FALSE(c.term.input_left());
}

// ---- Clearing ------------------------------------------------------------------------------

TEST_F(Maintenance, ClearAsksWithTheDefaultByUnsavedData) {
    struct Case {
        bool modified;
        const char* keys;
        bool cleared;
    };
    // Enter takes the default, which is Yes for saved data and No for unsaved data. The two cases
    // with a letter give the opposite answer in each state.
    const Case cases[] = {
        {false, "<Enter>", true},
        {false, "n", false},
        {true, "<Enter>", false},
        {true, "y", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.modified ? "unsaved " : "saved ") + k.keys);
        catalog = Catalog{};
        ASSERT_EQ(allocate_catalog(), 0);
        disks({"AAA", "BBB"});
        // This has to come after disks(), which sets the flag to false.
        catalog.modified = k.modified;
        console::clear_screen(console::DEST_SCREEN);
        c.term.keys(k.keys);
        EXPECT_EQ(do_command(console::CMD_REMOVE_ALL_DISKS, 0), 0);
        // The question's leading newline gives the empty row in both states: at the top of the
        // screen for saved data, below the warning for unsaved data. Enter is echoed as the letter
        // of the default it stands for.
        std::vector<std::string> expected;
        if (k.modified) expected.push_back("Warning: in-memory data has not been saved to disk");
        expected.push_back("");
        expected.push_back(std::string("Clear database in memory? ") + (k.cleared ? "Y" : "N"));
        if (k.cleared) expected.push_back("Freeing previously used space...");
        EXPECT_EQ(screen_rows(), expected);
        if (k.cleared) {
            EXPECT_EQ(catalog.nv, 0);
            EXPECT_EQ(catalog.nf, 0);
            // The one remaining subdirectory is the newly made root entry; \DOCS has gone with the
            // disks.
            EXPECT_EQ(catalog.ns, 1);
            EXPECT_EQ(catalog.subdirs[0].path, "Root");
            EXPECT_FALSE(catalog.modified);
        } else {
            EXPECT_EQ(volumes(), (std::vector<std::string>{"AAA        ", "BBB        "}));
            EXPECT_EQ(catalog.nf, 2);
            // Saying no must not touch the flag in either state, or the user would lose the later
            // warning about unsaved data.
            EXPECT_EQ(catalog.modified, k.modified);
        }
        EXPECT_FALSE(c.term.input_left());
    }
}

// The flag is checked through its effect: after a declined clear, quit must still warn. The second
// "n" declines quitting, and the screen is cleared in between so that only the output of quit is
// compared.
TEST_F(Maintenance, DeclinedClearLeavesTheQuitWarning) {
    disks({"AAA"});
    catalog.modified = true;
    c.term.keys("n");
    clear_database();
    console::clear_screen(console::DEST_SCREEN);
    c.term.keys("n");
    quit(0);
    EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                                 "Warning: in-memory data has not been saved to disk",
                                 "",
                                 "Return to DOS? N",
                             }));
}

}  // namespace
}  // namespace cataloguer
