// The one-line editor behind every text prompt: a field of `width` cells over a buffer of up
// to `capacity` characters, scrolling sideways when the buffer is wider than the field, with
// insert/overwrite, word movement and keyboard-macro expansion.
//
// The flags below are written only by this module (and `getname`, which shares
// `edit_escaped`); callers read `edit_escaped` right after a prompt to abandon a command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// Flag bits of edit_line.
constexpr int EDIT_MACROS = 0x01;          // Alt+letter appends that keyboard macro
constexpr int EDIT_UPPER = 0x02;           // letters are upper-cased as typed
constexpr int EDIT_PLACEHOLDER = 0x04;     // the caller drew the field; blank it on first key
constexpr int EDIT_LEAVE_AT_EDGES = 0x08;  // movement keys at an edge end the edit
constexpr int EDIT_SWALLOW = 0x10;         // unhandled keys beep instead of ending the edit
constexpr int EDIT_EXTENDED_ENDS = 0x20;   // unhandled extended keys end the edit at once
constexpr int EDIT_START_AT_END = 0x40;    // the cursor starts after the last character
constexpr int EDIT_TAB_ENDS = 0x80;        // Tab ends the edit (the caller opens a pick list)

// Blank, full stop, comma, semicolon, hyphen, backslash, slash; the end of the text counts
// as a delimiter too.
inline constexpr std::string_view word_delimiters = " .,;-\\/";

// The last edit ended with Esc.
extern bool edit_escaped;
// Insert (true) or overwrite; toggled by Ins in any edit and kept for the run.
extern bool insert_mode;

// Edits `buffer` in place (at most `capacity` characters) in a field of `width` cells at
// (col, row); col < 0 means at the cursor. Returns the key that ended the edit.
uint16_t edit_line(int capacity, int width, int col, int row, std::string& buffer, int flags);

// " INSERT  ON " or " INSERT OFF " in the status role at the right end of the last row; the
// cursor goes back to (col, row).
void show_insert_state(bool on, int col, int row);

}  // namespace console
