#include "console/menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/settings.h"
#include "console/screen.h"
#include "platform/video.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

using namespace console;
using testing_support::attr_at;
using testing_support::cells_text;
using testing_support::char_at;
using testing_support::ScriptedConsole;

namespace {

std::vector<std::pair<int, int>> commands_run;

int record_command(int command, int argument) {
    commands_run.emplace_back(command, argument);
    return 0;
}

uint16_t number = 0;
uint16_t flag = 0;

// A small menu with every kind of movement: a label first, a number, a flag, a caret item
// whose Down link is itself, two commands and a return item.
std::vector<MenuItem> test_menu(bool with_return = true) {
    std::vector<MenuItem> m = {
        menu_title("Test Menu", -5, 1, -20, 0, 20, 8, 2),
        menu_label("Heading", -18, 3),
        menu_entry("Number", 'N', KIND_NUMBER, -16, 4, 2, 3, 2, 5, {.number = &number}, 5, 5),
        menu_entry("Flag", 'F', KIND_YES_NO, -16, 5, 2, 4, 3, 6, {.number = &flag}, 5, 3),
        menu_entry("^X command", 0, KIND_COMMAND, -16, 6, 3, 4, 4, 7, {.command = 9, .argument = 4}),
        menu_entry("Alpha", 'A', KIND_COMMAND, 12, 4, 5, 6, 2, 5, {.command = 5, .argument = 1}),
        menu_entry("BeTa", 'T', KIND_COMMAND, 12, 5, 5, 7, 3, 6, {.command = 6}),
        menu_entry("Return", 'R', KIND_RETURN, 12, 6, 6, 7, 4, 7),
    };
    if (!with_return) m.pop_back();
    m.back().is_last = 1;
    return m;
}

struct MenuFixture : ::testing::Test {
    ScriptedConsole con;
    void SetUp() override {
        commands_run.clear();
        number = 0;
        flag = 0;
        command_dispatcher = record_command;
    }
    // The row on which the selector bar lies in the left column of items, or -1.
    int bar_row() {
        for (int row = 3; row <= 7; ++row)
            if (attr_at(24, row) == screen.selector_attr) return row;
        return -1;
    }
};

}  // namespace

TEST_F(MenuFixture, DrawsItemsFrameShadowAndBar) {
    auto m = test_menu();
    con.term.keys("<Esc>");
    EXPECT_EQ(menu_loop(m.data(), 0), MENU_LEAVE);
    EXPECT_EQ(cells_text(35, 1, 9), "Test Menu");
    EXPECT_EQ(char_at(20, 0), 201);
    EXPECT_EQ(char_at(21, 0), 205);
    EXPECT_EQ(char_at(60, 0), 187);
    EXPECT_EQ(char_at(20, 4), 186);
    EXPECT_EQ(char_at(60, 4), 186);
    EXPECT_EQ(char_at(20, 8), 200);
    EXPECT_EQ(char_at(60, 8), 188);
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(attr_at(61, row), 0) << row;
        EXPECT_EQ(attr_at(62, row), 0) << row;
    }
    EXPECT_EQ(attr_at(61, 0), screen.normal_attr);  // the top line casts no shadow
    EXPECT_EQ(attr_at(21, 9), screen.normal_attr);
    EXPECT_EQ(attr_at(22, 9), 0);
    EXPECT_EQ(attr_at(62, 9), 0);
    EXPECT_EQ(screen.message_top, 10);
    EXPECT_EQ(screen.scroll_top, 10);

    EXPECT_EQ(cells_text(22, 3, 7), "Heading");
    EXPECT_EQ(cells_text(24, 4, 6), "Number");
    EXPECT_EQ(cells_text(45, 4, 5), "    0");
    EXPECT_EQ(cells_text(45, 5, 3), " NO");
    // Hot keys: the letter where it stands, or the two leading characters of a caret item.
    EXPECT_EQ(attr_at(24, 4), screen.highlight_attr);  // the bar left Number for Return
    EXPECT_EQ(attr_at(25, 4), screen.normal_attr);
    EXPECT_EQ(attr_at(24, 6), screen.highlight_attr);
    EXPECT_EQ(attr_at(25, 6), screen.highlight_attr);
    EXPECT_EQ(attr_at(26, 6), screen.normal_attr);
    EXPECT_EQ(attr_at(54, 5), screen.highlight_attr);  // the T of "BeTa"
    EXPECT_EQ(attr_at(53, 5), screen.normal_attr);
    EXPECT_EQ(attr_at(52, 6), screen.selector_attr);  // the bar on Return
    EXPECT_EQ(m[0].bar_offset, 7);  // Esc acted on the return item and stays there
}

// The SGR sequence in force where `text` is drawn on the terminal.
static std::string sgr_before(const std::string& shown, std::string_view text) {
    const size_t at = shown.find(text);
    if (at == std::string::npos) return "(not drawn)";
    const size_t sgr = shown.rfind("\033[0", at);
    const size_t end = shown.find('m', sgr);
    return sgr == std::string::npos ? "" : shown.substr(sgr, end - sgr + 1);
}

TEST_F(MenuFixture, MonochromeTerminalsShowTheBarInReverseVideo) {
    using testing_support::ScopedEnv;
    struct Case {
        const char* term;
        const char* no_color;
        const char* dkldisp;
    };
    const Case cases[] = {
        {"xterm-256color", "1", nullptr},
        {"vt100", nullptr, nullptr},
        {"vt220", nullptr, nullptr},
        {"xterm-256color", nullptr, "M"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.term) + (k.no_color ? " NO_COLOR" : "") +
                     (k.dkldisp ? " DKLDISP" : ""));
        ScopedEnv term("TERM", k.term);
        ScopedEnv no_color("NO_COLOR", k.no_color);
        ScopedEnv dkldisp("DKLDISP", k.dkldisp);
        ScopedEnv colorterm("COLORTERM", nullptr);
        config::settings = config::Settings{};
        select_screen_method(-1);
        ASSERT_EQ(screen.screen_method, config::METHOD_MDA);
        auto m = test_menu();
        con.term.clear_output();
        platform::video_invalidate();
        con.term.keys("<Esc>");
        menu_loop(m.data(), 0);
        // As the terminal showed it while waiting for the key: the bar on Number in reverse
        // video, the other items plain with their hot keys bold.
        const std::string& shown = con.term.output();
        EXPECT_EQ(sgr_before(shown, "Number"), "\033[0;7m");
        EXPECT_EQ(sgr_before(shown, "lag"), "\033[0m");
        EXPECT_EQ(sgr_before(shown, "F"), "\033[0;1m");
    }
}

TEST_F(MenuFixture, StartsOnTheRememberedItem) {
    auto m = test_menu();
    con.term.keys("<Down>");
    con.term.keys("<Esc>");
    menu_loop(m.data(), 0);
    EXPECT_EQ(m[0].bar_offset, 7);
    con.term.keys("<Up><Esc>");
    // Re-entering starts on Return; Up reaches BeTa; Esc again goes to Return.
    menu_loop(m.data(), 0);
    EXPECT_EQ(attr_at(52, 5), screen.normal_attr);
    EXPECT_EQ(attr_at(52, 6), screen.selector_attr);
}

TEST_F(MenuFixture, MovementKeysFollowTheLinks) {
    struct Case {
        const char* keys;
        int item;  // where the bar ends
    };
    const Case cases[] = {
        {"", 2},
        {"<Down>", 3},
        {"<Down><Down>", 4},
        {"<Down><Down><Down>", 4},  // Down from an item linked to itself stays
        {"<Up>", 2},                // so does Up
        {"<Right>", 5},
        {"<Right><Down><Left>", 3},
        {"<End>", 6},
        {"<End><Home>", 2},         // Home skips the label to the first selectable item
        {"<F5><PgDn>", 2},          // other extended keys are ignored
    };
    for (const auto& c : cases) {
        auto m = test_menu(false);  // without a return item Esc leaves where the bar is
        con.term.keys(c.keys);
        con.term.keys("<Esc>");
        EXPECT_EQ(menu_loop(m.data(), 0), MENU_LEAVE);
        EXPECT_EQ(m[0].bar_offset, c.item) << c.keys;
    }
    EXPECT_TRUE(commands_run.empty());
}

TEST_F(MenuFixture, HotKeysRunCommandsAndEditValues) {
    auto m = test_menu(false);
    con.term.keys("t<Ctrl-X>a<Esc>");
    menu_loop(m.data(), 0);
    std::vector<std::pair<int, int>> expect = {{6, 0}, {9, 4}, {5, 1}};
    EXPECT_EQ(commands_run, expect);
    EXPECT_EQ(m[0].bar_offset, 5);  // commands do not move the bar on
}

TEST_F(MenuFixture, EnterAndLineFeedRunTheItemUnderTheBar) {
    // Keypad Enter arrives as a line feed in some terminals (tmux).
    for (const char* enter : {"<Enter>", "<Ctrl-J>"}) {
        SCOPED_TRACE(enter);
        commands_run.clear();
        auto m = test_menu(false);
        con.term.keys(std::string("<Right><Down>") + enter + "<Esc>");
        menu_loop(m.data(), 0);
        const std::vector<std::pair<int, int>> expect = {{6, 0}};
        EXPECT_EQ(commands_run, expect);
    }
}

TEST_F(MenuFixture, APasteRunsNoMenuCommand) {
    auto m = test_menu(false);
    // Hot keys, Enter and Esc, all inside a paste; then a typed hot key.
    con.term.bytes("\033[200~tax\r\n\033\r\033[201~");
    con.term.keys("a<Esc>");
    menu_loop(m.data(), 0);
    const std::vector<std::pair<int, int>> expect = {{5, 1}};
    EXPECT_EQ(commands_run, expect);
    EXPECT_FALSE(con.term.input_left());
}

TEST_F(MenuFixture, AChoiceOutsideItsListShowsAsItIsAndCyclesToTheFirst) {
    static const char* const COLOURS[] = {"red", "green", "blue", ""};
    uint16_t colour = 9;  // as a damaged configuration file may hold it
    std::vector<MenuItem> m = {
        menu_title("Choice", -5, 1, -20, 0, 20, 4, 1),
        menu_entry("Colour", 'C', KIND_CHOICE, -16, 2, 1, 1, 1, 1,
                   {.number = &colour, .choices = COLOURS}, 5, 5),
    };
    m.back().is_last = 1;
    con.term.keys("<Esc>");
    menu_loop(m.data(), 0);
    EXPECT_EQ(cells_text(45, 2, 5), "(9)  ");
    con.term.keys("c<Esc>");
    menu_loop(m.data(), 0);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(cells_text(45, 2, 5), "red  ");
    con.term.keys("cc<Esc>");
    menu_loop(m.data(), 0);
    EXPECT_EQ(colour, 2);
    EXPECT_EQ(cells_text(45, 2, 5), "blue ");
}

TEST_F(MenuFixture, ValuesACommandChangedAreRedrawnAtOnce) {
    auto m = test_menu(false);
    command_dispatcher = [](int command, int) {
        if (command == 9) number = 7;  // as a refused size limit is put back
        return 0;
    };
    con.term.keys("n42<Enter>");
    con.term.keys("<Ctrl-X>");
    con.term.keys("<Esc>");
    menu_loop(m.data(), 0);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(cells_text(45, 4, 5), "    7");
}

TEST_F(MenuFixture, AutomaticMotionAfterEditing) {
    struct Case {
        bool manual;
        const char* keys;
        uint16_t number;
        uint16_t flag;
        int item;
    };
    const Case cases[] = {
        // A digit typed on a number item starts its new value; Enter moves the bar down.
        {false, "42<Enter>", 42, 0, 3},
        {true, "42<Enter>", 42, 0, 2},
        // Space toggles a flag and moves on, unless the motion is manual.
        {false, "<Down><Space>", 0, 1, 4},
        {true, "<Down><Space>", 0, 1, 3},
        // A hot key on a number or flag item moves on after the edit.
        {false, "f", 0, 1, 4},
        {false, "n7<Enter>", 7, 0, 3},
        // Something other than a number keeps the old value and beeps.
        {false, "x<Enter>", 0, 0, 2},
        // Typing on a flag item that is no hot key only beeps.
        {false, "<Down>z", 0, 0, 3},
    };
    for (const auto& c : cases) {
        auto m = test_menu(false);
        number = 0;
        flag = 0;
        config::settings.manual_menu_cursor = c.manual;
        con.term.clear_output();
        con.term.keys(c.keys);
        con.term.keys("<Esc>");
        menu_loop(m.data(), 0);
        EXPECT_EQ(number, c.number) << c.keys;
        EXPECT_EQ(flag, c.flag) << c.keys;
        EXPECT_EQ(m[0].bar_offset, c.item) << c.keys << " manual=" << c.manual;
    }
}

TEST_F(MenuFixture, EscWithoutReturnItemLeavesAtOnceAndRedrawsNext) {
    auto m = test_menu(false);
    con.term.keys("<Esc>");
    EXPECT_EQ(menu_loop(m.data(), 0), MENU_LEAVE);
    EXPECT_TRUE(commands_run.empty());
}

TEST_F(MenuFixture, ReturnItemWithCommandStaysWhenTheCommandFails) {
    auto m = test_menu();
    m.back().target.command = 3;
    command_dispatcher = [](int command, int) {
        commands_run.emplace_back(command, 0);
        return commands_run.size() == 1 ? 1 : 0;  // fails the first time
    };
    con.term.keys("<Esc><Esc>");
    EXPECT_EQ(menu_loop(m.data(), 0), MENU_LEAVE);
    EXPECT_EQ(commands_run.size(), 2u);
}

TEST_F(MenuFixture, CommandsClearTheWorkAreaLeftByTheLastOne) {
    auto m = test_menu(false);
    command_dispatcher = [](int, int) {
        put_text("output of a command", DEST_SCREEN);
        return 0;
    };
    con.term.keys("a");
    con.term.keys("<Esc>");
    menu_loop(m.data(), 0);
    EXPECT_EQ(testing_support::screen_row(10), "output of a command");
    EXPECT_TRUE(screen.work_area_used);
    reset_work_area();
    EXPECT_EQ(testing_support::screen_row(10), "");
    EXPECT_EQ(cells_text(35, 1, 9), "Test Menu");  // the menu stays
}
