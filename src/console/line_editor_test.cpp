/*
 * Drives the line editor with scripted keys and raw terminal bytes, then checks the buffer, the
 * returned key, the beeps, the screen cells and the cursor. Tables cover key handling, word
 * movement and scrolling, and single tests cover pastes, deletions, placeholders and the insert
 * display. Where the cursor or the field is examined after an edit, the script often ends with
 * Ctrl-R, which leaves both as they were. The insert mode and the macros are globals, so tests
 * that depend on them set them first.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "testing/scripted_terminal.h"

namespace console {
namespace {

using testing_support::cells_text;
using testing_support::ScriptedConsole;

// The key list has no Alt codes, so this one is built by its rule: scan code 0x1E times 256.
constexpr uint16_t KEY_ALT_A = 0x1E00;

using testing_support::cursor_col;
using testing_support::cursor_row;

bool beeped(const ScriptedConsole& c) { return c.term.beeped(); }

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Characters that never need escaping in a key script, repeating with a long period.
std::string sample_text(int n) {
    // The 62 characters exceed the scrolled fields' widths, so a view shifted by one scroll step
    // shows different text. None of them is the < that opens a key name in a script.
    static constexpr std::string_view CHARS =
        "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    for (int i = 0; i < n; ++i) out += CHARS[static_cast<size_t>(i) % CHARS.size()];
    return out;
}

// One edit from start to end: the text and flags it starts with, the script, and what must be left
// afterwards. The beep is a plain yes or no here; the paste test below counts beeps.
struct EditCase {
    const char* what;
    const char* initial;
    int capacity;
    int width;
    int flags;
    const char* keys;
    const char* expected;
    uint16_t end_key;
    bool beeps;
};

// Text as a terminal in bracketed-paste mode sends a paste of it.
#define PASTED(text) "\033[200~" text "\033[201~"

// Short names keep the table rows readable. Without END the cursor starts at 0, so typed
// characters overwrite the initial text.
constexpr int END = EDIT_START_AT_END;
constexpr int LEAVE = EDIT_LEAVE_AT_EDGES;

TEST(EditLine, KeysChangeTheTextAsTheirTableSays) {
    // Each script ends with the key that must end the edit. In the row where Left leaves at 0, the
    // cursor goes from 2 to 1, X replaces the b and moves it back to 2, two Lefts reach 0 and only
    // the third returns. PgDn at width 10 moves 5, so X lands on the f of "abcdefghijkl"; PgUp
    // from 12 reaches 7 and replaces the h.
    const EditCase cases[] = {
        {"typing", "", 10, 10, 0, "abc<Enter>", "abc", KEY_ENTER, false},
        {"line feed ends like Enter", "", 10, 10, 0, "ab<Ctrl-J>", "ab", KEY_ENTER, false},
        {"Ctrl-R ends", "ab", 10, 10, 0, "<Ctrl-R>", "ab", KEY_CTRL_R, false},
        {"Esc ends", "ab", 10, 10, 0, "x<Esc>", "xb", KEY_ESC, false},
        {"overwrite in the middle", "abcd", 10, 10, 0, "<Right>X<Enter>", "aXcd", KEY_ENTER, false},
        {"overwrite at the end appends", "ab", 10, 10, END, "c<Enter>", "abc", KEY_ENTER, false},
        {"insert in the middle", "abcd", 10, 10, 0, "<Ins><Right>X<Enter>", "aXbcd", KEY_ENTER,
         false},
        {"insert into a full buffer drops the last character", "abcde", 5, 5, 0,
         "<Ins><Right>X<Enter>", "aXbcd", KEY_ENTER, false},
        {"typing past the capacity beeps", "", 3, 3, 0, "abcd<Enter>", "abc", KEY_ENTER, true},
        {"insert at the end of a full buffer beeps", "abc", 3, 3, END, "<Ins>d<Enter>", "abc",
         KEY_ENTER, true},
        {"Backspace removes before the cursor", "abcd", 10, 10, END, "<Left><BS><Enter>", "abd",
         KEY_ENTER, false},
        {"Backspace at 0 does nothing", "ab", 10, 10, 0, "<BS><Enter>", "ab", KEY_ENTER, false},
        {"Del removes under the cursor", "abcd", 10, 10, 0, "<Right><Del><Enter>", "acd", KEY_ENTER,
         false},
        {"Del at the end does nothing", "ab", 10, 10, END, "<Del><Enter>", "ab", KEY_ENTER, false},
        {"Ctrl-End cuts at the cursor", "abcdef", 10, 10, 0, "<Right><Right><Ctrl-End><Enter>",
         "ab", KEY_ENTER, false},
        {"Home", "abc", 10, 10, END, "<Home>X<Enter>", "Xbc", KEY_ENTER, false},
        {"End", "abc", 10, 10, 0, "<End>d<Enter>", "abcd", KEY_ENTER, false},
        {"Left and Right", "abc", 10, 10, 0, "<Right><Right><Left>X<Enter>", "aXc", KEY_ENTER,
         false},
        {"Right stops at the end", "ab", 10, 10, 0, "<Right><Right><Right>c<Enter>", "abc",
         KEY_ENTER, false},
        {"PgDn moves width - 5", "abcdefghijkl", 20, 10, 0, "<PgDn>X<Enter>", "abcdeXghijkl",
         KEY_ENTER, false},
        {"PgDn stops at the end", "abc", 20, 10, 0, "<PgDn>d<Enter>", "abcd", KEY_ENTER, false},
        {"PgUp moves width - 5", "abcdefghijkl", 20, 10, END, "<PgUp>X<Enter>", "abcdefgXijkl",
         KEY_ENTER, false},
        {"PgUp stops at 0", "abc", 20, 10, END, "<PgUp>X<Enter>", "Xbc", KEY_ENTER, false},
        {"Up and Down are ignored", "ab", 10, 10, 0, "<Up><Down>x<Enter>", "xb", KEY_ENTER, false},
        {"upper case", "", 10, 10, EDIT_UPPER, "aZ1q<Enter>", "AZ1Q", KEY_ENTER, false},
        {"Tab ends with its flag", "ab", 10, 10, EDIT_TAB_ENDS, "<Tab>", "ab", KEY_TAB, false},
        {"a control key ends", "ab", 10, 10, 0, "<Ctrl-A>", "ab", 1, false},
        {"a control key is swallowed", "ab", 10, 10, EDIT_SWALLOW, "<Ctrl-A><Tab>x<Enter>", "xb",
         KEY_ENTER, true},
        {"an extended key ends", "ab", 10, 10, 0, "<F1>", "ab", KEY_F1, false},
        {"an extended key is swallowed", "ab", 10, 10, EDIT_SWALLOW, "<F1>x<Enter>", "xb",
         KEY_ENTER, true},
        {"extended keys end before swallowing", "ab", 10, 10, EDIT_SWALLOW | EDIT_EXTENDED_ENDS,
         "<F1>", "ab", KEY_F1, false},
        {"Left leaves at 0", "ab", 10, 10, LEAVE | END, "<Left>X<Left><Left><Left>", "aX", KEY_LEFT,
         false},
        {"Right leaves at the end", "ab", 10, 10, LEAVE | END, "<Right>", "ab", KEY_RIGHT, false},
        {"Up leaves", "ab", 10, 10, LEAVE, "<Up>", "ab", KEY_UP, false},
        {"Down leaves", "ab", 10, 10, LEAVE, "<Down>", "ab", KEY_DOWN, false},
        {"Home moves, then leaves at 0", "ab", 10, 10, LEAVE | END, "<Home>X<Home><Home>", "Xb",
         KEY_HOME, false},
        {"End leaves at the end", "ab", 10, 10, LEAVE | END, "<End>", "ab", KEY_END, false},
        {"End moves, then leaves", "ab", 10, 10, LEAVE, "<End>c<End>", "abc", KEY_END, false},
        {"Ctrl-Left leaves at 0", "ab", 10, 10, LEAVE, "<Ctrl-Left>", "ab", KEY_CTRL_LEFT, false},
        {"Ctrl-Right leaves at the end", "ab", 10, 10, LEAVE | END, "<Ctrl-Right>", "ab",
         KEY_CTRL_RIGHT, false},
        {"a macro appends and moves to the end", "ab", 10, 10, EDIT_MACROS, "<Alt-A>!<Enter>",
         "abhello!", KEY_ENTER, false},
        {"a macro is upper-cased", "ab", 10, 10, EDIT_MACROS | EDIT_UPPER, "<Alt-A><Enter>",
         "abHELLO", KEY_ENTER, false},
        {"letters take their DOS capitals", "", 10, 10, EDIT_UPPER, "caf\xC3\xA9 \xC3\xA0<Enter>",
         "CAF\x90 A", KEY_ENTER, false},
        {"so does a macro", "", 10, 10, EDIT_MACROS | EDIT_UPPER, "<Alt-C><Enter>",
         "\x9A"
         "BER",
         KEY_ENTER, false},
        {"a macro fills only the room left", "ab", 5, 5, EDIT_MACROS, "<Alt-A><Enter>", "abhel",
         KEY_ENTER, false},
        {"an empty macro moves to the end", "ab", 10, 10, EDIT_MACROS, "<Alt-B>x<Enter>", "abx",
         KEY_ENTER, false},
        {"Alt+letter without macros ends", "ab", 10, 10, 0, "<Alt-A>", "ab", KEY_ALT_A, false},
        {"extended keys end before macros", "ab", 10, 10, EDIT_MACROS | EDIT_EXTENDED_ENDS,
         "<Alt-A>", "ab", KEY_ALT_A, false},
        {"a paste is typed in", "", 10, 10, EDIT_UPPER, PASTED("ab c") "d<Enter>", "AB CD",
         KEY_ENTER, false},
        {"line breaks and controls in a paste end nothing", "", 10, 10, EDIT_TAB_ENDS,
         PASTED("ab\r\ncd\n\te\x01") "<Enter>", "abcde", KEY_ENTER, false},
        {"a paste overwrites or inserts as typing does", "abcd", 10, 10, 0,
         "<Right>" PASTED("XY") "<Ins>" PASTED("Z") "<Enter>", "aXYZd", KEY_ENTER, false},
        {"a pasted cursor key moves nothing", "ab", 10, 10, LEAVE, PASTED("x\033[Dy") "<Enter>",
         "xy", KEY_ENTER, false},
        {"what does not fit is dropped with a beep", "", 5, 5, 0, PASTED("abcdefgh") "<Enter>",
         "abcde", KEY_ENTER, true},
        {"a paste into a full buffer in insert mode", "abc", 3, 3, 0,
         "<Ins>" PASTED("xy") "<Enter>", "abc", KEY_ENTER, true},
        {"a character the code page lacks beeps", "", 10, 10, 0, "a€b<Enter>", "ab", KEY_ENTER,
         true},
        {"so does one pasted", "", 10, 10, 0, PASTED("日本x") "<Enter>", "x", KEY_ENTER, true},
    };
    for (const EditCase& k : cases) {
        SCOPED_TRACE(k.what);
        ScriptedConsole c;
        // Ins outlasts an edit, so without this a row that presses it could turn the next row's
        // overwriting into inserting.
        insert_mode = false;
        // Macros are indexed by letter: 0 answers Alt-A and 2 answers Alt-C. The row for an empty
        // macro uses Alt-B and needs index 1 to be empty.
        macros[0] = "hello";
        // The literal is split because b and e are hex digits and would otherwise be read as part
        // of the escape. Upper-casing must turn 0x81 into 0x9A, its capital in code page 437.
        macros[2] =
            "\x81"
            "ber";  // u-umlaut
        c.term.keys(k.keys);
        std::string text = k.initial;
        uint16_t key = edit_line(k.capacity, k.width, 0, 2, text, k.flags);
        EXPECT_EQ(text, k.expected);
        EXPECT_EQ(key, k.end_key);
        EXPECT_EQ(beeped(c), k.beeps);
        // Checked for every row, so an ending other than Esc must also leave the flag false.
        EXPECT_EQ(edit_escaped, k.end_key == KEY_ESC);
        // Keys left over would mean that the edit ended before the last key of the script.
        EXPECT_FALSE(c.term.input_left());
    }
    // Later tests share the flag, and the last rows of the table are not what should decide its
    // value.
    insert_mode = false;
}

TEST(EditLine, APasteLongerThanTheFieldBeepsOncePerPaste) {
    ScriptedConsole c;
    insert_mode = false;
    const std::string long_text = sample_text(300);
    // Both halves and the line break belong to one paste. Of its 600 letters and digits 40 fit,
    // and the other 560 must share a single beep, while the line break must not end the edit.
    c.term.bytes("\033[200~" + long_text + "\r\n" + long_text + "\033[201~");
    c.term.keys("<Enter>");
    std::string text;
    EXPECT_EQ(edit_line(40, 40, 0, 2, text, 0), KEY_ENTER);
    EXPECT_EQ(text, long_text.substr(0, 40));
    EXPECT_EQ(std::count(c.term.output().begin(), c.term.output().end(), '\a'), 1);

    // A second paste gets its own beep; so does each typed key that does not fit.
    c.term.clear_output();
    // The buffer is still full from the first edit, so starting at the end leaves no room for
    // anything.
    c.term.bytes("\033[200~" + long_text + "\033[201~");
    c.term.keys("xy<Enter>");
    EXPECT_EQ(edit_line(40, 40, 0, 2, text, EDIT_START_AT_END), KEY_ENTER);
    EXPECT_EQ(text, long_text.substr(0, 40));
    // One beep for the paste and one each for x and y.
    EXPECT_EQ(std::count(c.term.output().begin(), c.term.output().end(), '\a'), 3);
    EXPECT_FALSE(c.term.input_left());

    // Characters without a CP437 form: one beep for the paste, one for each typed.
    c.term.clear_output();
    // The buffer is emptied below, so lack of room cannot be the cause of these beeps.
    c.term.bytes("\033[200~€€€\033[201~");
    c.term.keys("€😀<Enter>");
    text.clear();
    EXPECT_EQ(edit_line(40, 40, 0, 2, text, 0), KEY_ENTER);
    EXPECT_EQ(text, "");
    // The three pasted characters share one beep and the two typed ones get one each.
    EXPECT_EQ(std::count(c.term.output().begin(), c.term.output().end(), '\a'), 3);
}

// The position is an offset into the text, not a screen column.
struct WordCase {
    const char* text;
    const char* keys;
    int pos;
};

TEST(EditLine, WordMovementStopsAtDelimiters) {
    // Every row starts at the end of its text. In "a.b;c-d\e/f", of length 11, Ctrl-Left steps to
    // the f at 10 and stops on the slash at 9; the next one stops on the backslash at 7. In ", x"
    // Ctrl-Right skips both delimiters and the x and stops at the end, 3, with no delimiter left
    // to step over.
    const WordCase cases[] = {
        {"abc def", "<Ctrl-Left>", 3},
        {"abc def", "<Ctrl-Left><Ctrl-Left>", 0},
        {"abc def", "<Home><Ctrl-Left>", 0},
        {"abc def", "<Ctrl-Left><Right><Ctrl-Left>", 0},
        {"abc def", "<Home><Ctrl-Right>", 4},
        {"abc def", "<Home><Ctrl-Right><Ctrl-Right>", 7},
        {"abc def", "<Ctrl-Right>", 7},
        {"a.b;c-d\\e/f", "<Ctrl-Left>", 9},
        {"a.b;c-d\\e/f", "<Ctrl-Left><Ctrl-Left>", 7},
        {"a.b;c-d\\e/f", "<Home><Ctrl-Right>", 2},
        {"a,b", "<Home><Ctrl-Right>", 2},
        {", x", "<Home><Ctrl-Right>", 3},
        {"abc  ", "<Ctrl-Left>", 0},
    };
    for (const WordCase& k : cases) {
        SCOPED_TRACE(std::string(k.text) + " " + k.keys);
        ScriptedConsole c;
        // Ctrl-R ends the edit without moving the cursor, whereas Enter would send it to the next
        // line.
        c.term.keys(std::string(k.keys) + "<Ctrl-R>");
        std::string text = k.text;
        EXPECT_EQ(edit_line(20, 20, 4, 1, text, EDIT_START_AT_END), KEY_CTRL_R);
        EXPECT_EQ(text, k.text);
        // The field starts at column 4 and is wider than any of the texts, so the offset adds
        // directly to the column.
        EXPECT_EQ(cursor_col(), 4 + k.pos);
        EXPECT_EQ(cursor_row(), 1);
    }
}

// The text is typed into an empty buffer first, since the offset depends on the path the cursor
// took and not just on where it ends.
struct ScrollCase {
    int capacity;
    int width;
    int typed;
    std::string more_keys;
    int first;  // first visible character afterwards
    int pos;
};

TEST(EditLine, ScrollsInStepsOfAThirdOfTheWidth) {
    // At width 20 the step is 6. Typing 80 characters leaves the offset at 66, the first multiple
    // of 6 that keeps position 80 inside the field. From offset 12 and position 26, 14 Lefts reach
    // the left edge at 12 without scrolling and the 15th scrolls to 6. Backspace scrolls earlier:
    // from 13 it lands on 12, the edge itself, and that already moves the offset to 6. The rows
    // with equal capacity and width must not scroll.
    const ScrollCase cases[] = {
        {60, 60, 60, "", 0, 60},
        {60, 60, 60, "<Home>" + repeat("<Right>", 59), 0, 59},
        {80, 20, 19, "", 0, 19},
        {80, 20, 20, "", 6, 20},
        {80, 20, 25, "", 6, 25},
        {80, 20, 26, "", 12, 26},
        {80, 20, 80, "", 66, 80},
        {80, 20, 26, repeat("<Left>", 14), 12, 12},
        {80, 20, 26, repeat("<Left>", 15), 6, 11},
        {80, 20, 26, "<Home>", 0, 0},
        {80, 20, 26, "<Home><End>", 12, 26},
        {80, 20, 26, repeat("<Left>", 13) + "<BS>", 6, 12},
    };
    const int col = 5;
    const int row = 3;
    for (const ScrollCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.capacity) + "/" + std::to_string(k.width) + " typed " +
                     std::to_string(k.typed) + " then " + k.more_keys);
        ScriptedConsole c;
        const std::string typed = sample_text(k.typed);
        c.term.keys(typed + k.more_keys + "<Ctrl-R>");
        std::string text;
        edit_line(k.capacity, k.width, col, row, text, 0);
        std::string expected = typed;
        // The expected position is the one after Backspace, which is also the index of the removed
        // character.
        if (k.more_keys.ends_with("<BS>")) expected.erase(static_cast<size_t>(k.pos), 1);
        EXPECT_EQ(text, expected);
        std::string visible = text.substr(static_cast<size_t>(k.first));
        // A view near the end of the text is shorter than the field, and the rest of the field
        // must be blank.
        visible.resize(static_cast<size_t>(k.width), ' ');
        EXPECT_EQ(cells_text(col, row, k.width), visible);
        EXPECT_EQ(cursor_col(), col + k.pos - k.first);
        EXPECT_FALSE(beeped(c));
    }
}

TEST(EditLine, StartingAtTheEndOfALongTextShowsItsTail) {
    ScriptedConsole c;
    const std::string start = sample_text(50);
    c.term.keys("<Ctrl-R>");
    std::string text = start;
    edit_line(80, 20, 0, 0, text, EDIT_START_AT_END);
    // first starts at 30 and moves on one step, as typing up to there would have left it.
    std::string visible = start.substr(36);
    // Only 14 characters remain from offset 36, so six blanks follow them.
    visible.resize(20, ' ');
    EXPECT_EQ(cells_text(0, 0, 20), visible);
    // Position 50 less offset 36.
    EXPECT_EQ(cursor_col(), 14);
}

TEST(EditLine, ScreenFollowsDeletions) {
    ScriptedConsole c;
    go_to(0, 1, DEST_SCREEN);
    // The field covers columns 2 to 9, so the two marks before it and the bar at column 10 show
    // whether a deletion writes outside it.
    put_text("##########|", DEST_SCREEN);
    c.term.keys("<Right><Del><Ctrl-R>");
    std::string text = "abcdef";
    edit_line(8, 8, 2, 1, text, 0);
    EXPECT_EQ(testing_support::screen_row(1), "##acdef   |");
    c.term.keys("<Right><Ctrl-End><Ctrl-R>");
    // The second edit starts from "acdef", and cutting at 1 blanks the four cells of "cdef"; the
    // rest of the field was blank already.
    edit_line(8, 8, 2, 1, text, 0);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(testing_support::screen_row(1), "##a       |");
}

TEST(EditLine, CtrlEndBlanksOnlyTheVisibleFieldWhenScrolled) {
    ScriptedConsole c;
    go_to(0, 0, DEST_SCREEN);
    put_text(repeat("#", 30), DEST_SCREEN);
    // At width 12 the step is 4, so the view starts at offset 32, and 20 Lefts take the position
    // and the offset to 20. The cut removes 20 characters, but only the 12 visible ones have cells
    // to blank.
    c.term.keys(repeat("<Left>", 20) + "<Ctrl-End><Ctrl-R>");
    std::string text = sample_text(40);
    edit_line(60, 12, 4, 0, text, EDIT_START_AT_END);
    EXPECT_EQ(text, sample_text(20));
    // The field ends at column 15, so the 14 marks from column 16 on must survive.
    EXPECT_EQ(cells_text(16, 0, 14), repeat("#", 14));
}

TEST(EditLine, PlaceholderStaysUntilTheFirstCharacter) {
    ScriptedConsole c;
    go_to(0, 4, DEST_SCREEN);
    put_text("(no limit)|", DEST_SCREEN);
    // The buffer is empty, so neither arrow can move, and Enter must leave the caller's text on
    // the screen.
    c.term.keys("<Left><Right><Enter>");
    std::string text;
    EXPECT_EQ(edit_line(10, 10, 0, 4, text, EDIT_PLACEHOLDER), KEY_ENTER);
    EXPECT_EQ(testing_support::screen_row(4), "(no limit)|");

    c.term.keys("7<Enter>");
    edit_line(10, 10, 0, 4, text, EDIT_PLACEHOLDER);
    EXPECT_EQ(text, "7");
    // All ten cells of the field are cleared, not just the one under the 7, and the bar behind
    // them stays.
    EXPECT_EQ(testing_support::screen_row(4), "7         |");
}

TEST(EditLine, PlaceholderIsBlankedBeforeTheFirstCharacterOnTheDosMethod) {
    ScriptedConsole c(0);
    go_to(0, 4, DEST_SCREEN);
    put_text("(no limit)", DEST_SCREEN);
    // Drops the set-up output, so that the search below sees only what the edit sent.
    c.term.clear_output();
    c.term.keys("7<Enter>");
    std::string text;
    edit_line(10, 10, 0, 4, text, EDIT_PLACEHOLDER);
    const std::string& out = c.term.output();
    // The finished screen cannot show in which order it was written, so this looks at the output
    // stream. A field redrawn with the 7 has just nine blanks, which makes a run of ten the
    // clearing of the placeholder.
    size_t blanks = out.find(std::string(10, ' '));
    ASSERT_NE(blanks, std::string::npos);
    EXPECT_LT(blanks, out.find('7'));
}

TEST(EditLine, WithoutPlaceholderTheFieldIsDrawnAtOnce) {
    ScriptedConsole c;
    go_to(0, 4, DEST_SCREEN);
    put_text("(no limit)|", DEST_SCREEN);
    c.term.keys("<Enter>");
    // The new text is shorter than the old, so the rest of the field has to be blanked as well.
    std::string text = "abc";
    edit_line(10, 10, 0, 4, text, 0);
    EXPECT_EQ(testing_support::screen_row(4), "abc       |");
}

TEST(EditLine, NegativeColumnEditsAtTheCursor) {
    ScriptedConsole c;
    go_to(7, 4, DEST_SCREEN);
    c.term.keys("hi<Esc>");
    std::string text;
    // With a negative column the row argument is ignored too: the 0 passed here must not win over
    // the cursor's row 4.
    EXPECT_EQ(edit_line(10, 10, -1, 0, text, 0), KEY_ESC);
    EXPECT_EQ(cells_text(7, 4, 2), "hi");
    EXPECT_EQ(cursor_row(), 4);
    // Esc leaves the cursor behind the two typed characters, at 7 plus 2.
    EXPECT_EQ(cursor_col(), 9);
}

TEST(EditLine, EnterMovesToTheNextLineAndClearsEscaped) {
    ScriptedConsole c;
    // The first edit sets the flag, so that the second can show it being cleared.
    c.term.keys("<Esc>");
    std::string text;
    edit_line(10, 10, 3, 2, text, 0);
    EXPECT_TRUE(edit_escaped);
    c.term.keys("x<Enter>");
    edit_line(10, 10, 3, 2, text, 0);
    EXPECT_FALSE(edit_escaped);
    // The edit was on row 2, and Enter leaves the cursor at the start of the row below.
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_col(), 0);
}

TEST(EditLine, InsToggleShowsTheStateAndPersists) {
    ScriptedConsole c;
    insert_mode = false;
    c.term.keys("<Ins>x<Enter>");
    std::string text = "abc";
    edit_line(10, 10, 2, 3, text, 0);
    EXPECT_TRUE(insert_mode);
    EXPECT_EQ(text, "xabc");
    // The display starts 13 columns before the right edge, at 67 of 80, and its last cell is 78.
    EXPECT_EQ(cells_text(67, 24, 12), " INSERT  ON ");
    EXPECT_EQ(testing_support::attr_at(67, 24), screen.status_attr);
    EXPECT_EQ(testing_support::attr_at(78, 24), screen.status_attr);
    // The typed character went back into the field in the normal role.
    EXPECT_EQ(cells_text(2, 3, 4), "xabc");
    EXPECT_EQ(testing_support::attr_at(2, 3), screen.normal_attr);

    // Insert mode is still on from the edit before, so y goes in front and gives "yxabc". Ins then
    // switches to overwriting, and z replaces the x.
    c.term.keys("y<Ins>z<Enter>");
    edit_line(10, 10, 2, 3, text, 0);
    EXPECT_FALSE(insert_mode);
    EXPECT_EQ(text, "yzabc");
    EXPECT_EQ(cells_text(67, 24, 12), " INSERT OFF ");
}

}  // namespace
}  // namespace console
