#include "console/spec_list_editor.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/program_state.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "common/file_spec.h"

namespace console {

using common::FileSpecList;
using common::FileSpec;


SpecListEditor spec_editor;
const common::StateReset reset_spec_editor{[] { spec_editor = SpecListEditor{}; }};

namespace {

constexpr uint16_t KEY_CTRL_A = 1;
constexpr uint16_t KEY_CTRL_E = 5;

// The form feed turns highlighting on and the tab turns it off. Neither takes a cell, so the
// highlighted R stands in column 5.
constexpr std::string_view help_line =
    "^R - \fR\tedraw,  ^A - delete \fA\tll, ^E - delete \fE\tntry, F10 - done";

// Ctrl-E produces this state by storing a default FileSpec, and a typed "." splits into the same
// thing.
bool is_deleted(const FileSpec& spec) {
    return spec.name[0] == '\0' && spec.ext[0] == '\0';
}

// The dot is written even when the extension is empty, so N0 appears as "N0.".
std::string spec_text(const FileSpec& spec) {
    std::string text(common::spec_name(spec));
    text += '.';
    text += common::spec_ext(spec);
    return text;
}

// The last grid column that still holds an entry in the current row; lists longer than the
// grid stop at its last column.
int last_column(const SpecListEditor& e) {
    // With 25 entries, row 0 gives 24 / 20 = 1 and row 7 gives 17 / 20 = 0. The clamp also covers
    // an empty list, where the quotient can be negative.
    return std::clamp((e.count - e.row - 1) / SPEC_GRID_ROWS, 0, SPEC_GRID_COLUMNS - 1);
}

// Wraps a moved cursor around the grid; a cell beyond the slot after the last entry gives
// way to the fallback position of the key.
void settle(SpecListEditor& e, int fallback_col, int fallback_row) {
    // last_column() depends on the row, which is still in range here because a key takes only one
    // of the two coordinates below zero.
    if (e.col < 0) e.col = last_column(e);
    if (e.row < 0) e.row = SPEC_GRID_ROWS - 1;
    if (e.row >= SPEC_GRID_ROWS) e.row = 0;
    if (e.col >= SPEC_GRID_COLUMNS) e.col = 0;
    // The comparison allows index == count, the slot where a new entry is appended; only cells
    // beyond it are refused.
    if (e.col * SPEC_GRID_ROWS + e.row > e.count) {
        e.col = fallback_col;
        e.row = fallback_row;
    }
    // The fallbacks are valid by construction; this only guards against a bad one.
    if (e.col * SPEC_GRID_ROWS + e.row > e.count) {
        const int slot = std::min(e.count, SPEC_GRID_CELLS - 1);
        e.col = slot / SPEC_GRID_ROWS;
        e.row = slot % SPEC_GRID_ROWS;
    }
}

void move_in_grid(SpecListEditor& e, uint16_t key) {
    int fallback_col = e.col;
    int fallback_row = e.row;
    switch (key) {
        case KEY_HOME:
            e.col = e.row = 0;
            break;
        case KEY_END: {
            // A list of 100 or more entries has no append slot on the grid, so End stops on cell
            // 99.
            const int slot = std::min(e.count, SPEC_GRID_CELLS - 1);
            e.col = slot / SPEC_GRID_ROWS;
            e.row = slot % SPEC_GRID_ROWS;
            break;
        }
        case KEY_UP:
            --e.row;
            // The fallback is the append slot in this column. With 25 entries, Up from the top of
            // column 1 wraps to row 19, slot 39, which is past the end, so the cursor goes to row
            // 25 - 20 = 5.
            fallback_row = e.count - e.col * SPEC_GRID_ROWS;
            break;
        case KEY_DOWN:
            ++e.row;
            fallback_row = 0;
            break;
        case KEY_LEFT:
            --e.col;
            break;
        case KEY_RIGHT:
            ++e.col;
            fallback_col = 0;
            break;
        case KEY_CTRL_LEFT:
            e.col = 0;
            break;
        case KEY_CTRL_RIGHT:
            e.col = last_column(e);
            break;
        default:
            break;
    }
    settle(e, fallback_col, fallback_row);
}

void redraw_grid(SpecListEditor& e) {
    show_spec_list(*e.head);
    e.col = e.row = 0;
    e.count = count_specs(*e.head);
}

}  // namespace

int count_specs(const FileSpecList& list) {
    return static_cast<int>(list.entries.size());
}

// The pointer goes into the vector's storage, so it must not be kept across an append, a
// compaction or a clear.
FileSpec* find_list(int n, FileSpecList& list) {
    if (n < 0) {
        hit_any_key("find_list called with n < 0", 0);
        return list.entries.empty() ? nullptr : &list.entries.front();
    }
    if (static_cast<size_t>(n) >= list.entries.size()) return nullptr;
    return &list.entries[static_cast<size_t>(n)];
}

int get_list() {
    SpecListEditor& e = spec_editor;
    // An empty text returns without moving index on. This also keeps a deleted entry deleted when
    // the cursor passes over it, since its scratch is empty.
    if (e.scratch.empty() || !e.head || !e.list_in) return 0;
    const FileSpec spec = common::split_file_spec(e.scratch);
    if (e.count > 0 && e.index < e.count) {
        FileSpec* entry = find_list(e.index, *e.head);
        if (!entry) return 0;
        *entry = spec;
    } else if (e.count > 0 && e.index == e.count) {
        // A text such as "." names nothing; nothing is appended and the cursor stays.
        if (is_deleted(spec)) return 0;
        if (common::append_spec(*e.head, spec.name, spec.ext) != 0) {
            hit_any_key("Out of memory in get_list", HIT_LAST_LINE);
            edit_escaped = true;
            return 1;
        }
        ++e.count;
    } else if (e.count == 0) {
        // The first entry stored starts a new list that replaces the one passed in.
        e.fresh.entries.assign(1, spec);
        // If head is already fresh, freeing it would destroy the entry stored a moment ago.
        if (e.head != &e.fresh) free_spec_list(*e.head);
        free_spec_list(*e.list_in);
        e.head = &e.fresh;
        e.count = 1;
    } else {
        return 0;
    }
    // Only index moves on; col and row are left to the caller, which recalculates them after Enter
    // and ignores index after a cursor key.
    ++e.index;
    return 0;
}

void show_spec_list(const FileSpecList& list) {
    clear_screen(DEST_SCREEN);
    const size_t shown = std::min(list.entries.size(), static_cast<size_t>(SPEC_GRID_CELLS));
    for (size_t i = 0; i < shown; ++i) {
        const int slot = static_cast<int>(i);
        // The division comes first: slot 25 is grid column 1, so it is drawn at screen column 15,
        // row 5.
        go_to(slot / SPEC_GRID_ROWS * SPEC_CELL_PITCH, slot % SPEC_GRID_ROWS, DEST_SCREEN);
        // As cells, not put_text: a pattern from a damaged configuration file may hold
        // control codes.
        const std::string text = spec_text(list.entries[i]);
        put_field(static_cast<int>(text.size()), text, DEST_SCREEN);
    }
    go_to(0, screen.screen_height - 1, DEST_SCREEN);
    put_text(help_line, DEST_SCREEN);
}

void free_spec_list(FileSpecList& list) {
    common::clear_spec_list(list);
}

// The remaining entries keep their order but move to lower slots, so an index taken before this
// call may name a different entry.
void compact_spec_list(FileSpecList& list) {
    std::erase_if(list.entries, is_deleted);
}

void move_spec_list(FileSpecList& list) {
    std::vector<FileSpec> moved(list.entries.begin(), list.entries.end());
    free_spec_list(list);
    // Moving hands over the new block itself; a copy could go into the old, larger one and keep
    // its slack.
    list.entries = std::move(moved);
}

int edit_spec_list(FileSpecList& list, bool start_full_screen) {
    SpecListEditor& e = spec_editor;
    e = SpecListEditor{};
    e.list_in = &list;
    if (start_full_screen) {
        e.head = &list;
        e.count = count_specs(list);
        show_spec_list(list);
        e.full_screen = true;
    } else {
        // count stays 0 and the caller's entries stay untouched until get_list() stores a first
        // line.
        e.head = &e.fresh;
        put_prompt("Hit TAB to edit filespec's in full-screen display\n");
    }

    int status = 0;
    edit_escaped = false;
    bool done = false;
    while (!done) {
        if (!e.full_screen && e.count >= SPEC_GRID_CELLS) {
            e.full_screen = true;
            show_spec_list(*e.head);
            e.col = e.row = 0;
        }
        e.index = e.col * SPEC_GRID_ROWS + e.row;
        const FileSpec* cell = e.index < e.count ? find_list(e.index, *e.head) : nullptr;
        const bool deleted = cell && is_deleted(*cell);
        int field_col = 0;
        int field_row = 0;
        if (e.full_screen) {
            field_col = e.col * SPEC_CELL_PITCH;
            field_row = e.row;
        } else {
            put_prompt("Filespec:");
            where();
            // The prompt takes nine columns, 0 to 8, and column 9 stays blank.
            field_col = 10;
            field_row = screen.cursor_row;
        }
        e.scratch = cell && !deleted ? spec_text(*cell) : std::string();
        int flags = EDIT_MACROS | EDIT_UPPER;
        if (e.full_screen) flags |= EDIT_LEAVE_AT_EDGES;
        if (e.full_screen && deleted) flags |= EDIT_PLACEHOLDER;
        uint16_t key =
            edit_line(SPEC_FIELD_WIDTH, SPEC_FIELD_WIDTH, field_col, field_row, e.scratch, flags);

        if (key == KEY_ESC) {
            edit_escaped = true;
            break;
        }
        if (key == KEY_TAB && !e.full_screen) {
            e.full_screen = true;
            if (e.count == 0) e.head = e.list_in;  // Tab before any line edits the old list
            redraw_grid(e);
            // The text typed so far is now stored as with Enter. redraw_grid() reset col and row
            // but not index, so after "one", Enter, "two", Tab the second text is still stored at
            // index 1.
            key = KEY_ENTER;
        }
        if (key == KEY_ENTER || key == KEY_TAB) {
            if (!e.full_screen && e.scratch.empty()) {
                // An empty line ends the list as typed, without compacting or clearing.
                if (e.head != e.list_in) *e.list_in = std::move(*e.head);
                return status;
            }
            const int before_col = e.col;
            const int before_row = e.row;
            if (get_list() != 0) {
                status = 1;
                break;
            }
            // Enter on cell 99 gives index 100 and thus column 5, which settle() wraps to the
            // first cell. If nothing was stored, index is unchanged and so is the cell.
            e.col = e.index / SPEC_GRID_ROWS;
            e.row = e.index % SPEC_GRID_ROWS;
            if (e.full_screen) settle(e, before_col, before_row);
            continue;
        }
        if (!e.full_screen) {
            beep();
            carriage_return();  // ask again on the same row
            continue;
        }
        switch (key) {
            case KEY_CTRL_A:
                // The entries are gone at once, and Esc does not bring them back. With count at 0
                // the next text stored starts a new list.
                free_spec_list(*e.head);
                free_spec_list(e.fresh);
                e.head = &e.fresh;
                redraw_grid(e);
                break;
            case KEY_CTRL_E:
                if (e.index < e.count) {
                    if (FileSpec* entry = find_list(e.index, *e.head)) *entry = FileSpec{};
                    go_to(field_col, field_row, DEST_SCREEN);
                    put_field(SPEC_FIELD_WIDTH, "(deleted)", DEST_SCREEN);
                }
                break;
            case KEY_CTRL_R:
                compact_spec_list(*e.head);
                redraw_grid(e);
                break;
            case KEY_F10:
                if (get_list() != 0) status = 1;
                done = true;
                break;
            case KEY_HOME:
            case KEY_END:
            case KEY_UP:
            case KEY_DOWN:
            case KEY_LEFT:
            case KEY_RIGHT:
            case KEY_CTRL_LEFT:
            case KEY_CTRL_RIGHT:
                if (get_list() != 0) {
                    // break leaves only the switch, so done is what ends the loop after a failed
                    // store.
                    status = 1;
                    done = true;
                    break;
                }
                // The move starts from the cell just edited, because get_list() advanced index but
                // not col or row.
                move_in_grid(e, key);
                break;
            default:
                if (get_list() != 0) {
                    status = 1;
                    done = true;
                    break;
                }
                beep();
                break;
        }
    }
    clear_screen(DEST_SCREEN);
    compact_spec_list(*e.head);
    // Grid editing may have worked directly in the caller's list; the test avoids moving that list
    // onto itself.
    if (e.head != e.list_in) *e.list_in = std::move(*e.head);
    e.head = e.list_in;
    return status;
}

}  // namespace console
