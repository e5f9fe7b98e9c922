/*
 * Checks the screen module by running its calls on a scripted console and looking at what they
 * leave behind. With the direct methods the result is read from the cell buffer as text and
 * attributes; with the DOS method it is the byte sequence sent to the terminal. The calls work on
 * the globals `screen`, `settings` and `platform::video`, so a test builds its ScriptedConsole
 * first and changes settings after that. Table-driven tests build a new console for each row, and
 * many rows rely on it starting with the cursor at column 0, row 0.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "platform/video.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace console {
namespace {

using config::settings;
using testing_support::attr_at;
using testing_support::cells_text;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

constexpr int DOS = config::METHOD_DOS;
constexpr int MDA = config::METHOD_MDA;
constexpr int CGA = config::METHOD_CGA;
constexpr int VGA = config::METHOD_VGA;

// The default role sequence of the DOS method: white on black, black border.
constexpr const char* DOS_NORMAL = "\033[0;0;0;37;40;50m";

using Pos = std::pair<int, int>;  // column, row

// Goes through where() before reading the column and row fields, because the position the module
// moves is cursor_offset. The pair is column first, the same order as the arguments of go_to.
Pos cursor() {
    where();
    return {screen.cursor_col, screen.cursor_row};
}

// Every row says which row it was written on, so a scroll shows how far it moved.
void label_rows() {
    // Each label is far shorter than a row, so writing the one on the last row does not scroll.
    // The cursor is left just behind that last label, so callers place it themselves.
    for (int r = 0; r < screen.screen_height; ++r) {
        go_to(0, r, DEST_SCREEN);
        put_text("row " + std::to_string(r), DEST_SCREEN);
    }
}

TEST(ScreenScroll, TextFillingTheLastRowExactlyScrollsOnceBeforeItIsWritten) {
    ScriptedConsole c(VGA);
    label_rows();
    screen.menu_intact = true;

    // Nine characters from column 70 end with the cursor on column 79, still inside the screen, so
    // nothing may scroll and the menu flag must survive.
    go_to(70, 24, DEST_SCREEN);
    put_text("ABCDEFGHI", DEST_SCREEN);  // one cell short of the end
    EXPECT_EQ(screen_row(0), "row 0");
    // The label takes 6 cells and 64 blanks follow, which puts the text at column 70. Blanks at
    // the end of a row do not count in screen_row, as the bare "row 0" shows.
    EXPECT_EQ(screen_row(24), "row 24" + std::string(64, ' ') + "ABCDEFGHI");
    EXPECT_EQ(cursor(), (Pos{79, 24}));
    EXPECT_TRUE(screen.menu_intact);

    go_to(70, 24, DEST_SCREEN);
    // The tenth character fills column 79 and carries the cursor past the last cell, so the screen
    // moves up by exactly one row: "row 0" is lost, the text ends up whole on row 23, and row 24
    // is blank with the cursor at its start. Lower case tells this write from the one it covers.
    put_text("abcdefghij", DEST_SCREEN);
    EXPECT_EQ(screen_row(0), "row 1");
    EXPECT_EQ(screen_row(22), "row 23");
    EXPECT_EQ(screen_row(23), "row 24" + std::string(64, ' ') + "abcdefghij");
    EXPECT_EQ(screen_row(24), "");
    EXPECT_EQ(cursor(), (Pos{0, 24}));
    EXPECT_FALSE(screen.menu_intact);
}

TEST(ScreenScroll, RowsAboveTheScrollTopStayAndKeepTheMenuIntact) {
    struct Row {
        int method;
        int scroll_top;
        bool intact_after;
    };
    // With scroll_top 0 the whole screen moves, menu included. With 3, rows 0 to 2 stay in place,
    // so a direct method may keep the menu marked intact.
    const Row rows[] = {
        {VGA, 0, false},
        {VGA, 3, true},
        {DOS, 3, false},  // the console scrolls the menu away with everything else
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("method " + std::to_string(row.method) + ", scroll_top " +
                     std::to_string(row.scroll_top));
        ScriptedConsole c(row.method);
        label_rows();
        screen.scroll_top = static_cast<uint16_t>(row.scroll_top);
        screen.menu_intact = true;
        // Starting at column 5 shows that new_line returns to column 0 as well as scrolling.
        go_to(5, 24, DEST_SCREEN);
        new_line(DEST_SCREEN);
        EXPECT_EQ(cursor(), (Pos{0, 24}));
        EXPECT_EQ(screen.menu_intact, row.intact_after);
        if (row.method == DOS) continue;  // no cell buffer to look at
        for (int r = 0; r < 24; ++r) {
            // Rows above scroll_top keep their own label and the others show the next one. With
            // scroll_top 3, row 2 still reads "row 2", row 3 reads "row 4", and the label "row 3"
            // is gone.
            int shown = r < row.scroll_top ? r : r + 1;
            EXPECT_EQ(screen_row(r), "row " + std::to_string(shown)) << "row " << r;
        }
        EXPECT_EQ(screen_row(24), "");
    }
}

TEST(ScreenField, PutFieldWritesExactlyNCells) {
    struct Row {
        int n;
        const char* s;
        const char* cells;  // the 7 cells after the call, over "xxxxxxx"
    };
    // The four cases are text cut to the width, text padded with blanks to the width, and a zero
    // and a negative width, which write nothing and leave the cursor where it was.
    const Row rows[] = {
        {5, "ABCDEFG", "ABCDExx"},
        {5, "AB", "AB   xx"},
        {0, "AB", "xxxxxxx"},
        {-3, "AB", "xxxxxxx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("n " + std::to_string(row.n) + ", \"" + row.s + "\"");
        ScriptedConsole c(VGA);
        set_role(ROLE_STATUS);  // so that the field's own cells tell by their attribute
        put_text("xxxxxxx", DEST_SCREEN);
        set_role(ROLE_NORMAL);
        go_to(0, 0, DEST_SCREEN);
        put_field(row.n, row.s, DEST_SCREEN);
        // A negative width counts as 0 here, for the cursor and for the attribute check alike. The
        // padding must carry the field's attribute 0x07 too, not just the letters.
        int written = std::max(row.n, 0);
        EXPECT_EQ(cells_text(0, 0, 7), row.cells);
        EXPECT_EQ(cursor(), (Pos{written, 0}));
        for (int col = 0; col < 7; ++col)
            EXPECT_EQ(attr_at(col, 0), col < written ? 0x07 : 0x70) << "column " << col;
    }
}

TEST(ScreenField, PutIntPadsToTheWidthAndReturnsTheDigitCount) {
    struct Row {
        int value;
        int width;
        std::string cells;  // over "xxxxxxxx"; all but the last cell were written
        int digits;
    };
    // A negative width pads on the right, a positive one on the left. A number wider than its
    // field is written in full: 123 in width 2 takes three cells. The result counts digits without
    // padding, so 42 in width 5 returns 2.
    const Row rows[] = {
        {7, -4, "7   x", 1},
        {123, 2, "123x", 3},
        {42, 5, "   42x", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.value) + " width " + std::to_string(row.width));
        ScriptedConsole c(VGA);
        put_text("xxxxxxxx", DEST_SCREEN);
        go_to(0, 0, DEST_SCREEN);
        EXPECT_EQ(put_int(row.value, row.width, DEST_SCREEN), row.digits);
        EXPECT_EQ(cells_text(0, 0, static_cast<int>(row.cells.size())), row.cells);
        // The last expected cell is an untouched "x" that guards against writing too far, so the
        // cursor stands on it, at size - 1.
        EXPECT_EQ(cursor(), (Pos{static_cast<int>(row.cells.size()) - 1, 0}));
    }
}

TEST(ScreenText, ControlCodesMoveTheCursor) {
    struct Row {
        const char* what;
        int start_col;
        std::string text;
        const char* row10;  // first 8 cells of the two rows, over "xxxxxxxx"
        const char* row11;
        Pos end;
    };
    // In the wrap case "ab" fills columns 2 and 3, then the indent of 3 blanks out the first cells
    // of the next row and "cd" ends at column 5. The string with the zero byte is built with its
    // length 5; without it std::string would stop at the zero itself and put_text would never see
    // one.
    const Row rows[] = {
        {"11 at column 0", 0, std::string(1, CTL_FRESH) + "Z", "Zxxxxxxx", "xxxxxxxx", {1, 10}},
        {"11 elsewhere", 3, std::string(1, CTL_FRESH) + "Z", "xxxxxxxx", "Zxxxxxxx", {1, 11}},
        {"10", 2, "ab\ncd", "xxabxxxx", "cdxxxxxx", {2, 11}},
        {"1 indents by wrap_indent", 2, std::string("ab") + CTL_WRAP + "cd", "xxabxxxx",
         "   cdxxx", {5, 11}},
        {"0 ends the string", 0, std::string("ab\0cd", 5), "abxxxxxx", "xxxxxxxx", {2, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedConsole c(VGA);
        settings.wrap_indent = 3;
        // Both rows are filled beforehand so that cells the text should not touch can be
        // recognised, and they lie mid-screen so that no case scrolls.
        for (int r : {10, 11}) {
            go_to(0, r, DEST_SCREEN);
            put_text("xxxxxxxx", DEST_SCREEN);
        }
        go_to(row.start_col, 10, DEST_SCREEN);
        put_text(row.text, DEST_SCREEN);
        EXPECT_EQ(cells_text(0, 10, 8), row.row10);
        EXPECT_EQ(cells_text(0, 11, 8), row.row11);
        EXPECT_EQ(cursor(), row.end);
    }
}

TEST(ScreenText, HighlightEndsInTheAttributeTheStringStartedWith) {
    ScriptedConsole c(VGA);
    set_role(ROLE_STATUS);
    // The string starts in the status attribute, so CTL_NORMAL must lead back to 0x70 and not to
    // the normal role's 0x07. text_attr must also end there, or the next text would come out in
    // the wrong colours.
    put_text(std::string("a") + CTL_HIGHLIGHT + "b" + CTL_NORMAL + "c", DEST_SCREEN);
    EXPECT_EQ(cells_text(0, 0, 3), "abc");
    EXPECT_EQ(attr_at(0, 0), 0x70);
    EXPECT_EQ(attr_at(1, 0), 0x0F);
    EXPECT_EQ(attr_at(2, 0), 0x70);
    EXPECT_EQ(screen.text_attr, 0x70);
}

TEST(ScreenText, GoToClampsTheRowToTheScreen) {
    ScriptedConsole c(VGA);
    go_to(0, 99, DEST_SCREEN);
    EXPECT_EQ(cursor(), (Pos{0, 24}));
    // Writing a character proves that the clamped position is the one used for output, not just
    // the one reported.
    put_char('Q', DEST_SCREEN);
    EXPECT_EQ(screen_row(24), "Q");
}

TEST(ScreenMethod, ChosenByDkldispElseByTheTerminal) {
    struct Row {
        const char* dkldisp;  // nullptr: unset
        const char* term;
        uint16_t use_color_before;
        int method;
        uint16_t use_color_after;
        std::string output;
    };
    const std::string dos_mono = std::string("\033[=2h") + DOS_NORMAL;
    const std::string dos_colour = std::string("\033[=3h") + DOS_NORMAL;
    // DKLDISP wins over TERM: "m" gives MDA even on a dumb terminal, and "X" gives DOS on a
    // capable one. "M" and "m" choose the same method but turn colour off and on. An unset TERM
    // acts like "dumb". Where a row changes use_color, it starts from the opposite value, so a
    // setting left alone would fail. Only the DOS rows send bytes: the mode sequence, then the
    // normal role.
    const Row rows[] = {
        {"M", "xterm-256color", 1, MDA, 0, ""},
        {"m", "dumb", 0, MDA, 1, ""},
        {"X", "xterm-256color", 0, DOS, 1, dos_colour},
        {nullptr, "dumb", 0, DOS, 0, dos_mono},
        {nullptr, nullptr, 0, DOS, 0, dos_mono},
        {nullptr, "xterm-256color", 0, VGA, 1, ""},
        {nullptr, "vt100", 0, MDA, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("DKLDISP ") + (row.dkldisp ? row.dkldisp : "unset") +
                     ", TERM " + (row.term ? row.term : "unset"));
        // All four variables are pinned, including the two no row varies, so that the environment
        // the tests run in cannot change the outcome.
        const testing_support::ScopedEnv dkldisp("DKLDISP", row.dkldisp);
        const testing_support::ScopedEnv term("TERM", row.term);
        const testing_support::ScopedEnv no_color("NO_COLOR", nullptr);
        const testing_support::ScopedEnv colorterm("COLORTERM", nullptr);
        ScriptedConsole c(CGA);  // a method none of the rows ends in
        settings.use_color = row.use_color_before;

        // With -1 the method is detected, and the result must land in both screen_method and
        // detected_method, while the stored setting reads as automatic.
        select_screen_method(-1);
        EXPECT_EQ(screen.screen_method, row.method);
        EXPECT_EQ(screen.detected_method, row.method);
        EXPECT_EQ(settings.use_color, row.use_color_after);
        EXPECT_EQ(settings.method_from_environment, row.dkldisp ? 1 : 0);
        EXPECT_EQ(settings.screen_method_setting, config::METHOD_AUTO);
        EXPECT_EQ(platform::video.mono, row.method == MDA);
        EXPECT_EQ(platform::video.active, row.method != DOS);
        EXPECT_EQ(c.term.output(), row.output);
    }
}

// As a damaged configuration file may hold it: the first choice, as the menu treats it.
TEST(ScreenMethod, ASettingPastItsListIsTheFirstChoice) {
    ScriptedConsole c(VGA);
    settings.screen_method_setting = 9;
    select_screen_method(settings.screen_method_setting);
    EXPECT_EQ(screen.screen_method, DOS);
    EXPECT_FALSE(platform::video.active);
    // Falling back to DOS must leave detected_method alone, since that is what the automatic
    // setting returns to.
    select_screen_method(config::METHOD_AUTO);
    EXPECT_EQ(screen.screen_method, VGA);  // the detected method
}

TEST(ScreenDosMethod, OperationsWriteTheirByteSequences) {
    struct Row {
        const char* what;
        std::function<void()> setup;
        std::function<void()> action;
        std::string bytes;
        int cursor_cell;  // the logical cursor is kept on the DOS method too
    };
    // Terminal positions count from 1 and go row first, so column 5, row 3 becomes "4;6", while
    // its cell is 3 x 80 + 5 = 245. blank_cells writes spaces and then moves back to where it
    // began. On the last row new_line sends only "\n", which makes the terminal scroll, and the
    // cursor stays on cell 24 x 80 = 1920. A glyph may take several output bytes but counts as one
    // cell: the six bytes of the first control-byte field get one blank to make 7.
    const Row rows[] = {
        {"clear_screen", [] { go_to(4, 3, DEST_SCREEN); }, [] { clear_screen(DEST_SCREEN); },
         "\033[H\033[2J", 0},
        {"clear_eol", [] { go_to(7, 2, DEST_SCREEN); }, [] { clear_eol(DEST_SCREEN); }, "\033[K",
         167},
        {"go_to", nullptr, [] { go_to(5, 3, DEST_SCREEN); }, "\033[4;6H", 245},
        {"go_to past the last row", nullptr, [] { go_to(0, 99, DEST_SCREEN); }, "\033[25;1H", 1920},
        {"cursor_right", [] { go_to(2, 1, DEST_SCREEN); }, [] { cursor_right(3); }, "\033[3C", 85},
        {"blank_cells", [] { go_to(4, 2, DEST_SCREEN); }, [] { blank_cells(3, DEST_SCREEN); },
         "   \033[3;5H", 164},
        {"move_by back", [] { go_to(5, 0, DEST_SCREEN); }, [] { move_by(-2, DEST_SCREEN); }, "\b\b",
         3},
        {"new_line on the last row", [] { go_to(5, 24, DEST_SCREEN); },
         [] { new_line(DEST_SCREEN); }, "\n", 1920},
        {"CP437 text", nullptr, [] { put_text("\xC9\xCD\xBB", DEST_SCREEN); }, "╔═╗", 3},
        // Text bytes never reach the terminal as controls, BEL, BS, CR and LF included.
        {"control bytes in a field", nullptr, [] { put_field(7, "\033]0;\x7F\a", DEST_SCREEN); },
         "←]0;⌂• ", 7},
        {"CR, BS and LF in a field", nullptr, [] { put_field(3, "\r\b\n", DEST_SCREEN); }, "♪◘◙",
         3},
        {"highlight codes", nullptr,
         [] { put_text(std::string("a") + CTL_HIGHLIGHT + "b" + CTL_NORMAL + "c", DEST_SCREEN); },
         std::string("a\033[0;1;1;37;40;50mb") + DOS_NORMAL + "c", 3},
        {"apply_colors(1) with colour", [] { settings.use_color = 1; }, [] { apply_colors(1); },
         "\033[=3h", 0},
        {"apply_colors(1) without colour", nullptr, [] { apply_colors(1); }, "\033[=2h", 0},
        {"apply_colors(0)", nullptr, [] { apply_colors(0); }, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedConsole c(DOS);
        if (row.setup) row.setup();
        // Output of the console's start and of the setup is dropped, so the comparison covers the
        // action alone.
        c.term.clear_output();
        row.action();
        EXPECT_EQ(c.term.output(), row.bytes);
        // The offset counts two bytes per cell, hence the doubling.
        EXPECT_EQ(screen.cursor_offset, row.cursor_cell * 2);
    }
}

TEST(ScreenDosMethod, RolesBecomeAnsiSequences) {
    struct Row {
        int role;
        uint16_t style, fg, bg, border_fg;
        const char* bytes;
    };
    // After the leading 0 come two style parameters: 0;0, 1;1, 5;5 and 1;5 for styles 0 to 3. Then
    // follow 30 + foreground, 40 + background and 50 + the border's foreground. Status with 3, 4
    // and border 6 gives 33;44;56.
    const Row rows[] = {
        {ROLE_NORMAL, 0, 7, 0, 0, "\033[0;0;0;37;40;50m"},
        {ROLE_HIGHLIGHT, 1, 7, 0, 0, "\033[0;1;1;37;40;50m"},
        {ROLE_STATUS, 2, 3, 4, 6, "\033[0;5;5;33;44;56m"},
        {ROLE_SELECTOR, 3, 1, 5, 2, "\033[0;1;5;31;45;52m"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("role " + std::to_string(row.role));
        ScriptedConsole c(DOS);
        settings.style[row.role] = row.style;
        settings.foreground[row.role] = row.fg;
        settings.background[row.role] = row.bg;
        // The last parameter comes from the border entry, not from the role being set, so it has
        // to be in place before set_role builds the sequence.
        settings.foreground[config::ROLE_BORDER] = row.border_fg;
        set_role(row.role);
        EXPECT_EQ(c.term.output(), row.bytes);
        EXPECT_EQ(screen.current_role, row.role);
    }
}

TEST(ScreenColours, DefaultTableGivesTheRoleAttributes) {
    ScriptedConsole c(VGA);
    const uint8_t expected[4] = {0x07, 0x0F, 0x70, 0x50};
    for (int role = 0; role < 4; ++role) EXPECT_EQ(role_attribute(role), expected[role]);
    EXPECT_EQ(screen.normal_attr, 0x07);
    EXPECT_EQ(screen.highlight_attr, 0x0F);
    EXPECT_EQ(screen.status_attr, 0x70);
    EXPECT_EQ(screen.selector_attr, 0x50);
    // A blank cell is the normal attribute in the high byte and a space, 0x20, in the low byte.
    EXPECT_EQ(screen.blank_cell, 0x0720);

    set_role(ROLE_STATUS);
    EXPECT_EQ(screen.text_attr, 0x70);
    set_role(4);  // not a text role: the attribute stays
    EXPECT_EQ(screen.text_attr, 0x70);
}

TEST(ScreenColours, TableEntriesBecomeAttributeBits) {
    ScriptedConsole c(VGA);
    // ANSI colour order in the table, PC colour bits in the attribute.
    const uint8_t pc_bits[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (uint16_t i = 0; i < 8; ++i) {
        settings.foreground[ROLE_NORMAL] = i;
        settings.background[ROLE_NORMAL] = static_cast<uint16_t>(7 - i);
        // role_attribute reads the settings table directly, so no apply_colors is needed here. For
        // i = 1 the foreground 1 becomes 4 and the background 6 becomes 3, giving 4 + 16 x 3 =
        // 0x34.
        EXPECT_EQ(role_attribute(ROLE_NORMAL), pc_bits[i] + 16 * pc_bits[7 - i]) << "colour " << i;
    }

    struct Row {
        uint16_t style, fg, bg;
        uint8_t attr;
    };
    // Style 1 adds 0x08, style 2 adds 0x80, and style 3 adds both. In the last row foreground 1
    // becomes 4 and background 4 becomes 1, so 0x14 with 0x88 gives 0x9C.
    const Row rows[] = {{1, 7, 0, 0x0F}, {2, 7, 0, 0x87}, {3, 1, 4, 0x9C}};
    for (const Row& row : rows) {
        settings.style[ROLE_STATUS] = row.style;
        settings.foreground[ROLE_STATUS] = row.fg;
        settings.background[ROLE_STATUS] = row.bg;
        // The attributes kept in `screen` are copies, so a changed table shows up in them only
        // after this call.
        apply_colors(0);
        EXPECT_EQ(screen.status_attr, row.attr) << "style " << row.style;
    }
    // The loop above left the normal role at foreground 7 and background 0, so the blank cell is
    // 0x0720 again, whatever the status role became.
    EXPECT_EQ(screen.blank_cell, (pc_bits[7] + 16 * pc_bits[0]) << 8 | 0x20);
}

TEST(ScreenColours, BorderGoesToTheAdapterRegisters) {
    {
        ScriptedConsole c(CGA);
        settings.foreground[config::ROLE_BORDER] = 1;  // red, PC bits 4
        settings.background[config::ROLE_BORDER] = 4;  // blue, PC bits 1
        settings.use_color = 1;
        apply_colors(1);
        EXPECT_EQ(screen.cga_on_value, 0x29);
        EXPECT_EQ(platform::video.cga_mode, 0x29);
        EXPECT_EQ(platform::video.cga_colour, 0x14 + 0x30);
        // Switching colour off changes the mode value only by the bit 0x04, from 0x29 to 0x2D,
        // once apply_colors(1) sends it.
        settings.use_color = 0;
        apply_colors(1);
        EXPECT_EQ(platform::video.cga_mode, 0x2D);
    }
    {
        ScriptedConsole c(VGA);
        settings.foreground[config::ROLE_BORDER] = 1;
        settings.background[config::ROLE_BORDER] = 4;
        apply_colors(1);
        // Here the converted colours share one value: the foreground bits plus 8 times the
        // background bits, 4 + 8 = 12.
        EXPECT_EQ(platform::video.border, 4 + 8 * 1);
    }
}

TEST(ScreenPrompt, ScreenReaderPromptsReachTheTerminalAndTheCells) {
    {
        ScriptedConsole c(VGA);
        go_to(10, 5, DEST_SCREEN);
        put_prompt("Name? ");
        EXPECT_EQ(c.term.output(), "");  // the picture waits for the next present
        EXPECT_EQ(cells_text(10, 5, 6), "Name? ");
    }
    ScriptedConsole c(VGA);
    settings.dos_calls_for_prompts = 1;
    go_to(10, 5, DEST_SCREEN);
    put_prompt("Name? ");
    const std::string out = c.term.output();
    // The picture is brought up to date first, so the text lands where the cursor was.
    EXPECT_TRUE(out.ends_with("\033[0m\033[6;11H\033[0;37;40mName? ")) << out;
    EXPECT_EQ(cells_text(10, 5, 6), "Name? ");
    EXPECT_EQ(cursor(), (Pos{16, 5}));
    // Sending the prompt as console output must not leave the module on the DOS method.
    EXPECT_EQ(screen.screen_method, VGA);

    // The terminal already shows the text, so presenting sends only the cursor.
    c.term.clear_output();
    present_screen();
    // Were the prompt missing from the record of what the terminal shows, its text would be sent a
    // second time here. The cursor column is 10 + 6, plus 1 for the terminal's counting.
    EXPECT_EQ(c.term.output(), "\033[0m\033[6;17H");
}

TEST(ScreenPrompt, ScreenReaderPromptsKeepTheColoursOfTheScreen) {
    for (const int method : {VGA, MDA}) {
        SCOPED_TRACE(method);
        ScriptedConsole c(method);
        settings.dos_calls_for_prompts = 1;
        settings.foreground[ROLE_NORMAL] = 6;  // yellow on blue, in ANSI numbering
        settings.background[ROLE_NORMAL] = 4;
        apply_colors(0);
        // Repeated after apply_colors so that text_attr takes up the new normal colours before the
        // screen is cleared with them.
        set_role(ROLE_NORMAL);
        clear_screen(DEST_SCREEN);
        // Presenting now and dropping the output below keeps the redraw of the cleared screen out
        // of the bytes checked for the prompt.
        present_screen();
        go_to(10, 5, DEST_SCREEN);
        c.term.clear_output();
        put_prompt("Name? ");
        // The expected colours depend on the method: the same attribute is translated for a
        // monochrome display under MDA, so the prompt has to use the matching form.
        const std::string colours = platform::sgr_for_attribute(screen.normal_attr, method == MDA);
        EXPECT_TRUE(c.term.output().ends_with(colours + "Name? ")) << c.term.output();
        EXPECT_EQ(attr_at(10, 5), screen.normal_attr);
        // The role is the same after the prompt, and so is what a later present sends.
        set_role(ROLE_HIGHLIGHT);
        put_prompt("!");
        EXPECT_TRUE(c.term.output().ends_with(
            platform::sgr_for_attribute(screen.highlight_attr, method == MDA) + "!"));
    }
}

}  // namespace
}  // namespace console
