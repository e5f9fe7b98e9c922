/*
 * Feeds scripted keys and mouse reports to the keyboard layer and checks the key codes that come
 * out, along with the break check, the DOS console and break settings, and the macro table. Most
 * tests build a ScriptedConsole, queue input on its terminal, then call the function under test
 * and read back the result. Much of what is checked lives in globals, such as the settings, the
 * typeahead queue, the break flags and the macros, so a test sets the ones it depends on before
 * reading a key.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "console/screen.h"
#include "testing/scripted_terminal.h"

using namespace console;
using config::settings;
using testing_support::ScriptedConsole;

// The IBM mapping is applied once, not repeatedly: F3 becomes F2 and stays F2, although F2 typed
// on its own becomes F6. The last case has both settings on and shows that inversion takes
// precedence, as F3 comes back unchanged.
TEST(KeyboardRemap, FunctionKeysAndPageKeys) {
    struct Case {
        const char* keys;
        bool ibm;
        bool inverted;
        uint16_t expect;
    };
    const Case cases[] = {
        {"<F3>", true, false, KEY_F2},    {"<F2>", true, false, KEY_F6},
        {"<F9>", true, false, KEY_F5},    {"<F1>", true, false, KEY_F1},
        {"<F10>", true, false, KEY_F10},  {"<F3>", false, false, KEY_F3},
        {"<PgUp>", true, true, KEY_PGDN}, {"<PgDn>", true, true, KEY_PGUP},
        {"<PgUp>", true, false, KEY_PGUP},
        // With the page keys inverted, function keys are passed on unmapped.
        {"<F3>", true, true, KEY_F3},
    };
    for (const auto& c : cases) {
        ScriptedConsole con;
        settings.ibm_function_keys = c.ibm;
        settings.inverted_page_keys = c.inverted;
        con.term.keys(c.keys);
        EXPECT_EQ(get_key(), c.expect) << c.keys << " ibm=" << c.ibm << " inv=" << c.inverted;
    }
}

// An extended key takes two raw reads, first 0 and then its scan code, 0x53 for Del. A caller that
// gets 0 must read once more, or the scan code would be taken for a character.
TEST(KeyboardRaw, ExtendedKeyIsZeroThenScanCode) {
    ScriptedConsole con;
    con.term.keys("a<Del>");
    EXPECT_EQ(read_raw_key(), 'a');
    EXPECT_EQ(read_raw_key(), 0);
    EXPECT_EQ(read_raw_key(), 0x53);
}

// Three keys more than the queue holds are stuffed. The count stays at TYPEAHEAD_SIZE, and the
// reads return the oldest keys in order, so it is the newest three that are lost. The terminal's Z
// comes out only when the queue is empty.
TEST(KeyboardTypeahead, QueuedKeysComeFirstAndOverflowIsDropped) {
    ScriptedConsole con;
    for (int i = 0; i < TYPEAHEAD_SIZE + 3; ++i) stuff_key(static_cast<uint8_t>('a' + i % 26));
    EXPECT_EQ(keyboard.typeahead_count, TYPEAHEAD_SIZE);
    con.term.keys("Z");
    for (int i = 0; i < TYPEAHEAD_SIZE; ++i) EXPECT_EQ(get_key(), 'a' + i % 26);
    EXPECT_EQ(get_key(), 'Z');
}

// An extended key carries its scan code in the high byte and zero in the low byte. The result is
// the letter's place in the alphabet, not on the keyboard: scan code 0x10 is Q and gives 16.
TEST(KeyboardAltLetter, QwertyRowsAndGaps) {
    EXPECT_EQ(alt_letter_index(0x1E00), 0);   // A
    EXPECT_EQ(alt_letter_index(0x1000), 16);  // Q
    EXPECT_EQ(alt_letter_index(0x1900), 15);  // P
    EXPECT_EQ(alt_letter_index(0x2600), 11);  // L
    EXPECT_EQ(alt_letter_index(0x2C00), 25);  // Z
    EXPECT_EQ(alt_letter_index(0x3200), 12);  // M
    // These five codes lie between L (0x26) and Z (0x2C), so a lookup that ran straight on from
    // one letter row to the next would give them letters.
    for (uint16_t scan = 0x27; scan <= 0x2B; ++scan)
        EXPECT_EQ(alt_letter_index(static_cast<uint16_t>(scan << 8)), -1) << scan;
    // Codes just outside the letter rows, such as 0x0F before Q and 0x33 after M, must give -1 as
    // well.
    for (uint16_t scan : {0x0F, 0x1A, 0x1D, 0x33, 0x3B})
        EXPECT_EQ(alt_letter_index(static_cast<uint16_t>(scan << 8)), -1) << scan;
    EXPECT_EQ(alt_letter_index('a'), -1);
    EXPECT_EQ(alt_letter_index(0x1E41), -1);  // low byte set: not an extended key
}

TEST(KeyboardAltLetter, TerminalAltLettersDecodeToTheirIndex) {
    ScriptedConsole con;
    con.term.keys("<Alt-A><Alt-Q><Alt-M>");
    EXPECT_EQ(alt_letter_index(get_key()), 0);
    EXPECT_EQ(alt_letter_index(get_key()), 16);
    EXPECT_EQ(alt_letter_index(get_key()), 12);
}

// Each case starts with movement already accumulated and then moves the pointer by one cell, which
// puts the total just over the limit or exactly on it. For example, 143 + 8 = 151 gives Right,
// while 142 + 8 = 150 gives no key, because the limit itself is not enough.
TEST(KeyboardMouse, MovementBecomesCursorKeysByMickeys) {
    struct Case {
        int16_t preload_dx;
        int16_t preload_dy;
        int to_col;  // pointer moves from column 10 row 10 to here (1-based cells)
        int to_row;
        uint16_t expect;  // 0: no key, the script's 'x' arrives instead
    };
    // One column is 8 mickeys and one row 16: with sensitivity 50, Left/Right need more than
    // 150 mickeys and Up/Down more than 50.
    const Case cases[] = {
        {143, 0, 11, 10, KEY_RIGHT},  // 151 mickeys
        {142, 0, 11, 10, 0},          // exactly 150
        {-143, 0, 9, 10, KEY_LEFT},
        {0, 35, 10, 11, KEY_DOWN},    // 51
        {0, 34, 10, 11, 0},           // 50
        {0, -35, 10, 9, KEY_UP},
    };
    for (const auto& c : cases) {
        ScriptedConsole con;
        settings.use_mouse = 1;
        con.term.mouse_move(10, 10);
        con.term.keys("x");
        EXPECT_EQ(get_key(), 'x');  // first report only sets the reference point
        // The preload has to follow the first report, which only fixes the reference point; the
        // next move then adds its one cell to these values.
        keyboard.mouse_dx = c.preload_dx;
        keyboard.mouse_dy = c.preload_dy;
        con.term.mouse_move(c.to_col, c.to_row);
        con.term.keys("x");
        uint16_t k = get_key();
        if (c.expect)
            EXPECT_EQ(k, c.expect) << c.preload_dx << "," << c.preload_dy;
        else
            EXPECT_EQ(k, 'x') << c.preload_dx << "," << c.preload_dy;
    }
}

// Button 0 arrives as a space and button 2 as Enter. With the mouse switched off, the press yields
// no key, so k is the first thing read, and terminal reporting is off after that read.
TEST(KeyboardMouse, ButtonsAreSpaceAndEnterOnlyWhenMouseIsOn) {
    ScriptedConsole con;
    settings.use_mouse = 1;
    con.term.mouse_press(0, 5, 5);
    con.term.mouse_press(2, 5, 5);
    EXPECT_EQ(get_key(), ' ');
    EXPECT_EQ(get_key(), KEY_ENTER);
    EXPECT_TRUE(con.term.mouse_reporting);

    settings.use_mouse = 0;
    con.term.mouse_press(0, 5, 5);
    con.term.keys("k");
    EXPECT_EQ(get_key(), 'k');
    EXPECT_FALSE(con.term.mouse_reporting);
}

TEST(KeyboardBreak, NoKeyReturnsAtOnce) {
    ScriptedConsole con;
    check_user_break();
    EXPECT_FALSE(user_break);
    EXPECT_EQ(keyboard.typeahead_count, 0);
}

// Esc drops the queued a and b too, so keys typed ahead of the break can't answer a later prompt.
TEST(KeyboardBreak, EscStopsAndDiscardsTypeahead) {
    ScriptedConsole con;
    stuff_key('a');
    stuff_key('b');
    con.term.keys("<Esc>");
    check_user_break();
    EXPECT_TRUE(user_break);
    EXPECT_TRUE(indexing_stopped);
    EXPECT_EQ(keyboard.typeahead_count, 0);
}

// The q that ends the pause is swallowed: it is neither left on the terminal nor put into the
// typeahead queue.
TEST(KeyboardBreak, CtrlSPausesUntilTheNextKeyWhichIsConsumed) {
    ScriptedConsole con;
    con.term.keys("<Ctrl-S>q");
    check_user_break();
    EXPECT_FALSE(con.term.input_left());
    EXPECT_EQ(keyboard.typeahead_count, 0);
    EXPECT_FALSE(user_break);
    EXPECT_FALSE(keyboard.paused);
}

// The break check has to read a key to recognise it, so a key that means nothing to it is queued
// for get_key. Order is kept across two checks, and an extended key such as F1 survives the trip
// whole.
TEST(KeyboardBreak, OtherKeysReachTheNextRead) {
    ScriptedConsole con;
    con.term.keys("y");
    check_user_break();
    con.term.keys("<F1>");
    check_user_break();
    EXPECT_EQ(get_key(), 'y');
    EXPECT_EQ(get_key(), KEY_F1);
}

// With 18 keys queued the check leaves the terminal alone, so even Esc goes unnoticed and remains
// unread.
TEST(KeyboardBreak, AlmostFullTypeaheadIsNotRead) {
    ScriptedConsole con;
    for (int i = 0; i < 18; ++i) stuff_key('a');
    con.term.keys("<Esc>");
    check_user_break();
    EXPECT_FALSE(user_break);
    EXPECT_TRUE(con.term.input_left());
    con.term.end_is_ok = true;
}

// Raw mode is bit 0x20 of the device word: 0x80D3 with it set is 0x80F3, and the other bits stay
// as they were. Arguments 0 and 2 both bring the old value back after a 1.
TEST(KeyboardConsoleMode, RawBitFollowsTheSettingAndIsRestored) {
    ScriptedConsole con;
    platform::dos.console_device_info = 0x80D3;
    set_console_mode(1);  // setting off: nothing happens
    EXPECT_EQ(platform::dos.console_device_info, 0x80D3);
    settings.raw_mode_output = 1;
    set_console_mode(1);
    EXPECT_EQ(platform::dos.console_device_info, 0x80F3);
    set_console_mode(0);
    EXPECT_EQ(platform::dos.console_device_info, 0x80D3);
    set_console_mode(1);
    set_console_mode(2);
    EXPECT_EQ(platform::dos.console_device_info, 0x80D3);
}

// Argument 0 turns checking off, and argument 2 brings back the value that was in force before,
// here true.
TEST(KeyboardBreakChecking, SavedAtStartAndRestored) {
    ScriptedConsole con;
    platform::dos.break_checking = true;
    dos_break_checking(0);
    EXPECT_FALSE(platform::dos.break_checking);
    dos_break_checking(2);
    EXPECT_TRUE(platform::dos.break_checking);
}

// The table runs down its columns, nine macros in each: macro k starts at column k / 9 * 26 and
// row k % 9 + 2. Macro 25 therefore lands at column 52, row 9, and row 11 is the first one below
// the table.
TEST(KeyboardMacros, TableLayout) {
    ScriptedConsole con;
    macros[0] = "alpha";
    macros[8] = "india";
    macros[17] = "romeo";
    macros[25] = "zulu";
    go_to(0, 2, DEST_SCREEN);
    show_macros();
    EXPECT_EQ(testing_support::cells_text(0, 2, 9), " A: alpha");
    EXPECT_EQ(testing_support::cells_text(26, 2, 4), " J: ");
    EXPECT_EQ(testing_support::cells_text(0, 10, 9), " I: india");
    EXPECT_EQ(testing_support::cells_text(26, 10, 9), " R: romeo");
    EXPECT_EQ(testing_support::cells_text(52, 9, 8), " Z: zulu");  // 25 = 2 x 9 + 7
    EXPECT_EQ(testing_support::attr_at(4, 2), screen.highlight_attr);
    EXPECT_EQ(testing_support::attr_at(4 + 21, 2), screen.normal_attr);  // padding blanks
    EXPECT_EQ(testing_support::screen_row(11), "");
}
