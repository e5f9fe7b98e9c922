/*
 * Lets the user edit the colour table in place, with the table itself as the preview. Each turn of
 * the loop in colour_selection applies the current settings, redraws the rows from 6 down, reads
 * one key and then either changes the value under the cursor or moves the cursor. Edits go
 * straight into the global settings, so Esc keeps them just as Enter does. The cursor row is a
 * position in the list of shown entries, not a table index, and must go through that list to reach
 * a setting.
 */
#include "setup/colour_selection.h"

#include <vector>

#include "config/settings.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "console/screen.h"

namespace setup {

using namespace config;  // the settings these files read, write and edit

using namespace console;

namespace {

// Indexed by role number, like the arrays in settings, so the order must match the ROLE_
// constants. Each label is 15 characters wide; with the four blanks after it the values start at
// col(-9).
constexpr const char* LABELS[] = {"  Normal text  ", "  Highlights   ", "  Status info  ",
                                  "  Selector bar ", "  Border color "};
constexpr const char* STYLE_NAMES[] = {"none", "bold", "blink", "bold+blink"};
constexpr const char* COLOUR_NAMES[] = {"black", "red",     "green", "yellow",
                                        "blue",  "magenta", "cyan",  "white"};
constexpr int FIRST_ROW = 9;
constexpr int STYLE_MAX = 3, COLOUR_MAX = 7;  // each one less than a power of two
constexpr int COLUMN_STYLE = 0, COLUMN_FOREGROUND = 1, COLUMN_BACKGROUND = 2;

int col(int relative) {
    return screen.centre_column + relative;
}

// Returns a reference into settings, so assigning to the result is the edit itself. The entry is a
// role number, not a screen line.
uint16_t& value_at(int column, int entry) {
    return column == COLUMN_STYLE        ? settings.style[entry]
           : column == COLUMN_FOREGROUND ? settings.foreground[entry]
                                         : settings.background[entry];
}

// The table entries shown, one line each: no selector bar without a direct method (there is
// none to see), no border on the monochrome adapter (it has none).
std::vector<int> shown_entries() {
    std::vector<int> entries = {config::ROLE_NORMAL, config::ROLE_HIGHLIGHT, config::ROLE_STATUS};
    if (screen.screen_method != METHOD_DOS) entries.push_back(config::ROLE_SELECTOR);
    if (screen.screen_method != METHOD_MDA) entries.push_back(config::ROLE_BORDER);
    return entries;
}

void draw_header() {
    go_to(col(-8), 0, DEST_SCREEN);
    put_text("Color Selection\n", DEST_SCREEN);
    go_to(col(-32), 2, DEST_SCREEN);
    put_text("Use + and - keys to cycle forward and backward through colors,\n", DEST_SCREEN);
    go_to(col(-34), 3, DEST_SCREEN);
    put_text("cursor arrow keys to select which item is to be changed, and ENTER\n", DEST_SCREEN);
    go_to(col(-36), 4, DEST_SCREEN);
    put_text("when done.  On a monochrome system, blue on black will give underline.\n",
             DEST_SCREEN);
}

void draw_entries(const std::vector<int>& entries) {
    for (size_t line = 0; line < entries.size(); ++line) {
        int e = entries[line];
        bool border = e == config::ROLE_BORDER;
        // The border cannot blink.
        if (border) settings.style[e] &= 1;
        go_to(col(-28), FIRST_ROW + static_cast<int>(line), DEST_SCREEN);
        set_role(border ? config::ROLE_NORMAL : e);
        put_text(LABELS[e], DEST_SCREEN);
        set_role(config::ROLE_NORMAL);
        put_text("    ", DEST_SCREEN);
        put_field(12, STYLE_NAMES[settings.style[e] & STYLE_MAX], DEST_SCREEN);
        put_field(12, COLOUR_NAMES[settings.foreground[e] & COLOUR_MAX], DEST_SCREEN);
        if (!border) put_field(10, COLOUR_NAMES[settings.background[e] & COLOUR_MAX], DEST_SCREEN);
    }
}

}  // namespace

void colour_selection() {
    select_screen_method(screen.screen_method);
    set_role(config::ROLE_NORMAL);
    clear_screen(DEST_SCREEN);
    draw_header();

    const std::vector<int> entries = shown_entries();
    const int last_line = static_cast<int>(entries.size()) - 1;
    // The border has no background value, so the cursor may not rest on that cell.
    auto refused = [&](int c, int r) {
        return c == COLUMN_BACKGROUND && entries[static_cast<size_t>(r)] == config::ROLE_BORDER;
    };
    int c = 0, r = 0;
    for (;;) {
        // Must precede the drawing, so that a value changed in the last turn shows in its new
        // colour.
        apply_colors(0);
        clear_rows(6, screen.screen_height - 1);
        go_to(col(-9), 7, DEST_SCREEN);
        put_field(55, "Attribute   Foreground  Background", DEST_SCREEN);
        draw_entries(entries);
        draw_menu_frame(-29, 6, 27, FIRST_ROW + last_line + 1);
        // The step of 12 matches the field widths in draw_entries: with the centre at column 40
        // the cells start at 31, 43 and 55.
        go_to(col(-9) + 12 * c, FIRST_ROW + r, DEST_SCREEN);
        paint_selector(10);

        uint16_t key = get_key();
        int max = c == COLUMN_STYLE ? STYLE_MAX : COLOUR_MAX;
        uint16_t& value = value_at(c, entries[static_cast<size_t>(r)]);
        int nc = c, nr = r;
        if (key == KEY_ENTER || key == KEY_ESC) {
            go_to(0, 14, DEST_SCREEN);
            return;
        } else if (key == ' ' || key == '+') {
            // The mask wraps the value because max is a power of two less one: colour 7 gives (7 +
            // 1) & 7 = 0.
            value = static_cast<uint16_t>(((value & max) + 1) & max);
        } else if (key == '-') {
            // Adding max steps back by one without going below zero: 0 gives (0 + 7) & 7 = 7, and
            // 3 gives 10 & 7 = 2.
            value = static_cast<uint16_t>(((value & max) + max) & max);
        } else if (key == KEY_HOME) {
            nc = nr = 0;
        } else if (key == KEY_UP) {
            nr = r > 0 ? r - 1 : r;
        } else if (key == KEY_DOWN) {
            nr = r < last_line ? r + 1 : r;
        } else if (key == KEY_LEFT) {
            nc = c > 0 ? c - 1 : c;
        } else if (key == KEY_RIGHT) {
            nc = c < COLUMN_BACKGROUND ? c + 1 : c;
        } else {
            beep();
        }
        // A refused move leaves both column and row as they were; the cursor does not slide to a
        // neighbouring cell.
        if (!refused(nc, nr)) {
            c = nc;
            r = nr;
        }
    }
}

}  // namespace setup
