// The editor of file-spec lists (the exception list, the select and reject lists, the search
// list). Two presentations: a line mode that asks "Filespec:" once per line and builds a new
// list, and a grid of 5 columns by 20 rows in which existing entries are edited, deleted
// (Ctrl-E) and appended with the cursor keys.
//
// The editor state is written only by this module; it exists for one call of edit_spec_list
// and is visible so that get_list can be exercised on its own.
#pragma once

#include <string>

#include "common/file_spec.h"

namespace console {

constexpr int SPEC_GRID_COLUMNS = 5;
constexpr int SPEC_GRID_ROWS = 20;
constexpr int SPEC_GRID_CELLS = SPEC_GRID_COLUMNS * SPEC_GRID_ROWS;
constexpr int SPEC_CELL_PITCH = 15;   // columns from one grid column to the next
constexpr int SPEC_FIELD_WIDTH = 12;  // "NAMENAME.EXT"

struct SpecListEditor {
    common::FileSpecList* list_in = nullptr;  // the caller's list
    // The list being built or edited: either list_in or `fresh`.
    common::FileSpecList* head = nullptr;
    common::FileSpecList fresh;
    int count = 0;
    int col = 0;
    int row = 0;
    int index = 0;  // col x 20 + row
    bool full_screen = false;
    std::string scratch;  // the text of the cell being edited
};
extern SpecListEditor spec_editor;

// Edits `list` in place: line mode, or the grid when `start_full_screen`. Afterwards `list`
// holds the result, compacted unless line mode ended on an empty line. A first line stored
// in line mode starts a new list that replaces the old one; Esc keeps everything stored so
// far (edit_escaped tells that it was Esc). Returns 0, or 1 when an entry could not be stored.
int edit_spec_list(common::FileSpecList& list, bool start_full_screen);

int count_specs(const common::FileSpecList& list);

// The n-th entry (0-based), or null past the end. A negative n is a caller's bug: it is
// reported and the first entry is returned.
common::FileSpec* find_list(int n, common::FileSpecList& list);

// Stores spec_editor.scratch at spec_editor.index of spec_editor.head: replaces the entry
// there, or appends at the slot after the last one; an empty text stores nothing. On storing,
// index moves on by one. Returns 0, or 1 when the list is full ("Out of memory in get_list",
// edit_escaped set).
int get_list();

// Clears the screen, draws the entries down the columns of the grid (the first 100) and the
// help line on the last row.
void show_spec_list(const common::FileSpecList& list);

void free_spec_list(common::FileSpecList& list);

// Removes every deleted entry (name and extension both empty).
void compact_spec_list(common::FileSpecList& list);

// Copies the entries into a freshly allocated block of exactly their size, so that a list
// made before the catalog arrays does not hold slack that fragments the heap.
void move_spec_list(common::FileSpecList& list);

}  // namespace console
