/*
 * Turns terminal events into the key codes the program works with, and watches for a break while
 * output runs. Bytes wait in one type-ahead queue that is served before the terminal is asked; a
 * key without a character travels through it as a 0 followed by its scan code. get_key joins those
 * two bytes into one code, while check_user_break fills the same queue between waits and raises
 * the break flags. The keyboard macros, with their editing screen, and the saved DOS console
 * states are kept here too.
 */
#include "console/keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <optional>

#include "common/program_state.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/monotonic_clock.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace console {

// Hook for saving the configuration. It may be null, so edit_macros tests it before the call.
int (*save_configuration)() = nullptr;

using config::settings;

KeyboardState keyboard;
// Both flags have the type that the language lets a signal handler write; running code has to poll
// them.
volatile std::sig_atomic_t user_break = 0;
volatile std::sig_atomic_t indexing_stopped = 0;
std::array<std::string, MACRO_COUNT> macros;
const common::StateReset reset_keyboard{[] {
    save_configuration = nullptr;
    keyboard = KeyboardState{};
    user_break = 0;
    indexing_stopped = 0;
    for (std::string& m : macros) m.clear();
}};

namespace {

constexpr uint16_t RAW_MODE_BIT = 0x20;

// F2..F9 as the IBM layout numbers them; F1 and F10 stay where they are.
constexpr uint16_t IBM_FUNCTION_KEYS[8] = {KEY_F6, KEY_F2, KEY_F7, KEY_F3,
                                           KEY_F8, KEY_F4, KEY_F9, KEY_F5};

// QWERTY rows by scan code from 0x10; 0 marks the codes between the rows.
constexpr char ALT_LETTERS[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";

// Takes the oldest byte and moves the rest down one place. The queue must not be empty, so callers
// test typeahead_count first.
uint8_t pop_typeahead() {
    uint8_t ch = keyboard.typeahead[0];
    std::copy(keyboard.typeahead.begin() + 1,
              keyboard.typeahead.begin() + keyboard.typeahead_count, keyboard.typeahead.begin());
    --keyboard.typeahead_count;
    return ch;
}

void queue_extended(uint8_t scan) {
    stuff_key(0);
    stuff_key(scan);
}

// Input has ended for good (the terminal hung up): there is no one left to answer.
[[noreturn]] void input_closed() {
    restore_screen();
    std::exit(1);
}

// Does nothing when reporting is already on, so read_raw_key can call it every round. The position
// of -1 marks that no report has come yet.
void start_mouse() {
    if (keyboard.mouse_ready) return;
    platform::terminal().set_mouse_reporting(true);
    keyboard.mouse_ready = true;
    keyboard.mouse_dx = keyboard.mouse_dy = 0;
    keyboard.mouse_col = keyboard.mouse_row = -1;
}

void stop_mouse() {
    if (!keyboard.mouse_ready) return;
    platform::terminal().set_mouse_reporting(false);
    keyboard.mouse_ready = false;
}

// Keeps a travel total within 16 bits: 40000 becomes 32767 instead of wrapping to a negative
// number, which would reverse the direction.
int16_t saturate(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Turns pointer travel into mickeys; returns true when enough of it gave a cursor key.
bool mouse_motion(const platform::InputEvent& ev) {
    // The first report only sets the position, as there is nothing to measure travel from.
    if (keyboard.mouse_col >= 0) {
        keyboard.mouse_dx = saturate(keyboard.mouse_dx + (ev.col - keyboard.mouse_col) * MICKEYS_PER_COLUMN);
        keyboard.mouse_dy = saturate(keyboard.mouse_dy + (ev.row - keyboard.mouse_row) * MICKEYS_PER_ROW);
    }
    keyboard.mouse_col = ev.col;
    keyboard.mouse_row = ev.row;
    int sensitivity = settings.mouse_sensitivity;
    // Sideways travel needs three times as much as vertical: at a sensitivity of 50, more than 150
    // mickeys against more than 50. One event gives at most one key, and the surplus is dropped
    // with the total.
    if (std::abs(keyboard.mouse_dx) > 3 * sensitivity) {
        queue_extended(keyboard.mouse_dx > 0 ? 0x4D : 0x4B);
        keyboard.mouse_dx = 0;
        return true;
    }
    if (std::abs(keyboard.mouse_dy) > sensitivity) {
        queue_extended(keyboard.mouse_dy > 0 ? 0x50 : 0x48);
        keyboard.mouse_dy = 0;
        return true;
    }
    return false;
}

// The macro editing screen: Alt+letter picks a macro to edit, any other key leaves.
void edit_macros() {
    bool via_dos = settings.dos_calls_for_prompts != 0;
    clear_screen(DEST_SCREEN);
    go_to(22, 0, DEST_SCREEN);
    set_role(ROLE_HIGHLIGHT);
    put_strings(false, {"Keyboard macros (with ", "Alt", " key)"});
    set_role(ROLE_NORMAL);
    go_to(0, 2, DEST_SCREEN);
    show_macros();
    go_to(1, 12, DEST_SCREEN);
    put_strings(via_dos, {"Hit ", "Alt", "+key to be changed, or any other to continue: "});
    bool changed = false;
    // alt_letter_index gives -1 for whatever is not Alt with a letter, and that ends the loop.
    for (int k; (k = alt_letter_index(get_key())) >= 0;) {
        go_to(1, 14, DEST_SCREEN);
        const char letter[2] = {static_cast<char>('A' + k), '\0'};
        put_strings(via_dos, {"Enter string for ", "Alt", "-", letter, ": "});
        clear_eol(DEST_SCREEN);
        // No text comes back in two cases, told apart by edit_escaped: an escaped edit keeps the
        // macro as it was, otherwise the macro is emptied.
        std::optional<std::string> text = getname(MACRO_LENGTH, false, macros[k]);
        if (text) {
            changed = changed || *text != macros[k];
            macros[k] = *text;
        } else if (!edit_escaped) {
            changed = changed || !macros[k].empty();
            macros[k].clear();
        }
        // The same place show_macros gave this entry, with row 2 as its base: K, number 10, stands
        // in column 26, row 3.
        go_to((k / 9) * 26, 2 + k % 9, DEST_SCREEN);
        put_text(std::string{' ', letter[0], ':', ' '}, DEST_SCREEN);
        put_field_highlighted(MACRO_LENGTH, macros[k]);
        clear_rows(13, screen.screen_height - 1);
        // Back to the end of the question, which starts in column 1 and is 53 characters long.
        go_to(54, 12, DEST_SCREEN);
    }
    if (!changed) return;
    clear_rows(14, 14);
    put_prompt("Save configuration file (Y/N)? ");
    // The question is asked even when no hook is set; the answer then has no effect.
    if (ask_yes_no(-1) && save_configuration) save_configuration();
}

}  // namespace

// A nonzero byte is the key itself. After a 0 the next byte is the scan code, which goes into the
// high half, so such keys have a low byte of 0.
uint16_t get_key() {
    uint8_t ch = read_raw_key();
    if (ch != 0) return ch;
    uint16_t key = static_cast<uint16_t>(read_raw_key() << 8);
    if (settings.inverted_page_keys) {
        if (key == KEY_PGUP) return KEY_PGDN;
        if (key == KEY_PGDN) return KEY_PGUP;
        return key;
    }
    // The table starts at F2: F4 has index 2 and comes out as F7.
    if (settings.ibm_function_keys && key > KEY_F1 && key < KEY_F10)
        return IBM_FUNCTION_KEYS[(key >> 8) - (KEY_F2 >> 8)];
    return key;
}

// Returns one byte, waiting as long as needed. After a 0 the caller must read again for the scan
// code, or the next reader will take it for a character.
uint8_t read_raw_key() {
    sync_cursor(1);
    for (;;) {
        keyboard.key_paste = 0;
        if (keyboard.typeahead_count > 0) return pop_typeahead();
        // Looked at before each wait, so a change of the setting takes effect at the next read.
        if (settings.use_mouse)
            start_mouse();
        else
            stop_mouse();
        present_screen();
        // Blocking here is the idle wait: no polling, no CPU.
        platform::InputEvent ev = platform::read_input_event(platform::terminal(), -1);
        switch (ev.kind) {
            case platform::InputEvent::KEY:
                // Pasted text is characters for a field; a pasted cursor key means nothing.
                if (ev.paste && (!keyboard.paste_wanted || !(ev.key & 0xFF))) break;
                keyboard.key_paste = ev.paste;
                if (ev.key & 0xFF) return static_cast<uint8_t>(ev.key & 0xFF);
                // The queue is empty here, since a waiting byte would have been returned above, so
                // the scan code is the very next byte out.
                stuff_key(static_cast<uint8_t>(ev.key >> 8));
                return 0;
            case platform::InputEvent::UNTYPABLE:
                // One beep for a paste however much of it has no form.
                if (ev.paste && (!keyboard.paste_wanted || keyboard.paste_beeped == ev.paste))
                    break;
                keyboard.paste_beeped = ev.paste;
                beep();
                break;
            case platform::InputEvent::MOUSE:
                if (!settings.use_mouse) break;
                if (ev.pressed && !ev.motion && ev.button == 0) return ' ';
                if (ev.pressed && !ev.motion && ev.button == 2) return KEY_ENTER;
                // The result is not needed: a cursor key it queued is picked up when the loop
                // comes round.
                mouse_motion(ev);
                break;
            case platform::InputEvent::RESIZED: platform::video_invalidate(); break;
            case platform::InputEvent::CLOSED: input_closed();
            case platform::InputEvent::NONE: break;
        }
    }
}

// When the queue is full the byte is dropped and what was typed earlier stays.
void stuff_key(uint8_t ch) {
    if (keyboard.typeahead_count >= TYPEAHEAD_SIZE) return;
    keyboard.typeahead[keyboard.typeahead_count++] = ch;
}

// Gives 0 for A to 25 for Z, or -1. Scan code 0x1E is place 14 in ALT_LETTERS, an A, and gives 0;
// a code between the rows finds a 0 there and gives -1.
int alt_letter_index(uint16_t key) {
    if (key & 0xFF) return -1;
    int scan = key >> 8;
    if (scan < 0x10 || scan > 0x32) return -1;
    char letter = ALT_LETTERS[scan - 0x10];
    return letter ? letter - 'A' : -1;
}

// Meant to be called often during long output. It handles one event at most and returns, unless
// Ctrl+S pauses it; then it stays until a key or a closed input ends the pause.
void check_user_break() {
    // With this much queued, further input is left unread until some has been taken.
    if (keyboard.typeahead_count >= 18) return;
    const uint64_t now = platform::monotonic_ms();
    // break_checked lets the first call through, when there is no earlier time to compare with.
    if (keyboard.break_checked && now - keyboard.break_checked_at < BREAK_CHECK_INTERVAL_MS)
        return;
    keyboard.break_checked = true;
    keyboard.break_checked_at = now;
    present_screen();
    keyboard.paused = false;
    do {
        platform::InputEvent ev =
            platform::read_input_event(platform::terminal(), keyboard.paused ? -1 : 0);
        if (ev.kind == platform::InputEvent::RESIZED) {
            platform::video_invalidate();
            present_screen();
            // In a do-while this goes to the condition, so without a pause the call ends here.
            continue;
        }
        if (ev.kind == platform::InputEvent::CLOSED) break;
        // Text pasted while output runs is neither a break nor type-ahead.
        if (ev.kind != platform::InputEvent::KEY || ev.paste) {
            if (!keyboard.paused) break;
            continue;
        }
        uint8_t ch = ev.key & 0x7F;
        // A key without a character ends a pause and is still queued, unlike a character key,
        // which is used up by ending it.
        if ((ev.key & 0xFF) == 0) {
            keyboard.paused = false;
            queue_extended(static_cast<uint8_t>(ev.key >> 8));
        } else if (ch == KEY_CTRL_C || ch == KEY_ESC) {
            user_break = 1;
            indexing_stopped = 1;
            // Keys typed before the break are thrown away, so they cannot answer whatever is asked
            // next.
            keyboard.typeahead_count = 0;
            keyboard.paused = false;
        } else if (ch == KEY_CTRL_S) {
            keyboard.paused = !keyboard.paused;
        } else if (keyboard.paused) {
            keyboard.paused = false;
        } else {
            stuff_key(static_cast<uint8_t>(ev.key));
        }
    } while (keyboard.paused);
    keyboard.paused = false;
}

void set_console_mode(int mode) {
    // Mode 2 restores and needs a saved state, whatever the setting says now; the other modes work
    // only with raw output switched on.
    if (mode == 2 ? !keyboard.device_info_saved : !settings.raw_mode_output) return;
    uint16_t info = platform::dos.console_device_info;
    // Saved once only, so that later switches do not replace the original state with a changed
    // one.
    if (!keyboard.device_info_saved) {
        keyboard.saved_device_info = info;
        keyboard.device_info_saved = true;
    }
    if (mode == 2)
        info = keyboard.saved_device_info;
    else if (mode == 1)
        info |= RAW_MODE_BIT;
    else
        info &= static_cast<uint16_t>(~RAW_MODE_BIT);
    platform::dos.console_device_info = info;
    sync_cursor(1);
}

// Starts on the cursor's row, so callers place the cursor first. Three columns of nine rows, 26
// apart: Z, number 25, lands in column 52, seven rows below the first.
void show_macros() {
    where();
    int base = screen.cursor_row;
    for (int k = 0; k < MACRO_COUNT; ++k) {
        go_to((k / 9) * 26, base + k % 9, DEST_SCREEN);
        char entry[5] = {' ', static_cast<char>('A' + k), ':', ' ', '\0'};
        put_text(entry, DEST_SCREEN);
        put_field_highlighted(MACRO_LENGTH, macros[k]);
    }
}

void keyboard_macros(int action) {
    switch (action) {
        case 0:
            for (auto& m : macros) m.clear();
            break;
        case 1: edit_macros(); break;
        case 2:
            go_to(0, 14, DEST_SCREEN);
            show_macros();
            break;
        default: break;
    }
}

// Only sets the flags and leaves the type-ahead alone, unlike a Ctrl+C found by check_user_break.
void ctrl_break_handler() {
    user_break = 1;
    indexing_stopped = 1;
}

// Mode 0 saves the state and switches checking off, mode 1 switches it off without saving, and
// mode 2 restores, doing nothing if no state was saved. Each mode 0 replaces the state saved
// before.
void dos_break_checking(int mode) {
    if (mode == 0) {
        keyboard.saved_break_checking = platform::dos.break_checking;
        keyboard.break_checking_saved = true;
        platform::dos.break_checking = false;
    } else if (mode == 1) {
        platform::dos.break_checking = false;
    } else if (mode == 2 && keyboard.break_checking_saved) {
        platform::dos.break_checking = keyboard.saved_break_checking;
    }
}

}  // namespace console
