#include "cataloguer/main_menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "console/screen.h"
#include "testing/scripted_terminal.h"

namespace cataloguer {

namespace {

using config::settings;
using console::menu_loop;
using console::MenuItem;
using console::screen;
using testing_support::attr_at;
using testing_support::cells_text;
using testing_support::ScriptedConsole;

// CP437 double-line box characters.
constexpr char TOP_LEFT = '\xC9', TOP_RIGHT = '\xBB', BOTTOM_LEFT = '\xC8', BOTTOM_RIGHT = '\xBC',
               HORIZONTAL = '\xCD', VERTICAL = '\xBA';

std::vector<std::pair<int, int>> commands_run;
// Runs inside a command, while the menu that ran it is still on the screen.
std::function<void()> on_command;

int record_command(int command, int argument) {
    commands_run.emplace_back(command, argument);
    if (on_command) on_command();
    return 0;
}

// An 80-cell row of CP437 text: each piece written at its column over blanks.
std::string row_of(std::initializer_list<std::pair<int, std::string_view>> pieces) {
    std::string row(80, ' ');
    for (auto [col, text] : pieces) row.replace(static_cast<size_t>(col), text.size(), text);
    return row;
}

// A row between the top and bottom of a frame from column `left` to `right`.
std::string framed(int left, int right,
                   std::initializer_list<std::pair<int, std::string_view>> pieces) {
    std::string row = row_of(pieces);
    row[static_cast<size_t>(left)] = row[static_cast<size_t>(right)] = VERTICAL;
    return row;
}

std::string frame_line(int col, char first, int width, char last) {
    std::string line = first + std::string(static_cast<size_t>(width - 2), HORIZONTAL) + last;
    return row_of({{col, line}});
}

// The roles of `n` cells from (col, row): h highlight, s selector, n normal, 0 shadow.
std::string roles_at(int col, int row, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        uint8_t a = attr_at(col + i, row);
        out += a == screen.highlight_attr  ? 'h'
               : a == screen.selector_attr ? 's'
               : a == screen.normal_attr   ? 'n'
               : a == 0                    ? '0'
                                           : '?';
    }
    return out;
}

// The roles of an item of `n` cells whose hot key covers `hot` cells after `plain` ones.
std::string roles(int plain, int hot, int n) {
    std::string out(static_cast<size_t>(n), 'n');
    out.replace(static_cast<size_t>(plain), static_cast<size_t>(hot), static_cast<size_t>(hot),
                'h');
    return out;
}

class MainMenu : public ::testing::Test {
  protected:
    // The console, built before this body runs and destroyed after the test, starts and ends
    // the program state afresh: the menus' remembered items, the hooks, the settings.
    MainMenu() {
        reset();
        console::command_dispatcher = record_command;
    }
    // Between the cases of one test: the tables remember their item from one run to the next.
    static void reset() {
        main_menu[0].bar_offset = 3;
        indexing_menu[0].bar_offset = 1;
        listing_menu[0].bar_offset = 1;
        commands_run.clear();
        on_command = nullptr;
    }
    // Runs the main menu as the program does; the script must leave it.
    int run(std::string_view keys) {
        c.term.keys(keys);
        return menu_loop(main_menu, 1);
    }

    ScriptedConsole c;
};

TEST_F(MainMenu, EachMenuDrawsItsTitleItemsValuesAndFrame) {
    ASSERT_NE(screen.highlight_attr, screen.normal_attr);
    ASSERT_NE(screen.selector_attr, screen.normal_attr);
    struct Run {
        int col, row;
        std::string roles;
    };
    struct Case {
        const char* keys;  // reach the menu and run one of its commands, which looks at it
        std::vector<std::pair<int, std::string>> rows;
        std::vector<Run> attrs;
    };
    const Case cases[] = {
        {"w<Esc>",
         {{0, frame_line(4, TOP_LEFT, 73, TOP_RIGHT)},
          {1, framed(4, 76, {{31, "Disklore Main Menu"}})},
          {3, framed(4, 76, {{6, "Major functions"}, {44, "Database maintenance"}})},
          {5, framed(4, 76, {{8, "^F quick find"}, {46, "Import comments"}})},
          {10, framed(4, 76, {{8, "ABout Disklore"}, {46, "Purge duplicate Volumes"}})},
          {12, framed(4, 76, {{6, "Configuration"}, {44, "Terminate/suspend"}})},
          {15, framed(4, 76, {{8, "Change cOnfiguration info"}, {46, "^Q quick quit"}})},
          {16, frame_line(4, BOTTOM_LEFT, 73, BOTTOM_RIGHT)},
          {17, row_of({})}},
         {{8, 5, roles(0, 2, 13)},                       // ^F quick find
          {8, 10, roles(1, 1, 14)},                      // ABout Disklore
          {46, 6, roles(2, 1, 25)},                      // ReName a disk in database
          {46, 13, roles(10, 1, 11)},                    // Push to DOS
          {8, 7, std::string(22, 's')},                  // the bar on "Write database to disk"
          {75, 5, "nn00n"},                              // the shadow right of the frame
          {4, 17, "nn" + std::string(73, '0') + "n"}}},  // and under it
        {"al<Esc><Esc>",
         {{0, frame_line(0, TOP_LEFT, 80, TOP_RIGHT)},
          {1, framed(0, 79, {{29, "Disklore Indexing Menu"}})},
          {3, framed(0, 79, {{2, "Start Indexing"}, {39, "Ask before replacing"}, {74, "YES"}})},
          {4, framed(0, 79, {{2, "Dummy entry index"}, {39, "Auto-Comment"}, {74, " NO"}})},
          {10, framed(0, 79,
                      {{2, "First indexing drive"},
                       {25, "A"},
                       {39, "Ignore bacKed up files"},
                       {74, " NO"}})},
          {11, framed(0, 79,
                      {{2, "Second indexing drive"},
                       {25, "C"},
                       {39, "Extract archive comments"},
                       {74, " NO"}})},
          {13, framed(0, 79, {{2, "Indexing sTarts from"}, {25, "(none)"}})},
          {14, framed(0, 79, {{2, "Auto-category strinG"}, {25, "(none)"}})},
          {15, frame_line(0, BOTTOM_LEFT, 80, BOTTOM_RIGHT)}},
         {{2, 5, roles(4, 1, 21)},         // IndeX ignoring labels
          {2, 12, roles(2, 1, 14)},        // LaBeling drive
          {39, 10, roles(10, 1, 22)},      // Ignore bacKed up files
          {2, 14, roles(19, 1, 20)},       // Auto-category strinG
          {2, 6, roles(0, 2, 17)},         // ^D list directory
          {2, 7, std::string(10, 's')}}},  // the bar on "Label disk"
        {"pv<Esc><Esc>",
         {{0, frame_line(6, TOP_LEFT, 69, TOP_RIGHT)},
          {1, framed(6, 74, {{28, "File/volume listing Menu"}})},
          {3, framed(6, 74,
                     {{10, "Select/sort/Print"}, {34, "Options requiring printer config file"}})},
          {4, framed(6, 74, {{10, "Find a file"}})},
          {6,
           framed(6, 74, {{10, "Zippy text search"}, {38, "MulTi-column dup/unique/no backup"}})},
          {12, framed(6, 74, {{10, "^V quick volume list"}, {38, "Return to main menu"}})},
          {13, frame_line(6, BOTTOM_LEFT, 69, BOTTOM_RIGHT)}},
         {{10, 3, roles(12, 1, 17)},         // Select/sort/Print
          {38, 6, roles(3, 1, 33)},          // MulTi-column dup/unique/no backup
          {38, 9, roles(1, 1, 28)},          // REad printer definition file
          {10, 12, roles(0, 2, 20)},         // ^V quick volume list
          {34, 3, roles(0, 0, 37)},          // a label has no hot key
          {10, 11, std::string(12, 's')}}},  // the bar on "List Volumes"
    };
    settings.ask_before_replacing = 1;
    settings.second_index_drive = {"C:\\", "C:\\*.*"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        reset();
        on_command = [&k] {
            for (const auto& [row, text] : k.rows) EXPECT_EQ(cells_text(0, row, 80), text) << row;
            for (const Run& r : k.attrs)
                EXPECT_EQ(roles_at(r.col, r.row, static_cast<int>(r.roles.size())), r.roles)
                    << r.col << "," << r.row;
        };
        run(k.keys);
        EXPECT_EQ(commands_run.size(), 1u);
    }
}

TEST_F(MainMenu, A24RowTerminalShowsTheWholeMenu) {
    c.term.term_size = {80, 24};
    console::select_screen_method(4);
    ASSERT_EQ(screen.screen_height, 24);
    EXPECT_EQ(settings.screen_height, 25);
    c.term.clear_output();
    on_command = [this] {
        EXPECT_EQ(cells_text(0, 1, 80), framed(4, 76, {{31, "Disklore Main Menu"}}));
        EXPECT_EQ(cells_text(0, 15, 80),
                  framed(4, 76, {{8, "Change cOnfiguration info"}, {46, "^Q quick quit"}}));
        EXPECT_EQ(cells_text(0, 16, 80), frame_line(4, BOTTOM_LEFT, 73, BOTTOM_RIGHT));
        EXPECT_EQ(roles_at(8, 7, 22), std::string(22, 's'));
    };
    run("w<Esc>");
    EXPECT_EQ(commands_run.size(), 1u);
    // The terminal got the picture, not the message for a terminal too small.
    EXPECT_NE(c.term.output().find("Disklore Main Menu"), std::string::npos);
    EXPECT_EQ(c.term.output().find("The terminal is"), std::string::npos);
}

TEST_F(MainMenu, A23RowTerminalIsTooSmall) {
    c.term.term_size = {80, 23};
    console::select_screen_method(4);
    EXPECT_EQ(screen.screen_height, 25);
    c.term.clear_output();
    run("<Esc>");
    EXPECT_NE(c.term.output().find("The terminal is 80x23; this program needs 80x25."),
              std::string::npos);
}

TEST_F(MainMenu, HotKeysAndEnterDispatchTheirCommands) {
    struct Case {
        MenuItem* menu;
        const char* key;
        int command, argument;
        int item;  // where the bar stands while the command runs
    };
    const Case cases[] = {
        {main_menu, "<Enter>", 8, 1, 3},
        {main_menu, "<Ctrl-F>", 8, 1, 3},
        {main_menu, "w", 18, 0, 5},
        {main_menu, "d", 22, 0, 6},
        {main_menu, "<Ctrl-D>", 13, 0, 7},
        {main_menu, "b", 1, 0, 8},
        {main_menu, "g", 10, 0, 10},
        {main_menu, "<Ctrl-G>", 10, 1, 11},
        {main_menu, "c", 2, 0, 14},
        {main_menu, "i", 27, 0, 15},
        {main_menu, "n", 21, 1, 16},
        {main_menu, "<Ctrl-N>", 21, 0, 17},
        {main_menu, "R", 20, 0, 18},
        {main_menu, "<Ctrl-R>", 19, 0, 19},
        {main_menu, "v", 16, 0, 20},
        {main_menu, "s", 6, 0, 22},
        {main_menu, "q", 7, 0, 23},
        {main_menu, "<Ctrl-Q>", 7, 1, 24},
        {indexing_menu, "i", 4, 0, 1},
        {indexing_menu, "d", 4, 1, 2},
        {indexing_menu, "x", 4, 4, 3},
        {indexing_menu, "<Ctrl-D>", 13, 0, 4},
        {indexing_menu, "l", 11, 0, 5},
        {listing_menu, "p", 8, 3, 1},
        {listing_menu, "f", 8, 0, 2},
        {listing_menu, "<Ctrl-F>", 8, 1, 3},
        {listing_menu, "z", 8, 2, 4},
        {listing_menu, "d", 8, 5, 5},
        {listing_menu, "u", 8, 6, 6},
        {listing_menu, "b", 8, 4, 7},
        {listing_menu, "s", 31, 0, 8},
        {listing_menu, "v", 25, 0, 9},
        {listing_menu, "<Ctrl-V>", 26, 0, 10},
        {listing_menu, "m", 24, 3, 12},
        {listing_menu, "t", 23, 0, 13},
        {listing_menu, "c", 24, 2, 14},
        {listing_menu, "l", 12, 0, 15},
        {listing_menu, "e", 15, 1, 16},
    };
    for (const Case& k : cases) {
        std::string keys = k.menu == indexing_menu ? "a" : k.menu == listing_menu ? "p" : "";
        keys += k.key;
        keys += k.menu == main_menu ? "<Esc>" : "<Esc><Esc>";
        SCOPED_TRACE(keys);
        reset();
        int bar = -1;
        on_command = [&] { bar = k.menu[0].bar_offset; };
        EXPECT_EQ(run(keys), console::MENU_LEAVE);
        EXPECT_EQ(commands_run, (std::vector<std::pair<int, int>>{{k.command, k.argument}}));
        EXPECT_EQ(bar, k.item);  // a command does not move the bar on
    }
}

TEST_F(MainMenu, CursorKeysFollowTheLinks) {
    struct Case {
        const char* keys;
        int item;
    };
    const Case cases[] = {
        {"", 3},  // where the menu starts
        {"<Right>", 15},
        {"<Right><Right>", 15},
        {"<Right><Left>", 3},
        {"<Left>", 3},
        {"<Up>", 2},
        {"<Up><Up>", 2},                               // item 1 is a label
        {"<Down><Down><Down><Down><Down><Down>", 10},  // over the label at 9
        {"<Right><Down><Down><Down><Down><Down><Down>", 22},
        {"<Right><Down><Down><Down><Down><Down><Down><Left>", 10},
        {"<End>", 24},
        {"<End><Down>", 24},  // the last item is linked down to itself
        {"<End><Right>", 24},
        {"<End><Up>", 23},
        {"<End><Left>", 12},
        {"<End><Left><Down>", 12},
        {"<End><Home>", 2},  // the first item that can be selected
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        reset();
        EXPECT_EQ(run(std::string(k.keys) + "<Esc>"), console::MENU_LEAVE);
        EXPECT_EQ(int{main_menu[0].bar_offset}, k.item);
        EXPECT_TRUE(commands_run.empty());
    }
}

TEST_F(MainMenu, EscLeavesTheMainMenuAtOnce) {
    EXPECT_EQ(run("<Esc>b"), console::MENU_LEAVE);
    EXPECT_TRUE(c.term.input_left());  // the b was never read
    EXPECT_TRUE(commands_run.empty());
    EXPECT_EQ(int{main_menu[0].bar_offset}, 3);
}

TEST_F(MainMenu, SubMenusReturnThroughTheirReturnItem) {
    struct Case {
        const char* keys;
        int main_item;
        MenuItem* submenu;
        int sub_item;
    };
    const Case cases[] = {
        {"a<Esc>", 2, indexing_menu, 7},
        {"ar", 2, indexing_menu, 7},
        {"a<Down><Down><Down><Down><Down><Down><Enter>", 2, indexing_menu, 7},
        {"p<Esc>", 4, listing_menu, 18},
        {"p<End><Enter>", 4, listing_menu, 18},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        reset();
        EXPECT_EQ(run(std::string(k.keys) + "<Esc>"), console::MENU_LEAVE);
        EXPECT_EQ(int{main_menu[0].bar_offset}, k.main_item);
        EXPECT_EQ(int{k.submenu[0].bar_offset}, k.sub_item);
        EXPECT_TRUE(commands_run.empty());
        // The main menu was drawn again over the sub-menu.
        EXPECT_EQ(cells_text(31, 1, 18), "Disklore Main Menu");
        EXPECT_EQ(cells_text(4, 0, 2), "\xC9\xCD");
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(MainMenu, DriveItemTakesALetterAndStaysAfterItsHotKey) {
    struct Case {
        const char* keys;  // on the indexing menu
        char first, second, labeling;
    };
    const Case cases[] = {
        // F edits the first drive and keeps the bar there, so Down reaches the second one.
        {"fb<Down><Enter>c", 'B', 'C', 'A'},
        // Enter on a drive moves on.
        {"fb<Down><Enter>c<Enter>d", 'B', 'C', 'D'},
        // Something other than a letter keeps the drive.
        {"f1<Down><Enter>c", 'A', 'C', 'A'},
        // A letter that is no hot key, typed on a drive item, is its new value.
        {"fbz<Enter>y", 'Z', 'Y', 'A'},
    };
    auto expected = [](char d) {
        return std::pair{std::string(1, d) + ":\\", std::string(1, d) + ":\\*.*"};
    };
    auto actual = [](const config::DriveStrings& d) { return std::pair{d.path, d.file_spec}; };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        reset();
        settings = config::Settings{};
        run(std::string("a") + k.keys + "<Esc><Esc>");
        EXPECT_EQ(actual(settings.first_index_drive), expected(k.first));
        EXPECT_EQ(actual(settings.second_index_drive), expected(k.second));
        EXPECT_EQ(actual(settings.labeling_drive), expected(k.labeling));
        EXPECT_TRUE(commands_run.empty());
    }
}

TEST_F(MainMenu, YesNoItemsMoveOnUnlessTheCursorIsManual) {
    struct Case {
        bool manual;
        const char* keys;  // on the indexing menu, which starts on "Start Indexing"
        uint16_t replacing, comment, category;
    };
    const Case cases[] = {
        // Space toggles "Ask before replacing"; Down then reaches the item after the next.
        {false, "<Right><Space><Down><Space>", 1, 0, 1},
        {true, "<Right><Space><Down><Space>", 1, 1, 0},
        // A hot key toggles and moves on too.
        {false, "a<Down><Space>", 1, 0, 1},
        {true, "a<Down><Space>", 1, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        reset();
        settings = config::Settings{};
        settings.manual_menu_cursor = k.manual;
        run(std::string("a") + k.keys + "<Esc><Esc>");
        EXPECT_EQ(settings.ask_before_replacing, k.replacing) << "manual " << k.manual;
        EXPECT_EQ(settings.auto_comment, k.comment) << "manual " << k.manual;
        EXPECT_EQ(settings.auto_category, k.category) << "manual " << k.manual;
    }
}

TEST_F(MainMenu, StartPathEditsOnlyTheDirectoryAfterTheDrive) {
    struct Case {
        const char* before;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        {"A:", "\\GAMES", "A:\\GAMES"},
        {"C:\\OLD", "\\GAMES", "C:\\GAMES"},  // the old directory is typed over
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.before);
        reset();
        settings.index_start_path = k.before;
        run(std::string("at") + k.typed + "<Enter><Esc><Esc>");
        EXPECT_EQ(settings.index_start_path, k.after);
    }
}

}  // namespace
}  // namespace cataloguer
