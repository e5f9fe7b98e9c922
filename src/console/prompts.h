// The questions the programs ask, built on the line editor: a fresh string, a number, a date
// and a file name; single-key answers; and messages that wait for a key. Callers test
// `edit_escaped` (line_editor.h) and `user_break` (keyboard.h) afterwards to abandon a command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// Flag bits of hit_any_key.
constexpr int HIT_LAST_LINE = 1;  // on the last row; return the key without a new line
constexpr int HIT_NO_BEEP = 2;
constexpr int HIT_NO_WAIT = 4;  // show the message only; the caller asks its own question
constexpr int HIT_STAY = 8;     // write where the cursor is, not on a new message line

// ask_char without a default.
constexpr int NO_DEFAULT = 0xFF;

// Visible width of the file-name field.
constexpr int FILE_NAME_WIDTH = 60;
// Host paths are longer than DOS's 60 characters and must not be cut (a cut path opens the
// wrong file), so the field scrolls over a buffer that holds the longest path Linux opens.
constexpr int FILE_NAME_CAPACITY = 4095;

// Set by get_number when the text typed was not a number. Written only by get_number.
extern bool number_error;

// Edits a copy of `initial` (at most `length` characters) at the cursor; upper-cases letters
// when `upper`. Nothing when the result is empty or Esc was pressed ("*** Command aborted ***").
std::optional<std::string> getname(int length, bool upper, std::string_view initial);

// A number typed into an empty field of `width` cells at the cursor, or `old` when nothing
// or something other than a number was typed (the latter beeps and sets number_error).
long get_number(long old, int width);

// Asks for the `which` ("earliest", "latest") date in the configured date style; returns a
// DOS date word, or `default_date` when nothing is entered.
uint16_t get_date(std::string_view which, uint16_t default_date);

// The earliest date (default 0), then unless Esc was pressed the latest (default 0xFFFF).
void get_date_range(uint16_t& from, uint16_t& to);

// The file picker that Tab opens in the file-name prompts: picks a file for `name` (at most
// `capacity` characters); 0 when it put one there, 1 when not (edit_escaped tells Esc). The
// picker reads directories through the indexing layer, which sits above the console, so the
// program installs it at start-up; without one, Tab in those prompts only beeps.
extern int (*file_picker)(std::string& name, int capacity);

// The file-name prompts; verb 0 "input", 1 "output". Edit `name` in place; Tab opens the
// file picker on it, and a picked name comes back into the field for Enter or more editing.
void ask_config_file_name(int verb, std::string& name);
void ask_database_file_name(int verb, std::string& name);

// Strips trailing blanks; 1 after a message when a blank remains inside the file's own name
// (its directories may have blanks), else 0.
int reject_blank_in_name(std::string& name);

// One key, echoed: the upper-cased character, 13 (Enter without a default) or 27 (Esc). A
// default other than NO_DEFAULT is shown under the cursor and is what Enter answers.
// Extended keys other than the arrows come back as their key code, not echoed.
uint16_t ask_char(int default_char);

// 1 for Y, 0 for N; `default_answer` 0 (N), 1 (Y) or anything else for no default.
int ask_yes_no(int default_answer);

// Where a batch run sends the messages shown to the user, as they are shown; none on the
// screen. hit_any_key passes on its own; a message shown otherwise (on the message line, in
// a listing) is passed on by tell_message_sink.
extern void (*message_sink)(std::string_view message);
void tell_message_sink(std::string_view message);

// A run from a script with every name on its command line and no one at the keyboard: each
// line edit keeps its text and ends as Enter would, each yes/no question is answered `yes`
// (and the answer told to message_sink). A name offered again after a message or a no
// answer was refused; keeping it again would loop, so that edit ends as Esc would. Off in
// every interactive run.
struct ScriptedRun {
    bool active = false;
    bool yes = false;
    std::string last_edit;  // the text the last line edit kept
    bool refused = false;   // a message waited or a question was answered no since then
};
extern ScriptedRun scripted_run;

// Shows `message` (flags above) and, unless HIT_NO_WAIT, waits for a key; Ctrl-C sets
// user_break. Returns the key (0 when it did not wait).
uint16_t hit_any_key(std::string_view message, int flags);

// "--More--" on the last row, then a clear screen. Returns the key.
uint16_t more_prompt();
// "Ready printer" on the last row; the row is cleared afterwards.
void ready_printer();
// "Hit any key to return to menu..."; returns the first key that is not an arrow.
uint16_t wait_for_menu();
// Throws away everything typed ahead, then "What?" with the given hit_any_key flags.
uint16_t what_prompt(int flags);

}  // namespace console
