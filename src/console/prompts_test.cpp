/*
 * Runs the console prompts against a scripted terminal and checks what the user would see and what
 * the caller gets back. A test builds a ScriptedConsole, queues keys, calls the prompt, and then
 * compares the result with screen rows, cursor position, beeps or raw output bytes. Keys are
 * queued before the call because the prompt reads them while it runs. The prompts also report
 * through shared globals such as edit_escaped, number_error, user_break and screen, so these are
 * checked next to the return value. The table-driven tests build a new console for each row.
 */
#include "console/prompts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/settings.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "testing/scripted_terminal.h"

namespace console {
namespace {

using testing_support::cells_text;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// Passed to ScriptedConsole by tests that search the terminal's output bytes instead of relying
// mainly on screen rows.
constexpr int DOS_METHOD = 0;

using testing_support::cursor_col;
using testing_support::cursor_row;

bool beeped(const ScriptedConsole& c) { return c.term.beeped(); }

// Counts matches by restarting the search one character after the last hit, so overlapping matches
// count too: "aa" occurs twice in "aaa".
int count_of(const std::string& text, std::string_view what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Packs a date the way get_date does: years since 1980 times 512, month times 32, plus the day. 4
// July 1994 is 14 * 512 + 7 * 32 + 4 = 7396. Nothing is masked here, so a day above 31 would spill
// into the month.
uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}

// One getname call: its arguments, the keys typed, and the outcome. An `expected` of nullopt
// covers both an emptied field and Esc, which getname does not tell apart in its result.
struct GetnameCase {
    int length;
    bool upper;
    const char* initial;
    const char* keys;
    std::optional<std::string> expected;
    bool beeps;
};

TEST(PromptGetname, ReturnsTheEditedTextOrNothing) {
    // An initial text longer than the field is cut silently ("abcdef" in 3 cells gives "abc"),
    // while a typed character that does not fit beeps. Typing replaces the character under the
    // cursor, so X on "abc" gives "Xbc". Upper-casing applies to macro text as well, and F1 and
    // Tab are swallowed with a beep.
    const GetnameCase cases[] = {
        {10, false, "", "hello<Enter>", "hello", false},
        {10, true, "", "hello<Enter>", "HELLO", false},
        {10, false, "abc", "<Enter>", "abc", false},
        {10, false, "abc", "X<Enter>", "Xbc", false},
        {3, false, "abcdef", "<Enter>", "abc", false},
        {3, false, "", "abcd<Enter>", "abc", true},
        {10, false, "", "<Enter>", std::nullopt, false},
        {10, false, "abc", "<Ctrl-End><Enter>", std::nullopt, false},
        {10, false, "abc", "x<Esc>", std::nullopt, false},
        {10, true, "", "x<Alt-A><Enter>", "XHELLO", false},
        {10, false, "", "x<Alt-A><Enter>", "xhello", false},
        {10, false, "", "<F1><Tab>q<Enter>", "q", true},
    };
    for (const GetnameCase& k : cases) {
        SCOPED_TRACE(std::string(k.initial) + " " + k.keys);
        ScriptedConsole c;
        // Alt-A types macros[0], so the two Alt-A rows depend on this text.
        macros[0] = "hello";
        go_to(4, 2, DEST_SCREEN);
        c.term.keys(k.keys);
        EXPECT_EQ(getname(k.length, k.upper, k.initial), k.expected);
        // Holds for the Esc row too, because getname sets the flag after its abort branch and not
        // only on success.
        EXPECT_TRUE(screen.work_area_used);
        EXPECT_EQ(beeped(c), k.beeps);
        // Fails if the prompt returned early and left scripted keys unread.
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST(PromptGetname, TheInitialTextIsShownForEditing) {
    ScriptedConsole c;
    go_to(4, 2, DEST_SCREEN);
    c.term.keys("<Enter>");  // no key that would redraw the field
    EXPECT_EQ(getname(10, false, "abc"), "abc");
    EXPECT_EQ(screen_row(2), "    abc");
    // End puts the cursor behind the "c"; without it the "d" would replace the "a".
    c.term.keys("<End>d<Enter>");
    EXPECT_EQ(getname(10, false, "abc"), "abcd");
}

// The abort message starts right behind the typed "ab" because getname picks up the cursor
// position again after the edit. The newline that ends the message leaves the cursor at the start
// of row 3.
TEST(PromptGetname, EscapeReportsTheAbortWhereTheCursorIs) {
    ScriptedConsole c;
    go_to(0, 2, DEST_SCREEN);
    c.term.keys("ab<Esc>");
    EXPECT_EQ(getname(10, false, ""), std::nullopt);
    EXPECT_TRUE(edit_escaped);
    EXPECT_EQ(screen_row(2), "ab*** Command aborted ***");
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_col(), 0);
}

// getname wants at least 24 cells for the 23-character message. On an 80-column screen column 60
// leaves only 20, so it moves to the next row first and the message is not split.
TEST(PromptGetname, EscapeNearTheRightEdgeReportsOnTheNextLine) {
    ScriptedConsole c;
    go_to(60, 2, DEST_SCREEN);
    c.term.keys("<Esc>");
    EXPECT_EQ(getname(10, false, ""), std::nullopt);
    EXPECT_EQ(screen_row(2), "");
    EXPECT_EQ(screen_row(3), "*** Command aborted ***");
}

TEST(PromptGetname, EscapeMessageBytesOnTheDosMethod) {
    ScriptedConsole c(DOS_METHOD);
    c.term.keys("<Esc>");
    EXPECT_EQ(getname(10, false, ""), std::nullopt);
    EXPECT_NE(c.term.output().find("*** Command aborted ***\n"), std::string::npos);
}

// `error` stands for both number_error and the beep, since get_number raises them together when
// the text is not a number.
struct NumberCase {
    const char* keys;
    long expected;
    bool error;
};

TEST(PromptGetNumber, KeepsTheOldValueUnlessANumberWasTyped) {
    // The old value passed in is 5. Text that does not parse as a whole, such as "12x" or "12 "
    // with its trailing blank, keeps 5 and sets the error. An empty field, also one emptied with
    // backspace, keeps 5 without an error.
    const NumberCase cases[] = {
        {"12<Enter>", 12, false},   {"-7<Enter>", -7, false},
        {"0<Enter>", 0, false},     {"12x<Enter>", 5, true},
        {"x<Enter>", 5, true},      {"12 <Enter>", 5, true},
        {"-<Enter>", 5, true},      {"<Enter>", 5, false},
        {"9<BS><Enter>", 5, false}, {"123456<Enter>", 123456, false},
    };
    for (const NumberCase& k : cases) {
        SCOPED_TRACE(k.keys);
        ScriptedConsole c;
        // Starts from the opposite of the expected flag, so a get_number that failed to write it
        // would be caught in both directions.
        number_error = !k.error;
        c.term.keys(k.keys);
        EXPECT_EQ(get_number(5, 6), k.expected);
        EXPECT_EQ(number_error, k.error);
        EXPECT_EQ(beeped(c), k.error);
    }
}

// The beep here comes from the full field, not from the number check: the fourth digit is dropped
// and "123" still parses.
TEST(PromptGetNumber, FieldIsWidthCellsAtTheCursor) {
    ScriptedConsole c;
    go_to(10, 3, DEST_SCREEN);
    c.term.keys("1234<Enter>");
    EXPECT_EQ(get_number(0, 3), 123);
    EXPECT_TRUE(beeped(c));  // the fourth digit did not fit
    EXPECT_EQ(screen_row(3), "          123");
}

// A null `prompt` skips the screen check for that row.
struct DateCase {
    int style;
    const char* keys;
    uint16_t default_date;
    uint16_t expected;
    const char* prompt;  // row 0 afterwards
};

TEST(PromptGetDate, ReadsTheFieldsInTheOrderOfTheDateStyle) {
    // Two-digit years below 80 belong to the next century: 05 becomes 105, and 105 - 80 = 25, the
    // same as 2005 - 1900 - 80. So 79 means 2079 and 80 means 1980. The day keeps its low five
    // bits, which turns 33 into 1, while month 13 goes into the word as typed. Styles 1 and 3 read
    // the same order. Enter alone and Esc both give the default.
    const DateCase cases[] = {
        {0, "7/4/94<Enter>", 0, 14 * 512 + 7 * 32 + 4, "Enter earliest date (mm/dd/yy): 7/4/94"},
        {0, "7/4/1994<Enter>", 0, dos_date(1994, 7, 4), nullptr},
        {0, "7/4/2005<Enter>", 0, 25 * 512 + 7 * 32 + 4, nullptr},
        {0, "7/4/05<Enter>", 0, 25 * 512 + 7 * 32 + 4, nullptr},
        {0, "12/31/79<Enter>", 0, dos_date(2079, 12, 31), nullptr},
        {0, "1/1/80<Enter>", 0, dos_date(1980, 1, 1), nullptr},
        {0, "1/33/90<Enter>", 0, dos_date(1990, 1, 1), nullptr},
        {0, "13/3/90<Enter>", 0, 10 * 512 + 13 * 32 + 3, nullptr},
        {1, "4/7/94<Enter>", 0, dos_date(1994, 7, 4), "Enter earliest date (dd/mm/yy): 4/7/94"},
        {2, "94/7/4<Enter>", 0, dos_date(1994, 7, 4), "Enter earliest date (yy/mm/dd): 94/7/4"},
        {3, "4/7/94<Enter>", 0, dos_date(1994, 7, 4), "Enter earliest date (dd/mm/yy): 4/7/94"},
        {0, "<Enter>", 0, 0, "Enter earliest date (mm/dd/yy): (no limit)"},
        {0, "<Enter>", 0xFFFF, 0xFFFF, nullptr},
        {0, "7/4<Esc>", 0x1234, 0x1234, nullptr},
    };
    for (const DateCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.style) + " " + k.keys);
        ScriptedConsole c;
        config::settings.date_style = static_cast<uint16_t>(k.style);
        c.term.keys(k.keys);
        EXPECT_EQ(get_date("earliest", k.default_date), k.expected);
        if (k.prompt) {
            EXPECT_EQ(screen_row(0), k.prompt);
        }
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST(PromptGetDate, AsksAgainAfterAnInvalidDate) {
    ScriptedConsole c;
    // Both bad entries yield fewer than three fields: "7/4" stops after two, and "7-4-94" after
    // one because only a slash separates fields.
    c.term.keys("7/4<Enter>7-4-94<Enter>7/4/94<Enter>");
    EXPECT_EQ(get_date("latest", 0xFFFF), dos_date(1994, 7, 4));
    EXPECT_EQ(screen_row(0), "Enter latest date (mm/dd/yy): 7/4");
    // Enter leaves the cursor on row 1 and the message begins with a newline, so it lands on row 2
    // and the repeated question on row 3.
    EXPECT_EQ(screen_row(2), "Invalid date");
    EXPECT_EQ(screen_row(3), "Enter latest date (mm/dd/yy): 7-4-94");
    EXPECT_EQ(screen_row(5), "Invalid date");
    EXPECT_EQ(screen_row(6), "Enter latest date (mm/dd/yy): 7/4/94");
}

TEST(PromptGetDateRange, AsksForBothEndsUnlessEscaped) {
    {
        ScriptedConsole c;
        c.term.keys("1/2/90<Enter>3/4/91<Enter>");
        // The 7s are markers that differ from both defaults, so an end that was never assigned can
        // be recognised.
        uint16_t from = 7, to = 7;
        get_date_range(from, to);
        EXPECT_EQ(from, dos_date(1990, 1, 2));
        EXPECT_EQ(to, dos_date(1991, 3, 4));
        EXPECT_EQ(screen_row(1), "Enter latest date (mm/dd/yy): 3/4/91");
    }
    {
        ScriptedConsole c;
        c.term.keys("<Enter><Enter>");
        uint16_t from = 7, to = 7;
        get_date_range(from, to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 0xFFFF);
    }
    {
        ScriptedConsole c;
        c.term.keys("<Esc>");
        uint16_t from = 7, to = 7;
        get_date_range(from, to);
        // Esc at the first question still stores the default 0 in `from`, but get_date_range then
        // skips the second question and `to` keeps its marker.
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 7);
        EXPECT_TRUE(edit_escaped);
        EXPECT_EQ(screen_row(1), "");
    }
}

TEST(PromptFileName, ShowsTheQuestionAndEditsTheNameInPlace) {
    ScriptedConsole c;
    std::string name = "old.cfg";
    c.term.keys("<End>x<Enter>");
    ask_config_file_name(0, name);
    // Only typed letters are upper-cased; the part of the name that was already there keeps its
    // case.
    EXPECT_EQ(name, "old.cfgX");
    EXPECT_EQ(screen_row(0), "Enter/edit input configuration file name, TAB popup, or ESC:");
    EXPECT_EQ(screen_row(1), "old.cfgX");

    // Without a picker installed, Tab beeps and the edit goes on in the same field.
    c.term.clear_output();
    c.term.keys("ab<Tab>c<Enter>");
    name = "x.dkl";
    ask_database_file_name(1, name);
    // The typed letters replace "x", "." and "d" in turn, and the swallowed Tab neither moves the
    // cursor nor ends the edit.
    EXPECT_EQ(name, "ABCkl");
    EXPECT_FALSE(edit_escaped);
    EXPECT_TRUE(beeped(c));
    EXPECT_EQ(screen_row(2), "Enter/edit output database file name, TAB popup, or ESC:");
    EXPECT_EQ(screen_row(3), "ABCkl");

    c.term.clear_output();
    c.term.keys("<F1><Esc>");
    ask_database_file_name(0, name);
    EXPECT_TRUE(edit_escaped);
    EXPECT_TRUE(beeped(c));
    // Esc before any change leaves the caller's name as it was, so callers must look at
    // edit_escaped to notice the abort.
    EXPECT_EQ(name, "ABCkl");
}

TEST(PromptFileName, LongHostPathsAreKeptWhole) {
    ScriptedConsole c;
    // The 13-character start grows by 5 until it reaches at least 100, giving 103 characters:
    // wider than the 60-cell field but well within its capacity.
    std::string path = "/srv/archive/";
    while (path.size() < 100) path += "deep/";
    std::string upper_path = path;
    for (char& ch : upper_path)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    c.term.keys(path + "<Enter>");
    std::string name;
    ask_config_file_name(0, name);
    EXPECT_EQ(name, upper_path);
    EXPECT_FALSE(beeped(c));
    // The 60-cell field has scrolled three steps of 20 to keep the end of the name in view.
    std::string visible = upper_path.substr(60);
    // From offset 60 only 43 of the 103 characters remain, so the rest of the field is expected to
    // be blank.
    visible.resize(60, ' ');
    EXPECT_EQ(cells_text(0, 1, 60), visible);
}

struct BlankCase {
    const char* name;
    int result;
    const char* trimmed;
};

TEST(PromptRejectBlank, OnlyABlankInsideIsRejected) {
    // Trailing blanks are trimmed, leading ones are not, so " AB" is rejected. Both kinds of slash
    // end the directory part. A blank straight after the last slash belongs to the file's own name
    // and is rejected, while an all-blank name is trimmed to empty and accepted.
    const BlankCase cases[] = {
        {"ABC.DKL  ", 0, "ABC.DKL"},
        {"   ", 0, ""},
        {"A B.DKL ", 1, "A B.DKL"},
        {" AB", 1, " AB"},
        {"/home/u/My Catalogue/DISKLORE.DIR ", 0, "/home/u/My Catalogue/DISKLORE.DIR"},
        {"My Catalogue\\DISKLORE.CNF", 0, "My Catalogue\\DISKLORE.CNF"},
        {"/home/u/My Catalogue/MY DB.DIR", 1, "/home/u/My Catalogue/MY DB.DIR"},
        {"My Catalogue/ X.DIR", 1, "My Catalogue/ X.DIR"},
    };
    for (const BlankCase& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedConsole c;
        // Only a rejection waits for a key; a key queued for an accepted name would stay unread
        // and fail the check below.
        if (k.result) c.term.keys("x");
        std::string name = k.name;
        EXPECT_EQ(reject_blank_in_name(name), k.result);
        // Trimming happens before the blank check, so a rejected name comes back trimmed as well.
        EXPECT_EQ(name, k.trimmed);
        EXPECT_FALSE(beeped(c));
        EXPECT_FALSE(c.term.input_left());
        if (k.result) {
            EXPECT_EQ(screen_row(0), "You don't really want a blank in the middle");
            // The message holds a newline, so the wait text follows its second line.
            EXPECT_EQ(screen_row(1), "of the file name do you? - hit any key");
        } else {
            EXPECT_EQ(screen_row(0), "");
        }
    }
}

struct CharCase {
    int default_char;
    const char* keys;
    uint16_t expected;
    const char* shown;
};

TEST(PromptAskChar, AnswersWithOneUpperCasedKey) {
    // A default is drawn and the cursor stepped back onto it, so "j" replaces the N, while Esc
    // leaves the Y showing. Control keys echo as a caret and the code plus 64: Ctrl-E is 5, and 69
    // is "E". Arrows are skipped, and F1 returns its key code without an echo.
    const CharCase cases[] = {
        {NO_DEFAULT, "y", 'Y', "Y"},
        {'N', "<Enter>", 'N', "N"},
        {NO_DEFAULT, "<Enter>", KEY_ENTER, ""},
        {'Y', "<Esc>", KEY_ESC, "Y"},
        {'N', "j", 'J', "J"},
        {NO_DEFAULT, "<Up><Down><Left><Right>q", 'Q', "Q"},
        {NO_DEFAULT, "<Ctrl-E>", 5, "^E"},
        {NO_DEFAULT, "7", '7', "7"},
        {NO_DEFAULT, "<F1>", KEY_F1, ""},
    };
    for (const CharCase& k : cases) {
        SCOPED_TRACE(k.keys);
        ScriptedConsole c;
        go_to(0, 2, DEST_SCREEN);
        put_text("Go? ", DEST_SCREEN);
        c.term.keys(k.keys);
        EXPECT_EQ(ask_char(k.default_char), k.expected);
        std::string shown = k.shown;
        // Two cells hold the widest echo, "^E"; padding the shorter ones also checks that nothing
        // else was drawn behind them.
        shown.resize(2, ' ');
        EXPECT_EQ(cells_text(0, 2, 6), "Go? " + shown);
        EXPECT_EQ(cursor_row(), 3);
        EXPECT_EQ(cursor_col(), 0);
    }
}

// `reprompts` counts the refused answers, each of which prints the "Y or N" line once.
struct YesNoCase {
    int default_answer;
    const char* keys;
    int expected;
    int reprompts;
};

TEST(PromptAskYesNo, InsistsOnYOrN) {
    // Values other than 0 and 1 show a blank as the default, so Enter answers with that blank and
    // is refused. Esc is refused too, while arrows are skipped inside ask_char and cause no new
    // question.
    const YesNoCase cases[] = {
        {1, "<Enter>", 1, 0},   {0, "<Enter>", 0, 0},  {1, "n", 0, 0},        {0, "y", 1, 0},
        {-1, "<Enter>y", 1, 1}, {-1, "x<Esc>n", 0, 2}, {2, "<Enter>N", 0, 1}, {-1, "<Up>Y", 1, 0},
        // A line feed (keypad Enter in tmux) is Enter.
        {1, "<Ctrl-J>", 1, 0},  {0, "<Ctrl-J>", 0, 0}, {-1, "<Ctrl-J>n", 0, 1},
    };
    for (const YesNoCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.default_answer) + " " + k.keys);
        ScriptedConsole c(DOS_METHOD);
        c.term.keys(k.keys);
        EXPECT_EQ(ask_yes_no(k.default_answer), k.expected);
        EXPECT_EQ(count_of(c.term.output(), "\nY or N answer required: "), k.reprompts);
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST(PromptAskYesNo, RepromptAppearsOnTheScreen) {
    ScriptedConsole c;
    c.term.keys("<Enter>y");
    EXPECT_EQ(ask_yes_no(-1), 1);
    EXPECT_EQ(screen_row(0), "");
    EXPECT_EQ(screen_row(1), "");
    // ask_char ends the blank first answer with a new line, and the reprompt starts with another,
    // which leaves row 1 empty.
    EXPECT_EQ(screen_row(2), "Y or N answer required: Y");
    EXPECT_EQ(cursor_row(), 3);
}

TEST(PromptHitAnyKey, LastLineReturnsTheKeyAndStaysThere) {
    ScriptedConsole c;
    go_to(10, 5, DEST_SCREEN);
    c.term.keys("x");
    EXPECT_EQ(hit_any_key("Hello", HIT_LAST_LINE), 'x');
    EXPECT_EQ(screen_row(24), "Hello - hit any key");
    EXPECT_EQ(cursor_row(), 24);
    // "Hello" takes 5 cells and " - hit any key" 14. HIT_LAST_LINE suppresses the closing new
    // line, so the cursor stays right behind them.
    EXPECT_EQ(cursor_col(), 19);
    EXPECT_TRUE(beeped(c));
    EXPECT_TRUE(screen.work_area_used);
}

TEST(PromptHitAnyKey, LastLineScrollsWhenTheCursorIsAlreadyThere) {
    ScriptedConsole c;
    go_to(0, 1, DEST_SCREEN);
    put_text("top", DEST_SCREEN);
    go_to(5, 24, DEST_SCREEN);
    c.term.keys("x");
    hit_any_key("Hi", HIT_LAST_LINE | HIT_NO_BEEP);
    // The text was written on row 1; making room for the message on the occupied last row scrolled
    // everything up by one.
    EXPECT_EQ(screen_row(0), "top");
    EXPECT_EQ(screen_row(24), "Hi - hit any key");
    EXPECT_FALSE(beeped(c));
}

TEST(PromptHitAnyKey, MessageGoesOnTheNextMessageLineHighlighted) {
    ScriptedConsole c;
    go_to(0, 4, DEST_SCREEN);
    // Longer than the 18 characters of the finished message, so leftover marks would show if the
    // rest of the row were not cleared.
    put_text(std::string(30, '#'), DEST_SCREEN);
    go_to(5, 3, DEST_SCREEN);
    c.term.keys("x");
    EXPECT_EQ(hit_any_key("Oops", 0), 'x');
    EXPECT_EQ(screen_row(4), "Oops - hit any key");
    EXPECT_EQ(testing_support::attr_at(0, 4), screen.highlight_attr);
    // The message row moves past the line just used, so the next message does not overwrite it.
    EXPECT_EQ(screen.message_row, 5);
    EXPECT_EQ(cursor_row(), 5);
    EXPECT_EQ(cursor_col(), 0);
    EXPECT_TRUE(beeped(c));
}

// Without a wait hit_any_key returns 0 before its closing new line. The second message still gets
// its own row because the message row has already advanced, and the cursor ends behind "Second" at
// column 6.
TEST(PromptHitAnyKey, MessagesWithoutWaitingStack) {
    ScriptedConsole c;  // no keys: waiting would end the test
    go_to(0, 3, DEST_SCREEN);
    EXPECT_EQ(hit_any_key("First", HIT_NO_BEEP | HIT_NO_WAIT), 0);
    EXPECT_EQ(hit_any_key("Second", HIT_NO_WAIT), 0);
    EXPECT_EQ(screen_row(3), "First");
    EXPECT_EQ(screen_row(4), "Second");
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(cursor_col(), 6);
    EXPECT_TRUE(beeped(c));
}

// HIT_STAY skips the move to a message line, so the text starts at column 10 of the current row.
TEST(PromptHitAnyKey, StayWritesAtTheCursor) {
    ScriptedConsole c;
    go_to(10, 3, DEST_SCREEN);
    hit_any_key("Here", HIT_STAY | HIT_NO_BEEP | HIT_NO_WAIT);
    EXPECT_EQ(screen_row(3), "          Here");
    EXPECT_FALSE(beeped(c));
}

TEST(PromptHitAnyKey, CtrlCAsksTheCommandToStop) {
    ScriptedConsole c;
    c.term.keys("<Ctrl-C>");
    // Ctrl-C is still returned as an ordinary key; user_break is set in addition.
    EXPECT_EQ(hit_any_key("Stop?", HIT_NO_BEEP), KEY_CTRL_C);
    EXPECT_EQ(user_break, 1);
}

TEST(PromptHitAnyKey, ScreenReaderSettingSendsTheTextThroughDos) {
    ScriptedConsole c;
    config::settings.dos_calls_for_prompts = 1;
    c.term.keys("x");
    hit_any_key("Note", HIT_NO_BEEP);
    EXPECT_EQ(screen_row(0), "Note - hit any key");
    // With the setting on, show_message uses put_prompt instead of the highlighted output, hence
    // the normal attribute.
    EXPECT_EQ(testing_support::attr_at(0, 0), screen.normal_attr);
    EXPECT_NE(c.term.output().find("Note"), std::string::npos);
    EXPECT_NE(c.term.output().find(" - hit any key"), std::string::npos);
}

TEST(PromptFixed, MoreClearsTheScreenAfterTheKey) {
    ScriptedConsole c(DOS_METHOD);
    c.term.keys("<Esc>");
    EXPECT_EQ(more_prompt(), KEY_ESC);
    const std::string& out = c.term.output();
    size_t more = out.find("--More--");
    ASSERT_NE(more, std::string::npos);
    EXPECT_NE(out.find(" - hit any key", more), std::string::npos);
    // The home and erase sequences are 3 and 4 bytes long, so this position means that clearing
    // the screen was the last thing written.
    EXPECT_EQ(out.rfind("\033[H\033[2J"), out.size() - 7);
    EXPECT_FALSE(beeped(c));
    EXPECT_EQ(screen.cursor_offset, 0);
}

TEST(PromptFixed, ReadyPrinterLeavesAClearLastLine) {
    ScriptedConsole c;
    c.term.keys("x");
    ready_printer();
    // The message and its wait text are wiped after the key: ready_printer returns to column 0 and
    // clears to the end of the row.
    EXPECT_EQ(screen_row(24), "");
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_col(), 0);
    EXPECT_FALSE(beeped(c));
}

TEST(PromptFixed, WaitForMenuSkipsArrows) {
    ScriptedConsole c;
    c.term.keys("<Up><Down><Left><Right>q");
    EXPECT_EQ(wait_for_menu(), 'q');
    // No wait text follows, because wait_for_menu shows the message with HIT_NO_WAIT and reads
    // keys itself, passing over the arrows.
    EXPECT_EQ(screen_row(24), "Hit any key to return to menu...");
    EXPECT_FALSE(beeped(c));
}

TEST(PromptFixed, WhatDiscardsTypedAheadKeys) {
    ScriptedConsole c;
    // Stale keys sit in two places: this one in the keyboard's type-ahead, the "zz" in the
    // terminal. what_prompt zeroes the first and reads the second without waiting until nothing is
    // there. The pause marks that point, so "q" counts as typed after the question.
    stuff_key('a');
    c.term.keys("zz");
    c.term.pause();
    c.term.keys("q");
    EXPECT_EQ(what_prompt(HIT_LAST_LINE), 'q');
    EXPECT_EQ(keyboard.typeahead_count, 0);
    EXPECT_EQ(screen_row(24), "What? - hit any key");
    EXPECT_TRUE(beeped(c));
}

}  // namespace
}  // namespace console
