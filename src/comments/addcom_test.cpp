#include "comments/addcom.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "select/file_match.h"
#include "catalog/selection_list.h"
#include "select/sorting.h"
#include "catalog/catalog_test_support.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace comments {
namespace {

using catalog::catalog;
using catalog::FileRecord;
using config::settings;
using testing_support::cells_text;
using testing_support::screen_row;

// Disk ALPHA (0): README.TXT in the root with a comment and a category, NOTES.TXT in \DOCS,
// PACK.ZIP in the root holding INSIDE.TXT. Disk BETA (1): OTHER.TXT.
class Addcom : public ::testing::Test {
  protected:
    void SetUp() override {
        reset();
        settings.ibm_function_keys = 0;  // the keys as the editor names them
        catalog.disks.resize(2);
        catalog::set_volume(catalog.disks[0], "ALPHA");
        catalog::set_volume(catalog.disks[1], "BETA");
        catalog.nv = 2;
        catalog.subdirs = {{0, "Root"}, {0, "\\DOCS"}};
        catalog.ns = 2;
        FileRecord& readme = add("README", "TXT", 0, 0);
        readme.comment = "Old comment";
        readme.category = "docs";
        add("NOTES", "TXT", 0, 1);
        add("PACK", "ZIP", 0, 0);
        add("INSIDE", "TXT", catalog::test_support::member_on(0), 2);
        add("OTHER", "TXT", 1, 0);
        selection::allocate_selection_list(16);
        list({0, 1, 2, 3, 4});
    }
    void TearDown() override { reset(); }
    static void reset() {
        catalog = catalog::Catalog{};
        selection::release_selection_list();
        selection::criteria = selection::SelectionCriteria{};
        selection::sort_keys = selection::SortKeys{};
        for (std::string& m : console::macros) m.clear();
    }
    static FileRecord& add(const char* name, const char* ext, catalog::test_support::DiskOf disk,
                           uint32_t parent) {
        return catalog::test_support::append_file(name, ext, disk, parent);
    }
    static void list(const std::vector<uint16_t>& files) {
        for (std::size_t i = 0; i < files.size(); ++i) selection::selection.entries[i] = files[i];
        selection::selection.count = static_cast<uint16_t>(files.size());
    }
    void run(const char* keys, int mode = ADDCOM_INDEXED) {
        console.term.keys(keys);
        addcom(mode);
        EXPECT_FALSE(console.term.input_left()) << keys;
    }
    bool shown(std::string_view text) const {
        for (int row = 0; row < 25; ++row)
            if (screen_row(row).find(text) != std::string::npos) return true;
        return false;
    }
    // Whether the text was ever drawn. The renderer sends only the cells that changed, with
    // cursor moves between them, so the moves count as blanks and runs of blanks as one.
    bool ever_written(std::string_view text) const {
        const std::string& raw = console.term.output();
        std::string words;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (c == '\033' && i + 1 < raw.size() && raw[i + 1] == '[') {
                for (i += 2; i < raw.size() && !(raw[i] >= '@' && raw[i] <= '~');) ++i;
                c = ' ';
            }
            if (c == ' ' && !words.empty() && words.back() == ' ') continue;
            words += c;
        }
        return words.find(text) != std::string::npos;
    }
    testing_support::ScriptedConsole console;
};

TEST_F(Addcom, ShowsTheFileItsPlaceAndTheHelp) {
    run("<F10>");
    EXPECT_EQ(screen_row(0), std::string(31, ' ') + "Add comments menu");
    EXPECT_EQ(cells_text(0, 2, 44), "Disk id: ALPHA       File name:   README.TXT");
    EXPECT_EQ(screen_row(3), "Subdirectory:  Root");
    EXPECT_EQ(cells_text(13, 8, 11), "Old comment");
    EXPECT_EQ(cells_text(13, 9, 4), "docs");
    EXPECT_EQ(screen_row(11), "New comment:");
    EXPECT_EQ(screen_row(12), "   category:");
    EXPECT_EQ(cells_text(2, 14, 17), "F1 - copy comment");
    EXPECT_EQ(cells_text(40, 14, 19), "F6 - delete comment");
    EXPECT_EQ(cells_text(2, 18, 28), "F5 - add comment and advance");
    EXPECT_EQ(cells_text(40, 18, 25), "F10 - return to main menu");
    EXPECT_EQ(cells_text(2, 21, 20), "Alt-F1 - toggle help");
    EXPECT_EQ(cells_text(44, 24, 35), " Searching  forward     INSERT OFF ");
}

struct AddCase {
    const char* keys;
    std::optional<std::string> comment;  // README.TXT's afterwards
    std::optional<std::string> category;
    const char* next;  // the file shown when F10 left
    bool modified;
};

TEST_F(Addcom, F5AddsWhatWasTypedAndMovesOn) {
    const AddCase cases[] = {
        {"<F5><F10>", "Old comment", "docs", "NOTES.TXT", false},      // empty fields
        {"   <F5><F10>", "Old comment", "docs", "NOTES.TXT", false},   // blanks only
        {"New one  <F5><F10>", "New one", "docs", "NOTES.TXT", true},  // trailing blanks go
        {"<Enter>cat<F5><F10>", "Old comment", "cat", "NOTES.TXT", true},
        {"<Enter>cat<Enter>text<F5><F10>", "text", "cat", "NOTES.TXT", true},
        {"<F8>Back<F5>x", "Back", "docs", "README.TXT", true},  // backwards off the list
    };
    for (const AddCase& c : cases) {
        SetUp();
        run(c.keys);
        EXPECT_EQ(catalog.files[0].comment, c.comment) << c.keys;
        EXPECT_EQ(catalog.files[0].category, c.category) << c.keys;
        EXPECT_EQ(cells_text(34, 2, 10).substr(0, std::string(c.next).size()), c.next)
            << c.keys;
        EXPECT_EQ(catalog.modified, c.modified) << c.keys;
    }
}

TEST_F(Addcom, BackwardsFromTheFirstFileEndsTheList) {
    run("<F8><F5>x");
    EXPECT_TRUE(shown("No more files match specification - hit any key"));
}

TEST_F(Addcom, F8TurnsTheDirection) {
    run("<F4><F8><F4><F10>");  // README, NOTES, back to README
    EXPECT_EQ(cells_text(44, 24, 20), " Searching backward ");
    EXPECT_EQ(cells_text(34, 2, 10), "README.TXT");
}

TEST_F(Addcom, ForwardsPastTheLastFileEndsTheList) {
    run("<F4><F4><F4><F4><F4>x");
    EXPECT_TRUE(shown("No more files match specification"));
    EXPECT_EQ(cells_text(34, 2, 9), "OTHER.TXT");
}

// The question at the foot of the screen scrolls it; skipping draws the whole screen again,
// so no label is left a row off and no old value beside a new one.
TEST_F(Addcom, SkippingDrawsTheWholeScreenAfterTheQuestion) {
    run("Draft<F4>y<F10>");
    EXPECT_EQ(screen_row(0), std::string(31, ' ') + "Add comments menu");
    EXPECT_EQ(screen_row(2), "Disk id: ALPHA       File name:   NOTES.TXT");
    EXPECT_EQ(screen_row(3), "Subdirectory:  \\DOCS");
    EXPECT_EQ(screen_row(24).find("Discard"), std::string::npos);
}

TEST_F(Addcom, SkippingTypedTextAsksFirst) {
    // N keeps the file and its text, which F5 then adds.
    run("Draft<F4>n<F5><F10>");
    EXPECT_TRUE(ever_written("Discard text entered in new comment/category fields?"));
    EXPECT_EQ(catalog.files[0].comment, "Draft");
    EXPECT_FALSE(catalog.files[1].comment);

    SetUp();
    run("Draft<F4>y<F5><F10>");
    EXPECT_EQ(catalog.files[0].comment, "Old comment");
    EXPECT_FALSE(catalog.files[1].comment);
    EXPECT_EQ(cells_text(34, 2, 8), "PACK.ZIP");

    // F10 asks the same; N stays on the file.
    SetUp();
    run("Draft<F10>n<F5><F10>");
    EXPECT_EQ(catalog.files[0].comment, "Draft");
}

TEST_F(Addcom, AltLettersAppendMacrosToTheCategoryWithin64) {
    console::macros[0] = "Games";
    console::macros[1] = std::string(22, 'b');
    console::macros[2] = "Utils";
    run("<Alt-A><Alt-C><F5><F10>");
    EXPECT_EQ(catalog.files[0].category, "Games, Utils");
    EXPECT_EQ(catalog.files[0].comment, "Old comment");

    // 7 + 24 + 22 characters, then ", " and as much of the fourth as fits.
    SetUp();
    console::macros[0] = "Games";
    console::macros[1] = std::string(22, 'b');
    run("<Alt-A><Alt-B><Alt-B><Alt-B><F5><F10>");
    const std::string expected =
        "Games, " + std::string(22, 'b') + ", " + std::string(22, 'b') + ", " + "bbbbbbbbb";
    ASSERT_EQ(expected.size(), 64u);
    EXPECT_EQ(catalog.files[0].category, expected);
}

TEST_F(Addcom, CopyKeysTakeTheFilesTextOrTheCopyBuffer) {
    // F5 on README fills the copy buffer; NOTES has no comment, so F1 brings it back.
    run("First<F5><F1><F5><F10>");
    EXPECT_EQ(catalog.files[0].comment, "First");
    EXPECT_EQ(catalog.files[1].comment, "First");
    EXPECT_EQ(cells_text(13, 5, 5), "First");  // the copy buffer on the screen

    // F3 on README copies both of its own texts; F5 adds them to NOTES via the buffer.
    SetUp();
    run("<F3><F5><F3><F5><F10>");
    EXPECT_EQ(catalog.files[1].comment, "Old comment");
    EXPECT_EQ(catalog.files[1].category, "docs");

    SetUp();
    run("<F2><End>x<F5><F10>");  // F2 edits the category field
    EXPECT_EQ(catalog.files[0].category, "docsx");
    EXPECT_EQ(catalog.files[0].comment, "Old comment");
}

TEST_F(Addcom, F6AndF7DeleteAndShowDeleted) {
    run("<F6><F7><F10>");
    EXPECT_FALSE(catalog.files[0].comment);
    EXPECT_FALSE(catalog.files[0].category);
    EXPECT_EQ(cells_text(13, 8, 9), "(deleted)");
    EXPECT_EQ(cells_text(13, 9, 9), "(deleted)");
    EXPECT_TRUE(catalog.modified);

    // Nothing to delete: nothing changes.
    SetUp();
    list({1});
    run("<F6><F10>");
    EXPECT_EQ(cells_text(13, 8, 9), std::string(9, ' '));
    EXPECT_FALSE(catalog.modified);
}

TEST_F(Addcom, CtrlRRedrawsTheSameFileKeepingTheTypedText) {
    // "(deleted)" goes with the redraw: the record has no comment to show any more.
    run("Typed<F6><Ctrl-R><Home><Ctrl-End><F10>");
    EXPECT_EQ(cells_text(34, 2, 10), "README.TXT");
    EXPECT_EQ(cells_text(13, 8, 9), std::string(9, ' '));

    SetUp();
    run("Typed<Ctrl-R><F5><F10>");
    EXPECT_EQ(catalog.files[0].comment, "Typed");
}

TEST_F(Addcom, ShowsAMemberInItsArchiveAndRefusesToViewIt) {
    list({3});
    run("<F9>x<F10>");
    EXPECT_EQ(cells_text(34, 2, 24), "INSIDE.TXT  [PACK.ZIP]  ");
    EXPECT_TRUE(ever_written("Sorry, viewing member of archive members not implemented"));
}

TEST_F(Addcom, ViewRefusesTheWrongDisk) {
    testing_support::ScratchDir d;
    testing_support::FatImage img(d.path, "beta.img", 1440, "BETA");
    img.put("README.TXT", "hello\r\n");
    testing_support::DriveMap map("A=" + img.path());
    run("<F9>x<F10>");
    EXPECT_TRUE(ever_written("Wrong disk, label is BETA"));
    EXPECT_EQ(cells_text(34, 2, 10), "README.TXT");  // back in the editor, same file
}

TEST_F(Addcom, OtherKeysBeep) {
    run("<Tab><F10>");
    EXPECT_TRUE(console.term.beeped());
}

TEST_F(Addcom, HelpSwitchesToTheMacrosAndStaysSo) {
    console::macros[0] = "Games";
    run("<Alt-F1><F10>");
    EXPECT_EQ(cells_text(0, 14, 9), " A: Games");
    run("<F10>");  // kept for the next run
    EXPECT_EQ(cells_text(0, 14, 9), " A: Games");
    run("<Shift-F1><F10>");
    EXPECT_EQ(screen_row(14).substr(0, 18), "  F1 - copy commen");
}

TEST_F(Addcom, OutOfMemoryBeforeStarting) {
    testing_support::ScopedEnv memory("DKLMEMORY", "100");
    run("x");
    EXPECT_TRUE(shown("Out of memory in addcom"));
    EXPECT_FALSE(shown("Add comments menu"));
}

TEST_F(Addcom, WarnsWhenMemoryIsLow) {
    testing_support::ScopedEnv memory("DKLMEMORY", "3000");
    run("<F10>");
    EXPECT_EQ(cells_text(20, 1, 39), "Warning, only 3000 bytes of memory left");
    EXPECT_EQ(cells_text(34, 2, 10), "README.TXT");
}

TEST_F(Addcom, NoDisksNoEditor) {
    catalog.nv = 0;
    addcom(ADDCOM_MENU);
    EXPECT_TRUE(shown("No disks in database"));
}

// From the menu: the selection and sort prompts first. A selection by file names alone asks
// for new names at the end of the list, and the editor goes on with them.
TEST_F(Addcom, MenuSelectionByNamesAsksForMoreNames) {
    console.term.keys("1<Enter>OTHER.TXT<Enter><Enter>");  // options, then the file-spec list
    console.term.keys("<Enter>");                          // no sort keys
    console.term.keys("Beta file<F5>");
    console.term.keys("<Ctrl-End>PACK.ZIP<Enter><Enter>");  // the names asked again
    console.term.keys("Archive<F5>");
    console.term.keys("<Esc>");
    addcom(ADDCOM_MENU);
    EXPECT_FALSE(console.term.input_left());
    EXPECT_EQ(catalog.files[4].comment, "Beta file");
    EXPECT_EQ(catalog.files[2].comment, "Archive");
    EXPECT_TRUE(ever_written("No more matching files, enter new filespec or ESC"));
}

TEST_F(Addcom, MenuSelectionOfSeveralOptionsEndsAtTheListsEnd) {
    console.term.keys("3<Enter>BETA<Enter><Enter><F4>x");
    addcom(ADDCOM_MENU);
    EXPECT_FALSE(console.term.input_left());
    EXPECT_TRUE(shown("No more files match specification"));
    EXPECT_FALSE(ever_written("No more matching files"));
}

}  // namespace
}  // namespace comments
