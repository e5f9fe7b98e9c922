#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "config/program.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "testing/scripted_terminal.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using testing_support::attr_at;
using testing_support::cells_text;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// An 80-cell row: each piece written at its column over blanks.
std::string row_of(std::initializer_list<std::pair<int, std::string_view>> pieces) {
    std::string row(80, ' ');
    for (auto [col, text] : pieces) row.replace(static_cast<size_t>(col), text.size(), text);
    return row;
}

// The 22 cells of a macro's field as the table shows them.
std::string field(std::string_view text) {
    std::string f(text);
    f.resize(MACRO_LENGTH, ' ');
    return f;
}

class KeyboardMacroScreen : public ::testing::Test {
  protected:
    KeyboardMacroScreen() {
        std::string pattern = (fs::temp_directory_path() / "disklore-macros-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        config::program.config_name = (dir_ / "DISKLORE.CNF").string();
    }
    ~KeyboardMacroScreen() override { fs::remove_all(dir_); }
    // Runs the screen on the given keys; every script ends with a key that leaves it.
    void run(std::string_view keys) {
        c.term.keys(keys);
        keyboard_macros(1);
    }
    bool nothing_written() const { return fs::is_empty(dir_); }

    ScriptedConsole c;

  private:
    fs::path dir_;
};

TEST_F(KeyboardMacroScreen, ShowsTitleTableAndPrompt) {
    macros[0] = "dir /w";
    macros[9] = "cd \\";
    macros[18] = "exit";
    macros[8] = "I text";
    macros[17] = "R text";
    macros[25] = "last";
    run("x");
    EXPECT_EQ(screen_row(0), std::string(22, ' ') + "Keyboard macros (with Alt key)");
    EXPECT_EQ(attr_at(21, 0), screen.normal_attr);
    for (int col = 22; col < 52; ++col) EXPECT_EQ(attr_at(col, 0), screen.highlight_attr) << col;
    EXPECT_EQ(cells_text(0, 1, 80), row_of({}));
    // Macro k at column (k / 9) * 26 + 4 of row k % 9 + 2.
    EXPECT_EQ(cells_text(0, 2, 80),
              row_of({{0, " A: dir /w"}, {26, " J: cd \\"}, {52, " S: exit"}}));
    EXPECT_EQ(cells_text(0, 3, 80), row_of({{0, " B:"}, {26, " K:"}, {52, " T:"}}));
    EXPECT_EQ(cells_text(0, 9, 80), row_of({{0, " H:"}, {26, " Q:"}, {52, " Z: last"}}));
    EXPECT_EQ(cells_text(0, 10, 80), row_of({{0, " I: I text"}, {26, " R: R text"}}));
    EXPECT_EQ(cells_text(0, 11, 80), row_of({}));
    EXPECT_EQ(cells_text(0, 12, 80),
              row_of({{1, "Hit Alt+key to be changed, or any other to continue: "}}));
    // The text of a macro is highlighted, the letter before it and the rest of the field not.
    EXPECT_EQ(attr_at(3, 2), screen.normal_attr);
    EXPECT_EQ(attr_at(4, 2), screen.highlight_attr);
    EXPECT_EQ(attr_at(9, 2), screen.highlight_attr);
    EXPECT_EQ(attr_at(10, 2), screen.normal_attr);
    EXPECT_EQ(attr_at(56, 9), screen.highlight_attr);
    // Nothing changed, so nothing was asked.
    EXPECT_EQ(screen_row(14), "");
    EXPECT_FALSE(c.term.input_left());
    EXPECT_TRUE(nothing_written());
}

TEST_F(KeyboardMacroScreen, EditingChangesOneMacroAndAsksToSaveOnlyWhenChanged) {
    struct Case {
        const char* keys;  // ends before the key that leaves
        const char* before;
        const char* after;
        bool asked;
    };
    const Case cases[] = {
        {"<Alt-C>cd \\games<Enter>", "", "cd \\games", true},
        {"<Alt-C>new<Enter>", "oldtext", "newtext", true},  // typed over the old text
        {"<Alt-C>zzz<Esc>", "oldtext", "oldtext", false},   // Esc keeps the old text
        {"<Alt-C><Ctrl-End><Enter>", "oldtext", "", true},  // an empty entry empties it
        {"<Alt-C><Enter>", "oldtext", "oldtext", false},
        {"<Alt-C><Enter>", "", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        clear_screen(DEST_SCREEN);
        for (auto& m : macros) m.clear();
        macros[2] = k.before;
        macros[3] = "untouched";
        // The answer N stays unread when no question comes.
        run(std::string(k.keys) + "xn");
        EXPECT_EQ(macros[2], k.after);
        EXPECT_EQ(macros[3], "untouched");
        EXPECT_EQ(cells_text(0, 4, 26), " C: " + field(k.after));  // the entry is redrawn
        EXPECT_EQ(screen_row(14), k.asked ? "Save configuration file (Y/N)? N" : "");
        EXPECT_EQ(screen_row(15), "");
        EXPECT_EQ(c.term.input_left(), !k.asked);
        if (!k.asked) {
            EXPECT_EQ(get_key(), 'n');  // so that the next case starts clean
        }
        EXPECT_TRUE(nothing_written());
    }
}

TEST_F(KeyboardMacroScreen, AnsweringYesSavesTheConfigurationFile) {
    static int saves = 0;
    saves = 0;
    save_configuration = [] { return ++saves, 0; };
    run("<Alt-C>cd \\games<Enter>xy");
    EXPECT_FALSE(c.term.input_left());
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace console
