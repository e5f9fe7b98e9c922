/*
 * Draws menus from tables of records, moves a selection bar over them and edits the settings or
 * runs the commands the records point at. menu_loop owns the cycle: it repaints when needed, reads
 * a key, turns it into a move or an activation, and hands activations to menu_do, whose MenuResult
 * decides whether to stay, leave, repaint or beep. The screen flags menu_intact and work_area_used
 * connect the steps: clearing the first forces a full repaint, and the second tells
 * reset_work_area that output below the frame must be cleared. The selected item's index is kept
 * in the title record's bar_offset, so a menu reopens where it was left until a state reset
 * restores the registered start.
 */
#include "console/menu.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "console/spec_list_editor.h"

namespace console {

// May be null. run_command then reports 1, which keeps a return item with a command from leaving
// its menu.
int (*command_dispatcher)(int command, int argument) = nullptr;
void (*menu_status_check)() = nullptr;

namespace {

// A table paired with the bar_offset its title had at registration, before menu_loop overwrites
// that field.
struct MenuStart {
    MenuItem* menu;
    uint8_t item;
};
// Built on first use: the tables register during static initialisation.
std::vector<MenuStart>& menu_starts() {
    static std::vector<MenuStart> starts;
    return starts;
}

// A reset also drops both hooks, so they have to be installed again before commands run or the
// status is checked.
const common::StateReset reset_menus{[] {
    command_dispatcher = nullptr;
    menu_status_check = nullptr;
    for (const MenuStart& start : menu_starts()) start.menu[0].bar_offset = start.item;
}};

constexpr uint8_t BOX_TOP_LEFT = 201, BOX_TOP_RIGHT = 187, BOX_BOTTOM_LEFT = 200,
                  BOX_BOTTOM_RIGHT = 188, BOX_HORIZONTAL = 205, BOX_VERTICAL = 186;

// How an item was activated. menu_loop uses it after the action to decide whether the bar moves on
// to the next item.
enum class How { ENTER, SPACE, ESC, HOT_KEY, TYPED };

int column_of(int relative) { return screen.centre_column + relative; }

// The argument is read through argument_setting at the moment of the call, so a setting edited
// earlier in the same menu takes effect.
int run_command(const MenuTarget& t) {
    int argument = t.argument_setting ? *t.argument_setting : t.argument;
    return command_dispatcher ? command_dispatcher(t.command, argument) : 1;
}

// Counting stops at a null pointer or an empty text, and a null list counts as 0.
size_t choice_count(const char* const* choices) {
    size_t n = 0;
    while (choices && choices[n] && choices[n][0]) ++n;
    return n;
}

// A choice index read from a configuration file may be past its list. It counts as the first
// choice (as everywhere else, see config::choice_index) but shows as what it is, "(9)", so
// that the menu does not claim a choice the file does not hold.
// A yes/no flag: the whole number, or its one bit.
bool flag_set(const MenuTarget& t) {
    // With bit 4, a number of 6 gives 6 & 4 = 4 and counts as set; the other bits have no
    // influence.
    return t.bit ? (*t.number & t.bit) != 0 : *t.number != 0;
}

bool choice_in_range(const MenuTarget& t) {
    return t.number && *t.number < choice_count(t.choices);
}

// Entries built by menu_entry keep bar_offset 0, so their bar starts at the first character of the
// text.
void paint_bar(const MenuItem& item) {
    if (!direct_method()) return;
    go_to(column_of(item.text_col) + item.bar_offset, item.row, DEST_SCREEN);
    paint_selector(item.bar_width);
}

// A key code's character, upper-cased; extended keys are no letter.
char upper(uint16_t c) {
    return c <= 0xFF ? common::upper_ascii(static_cast<char>(c)) : static_cast<char>(c);
}

// The part of a string setting an item edits: all of it, or what follows a fixed prefix (the
// drive of a start path).
std::string_view editable_part(const MenuTarget& t) {
    // The result is a view into the setting itself, so it must be copied before the setting is
    // changed, as menu_do does.
    std::string_view text = *t.text;
    return text.size() > t.text_skip ? text.substr(t.text_skip) : std::string_view();
}

// number_error is tested before anything is stored, so a rejected entry leaves the setting as it
// was.
int edit_number(MenuItem& item) {
    if (item.kind == KIND_SIZE_LIMIT) {
        // A size limit takes any 32-bit value; what the catalogue can hold is its own concern.
        const long v = get_number(*item.target.limit, item.value_width);
        if (number_error) return MENU_INVALID;
        *item.target.limit = static_cast<uint32_t>(std::clamp<long>(v, 0, UINT32_MAX));
        return MENU_STAY;
    }
    long v = get_number(*item.target.number, item.value_width);
    if (number_error) return MENU_INVALID;
    uint16_t value = static_cast<uint16_t>(v);
    // Too large a value is lowered rather than refused: with a maximum of 60, an entry of 75 is
    // stored as 60.
    if (item.kind == KIND_NUMBER_MAX && value >= item.target.maximum) value = item.target.maximum;
    *item.target.number = value;
    return MENU_STAY;
}

// Replaces only the first character of the path, and of text2 if there is one, so both name the
// same drive. An answer outside A to Z returns before either string is touched.
int edit_drive(MenuItem& item) {
    std::string& path = *item.target.text;
    char letter = path.empty() ? 'A' : upper(static_cast<uint8_t>(path[0]));
    uint16_t c = ask_char(static_cast<uint8_t>(letter));
    if (c < 'A' || c > 'Z') return MENU_INVALID;
    // An empty string has no first character to assign to, so it gets a one-character filler that
    // the next step overwrites.
    if (path.empty()) path = " ";
    path[0] = static_cast<char>(c);
    if (item.target.text2) {
        if (item.target.text2->empty()) *item.target.text2 = " ";
        (*item.target.text2)[0] = static_cast<char>(c);
    }
    return MENU_STAY;
}

}  // namespace

// Writes the text as three adjoining fields (before, in and after the hot key) whose widths add up
// to bar_width, then the value if the kind has one. Because the whole width is rewritten,
// menu_loop also calls this to take the bar off an item.
void show_item(const MenuItem& item) {
    std::string_view text = item.text ? item.text : "";
    // Both widths are capped by what is left of the bar. With bar_width 10, hot_offset 3 and
    // hot_length 1, the fields are 3, 1 and 6 wide.
    int plain = std::min<int>(item.hot_offset, item.bar_width);
    int hot = std::min<int>(item.hot_length, item.bar_width - plain);
    go_to(column_of(item.text_col), item.row, DEST_SCREEN);
    // string_view::substr throws when the start lies past the end, so a field beyond the text gets
    // an empty view instead.
    auto part = [&](int from, int n) {
        return from < static_cast<int>(text.size()) ? text.substr(from, n) : std::string_view();
    };
    put_field(plain, part(0, plain), DEST_SCREEN);
    if (hot > 0) {
        int role = screen.current_role;
        set_role(ROLE_HIGHLIGHT);
        put_field(hot, part(plain, hot), DEST_SCREEN);
        set_role(role);
    }
    put_field(item.bar_width - plain - hot, part(plain + hot, item.bar_width), DEST_SCREEN);

    // Relies on the order of MenuKind: the kinds after KIND_CHOICE show no value. KIND_SPEC_LIST
    // passes this test but draws nothing in the switch.
    if (item.kind > KIND_CHOICE) return;
    go_to(column_of(item.value_col), item.row, DEST_SCREEN);
    const MenuTarget& t = item.target;
    switch (item.kind) {
        case KIND_DRIVE:
        case KIND_DRIVE_HIGHLIGHTED: {
            uint8_t letter = (t.text && !t.text->empty()) ? static_cast<uint8_t>((*t.text)[0]) : ' ';
            int role = screen.current_role;
            if (item.kind == KIND_DRIVE_HIGHLIGHTED) set_role(ROLE_HIGHLIGHT);
            put_char(letter, DEST_SCREEN);
            set_role(role);
            if (item.value_width > 1) put_char(' ', DEST_SCREEN);
            break;
        }
        case KIND_NUMBER:
        case KIND_NUMBER_MAX:
            put_int(*t.number, item.value_width, DEST_SCREEN);
            break;
        case KIND_SIZE_LIMIT:
            put_long(*t.limit, item.value_width, DEST_SCREEN);
            break;
        case KIND_STRING: {
            // Only the editable part is judged, so "C:" with a text_skip of 2 shows as "(none)".
            std::string_view value = editable_part(t);
            put_field(item.value_width, value.empty() ? "(none)" : value, DEST_SCREEN);
            break;
        }
        case KIND_YES_NO:
            // The leading blank makes " NO" as wide as "YES", so either one fully overwrites the
            // other.
            put_text(flag_set(t) ? "YES" : " NO", DEST_SCREEN);
            break;
        case KIND_YES_NO_INVERTED:
            put_text(flag_set(t) ? " NO" : "YES", DEST_SCREEN);
            break;
        case KIND_CHOICE:
            if (choice_in_range(t))
                put_field(item.value_width, t.choices[*t.number], DEST_SCREEN);
            else if (t.number)
                put_field(item.value_width, "(" + std::to_string(*t.number) + ")", DEST_SCREEN);
            break;
        default: break;
    }
}

// Left and right are relative to the centre column, while top and bottom are screen rows. The
// message area is set even when no frame is drawn: it starts right below the bottom row, or one
// row lower when a frame is drawn, which leaves that row to the shadow.
void draw_menu_frame(int left, int top, int right, int bottom) {
    screen.message_top = screen.message_row = static_cast<uint16_t>(bottom + 1);
    if (!direct_method()) return;
    screen.message_top = screen.message_row = static_cast<uint16_t>(bottom + 2);
    int l = column_of(left), r = column_of(right);
    int width = r - l + 1;
    // A frame as wide as the screen leaves no columns beside it for a shadow.
    bool shadow = width < screen.screen_width;
    auto line = [&](int row, uint8_t first, uint8_t last) {
        go_to(l, row, DEST_SCREEN);
        put_char(first, DEST_SCREEN);
        for (int c = l + 1; c < r; ++c) put_char(BOX_HORIZONTAL, DEST_SCREEN);
        put_char(last, DEST_SCREEN);
    };
    line(top, BOX_TOP_LEFT, BOX_TOP_RIGHT);
    for (int row = top + 1; row < bottom; ++row) {
        go_to(l, row, DEST_SCREEN);
        put_char(BOX_VERTICAL, DEST_SCREEN);
        go_to(r, row, DEST_SCREEN);
        put_char(BOX_VERTICAL, DEST_SCREEN);
        // paint_shadow is given only a length, so it has to follow directly on the right border
        // character.
        if (shadow) paint_shadow(2);
    }
    line(bottom, BOX_BOTTOM_LEFT, BOX_BOTTOM_RIGHT);
    if (shadow) paint_shadow(2);
    // The lower shadow needs a row beneath the frame. It starts two columns in from the left edge,
    // and its length is limited to the screen width less those two columns.
    if (bottom + 1 < screen.screen_height) {
        go_to(l + 2, bottom + 1, DEST_SCREEN);
        paint_shadow(std::min(width, screen.screen_width - 2));
    }
}

// Prepares the space for a command's output. If the menu is no longer on screen everything is
// cleared; if it is, only the rows from message_top down are, and only when something has used
// them.
void reset_work_area() {
    if (!screen.menu_intact) {
        clear_screen(DEST_SCREEN);
        screen.message_row = 0;
    } else if (screen.work_area_used) {
        clear_rows(screen.message_top, screen.screen_height - 1);
        screen.message_row = screen.message_top;
    }
    screen.work_area_used = false;
}

// Performs one item's action and reports what menu_loop should do next. Kinds that edit a value
// break out of the switch so that the item is shown again; the others return directly.
int menu_do(MenuItem& item) {
    paint_bar(item);
    // edit_drive and edit_number set no position of their own, so the cursor must be at the value
    // before they are called.
    go_to(column_of(item.value_col), item.row, DEST_SCREEN);
    int result = MENU_STAY;
    switch (item.kind) {
        case KIND_DRIVE:
        case KIND_DRIVE_HIGHLIGHTED: result = edit_drive(item); break;
        case KIND_NUMBER:
        case KIND_NUMBER_MAX:
        case KIND_SIZE_LIMIT: result = edit_number(item); break;
        case KIND_STRING: {
            std::string value(editable_part(item.target));
            edit_line(item.value_width, item.value_width, column_of(item.value_col), item.row,
                      value,
                      value.empty() ? EDIT_MACROS | EDIT_PLACEHOLDER | EDIT_SWALLOW
                                    : EDIT_MACROS | EDIT_SWALLOW);
            std::string& text = *item.target.text;
            // Puts the untouched prefix back in front of the edited text: with a text_skip of 2,
            // "C:\OLD" edited to "\NEW" becomes "C:\NEW".
            text = text.substr(0, std::min<size_t>(item.target.text_skip, text.size())) + value;
            break;
        }
        case KIND_SPEC_LIST:
            if (item.target.list) edit_spec_list(*item.target.list, true);
            return MENU_REDRAW;
        case KIND_YES_NO:
        case KIND_YES_NO_INVERTED:
            // A flag kept as a bit is flipped alone: 5 with bit 4 becomes 1, and the neighbouring
            // bits survive. A whole-number flag becomes 1 from 0, and 0 from anything else.
            if (item.target.bit)
                *item.target.number ^= item.target.bit;
            else
                *item.target.number = !*item.target.number;
            break;
        case KIND_CHOICE: {
            // From outside the list the next choice is the first.
            size_t n = choice_count(item.target.choices);
            // The index wraps at the end: with three choices, 2 gives 3, which is not below 3, so
            // 0 is stored.
            size_t next = choice_in_range(item.target) ? *item.target.number + 1u : 0;
            *item.target.number = static_cast<uint16_t>(next < n ? next : 0);
            break;
        }
        case KIND_SUBMENU:
            // A menu whose screens are not built yet stays a visible item that opens nothing.
            if (!item.target.submenu) return MENU_STAY;
            // The nested loop draws over this menu and sets menu_intact for its own screen, so the
            // caller must be told to repaint.
            menu_loop(item.target.submenu, 0);
            return MENU_REDRAW;
        case KIND_RETURN:
            // Without a command the item simply leaves. With one, the dispatcher decides: a result
            // of 1 keeps the menu open, and any other result closes it.
            if (item.target.command == 0) return MENU_LEAVE;
            return run_command(item.target) == 1 ? MENU_STAY : MENU_LEAVE;
        case KIND_COMMAND:
            // Earlier output is cleared before the command runs, not after, so its text stays
            // readable under the menu until the next command.
            reset_work_area();
            go_to(0, screen.message_top, DEST_SCREEN);
            run_command(item.target);
            // Must come after reset_work_area, which clears the flag; it makes the next reset wipe
            // this command's output.
            screen.work_area_used = true;
            return MENU_STAY;
        case KIND_LABEL: return MENU_STAY;
        default: hit_any_key("Undefined case in menu_do", 0); return MENU_LEAVE;
    }
    // Runs for a rejected entry too, so the stored value replaces what was typed on the screen.
    show_item(item);
    return result;
}

// Runs one menu until an item or Esc leaves it. The table must contain a record with is_last set,
// because the scan for the end has no other limit.
int menu_loop(MenuItem* menu, int show_status) {
    MenuItem& title = menu[0];
    int last = 0;
    while (!menu[last].is_last) ++last;
    // Forces a full paint on the first pass, whatever screen was shown before.
    screen.menu_intact = false;
    int current = std::min<int>(title.bar_offset, last);
    // Tracks the item that carries the painted bar, so that it can be redrawn without the bar once
    // current has moved.
    int previous = current;
    bool redraw = false;

    for (;;) {
        if (!screen.menu_intact) {
            clear_screen(DEST_SCREEN);
            for (int i = 0; i <= last; ++i) show_item(menu[i]);
            // The title keeps its frame columns as signed values in unsigned bytes: a left edge of
            // -40 is stored as 216, and the cast turns it back into -40. The rows need no cast.
            draw_menu_frame(static_cast<int8_t>(title.link_up), title.link_down,
                            static_cast<int8_t>(title.link_left), title.link_right);
            screen.scroll_top = screen.message_top;
            screen.work_area_used = false;
            screen.menu_intact = true;
            redraw = true;
        }
        if (show_status && menu_status_check) menu_status_check();
        if (redraw) {
            if (previous != current) show_item(menu[previous]);
            show_item(menu[current]);
            paint_bar(menu[current]);
            go_to(column_of(menu[current].text_col), menu[current].row, DEST_SCREEN);
            previous = current;
            redraw = false;
        }

        uint16_t key = get_key();
        How how = How::ENTER;
        int target = current;
        bool act = false;
        if (key == KEY_ENTER) {
            how = How::ENTER;
            act = true;
        } else if (key == ' ') {
            how = How::SPACE;
            act = true;
        } else if (key == KEY_ESC) {
            // Esc activates the first return item instead of leaving outright, so that item's
            // command still runs and can keep the menu open. A menu without a return item is left
            // at once.
            int found = -1;
            for (int i = 0; i <= last && found < 0; ++i)
                if (menu[i].kind == KIND_RETURN) found = i;
            if (found < 0) return MENU_LEAVE;
            current = found;
            how = How::ESC;
            act = true;
        } else if (key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT) {
            const MenuItem& it = menu[current];
            target = key == KEY_UP     ? it.link_up
                     : key == KEY_DOWN ? it.link_down
                     : key == KEY_LEFT ? it.link_left
                                       : it.link_right;
        } else if (key == KEY_HOME) {
            // Counting down lets the lowest selectable index win. Index 0 is skipped because it is
            // the title.
            for (int i = last; i >= 1; --i)
                if (menu[i].link_right != 0) target = i;
        } else if (key == KEY_END) {
            target = last;
        } else if ((key & 0xFF) == 0) {
            continue;  // other extended keys mean nothing on a menu
        } else {
            char c = upper(key);
            // Hot keys are tried before typed input, so a character that is a hot key jumps to its
            // item even when the bar is on a text or number field. If two items share a key, the
            // first one is taken.
            int found = -1;
            for (int i = 1; i <= last && found < 0; ++i)
                if (menu[i].hot_key && menu[i].hot_key == static_cast<uint8_t>(c)) found = i;
            if (found >= 0) {
                current = found;
                how = How::HOT_KEY;
                act = true;
            } else if (menu[current].kind < KIND_YES_NO) {
                // The key becomes the first character of the item's new value.
                stuff_key(static_cast<uint8_t>(key));
                how = How::TYPED;
                act = true;
            } else {
                beep();
                continue;
            }
        }

        if (act) {
            // The old bar has to go before menu_do paints one on the newly activated item.
            if (previous != current) show_item(menu[previous]);
            previous = current;
            // Saved before the action, because a result of MENU_LEAVE returns without reaching the
            // assignment at the end of the loop.
            title.bar_offset = static_cast<uint8_t>(current);
            redraw = true;
            int result = menu_do(menu[current]);
            // A command may have changed or put back values the menu shows (a size limit
            // refused at the erase question): they are redrawn at once.
            if (menu[current].kind == KIND_COMMAND && screen.menu_intact)
                for (int i = 0; i <= last; ++i) show_item(menu[i]);
            if (result == MENU_LEAVE) return MENU_LEAVE;
            if (result == MENU_REDRAW) screen.menu_intact = false;
            if (result == MENU_INVALID) {
                beep();
                // Skips the automatic advance, so the bar stays on the refused item for another
                // try.
                continue;
            }
            target = current;
            if (!config::settings.manual_menu_cursor) {
                uint8_t kind = menu[current].kind;
                bool advance = false;
                // Enter and typed input move on from any kind. Space and hot keys do not move on
                // from a KIND_CHOICE item, so pressing them repeatedly steps through its choices.
                switch (how) {
                    case How::ENTER:
                    case How::TYPED: advance = true; break;
                    case How::SPACE: advance = kind == KIND_YES_NO || kind == KIND_YES_NO_INVERTED; break;
                    case How::HOT_KEY:
                        advance = kind == KIND_NUMBER || kind == KIND_NUMBER_MAX ||
                                  kind == KIND_SIZE_LIMIT || kind == KIND_STRING ||
                                  kind == KIND_YES_NO || kind == KIND_YES_NO_INVERTED;
                        break;
                    case How::ESC: break;
                }
                if (advance) target = menu[current].link_down;
            }
        }

        // Move: an item that cannot be selected (or a broken link) keeps the bar where it is.
        if (target < 0 || target > last || menu[target].link_right == 0) target = current;
        if (target != current) {
            redraw = true;
            current = target;
        }
        title.bar_offset = static_cast<uint8_t>(current);
    }
}

// Copies each title's current bar_offset, so the tables must already be initialised and not yet
// used by menu_loop.
MenuStarts::MenuStarts(std::initializer_list<MenuItem*> menus) {
    for (MenuItem* menu : menus) menu_starts().push_back({menu, menu[0].bar_offset});
}

// The four link fields hold the frame here, and bar_offset holds the index of the item selected
// first. menu_loop unpacks them in the same order.
MenuItem menu_title(const char* text, int col, int row, int frame_left, int frame_top,
                    int frame_right, int frame_bottom, int start_item) {
    MenuItem m;
    m.text = text;
    m.text_col = static_cast<int8_t>(col);
    m.row = static_cast<uint8_t>(row);
    m.bar_width = static_cast<uint8_t>(std::strlen(text));
    m.bar_offset = static_cast<uint8_t>(start_item);
    m.link_up = static_cast<uint8_t>(static_cast<int8_t>(frame_left));
    m.link_down = static_cast<uint8_t>(frame_top);
    m.link_left = static_cast<uint8_t>(static_cast<int8_t>(frame_right));
    m.link_right = static_cast<uint8_t>(frame_bottom);
    m.kind = KIND_LABEL;
    return m;
}

// link_right stays 0, which is what makes menu_loop refuse to put the bar on a label.
MenuItem menu_label(const char* text, int col, int row) {
    MenuItem m;
    m.text = text;
    m.text_col = static_cast<int8_t>(col);
    m.row = static_cast<uint8_t>(row);
    m.bar_width = static_cast<uint8_t>(std::strlen(text));
    m.kind = KIND_LABEL;
    return m;
}

// The links are indices into the same table. right must not be 0 for an item the bar should reach,
// even if there is nothing to its right.
MenuItem menu_entry(const char* text, char hot_key, MenuKind kind, int col, int row, int up,
                    int down, int left, int right, MenuTarget target, int value_col,
                    int value_width) {
    MenuItem m = menu_label(text, col, row);
    m.kind = kind;
    m.link_up = static_cast<uint8_t>(up);
    m.link_down = static_cast<uint8_t>(down);
    m.link_left = static_cast<uint8_t>(left);
    m.link_right = static_cast<uint8_t>(right);
    m.value_col = static_cast<int8_t>(value_col);
    m.value_width = static_cast<uint8_t>(value_width);
    m.target = target;
    if (text[0] == '^' && text[1]) {
        // Turns the letter into its control code: "^X" gives 88 - 64 = 24, which is what Ctrl-X
        // sends. The hot_key argument is ignored for such texts.
        m.hot_key = static_cast<uint8_t>(upper(static_cast<uint8_t>(text[1])) - 64);
        m.hot_offset = 0;
        m.hot_length = 2;
    } else if (hot_key) {
        m.hot_key = static_cast<uint8_t>(hot_key);
        // The search is case-sensitive and takes the first match: 'D' in "2 Drives" gives offset
        // 2. A key that does not occur in the text highlights the first character.
        const char* at = std::strchr(text, hot_key);
        m.hot_offset = static_cast<uint8_t>(at ? at - text : 0);
        m.hot_length = 1;
    }
    return m;
}

// Works on its own copy of the record, so it can wrap a builder call directly inside a table's
// initialiser.
MenuItem last_item(MenuItem item) {
    item.is_last = 1;
    return item;
}

}  // namespace console
