/*
 * Drives the colour screen with scripted keys and checks three results: the values left in
 * settings, the text in the screen cells and the attributes of those cells. Each script must end
 * with Enter or Esc, since colour_selection returns on nothing else. The expected columns assume
 * an 80-column screen, where the label starts at 12 and the three values at 31, 43 and 55. Entries
 * are numbered as in the settings arrays, from 0 for normal text to 4 for the border.
 */
#include "setup/colour_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "config/settings.h"
#include "console/screen.h"
#include "testing/scripted_terminal.h"

namespace setup {

using namespace config;  // the settings these files read, write and edit
namespace {

using console::screen;
using testing_support::attr_at;
using testing_support::cells_text;
using testing_support::char_at;
using testing_support::ScriptedConsole;

constexpr char VERTICAL = '\xBA';

// One row of the screen between the frame's sides (columns 11 and 67).
std::string framed(int col, std::string_view text) {
    // The frame sides are written last, so they replace any text that reaches columns 11 or 67.
    std::string row(80, ' ');
    row.replace(static_cast<size_t>(col), text.size(), text);
    row[11] = row[67] = VERTICAL;
    return row;
}

std::string at(int col, std::string_view text) {
    std::string row(80, ' ');
    row.replace(static_cast<size_t>(col), text.size(), text);
    return row;
}

void run(ScriptedConsole& c, std::string_view keys) {
    c.term.keys(keys);
    colour_selection();
    // Keys left over would mean the screen returned before the end of the script.
    EXPECT_FALSE(c.term.input_left()) << keys;
}

class ColourSelection : public ::testing::Test {
  protected:
    // The screen edits the global settings, so they go back to their defaults here to keep one
    // test's colours out of the next.
    ~ColourSelection() override { settings = Settings{}; }
};

TEST_F(ColourSelection, ShowsTheTableInItsOwnColoursWithTheCursorOnACell) {
    ScriptedConsole c;
    run(c, "<Down><Right><Enter>");
    EXPECT_EQ(cells_text(0, 0, 80), at(32, "Color Selection"));
    EXPECT_EQ(cells_text(0, 1, 80), at(0, ""));
    EXPECT_EQ(cells_text(0, 2, 80),
              at(8, "Use + and - keys to cycle forward and backward through colors,"));
    EXPECT_EQ(cells_text(0, 3, 80),
              at(6, "cursor arrow keys to select which item is to be changed, and ENTER"));
    EXPECT_EQ(cells_text(0, 4, 80),
              at(4, "when done.  On a monochrome system, blue on black will give underline."));
    EXPECT_EQ(cells_text(0, 7, 80), framed(31, "Attribute   Foreground  Background"));
    EXPECT_EQ(cells_text(0, 9, 80), framed(12, "  Normal text      none        white       black"));
    EXPECT_EQ(cells_text(0, 10, 80),
              framed(12, "  Highlights       bold        white       black"));
    EXPECT_EQ(cells_text(0, 11, 80),
              framed(12, "  Status info      none        black       white"));
    EXPECT_EQ(cells_text(0, 12, 80),
              framed(12, "  Selector bar     none        black       magenta"));
    EXPECT_EQ(cells_text(0, 13, 80), framed(12, "  Border color     none        black"));
    // The bottom corners lie one row below the last entry: five entries from row 9 end at 13, so
    // the frame closes at 14.
    EXPECT_EQ(char_at(11, 14), 0xC8);
    EXPECT_EQ(char_at(67, 14), 0xBC);

    // Labels in their own roles, the border's in the normal one; the values normal; the
    // cursor cell (foreground of the highlights) painted as the selector bar.
    EXPECT_EQ(attr_at(13, 10), screen.highlight_attr);
    EXPECT_EQ(attr_at(13, 11), screen.status_attr);
    EXPECT_EQ(attr_at(13, 12), screen.selector_attr);
    EXPECT_EQ(attr_at(13, 13), screen.normal_attr);
    EXPECT_EQ(attr_at(31, 10), screen.normal_attr);
    // The painted cell is ten columns wide, 43 to 52, although the fields are 12 apart; the check
    // of column 53 below pins its right edge.
    for (int col = 43; col < 53; ++col) EXPECT_EQ(attr_at(col, 10), screen.selector_attr) << col;
    EXPECT_EQ(attr_at(53, 10), screen.normal_attr);
}

TEST_F(ColourSelection, KeysCycleTheValueUnderTheCursor) {
    struct Edit {
        const char* keys;
        uint16_t* value;
        uint16_t before, after;
        std::string_view shown;
        int col, row;
    };
    // The cases cover the wrap in both directions: background 0 steps back to 7, style 3 steps on
    // to 0, and foreground 7 goes through 0 and 1 to 2. The Esc case shows that the edit is kept.
    // The last one changes a selector bar background before Home, so its final key proves that
    // Home resets both column and row.
    const Edit cases[] = {
        {"<Right><Right>-<Enter>", &settings.background[0], 0, 7, "white     ", 55, 9},
        {"<Down>+<Enter>", &settings.style[1], 3, 0, "none        ", 31, 10},
        {"<Down><Down><Right><Space><Space><Enter>", &settings.foreground[2], 6, 0, "black       ",
         43, 11},
        {"<Right>+++<Esc>", &settings.foreground[0], 7, 2, "green       ", 43, 9},
        {"<Down><Down><Down><Right><Right>-<Home>-<Enter>", &settings.style[0], 0, 3,
         "bold+blink  ", 31, 9},
    };
    for (const Edit& k : cases) {
        SCOPED_TRACE(k.keys);
        ScriptedConsole c;
        *k.value = k.before;
        run(c, k.keys);
        EXPECT_EQ(*k.value, k.after);
        EXPECT_EQ(cells_text(k.col, k.row, static_cast<int>(k.shown.size())), k.shown);
    }
}

TEST_F(ColourSelection, NewColoursApplyAsTheyChange) {
    ScriptedConsole c;
    // Status info to bold red on black.
    run(c, "<Down><Down>+<Right>+<Right>-------<Enter>");
    EXPECT_EQ(settings.style[2], 1);
    EXPECT_EQ(settings.foreground[2], 1);
    EXPECT_EQ(settings.background[2], 0);
    // Colour numbers in settings differ from those in the attribute: red is 1 in the table but
    // 0x04 on the screen, and bold adds 0x08.
    EXPECT_EQ(screen.status_attr, 0x04 | 0x08);
    EXPECT_EQ(attr_at(13, 11), 0x0C);
}

TEST_F(ColourSelection, TheBorderHasNoBackgroundAndCannotBlink) {
    ScriptedConsole c;
    settings.style[4] = 3;
    // The cursor stops before the border's background, from the side and from above.
    run(c, "<Down><Down><Down><Down><Down><Right><Right>+<Up><Right><Down>+<Enter>");
    EXPECT_EQ(settings.style[4], 1);  // bold+blink drawn as bold
    EXPECT_EQ(settings.foreground[4], 1);
    EXPECT_EQ(settings.background[4], 0);
    EXPECT_EQ(settings.background[3], 6);  // the move down from there was refused
    EXPECT_EQ(cells_text(31, 13, 36),
              std::string("bold        red         ") + std::string(12, ' '));
}

TEST_F(ColourSelection, MonochromeHasNoBorderLine) {
    ScriptedConsole c(METHOD_MDA);
    // Six Downs are more than the four lines allow, so the cursor stops on the selector bar and +
    // changes style 3.
    run(c, "<Down><Down><Down><Down><Down><Down>+<Enter>");
    EXPECT_EQ(cells_text(0, 12, 80),
              framed(12, "  Selector bar     bold        black       magenta"));
    // With four entries the frame closes one row higher, at 13.
    EXPECT_EQ(char_at(11, 13), 0xC8);
    EXPECT_EQ(settings.style[3], 1);
    EXPECT_EQ(settings.style[4], 0);
}

TEST_F(ColourSelection, WithoutADirectMethodTheBorderTakesTheSelectorLine) {
    ScriptedConsole c(METHOD_DOS);
    run(c, "<Down><Down><Down><Down>+<Enter>");
    // The border is on the fourth line here but is still entry 4 in settings; the unchanged style
    // 3 shows that the edit went by entry and not by line.
    EXPECT_EQ(settings.style[4], 1);
    EXPECT_EQ(settings.style[3], 0);
    EXPECT_NE(c.term.output().find("  Border color "), std::string::npos);
    EXPECT_EQ(c.term.output().find("  Selector bar "), std::string::npos);
}

TEST_F(ColourSelection, OtherKeysBeep) {
    ScriptedConsole c;
    // A copy of the whole table catches a change to any setting, not only to the one under the
    // cursor.
    const Settings before = settings;
    run(c, "x<Enter>");
    EXPECT_TRUE(c.term.beeped());
    EXPECT_TRUE(settings == before);
}

}  // namespace
}  // namespace setup
