/*
 * Runs one text prompt as a loop over a buffer edited in place: each pass settles the cursor and
 * the scroll offset, redraws the field if needed, reads one key and either changes the text or
 * returns the key that ended the edit. Position and offset are local to a call, while the insert
 * mode carries over into the next prompt and the Esc flag holds until the next call clears it.
 * During a scripted run no key is read and the buffer alone decides the answer.
 */
#include "console/line_editor.h"

#include <algorithm>

#include "common/program_state.h"
#include "common/text.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"

namespace console {

bool edit_escaped = false;
bool insert_mode = false;
// These values repeat the initialisers above, so a changed start value belongs in both places.
const common::StateReset reset_line_editor{[] {
    edit_escaped = false;
    insert_mode = false;
}};

namespace {

// The position just behind the last character is a valid argument, which lets the cursor rest
// there without a read past the text.
bool is_delimiter(const std::string& text, int i) {
    return i >= static_cast<int>(text.size()) ||
           word_delimiters.find(text[static_cast<size_t>(i)]) != std::string_view::npos;
}

}  // namespace

// Esc does not bring the old text back: x typed over ab and then Esc leaves xb in the buffer, so a
// caller that wants the old value must keep a copy.
uint16_t edit_line(int capacity, int width, int col, int row, std::string& buffer, int flags) {
    edit_escaped = false;
    if (scripted_run.active) {
        // A refused text offered again unchanged would only get the same answer again, so the
        // prompt ends as if by Esc. A changed text is recorded and accepted as a new attempt.
        if (scripted_run.refused && buffer == scripted_run.last_edit) {
            edit_escaped = true;
            return KEY_ESC;
        }
        scripted_run.last_edit = buffer;
        scripted_run.refused = false;
        return KEY_ENTER;  // the name as the command line gave it
    }
    if (col < 0) {
        where();
        col = screen.cursor_col;
        row = screen.cursor_row;
    }
    capacity = std::max(capacity, 0);
    width = std::max(width, 1);
    // The text ends at a NUL, as it would in a C buffer, and never exceeds the capacity.
    if (size_t nul = buffer.find('\0'); nul != std::string::npos) buffer.resize(nul);
    if (static_cast<int>(buffer.size()) > capacity) buffer.resize(static_cast<size_t>(capacity));

    const bool leave = flags & EDIT_LEAVE_AT_EDGES;
    // With capacity equal to width the field never scrolls, and the cursor of a full buffer stands
    // one cell to the right of it.
    const bool scrolling = capacity > width;
    const int step = std::max(width / 3, 1);  // a narrower field must still move
    int pos = (flags & EDIT_START_AT_END) ? static_cast<int>(buffer.size()) : 0;
    int first = pos > width ? pos - width : 0;
    int shown_first = -1;
    bool redraw = !(flags & EDIT_PLACEHOLDER);
    // The caller's drawing counts as the current view, so it stays until a key asks for a redraw
    // or the field scrolls.
    if (!redraw) shown_first = first;

    for (;;) {
        const int len = static_cast<int>(buffer.size());
        // The offset moves in whole steps: at width 20 the step is 6, so position 20 takes it from
        // 0 to 6 and position 26 on to 12.
        pos = std::clamp(pos, 0, len);
        if (first < 0) first = 0;
        while (pos < first) first = std::max(first - step, 0);
        while (scrolling && pos - first >= width) first += step;
        if (first != shown_first) redraw = true;
        if (redraw) {
            go_to(col, row, DEST_SCREEN);
            put_field(width, std::string_view(buffer).substr(static_cast<size_t>(first)),
                      DEST_SCREEN);
            shown_first = first;
            redraw = false;
        }
        const int cursor_col = col + pos - first;
        go_to(cursor_col, row, DEST_SCREEN);

        keyboard.paste_wanted = true;
        const uint16_t key = get_key();
        keyboard.paste_wanted = false;
        if (const uint16_t paste = keyboard.key_paste) {
            // Pasted text is typed in; its line breaks and other control characters end
            // nothing, and what does not fit is dropped with one beep for the whole paste.
            if (key < 32 || key > 255) continue;
            // Typing in insert mode may push the last character out of a full buffer, but a paste
            // may not, so here the length counts as well as the position.
            const bool full = insert_mode ? len >= capacity : pos > capacity - 1;
            if (full) {
                if (keyboard.paste_beeped != paste) beep();
                keyboard.paste_beeped = paste;
                continue;
            }
        }
        // Cases that continue let the top of the loop place the cursor; only unlisted keys, and
        // Tab without its flag, reach the tests below the switch.
        switch (key) {
            case KEY_ENTER:
            case KEY_LINE_FEED:
                new_line(DEST_SCREEN);
                return KEY_ENTER;
            case KEY_CTRL_R:
                return KEY_CTRL_R;
            case KEY_ESC:
                edit_escaped = true;
                return KEY_ESC;
            case KEY_HOME:
                if (leave && pos == 0) return key;
                pos = 0;
                first = 0;
                redraw = true;
                continue;
            case KEY_END:
                if (leave && pos == len) return key;
                pos = len;
                continue;
            case KEY_LEFT:
                if (pos > 0)
                    --pos;
                else if (leave)
                    return key;
                continue;
            case KEY_RIGHT:
                if (pos < len)
                    ++pos;
                else if (leave)
                    return key;
                continue;
            case KEY_UP:
            case KEY_DOWN:
                if (leave) return key;
                continue;
            case KEY_PGUP:
                pos = std::clamp(pos - (width - 5), 0, len);
                continue;
            case KEY_PGDN:
                pos = std::clamp(pos + (width - 5), 0, len);
                continue;
            case KEY_INS:
                insert_mode = !insert_mode;
                show_insert_state(insert_mode, cursor_col, row);
                continue;
            case KEY_DEL:
                if (pos < len) {
                    buffer.erase(static_cast<size_t>(pos), 1);
                    // The cursor already stands on the deleted cell, so rewriting from there to
                    // the end of the field is enough.
                    put_field(width - (pos - first),
                              std::string_view(buffer).substr(static_cast<size_t>(pos)),
                              DEST_SCREEN);
                }
                continue;
            case KEY_CTRL_END:
                if (pos < len) {
                    // Only the visible part of the cut text is on the screen; blanking beyond
                    // the field would wipe whatever lies to its right.
                    blank_cells(std::min(len - pos, width - (pos - first)), DEST_SCREEN);
                    buffer.resize(static_cast<size_t>(pos));
                }
                continue;
            case KEY_CTRL_LEFT:
                if (leave && pos == 0) return key;
                // Stops on the delimiter before a word, so in "abc def" position 7 goes to 3. The
                // first step back lets a start on the d, at 4, cross the gap and reach 0.
                if (pos > 0) --pos;
                while (pos > 0 && is_delimiter(buffer, pos)) --pos;
                while (pos > 0 && !is_delimiter(buffer, pos)) --pos;
                continue;
            case KEY_CTRL_RIGHT:
                if (leave && pos == len) return key;
                while (pos < len && is_delimiter(buffer, pos)) ++pos;
                while (pos < len && !is_delimiter(buffer, pos)) ++pos;
                // Steps over one delimiter behind the word: in "abc def" position 0 goes to 3 and
                // then to 4.
                if (pos < len) ++pos;
                continue;
            case KEY_BACKSPACE:
                if (pos > 0) {
                    --pos;
                    buffer.erase(static_cast<size_t>(pos), 1);
                    // Scrolls back once the cursor reaches the left edge, so that the characters
                    // before it come into view. The offset may drop below 0 here; the top of the
                    // loop corrects it.
                    if (pos <= first) first -= step;
                    redraw = true;
                }
                continue;
            case KEY_TAB:
                if (flags & EDIT_TAB_ENDS) return key;
                break;
            default:
                break;
        }

        if (key >= 32 && key <= 255) {
            if ((flags & EDIT_PLACEHOLDER) && len == 0) {
                go_to(col, row, DEST_SCREEN);
                blank_cells(width, DEST_SCREEN);
            }
            if (pos > capacity - 1) {
                beep();
                continue;
            }
            char c = static_cast<char>(key);
            if (flags & EDIT_UPPER) c = common::dos_upper(c);
            if (insert_mode) {
                buffer.insert(static_cast<size_t>(pos), 1, c);
                // X typed at position 1 of a full "abcde" gives "aXbcd".
                if (static_cast<int>(buffer.size()) > capacity)
                    buffer.resize(static_cast<size_t>(capacity));
            } else if (pos < len) {
                buffer[static_cast<size_t>(pos)] = c;
            } else {
                buffer.push_back(c);
            }
            ++pos;
            redraw = true;
            continue;
        }

        if (key < 32) {
            if (flags & EDIT_SWALLOW) {
                beep();
                continue;
            }
            return key;
        }

        // An extended key nothing above handled.
        if (flags & EDIT_EXTENDED_ENDS) return key;
        if (int k = alt_letter_index(key); (flags & EDIT_MACROS) && k >= 0) {
            std::string_view text = macros[static_cast<size_t>(k)];
            // The buffer never exceeds the capacity, so the room left cannot be negative and the
            // cast cannot wrap. With capacity 5, "ab" takes "hel" from "hello".
            text = text.substr(0, std::min(text.find('\0'), static_cast<size_t>(capacity - len)));
            for (char c : text) buffer.push_back((flags & EDIT_UPPER) ? common::dos_upper(c) : c);
            pos = static_cast<int>(buffer.size());
            redraw = true;
            continue;
        }
        if (flags & EDIT_SWALLOW) {
            beep();
            continue;
        }
        return key;
    }
}

void show_insert_state(bool on, int col, int row) {
    const int role = screen.current_role;
    // On an 80-column screen the twelve characters fill columns 67 to 78. The role and the cursor
    // are put back because the edit goes on in its field.
    go_to(screen.screen_width - 13, screen.screen_height - 1, DEST_SCREEN);
    set_role(ROLE_STATUS);
    put_text(on ? " INSERT  ON " : " INSERT OFF ", DEST_SCREEN);
    set_role(role);
    go_to(col, row, DEST_SCREEN);
}

}  // namespace console
