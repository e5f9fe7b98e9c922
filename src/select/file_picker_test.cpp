/*
 * Drives the file picker with scripted keys and checks what it leaves behind: the return value,
 * the caller's buffer, console::edit_escaped, the beep and the rows of the emulated screen. The
 * keys are queued before the call, since selwin runs until a file is picked, Esc is typed or an
 * error ends it. The files lie in a scratch directory mapped to drive C:, reachable by DOS path or
 * host path. Table tests of the path functions picker_spec and enter_directory come first; the
 * last tests reach the picker through Tab in a prompt.
 */
#include "select/file_picker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/process.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace selection {
namespace {

namespace fs = std::filesystem;
using testing_support::cursor_col;
using testing_support::cursor_row;
using testing_support::DriveMap;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

constexpr const char* HELP = "Space/enter - select, arrows or PgUp/PgDn - move cursor";

// Drive C: is a scratch directory made by the test.
struct Picker : ::testing::Test {
    ScriptedConsole c;
    ScratchDir d;
    // The initialiser reads d.path, so this member must stay declared after d: members are built
    // in the order of their declarations.
    DriveMap map{"C=" + d.path};

    void dirs(const std::string& under, const std::vector<std::string>& names) {
        for (const std::string& n : names) fs::create_directories(fs::path(d.path) / under / n);
    }
    void files(const std::string& under, const std::vector<std::string>& names) {
        // The directory comes first because std::ofstream creates no directories and a failed open
        // would go unnoticed here. The temporary stream closes at the end of its statement, so the
        // file is complete before the next one is made.
        fs::create_directories(fs::path(d.path) / under);
        for (const std::string& n : names) std::ofstream(fs::path(d.path) / under / n) << n;
    }
    // Names numbered from 1, two digits: F01.DIR, F02.DIR, ...
    static std::vector<std::string> numbered(const char* stem, int n, const char* ext = "") {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) {
            // snprintf cuts a name at 15 characters, so stem and extension must be short. Two
            // digits keep the order of names equal to the order of numbers up to 99.
            char name[16];
            std::snprintf(name, sizeof name, "%s%02d%s", stem, i, ext);
            out.push_back(name);
        }
        return out;
    }
    // A smaller screen makes small grids: rows - 2 items per column, width / 15 columns.
    static void screen_size(int width, int height) {
        config::settings.screen_width = static_cast<uint16_t>(width);
        config::settings.screen_height = static_cast<uint16_t>(height);
        console::select_screen_method(4);
        console::clear_screen(console::DEST_SCREEN);
    }
};

TEST(PickerSpec, PatternKeepsDriveDirectoryAndExtension) {
    struct Case {
        const char* name;
        const char* pattern;
        const char* search;
    };
    // What stands before the name is kept along with the extension, so DKLPRINT.DEF becomes *.DEF,
    // while a name without a dot, like README, leaves a bare *. The search form ends in *.*
    // whatever the extension.
    const Case cases[] = {
        {"C:\\UTIL\\DKLPRINT.DEF", "C:\\UTIL\\*.DEF", "C:\\UTIL\\*.*"},
        {"C:\\DATA\\DISKLORE.DIR", "C:\\DATA\\*.DIR", "C:\\DATA\\*.*"},
        {"DISKLORE.DIR", "*.DIR", "*.*"},
        {"A:README", "A:*", "A:*.*"},
        {"C:\\DATA\\", "C:\\DATA\\*", "C:\\DATA\\*.*"},
        {"/srv/cat/X.CNF", "/srv/cat/*.CNF", "/srv/cat/*.*"},
        {"", "*", "*.*"},
    };
    for (const Case& k : cases) {
        const PickerSpec s = picker_spec(k.name);
        EXPECT_EQ(s.pattern, k.pattern) << k.name;
        EXPECT_EQ(s.search, k.search) << k.name;
    }
}

TEST(PickerSpec, EnteringAndLeavingDirectories) {
    // Expected paths for relative host names are built from the real current directory, so the
    // test does not depend on where it is started. The root already ends in a slash, hence the
    // checks below that add one for other directories.
    const std::string cwd = platform::current_directory().value_or("/");
    const std::string parent = fs::path(cwd).parent_path().string();
    struct Case {
        std::string pattern;
        const char* dir;
        std::string after;
    };
    const Case cases[] = {
        {"C:\\DATA\\*.DIR", "OLD", "C:\\DATA\\OLD\\*.DIR"},
        {"C:\\DATA\\OLD\\*.DIR", "..", "C:\\DATA\\*.DIR"},
        {"C:\\DATA\\*.DIR", "..", "C:\\*.DIR"},
        {"C:*.DIR", "OLD", "C:OLD\\*.DIR"},
        // A relative directory with nothing left goes to the drive's current directory, its root.
        {"C:OLD\\*.DIR", "..", "C:\\*.DIR"},
        {"C:*.DIR", "..", "C:\\*.DIR"},
        {"/srv/cat/*.CNF", "..", "/srv/*.CNF"},
        {"/srv/cat/*.CNF", "OLD", "/srv/cat/OLD/*.CNF"},
        {"/*", "..", "/*"},
        {"*.CNF", "SUB", "SUB/*.CNF"},
        // Host names without a directory are relative to the current directory.
        {"SUB/*.CNF", "..", cwd + (cwd == "/" ? "" : "/") + "*.CNF"},
        {"*.CNF", "..", parent + (parent == "/" ? "" : "/") + "*.CNF"},
        {"A\\B\\*", "..", "A\\*"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(enter_directory(k.pattern, k.dir), k.after) << k.pattern << " " << k.dir;
}

TEST_F(Picker, ListsSubdirectoriesFirstThenMatchingFilesWithTheCursorOnTheFirstFile) {
    dirs("DATA", {"OLD", "NEW"});
    files("DATA", {"DISKLORE.DIR", "BACKUP.DIR", "NOTES.TXT"});
    std::string buffer = "C:\\DATA\\DISKLORE.DIR";
    c.term.keys("<Esc>");
    // Esc gives 1 with edit_escaped set. The out-of-memory test below gets 1 with the flag clear,
    // so the two must be checked together.
    EXPECT_EQ(selwin(buffer, 255), 1);
    EXPECT_TRUE(console::edit_escaped);
    EXPECT_EQ(buffer, "C:\\DATA\\DISKLORE.DIR");
    // OLD is created before NEW, and NOTES.TXT has another extension, so these rows show both the
    // sorting and the filter. Three directory entries come first, which puts the cursor on row 3.
    const std::vector<std::string> expected = {"[..]", "[NEW]", "[OLD]", "BACKUP.DIR",
                                               "DISKLORE.DIR"};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(screen_row(r), expected[static_cast<size_t>(r)]);
    for (int r = 5; r < 23; ++r) EXPECT_EQ(screen_row(r), "") << r;
    EXPECT_EQ(screen_row(23), "Files matching C:\\DATA\\*.DIR");
    EXPECT_EQ(screen_row(24), HELP);
    EXPECT_EQ(cursor_col(), 0);
    EXPECT_EQ(cursor_row(), 3);
}

TEST_F(Picker, SpaceOrEnterOnAFilePutsItsFullName) {
    dirs("DATA", {"OLD"});
    files("DATA", {"A.DIR", "B.DIR"});
    // The first pick overwrites the buffer, so it is set again for the second key. The list is
    // [..], [OLD], A.DIR, B.DIR with the cursor on A.DIR, hence one Down.
    for (const char* key : {"<Space>", "<Enter>"}) {
        std::string buffer = "C:\\DATA\\DISKLORE.DIR";
        c.term.keys(std::string("<Down>") + key);
        EXPECT_EQ(selwin(buffer, 255), 0);
        EXPECT_FALSE(console::edit_escaped);
        EXPECT_EQ(buffer, "C:\\DATA\\B.DIR") << key;
    }
}

TEST_F(Picker, ThirtySubdirectoriesPutTheFirstFileInTheSecondColumn) {
    dirs("DATA", numbered("D", 30));
    files("DATA", {"CAT.DIR"});
    std::string buffer = "C:\\DATA\\DISKLORE.DIR";
    c.term.keys("<Esc>");
    selwin(buffer, 255);
    // 23 items a column: "..", D01 .. D22; then D23 .. D30 and the file.
    EXPECT_EQ(screen_row(0), "[..]           [D23]");
    EXPECT_EQ(screen_row(8), "[D08]          CAT.DIR");
    // The directories with ".." are items 0 to 30, so the file is item 31: 31 / 23 = 1 gives the
    // second column, which starts at 15, and 31 % 23 = 8 gives the row.
    EXPECT_EQ(cursor_col(), 15);
    EXPECT_EQ(cursor_row(), 8);

    // Esc left the buffer alone, so this call opens on the same file and Enter picks it without a
    // move.
    c.term.keys("<Enter>");
    selwin(buffer, 255);
    EXPECT_EQ(buffer, "C:\\DATA\\CAT.DIR");
}

TEST_F(Picker, DotDotGoesUpWithTheSameExtension) {
    dirs("DATA", {"OLD"});
    files("DATA", {"MAIN.DIR", "MAIN.CNF"});
    files("DATA/OLD", {"PAST.DIR"});
    std::string buffer = "C:\\DATA\\OLD\\X.DIR";
    // Home moves from PAST.DIR to [..] and Enter goes up. The same call then carries on with the
    // parent's list until Esc.
    c.term.keys("<Home><Enter><Esc>");
    selwin(buffer, 255);
    EXPECT_EQ(screen_row(23), "Files matching C:\\DATA\\*.DIR");
    EXPECT_EQ(screen_row(0), "[..]");
    EXPECT_EQ(screen_row(1), "[OLD]");
    EXPECT_EQ(screen_row(2), "MAIN.DIR");
    // MAIN.CNF does not match the extension carried over from the buffer, so the list ends after
    // MAIN.DIR.
    EXPECT_EQ(screen_row(3), "");
    EXPECT_EQ(cursor_row(), 2);

    // And down into OLD, and a pick there.
    buffer = "C:\\DATA\\X.DIR";
    // Up goes from MAIN.DIR to [OLD]. The first Enter opens it with the cursor on its first file,
    // PAST.DIR, and the second picks that.
    c.term.keys("<Up><Enter><Enter>");
    EXPECT_EQ(selwin(buffer, 255), 0);
    EXPECT_EQ(buffer, "C:\\DATA\\OLD\\PAST.DIR");
}

TEST_F(Picker, CursorKeys) {
    // 6 rows by 3 columns: pages of 18 items, of 40 files; no ".." in a drive's root.
    screen_size(45, 8);
    files("", numbered("F", 40, ".DIR"));
    // The position is in grid cells; the check multiplies col by the column width of 15. The top
    // left name is needed as well, because the same cell exists on several pages.
    struct Case {
        const char* keys;
        int col, row;
        const char* top_left;  // the page shown
        bool beeps;
    };
    // Arrows stay on the page and wrap inside its filled part: Up from row 0 lands on row 5 of a
    // full column but on row 3 of the last page, and Left stays put there because one column is in
    // use. PgDn on the last page goes to the last item.
    const Case cases[] = {
        {"", 0, 0, "F01.DIR", false},
        {"<Down><Down>", 0, 2, "F01.DIR", false},
        {"<Up>", 0, 5, "F01.DIR", false},
        {"<End>", 0, 5, "F01.DIR", false},
        {"<End><Down>", 0, 0, "F01.DIR", false},
        {"<Left>", 2, 0, "F01.DIR", false},
        {"<Right><Right>", 2, 0, "F01.DIR", false},
        {"<Right><Right><Right>", 0, 0, "F01.DIR", false},
        {"<Ctrl-Right>", 2, 0, "F01.DIR", false},
        {"<Ctrl-Right><Ctrl-Left>", 0, 0, "F01.DIR", false},
        {"<Ctrl-End>", 2, 5, "F01.DIR", false},
        {"<Down><Right><Home>", 0, 0, "F01.DIR", false},
        {"<Down><Right><PgUp>", 0, 0, "F01.DIR", false},
        {"<PgDn>", 0, 0, "F19.DIR", false},
        {"<PgDn><PgUp>", 0, 0, "F01.DIR", false},
        // The last page holds F37 .. F40 in its first column.
        {"<PgDn><PgDn>", 0, 0, "F37.DIR", false},
        {"<PgDn><PgDn><PgDn>", 0, 3, "F37.DIR", false},
        {"<PgDn><PgDn><Ctrl-End>", 0, 3, "F37.DIR", false},
        {"<PgDn><PgDn><Down><Down><Down>", 0, 3, "F37.DIR", false},
        {"<PgDn><PgDn><Down><Down><Down><Down>", 0, 0, "F37.DIR", false},
        {"<PgDn><PgDn><Up>", 0, 3, "F37.DIR", false},
        {"<PgDn><PgDn><Right>", 0, 0, "F37.DIR", false},
        {"<PgDn><PgDn><Left>", 0, 0, "F37.DIR", false},
        {"<PgDn><PgDn><Ctrl-Right>", 0, 0, "F37.DIR", false},
        {"<PgDn><Down><Left>", 2, 1, "F19.DIR", false},
        {"x<F1><Tab>", 0, 0, "F01.DIR", true},
    };
    for (const Case& k : cases) {
        // Output is cleared so that beeped() answers for this case's keys alone.
        c.term.clear_output();
        std::string buffer = "C:\\X.DIR";
        c.term.keys(std::string(k.keys) + "<Esc>");
        EXPECT_EQ(selwin(buffer, 255), 1) << k.keys;
        EXPECT_EQ(cursor_col(), k.col * 15) << k.keys;
        EXPECT_EQ(cursor_row(), k.row) << k.keys;
        // Row 0 holds a name from each filled column; the first 7 characters are the one on the
        // left.
        EXPECT_EQ(screen_row(0).substr(0, 7), k.top_left) << k.keys;
        EXPECT_EQ(c.term.beeped(), k.beeps) << k.keys;
        EXPECT_EQ(screen_row(6), "Files matching C:\\*.DIR") << k.keys;
    }
    // What Enter picks is the item under the cursor.
    std::string buffer = "C:\\X.DIR";
    // PgDn shows F19 to F36, Down moves to F20 and Left wraps to the third column. Then 18 + 2 * 6
    // + 1 = 31 items precede the cursor, so it is on F32.
    c.term.keys("<PgDn><Down><Left><Enter>");
    EXPECT_EQ(selwin(buffer, 255), 0);
    EXPECT_EQ(buffer, "C:\\F32.DIR");
}

TEST_F(Picker, DirectoriesFillingAPageStartOnThePageOfTheFirstFile) {
    screen_size(45, 8);
    // A root has no "..", so the directories are items 0 to 19 and the file is item 20. With 18
    // items a page it falls on the second page at row 2, below D19 and D20.
    dirs("", numbered("D", 20));
    files("", {"ONE.DIR"});
    std::string buffer = "C:\\X.DIR";
    c.term.keys("<Esc>");
    selwin(buffer, 255);
    EXPECT_EQ(screen_row(0), "[D19]");
    EXPECT_EQ(screen_row(2), "ONE.DIR");
    EXPECT_EQ(cursor_row(), 2);
}

TEST_F(Picker, AnUnreadableDirectoryListsNothing) {
    std::string buffer = "C:\\MISSING\\X.DIR";
    // Enter on the empty list beeps and leaves the picker open, so Esc must follow to end the
    // call. Not even [..] is listed.
    c.term.keys("<Enter><Esc>");
    EXPECT_EQ(selwin(buffer, 255), 1);
    EXPECT_TRUE(c.term.beeped());  // nothing to pick
    EXPECT_EQ(screen_row(0), "");
    EXPECT_EQ(screen_row(23), "Files matching C:\\MISSING\\*.DIR");
    EXPECT_EQ(buffer, "C:\\MISSING\\X.DIR");
}

TEST_F(Picker, OutOfMemoryKeepsTheText) {
    files("", {"A.DIR"});
    ScopedEnv memory("DKLMEMORY", "4");
    std::string buffer = "C:\\X.DIR";
    c.term.keys("  ");  // the two messages
    EXPECT_EQ(selwin(buffer, 255), 1);
    // The clear flag tells this failure from Esc, which returns 1 as well.
    EXPECT_FALSE(console::edit_escaped);
    EXPECT_EQ(buffer, "C:\\X.DIR");
    bool shown = false;
    for (int r = 0; r < 25; ++r)
        shown = shown || screen_row(r).find("Out of memory in selwin") != std::string::npos;
    EXPECT_TRUE(shown);
}

TEST_F(Picker, HostPathsPickTheHostNameBehindAnAlias) {
    files("", {"my catalog.dir", "PLAIN.DIR"});
    dirs("", {"long directory"});
    files("long directory", {"in.dir"});
    std::string buffer = d.path + "/X.DIR";
    c.term.keys("<Esc>");
    selwin(buffer, 255);
    // In the host's order of names: capitals first.
    EXPECT_EQ(screen_row(0), "[..]");
    // The screen shows short aliases while the order follows the host names: sorted by alias,
    // MY86YD~1.DIR would stand above PLAIN.DIR.
    EXPECT_EQ(screen_row(1), "[LOLKQS~1]");
    EXPECT_EQ(screen_row(2), "PLAIN.DIR");
    EXPECT_EQ(screen_row(3), "MY86YD~1.DIR");

    // The cursor starts on PLAIN.DIR, the first file, so Down reaches the alias. The buffer must
    // receive the host's own name, not the alias on the screen.
    c.term.keys("<Down><Enter>");
    selwin(buffer, 255);
    EXPECT_EQ(buffer, d.path + "/my catalog.dir");

    // Into the long-named directory; a plain name there stays as DOS shows it.
    buffer = d.path + "/X.DIR";
    c.term.keys("<Up><Enter><Enter>");
    selwin(buffer, 255);
    EXPECT_EQ(buffer, d.path + "/long directory/IN.DIR");
}

TEST_F(Picker, ANameTooLongForThePromptIsNotTaken) {
    files("DATA", {"A.DIR"});
    std::string buffer = "C:\\DATA\\X.DIR";
    c.term.keys("<Enter><Esc>");
    // C:\DATA\A.DIR is 13 characters long, one more than the limit passed here. Enter beeps and
    // the picker stays open, so Esc is needed to return.
    EXPECT_EQ(selwin(buffer, 12), 1);
    EXPECT_TRUE(c.term.beeped());
    EXPECT_EQ(buffer, "C:\\DATA\\X.DIR");
}

TEST(PickerDos, TheDosScreenMethodWritesThePageThroughTheConsole) {
    // The console is built here, not taken from the Picker fixture, because the screen method is
    // given to its constructor.
    ScriptedConsole c(0);
    ScratchDir d;
    DriveMap map("C=" + d.path);
    fs::create_directories(fs::path(d.path) / "OLD");
    std::ofstream(fs::path(d.path) / "A.DIR") << "a";
    std::string buffer = "C:\\X.DIR";
    c.term.keys("<Enter>");
    EXPECT_EQ(selwin(buffer, 255), 0);
    EXPECT_EQ(buffer, "C:\\A.DIR");
    const std::string& out = c.term.output();
    // Terminal positions count from 1, so row 1 here is screen row 0, and row 24 is row 23 of the
    // other tests.
    EXPECT_NE(out.find("\033[1;1H[OLD]"), std::string::npos);
    EXPECT_NE(out.find("\033[2;1HA.DIR"), std::string::npos);
    EXPECT_NE(out.find("\033[24;1HFiles matching C:\\*.DIR"), std::string::npos);
}

// Tab in the file-name prompts opens the picker once the program has installed it.
struct PromptPicker : Picker {
    // The Picker base is complete before this body runs, so the hook is set after the scripted
    // console has started.
    PromptPicker() { console::file_picker = selwin; }
};

TEST_F(PromptPicker, TabPicksAFileIntoThePrompt) {
    dirs("DATA", {"OLD"});
    files("DATA", {"DISKLORE.DIR", "OTHER.DIR"});
    std::string name = "C:\\DATA\\DISKLORE.DIR";
    // These keys go to the prompt and then the picker: it opens on DISKLORE.DIR, Down moves to
    // OTHER.DIR and Enter hands that name back.
    c.term.keys("<Tab><Down><Enter>");
    // The question comes back with the picked name in the field, for Enter or more editing.
    c.term.keys("<End>X<Enter>");
    console::ask_database_file_name(1, name);
    EXPECT_FALSE(console::edit_escaped);
    EXPECT_EQ(name, "C:\\DATA\\OTHER.DIRX");
    EXPECT_EQ(screen_row(0), "Enter/edit output database file name, TAB popup, or ESC:");
    EXPECT_EQ(screen_row(1), "C:\\DATA\\OTHER.DIRX");
}

TEST_F(PromptPicker, EscInThePickerAbandonsTheQuestion) {
    files("", {"A.CNF"});
    std::string name = "C:\\DISKLORE.CNF";
    // One Esc ends both the picker and the question; no further key is queued for the prompt.
    c.term.keys("<Tab><Esc>");
    console::ask_config_file_name(0, name);
    EXPECT_TRUE(console::edit_escaped);
    EXPECT_EQ(name, "C:\\DISKLORE.CNF");
}

}  // namespace
}  // namespace selection
