/*
 * Checks wrap_field by comparing the line buffer after the call and the returned number of added
 * lines with expected values. Most cases are rows of one table, run by a single loop that sets the
 * wrapping limits for each row. Those limits live in the global config::settings, so the tests
 * that change them put the defaults back at their end. The last test goes one step further and
 * compares the lines as printed, where the indentation, which the buffer lacks, becomes visible.
 */
#include "report/wrap_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/settings.h"
#include "report/listing_test_support.h"

namespace report {
namespace {

using test_support::printed_lines;

// Both buffer strings are written with \1 between lines, because a std::string built from a
// literal would end at the first NUL. The test exchanges the two marks around the call.
struct WrapCase {
    const char* what;
    std::string line;  // the buffer before the field
    int line_width;
    int max_lines;  // "MaX wrapped print lines per file"
    int lines_used;
    WrapField field;
    std::string expected;  // the buffer after it, \1 the wrapped-line mark
    int added;
};

// The field only views the characters at `t`, so they must outlive it. Literals do, and so does
// long_text, which is declared before the table.
WrapField text(const char* t) {
    WrapField f;
    f.text = t;
    return f;
}
// Takes the field by value and returns the changed copy, so it can be nested around text() inside
// a table row.
WrapField with(WrapField f, uint16_t delimiter, int width, bool new_line) {
    f.delimiter = delimiter;
    f.width = width;
    f.new_line = new_line;
    return f;
}

// In the second row ten characters and two blanks leave 18 of 30 columns. "alpha beta gamma" takes
// 16 and " delta" would make it 22, so the break falls after gamma. When no line is left, the same
// 18 columns are filled to the edge, giving "alpha beta gamma d".
TEST(WrapField, PlacesTheFieldOrWrapsIt) {
    const std::string ten = "0123456789";
    // With the indentation of 4, a 20-column line has room for 16 characters on a continuation
    // line, which is why the long word is cut after "Antidisestablish".
    const std::string sixteen = "0123456789012345";
    const std::string long_text = "alpha beta gamma delta epsilon zeta";
    const WrapCase cases[] = {
        {"fits", "ABC", 30, 2, 0, text("hello world"), "ABC  hello world", 0},
        {"breaks at the last blank that fits", ten, 30, 2, 0, text(long_text.c_str()),
         ten + "  alpha beta gamma\1delta epsilon zeta", 1},
        {"a word longer than the room moves to a new line", ten + "012345678901234", 30, 2, 0,
         text("Supercalifragilistic"), ten + "012345678901234\1Supercalifragilistic", 1},
        {"on its own continuation line a long word is cut at the margin and goes on", sixteen, 20,
         2, 0, text("Antidisestablishmentarianism"), sixteen + "\1Antidisestablish\1mentarianism",
         2},
        {"with no line left the rest is cut at the margin", sixteen, 20, 1, 0,
         text("Antidisestablishmentarianism"), sixteen + "\1Antidisestablish", 1},
        {"no lines left: cut at the line width", ten, 30, 2, 2, text(long_text.c_str()),
         ten + "  alpha beta gamma d", 0},
        {"more lines used than allowed: nothing", ten, 30, 2, 3, text("x"), ten, 0},
        {"a full line starts the field on a new one", std::string(30, 'x'), 30, 2, 0, text("hi"),
         std::string(30, 'x') + "\1hi", 1},
        {"a full line and no line left drops the field", std::string(30, 'x'), 30, 0, 0, text("hi"),
         std::string(30, 'x'), 0},
        {"new line flag", "ABC", 30, 2, 0, with(text("hi"), 0, 0, true), "ABC\1hi", 1},
        {"new line flag with no wrapped lines allowed: never printed", "ABC", 30, 0, 0,
         with(text("hi"), 0, 0, true), "ABC", 0},
        {"fixed width pads", "ABC", 30, 2, 0, with(text("abc"), 0, 8, false), "ABC  abc     ", 0},
        {"fixed width cuts", "ABC", 30, 2, 0, with(text("abcdefghij"), 0, 8, false),
         "ABC  abcdefgh", 0},
        {"fixed width never wraps", ten, 20, 2, 0, with(text("aaa bbb ccc"), 0, 11, false),
         ten + "  aaa bbb ", 0},
        {"empty fixed-width field keeps its blanks", "ABC", 30, 2, 0, with(text(""), 0, 8, false),
         "ABC  ", 0},
        {"empty variable-width field adds nothing", "ABC", 30, 2, 0, text(""), "ABC", 0},
        {"missing text adds nothing", "ABC", 30, 2, 0, WrapField{}, "ABC", 0},
        {"(...)", "ABC", 30, 2, 0, with(text("hi"), 1, 0, false), "ABC  (hi)", 0},
        {"<...>", "ABC", 30, 2, 0, with(text("hi"), 2, 0, false), "ABC  <hi>", 0},
        {"[...]", "ABC", 30, 2, 0, with(text("hi"), 3, 0, false), "ABC  [hi]", 0},
        {"a delimiter choice outside the list is none", "ABC", 30, 2, 0,
         with(text("hi"), 9, 0, false), "ABC  hi", 0},
        {"the indentation counts on a continuation line", "ABC\1" + ten, 18, 2, 1, text("one two"),
         "ABC\1" + ten + "\1one two", 1},
        {"a field filling the line exactly stays on it", "ABC", 16, 2, 0, text("hello world"),
         "ABC  hello world", 0},
        {"one column more breaks it", "ABC", 15, 2, 0, text("hello world"), "ABC  hello\1world", 1},
        {"the delimiters count: filling exactly", "ABC", 9, 2, 0, with(text("hi"), 1, 0, false),
         "ABC  (hi)", 0},
        {"the delimiters count: one over", "ABC", 8, 2, 0, with(text("hi"), 1, 0, false),
         "ABC\1(hi)", 1},
        {"a fixed width filling the line exactly", "ABC", 13, 2, 0, with(text("abc"), 0, 8, false),
         "ABC  abc     ", 0},
        {"a fixed width one over is cut", "ABC", 12, 2, 0, with(text("abc"), 0, 8, false),
         "ABC  abc    ", 0},
        {"a continuation line filled exactly with its indentation", "ABC\1" + ten, 18, 2, 1,
         text("on"), "ABC\1" + ten + "  on", 0},
    };
    // The row's name is put in the trace, since all rows fail at the same two checks.
    for (const WrapCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Starts each row from the defaults, so nothing set for the row before can leak into it.
        config::settings = config::Settings{};
        config::settings.max_wrapped_lines = static_cast<uint16_t>(k.max_lines);
        // Continuation lines lose these four columns: "ABC\1" and ten characters at width 18 stand
        // at 14, and two blanks and "on" fill the line exactly.
        config::settings.wrap_indent = 4;
        std::string line = k.line;
        std::replace(line.begin(), line.end(), '\1', WRAP_MARK);
        EXPECT_EQ(wrap_field(line, k.line_width, k.field, k.lines_used), k.added);
        // The marks go back to \1 because `expected` was never converted.
        std::replace(line.begin(), line.end(), WRAP_MARK, '\1');
        EXPECT_EQ(line, k.expected);
    }
    config::settings = config::Settings{};
}

// The text would fit easily, 3 + 2 + 5 columns of 30, so only the switch can keep it out.
TEST(WrapField, ADisabledFieldAddsNothing) {
    std::string line = "ABC";
    WrapField f = text("hello");
    f.enabled = false;
    EXPECT_EQ(wrap_field(line, 30, f, 0), 0);
    EXPECT_EQ(line, "ABC");
}

// The first line holds 20 columns, and two blanks leave 10, enough for "The quick" but not for
// "brown". Each continuation line has 32 - 3 = 29 columns, which "brown fox jumps over the lazy"
// fills exactly.
TEST(WrapField, LongCommentWrapsOntoIndentedLinesNoneWiderThanTheLine) {
    config::settings = config::Settings{};
    config::settings.max_wrapped_lines = 5;
    config::settings.wrap_indent = 3;
    std::string line = "README   TXT    1234";
    const int added = wrap_field(
        line, 32, text("The quick brown fox jumps over the lazy dog and keeps on running far away"),
        0);
    const std::vector<std::string> expected = {
        "README   TXT    1234  The quick",
        "   brown fox jumps over the lazy",
        "   dog and keeps on running far",
        "   away",
    };
    // Counts the continuation lines only: four lines are printed, but the first was there already.
    // Five were allowed, so nothing of the text is cut.
    EXPECT_EQ(added, 3);
    EXPECT_EQ(printed_lines(line), expected);
    config::settings = config::Settings{};
}

}  // namespace
}  // namespace report
