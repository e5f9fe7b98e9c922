#include "console/spec_list_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/menu.h"
#include "console/screen.h"
#include "testing/scripted_terminal.h"
#include "common/file_spec.h"

namespace console {

using common::FileSpecList;
using common::make_file_spec;
namespace {

using common::FileSpecList;
using common::make_file_spec;
using testing_support::attr_at;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// Entries N0, N1, ... without extension.
FileSpecList numbered(int n) {
    FileSpecList list;
    for (int i = 0; i < n; ++i) list.entries.push_back(make_file_spec("N" + std::to_string(i), ""));
    return list;
}

// The list as "NAME.EXT" texts, for readable failures.
std::vector<std::string> texts(const FileSpecList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries)
        out.push_back(std::string(common::spec_name(e)) + "." +
                      std::string(common::spec_ext(e)));
    return out;
}

FileSpecList abc() {
    return FileSpecList{
        {make_file_spec("A", "X"), make_file_spec("B", "Y"), make_file_spec("C", "Z")}};
}

struct MoveCase {
    const char* keys;
    int index;  // the cell the cursor ends on; 25 is the slot after the last entry
};

// 25 entries: column 0 is full, column 1 holds 20..24, the slot after the last is column 1,
// row 5. Each script ends by writing Z into the cell the cursor reached. In a cell with
// text, End and Right leave the cell only from the end of the text, Left from its start.
TEST(SpecListGrid, CursorKeysLandOnTheExpectedCell) {
    const MoveCase cases[] = {
        {"", 0},
        {"<Up>", 19},       // row -1 wraps to row 19
        {"<Up><Down>", 0},  // Down from row 19: row 0, same column
        {"<Down><Down><Down>", 3},
        {"<End><Right>", 20},
        {"<End><Right><End><Right>", 0},  // column 2 is past the end: column 0
        {"<End><Right><Down><Down><Down><Down><Down>", 25},
        {"<End><Right><Down><Down><Down><Down><Down><Down>", 20},  // beyond the slot: row 0
        {"<End><Right><Up>", 25},  // row 19 of column 1: the slot instead
        {"<End><End>", 25},
        {"<Left>", 20},  // column -1: last column of the row
        {"<Down><Down><Down><Down><Down><Down><Down><Left>", 7},
        {"<End><Ctrl-Right>", 20},
        {"<End><Right><Ctrl-Left>", 0},
        {"<Down><Down><Home>", 0},
        {"<Enter>", 1},
        {"<Tab>", 1},
        {"<F1>", 0},
    };
    for (const MoveCase& mc : cases) {
        SCOPED_TRACE(mc.keys);
        ScriptedConsole c;
        insert_mode = false;
        FileSpecList list = numbered(25);
        c.term.keys(std::string(mc.keys) + "<Ctrl-End>Z<Enter><Esc>");
        EXPECT_EQ(edit_spec_list(list, true), 0);
        EXPECT_TRUE(edit_escaped);
        FileSpecList expected = numbered(25);
        if (mc.index == 25)
            expected.entries.push_back(make_file_spec("Z", ""));
        else
            expected.entries[static_cast<size_t>(mc.index)] = make_file_spec("Z", "");
        EXPECT_EQ(texts(list), texts(expected));
    }
}

struct EditCase {
    const char* keys;
    std::vector<std::string> expected;
    bool escaped;
    bool beeps;
};

TEST(SpecListGrid, EditingKeysChangeTheList) {
    const EditCase cases[] = {
        {"<Esc>", {"A.X", "B.Y", "C.Z"}, true, false},
        {"<Ctrl-End>Q<Esc>", {"A.X", "B.Y", "C.Z"}, true, false},  // Esc does not store the cell
        {"<Ctrl-End>Q<F10>", {"Q.", "B.Y", "C.Z"}, false, false},
        {"<Ctrl-E><Esc>", {"B.Y", "C.Z"}, true, false},
        // The deleted entry keeps its place until the end.
        {"<Ctrl-E><Down><Down><Ctrl-End>Q<Enter><Esc>", {"B.Y", "Q."}, true, false},
        // Ctrl-R drops it at once and puts the cursor back on the first cell.
        {"<Ctrl-E><Ctrl-R><Ctrl-End>Q<Enter><Esc>", {"Q.", "C.Z"}, true, false},
        // The first key on a deleted cell replaces "(deleted)".
        {"<Ctrl-E>q<Enter><Esc>", {"Q.", "B.Y", "C.Z"}, true, false},
        {"<End><End><Ctrl-E><Esc>", {"A.X", "B.Y", "C.Z"}, true, false},
        {"<End><End>d.w<Enter>e.v<Enter><Esc>", {"A.X", "B.Y", "C.Z", "D.W", "E.V"}, true, false},
        {"<End><End>.<Enter><Esc>", {"A.X", "B.Y", "C.Z"}, true, false},
        {"<Ctrl-A>new.txt<Enter><Esc>", {"NEW.TXT"}, true, false},
        {"<Ctrl-A><F10>", {}, false, false},
        // An emptied cell stores nothing and the cursor stays on it.
        {"<Ctrl-End><Enter><Ctrl-End>Q<Enter><Esc>", {"Q.", "B.Y", "C.Z"}, true, false},
        {"<Down>abc*<Enter><Esc>", {"A.X", "ABC*.*", "C.Z"}, true, false},
        {"<Ctrl-B><Esc>", {"A.X", "B.Y", "C.Z"}, true, true},
    };
    for (const EditCase& ec : cases) {
        SCOPED_TRACE(ec.keys);
        ScriptedConsole c;
        insert_mode = false;
        FileSpecList list = abc();
        c.term.keys(ec.keys);
        EXPECT_EQ(edit_spec_list(list, true), 0);
        EXPECT_EQ(texts(list), ec.expected);
        EXPECT_EQ(edit_escaped, ec.escaped);
        EXPECT_EQ(c.term.beeped(), ec.beeps);
        EXPECT_EQ(screen_row(0), "");  // the editor clears the screen when it ends
    }
}

TEST(SpecListLine, BuildsANewListOrOpensTheOldOneWithTab) {
    const EditCase cases[] = {
        {"command.com<Enter>*.bak<Enter><Enter>", {"COMMAND.COM", "*.BAK"}, false, false},
        {"abc*<Enter><Enter>", {"ABC*.*"}, false, false},
        {"<Tab><Esc>", {"OLD.X", "KEEP.Y"}, true, false},
        {"<Tab><End><End>new<Enter><Esc>", {"OLD.X", "KEEP.Y", "NEW."}, true, false},
        {"one<Enter>two<Tab><Esc>", {"ONE.", "TWO."}, true, false},
        {"one<Enter><Esc>", {"ONE."}, true, false},
        {"<F1>a.b<Enter><Enter>", {"A.B"}, false, true},
        // The first line stored replaces the old list; an empty first line leaves none.
        {"<Enter>", {}, false, false},
    };
    for (const EditCase& ec : cases) {
        SCOPED_TRACE(ec.keys);
        ScriptedConsole c;
        insert_mode = false;
        FileSpecList list{{make_file_spec("OLD", "X"), make_file_spec("KEEP", "Y")}};
        c.term.keys(ec.keys);
        EXPECT_EQ(edit_spec_list(list, false), 0);
        EXPECT_EQ(texts(list), ec.expected);
        EXPECT_EQ(edit_escaped, ec.escaped);
        EXPECT_EQ(c.term.beeped(), ec.beeps);
    }
}

TEST(SpecListLine, AsksOneFilespecPerLineAndEndsWithoutClearing) {
    ScriptedConsole c;
    FileSpecList list;
    c.term.keys("<F1>command.com<Enter>*.bak<Enter><Enter>");
    EXPECT_EQ(edit_spec_list(list, false), 0);
    EXPECT_EQ(screen_row(0), "Hit TAB to edit filespec's in full-screen display");
    EXPECT_EQ(screen_row(1), "Filespec: COMMAND.COM");  // the stray key asked again in place
    EXPECT_EQ(screen_row(2), "Filespec: *.BAK");
    EXPECT_EQ(screen_row(3), "Filespec:");
    EXPECT_EQ(screen_row(4), "");
    EXPECT_TRUE(c.term.beeped());
}

TEST(SpecListLine, TheHundredthEntrySwitchesToTheGrid) {
    ScriptedConsole c;
    insert_mode = false;
    FileSpecList list;
    std::string script;
    for (int i = 0; i < 100; ++i) script += "N" + std::to_string(i) + "<Enter>";
    // In the grid the cursor starts on the first cell rather than on a 101st line.
    c.term.keys(script + "<Ctrl-End>Z<Enter><Esc>");
    EXPECT_EQ(edit_spec_list(list, false), 0);
    FileSpecList expected = numbered(100);
    expected.entries[0] = make_file_spec("Z", "");
    EXPECT_EQ(texts(list), texts(expected));
}

TEST(SpecListGrid, ShowsEntriesDownTheColumnsAndTheHelpLine) {
    ScriptedConsole c;
    FileSpecList list = numbered(22);
    list.entries[1] = make_file_spec("*", "BAK");
    show_spec_list(list);
    EXPECT_EQ(screen_row(0), "N0.            N20.");
    EXPECT_EQ(screen_row(1), "*.BAK          N21.");
    EXPECT_EQ(screen_row(2), "N2.");
    EXPECT_EQ(screen_row(19), "N19.");
    EXPECT_EQ(screen_row(20), "");
    EXPECT_EQ(screen_row(24), "^R - Redraw,  ^A - delete All, ^E - delete Entry, F10 - done");
    EXPECT_EQ(attr_at(0, 24), screen.normal_attr);
    EXPECT_EQ(attr_at(5, 24), screen.highlight_attr);  // R
    EXPECT_EQ(attr_at(6, 24), screen.normal_attr);
    EXPECT_EQ(attr_at(26, 24), screen.highlight_attr);  // A
    EXPECT_EQ(attr_at(43, 24), screen.highlight_attr);  // E
}

TEST(SpecListGrid, ShowsOnlyTheFirstHundredEntries) {
    ScriptedConsole c;
    show_spec_list(numbered(130));
    EXPECT_EQ(screen_row(0), "N0.            N20.           N40.           N60.           N80.");
    EXPECT_EQ(screen_row(19), "N19.           N39.           N59.           N79.           N99.");
    EXPECT_EQ(screen_row(20), "");
}

TEST(SpecListGrid, LongListsKeepEveryEntryAndEndStopsOnTheLastCell) {
    ScriptedConsole c;
    insert_mode = false;
    FileSpecList list = numbered(130);
    c.term.keys("<End><End><Ctrl-End>Z<Enter><Esc>");
    EXPECT_EQ(edit_spec_list(list, true), 0);
    FileSpecList expected = numbered(130);
    expected.entries[99] = make_file_spec("Z", "");
    EXPECT_EQ(texts(list), texts(expected));
}

TEST(SpecListOps, CountFindCompactMoveFree) {
    FileSpecList list = abc();
    list.entries.insert(list.entries.begin(), common::FileSpec{});
    list.entries.insert(list.entries.begin() + 2, common::FileSpec{});
    list.entries.push_back(common::FileSpec{});
    EXPECT_EQ(count_specs(list), 6);
    EXPECT_EQ(find_list(1, list), &list.entries[1]);
    EXPECT_EQ(find_list(5, list), &list.entries[5]);
    EXPECT_EQ(find_list(6, list), nullptr);
    compact_spec_list(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"A.X", "B.Y", "C.Z"}));
    list.entries.reserve(50);
    move_spec_list(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"A.X", "B.Y", "C.Z"}));
    EXPECT_EQ(list.entries.capacity(), 3u);
    free_spec_list(list);
    EXPECT_EQ(count_specs(list), 0);
    EXPECT_EQ(find_list(0, list), nullptr);
}

TEST(SpecListOps, FindListWithANegativePositionReportsAndGivesTheHead) {
    ScriptedConsole c;
    FileSpecList list = abc();
    c.term.keys("x");
    EXPECT_EQ(find_list(-1, list), &list.entries[0]);
    bool shown = false;
    for (int r = 0; r < 25; ++r) shown |= screen_row(r).find("find_list called with n < 0") == 0;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(c.term.input_left());
}

TEST(SpecListOps, GetListOnAFullListReportsOutOfMemory) {
    ScriptedConsole c;
    FileSpecList list = numbered(static_cast<int>(common::MAX_SPEC_ENTRIES));
    spec_editor = SpecListEditor{};
    spec_editor.list_in = &list;
    spec_editor.head = &list;
    spec_editor.count = count_specs(list);
    spec_editor.index = spec_editor.count;
    spec_editor.scratch = "A.B";
    c.term.keys("x");
    EXPECT_EQ(get_list(), 1);
    EXPECT_TRUE(edit_escaped);
    EXPECT_EQ(screen_row(24), "Out of memory in get_list - hit any key");
    EXPECT_EQ(count_specs(list), static_cast<int>(common::MAX_SPEC_ENTRIES));
    EXPECT_EQ(spec_editor.index, spec_editor.count);
}

TEST(SpecListOps, GetListReplacesAppendsAndStartsANewList) {
    FileSpecList list = abc();
    spec_editor = SpecListEditor{};
    spec_editor.list_in = &list;
    spec_editor.head = &list;
    spec_editor.count = 3;
    spec_editor.index = 1;
    spec_editor.scratch = "Q.R";
    EXPECT_EQ(get_list(), 0);
    EXPECT_EQ(spec_editor.index, 2);
    spec_editor.index = 3;
    spec_editor.scratch = "S";
    EXPECT_EQ(get_list(), 0);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"A.X", "Q.R", "C.Z", "S."}));
    EXPECT_EQ(spec_editor.count, 4);
    spec_editor.scratch = "";
    EXPECT_EQ(get_list(), 0);
    EXPECT_EQ(spec_editor.index, 4);

    // With nothing stored yet the entry starts the list and the one passed in is released.
    FileSpecList old = abc();
    spec_editor = SpecListEditor{};
    spec_editor.list_in = &old;
    spec_editor.head = &spec_editor.fresh;
    spec_editor.scratch = "NEW.TXT";
    EXPECT_EQ(get_list(), 0);
    EXPECT_EQ(count_specs(old), 0);
    EXPECT_EQ(texts(*spec_editor.head), (std::vector<std::string>{"NEW.TXT"}));
    EXPECT_EQ(spec_editor.count, 1);
    EXPECT_EQ(spec_editor.index, 1);
}

TEST(SpecListMenu, ASpecListItemRunsTheGridEditor) {
    ScriptedConsole c;
    insert_mode = false;
    FileSpecList list = abc();
    MenuItem item =
        menu_entry("Exceptions", 'E', KIND_SPEC_LIST, -16, 4, 0, 0, 0, 1, {.list = &list}, 5, 12);
    c.term.keys("<Down><Ctrl-E><End><End>new.*<F10>");
    EXPECT_EQ(menu_do(item), MENU_REDRAW);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"A.X", "C.Z", "NEW.*"}));
}

}  // namespace
}  // namespace console
