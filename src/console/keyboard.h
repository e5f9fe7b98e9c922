// The one key reader of the programs: type-ahead, the mouse (movement becomes cursor keys,
// buttons Space and Enter), the keyboard, and the remapping settings. Also the break poller of
// long output (Ctrl-S pauses, Ctrl-C or Esc stops), the Ctrl-Break handler, the console mode
// switch and the 26 keyboard macros.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <string>

namespace console {

// Key codes: an ASCII code, or the scan code x 256 of an extended key.
enum Key : uint16_t {
    KEY_CTRL_C = 3,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_LINE_FEED = 10,
    KEY_ENTER = 13,
    KEY_CTRL_R = 18,
    KEY_CTRL_S = 19,
    KEY_ESC = 27,
    KEY_F1 = 0x3B00,
    KEY_F2 = 0x3C00,
    KEY_F3 = 0x3D00,
    KEY_F4 = 0x3E00,
    KEY_F5 = 0x3F00,
    KEY_F6 = 0x4000,
    KEY_F7 = 0x4100,
    KEY_F8 = 0x4200,
    KEY_F9 = 0x4300,
    KEY_F10 = 0x4400,
    KEY_HOME = 0x4700,
    KEY_UP = 0x4800,
    KEY_PGUP = 0x4900,
    KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00,
    KEY_END = 0x4F00,
    KEY_DOWN = 0x5000,
    KEY_PGDN = 0x5100,
    KEY_INS = 0x5200,
    KEY_DEL = 0x5300,
    KEY_CTRL_LEFT = 0x7300,
    KEY_CTRL_RIGHT = 0x7400,
    KEY_CTRL_END = 0x7500,
};

constexpr int TYPEAHEAD_SIZE = 19;

// check_user_break looks at the terminal at most this often: a look costs a screen update
// and a poll, which between directory entries was most of a walk's time, and a key is still
// seen well within a fraction of a second.
constexpr uint64_t BREAK_CHECK_INTERVAL_MS = 25;
constexpr int MACRO_COUNT = 26;
constexpr int MACRO_LENGTH = 22;

// Horizontal and vertical mouse travel per character cell, as a DOS mouse driver counts it in
// an 80 x 25 text mode (8 x 8 pixel cells; 8 mickeys per 8 pixels across, 16 down).
constexpr int MICKEYS_PER_COLUMN = 8;
constexpr int MICKEYS_PER_ROW = 16;

struct KeyboardState {
    std::array<uint8_t, TYPEAHEAD_SIZE> typeahead{};
    int typeahead_count = 0;
    bool paused = false;
    bool mouse_ready = false;
    int16_t mouse_dx = 0;
    int16_t mouse_dy = 0;
    int mouse_col = -1;  // last pointer cell seen, -1 before the first report
    int mouse_row = -1;
    bool multitasker_present = false;
    uint16_t saved_device_info = 0;
    bool device_info_saved = false;
    bool saved_break_checking = true;
    bool break_checking_saved = false;
    bool break_checked = false;  // check_user_break has looked at the terminal before
    uint64_t break_checked_at = 0;  // platform::monotonic_ms() of that look
    // Pasted text: only a field being edited takes it (`paste_wanted`, set by the line
    // editor around its key read); elsewhere it is dropped, so that a paste never runs menu
    // commands. `key_paste` is the paste the last key came in (0 when typed) and
    // `paste_beeped` the last paste that has had its beep for text that did not fit.
    bool paste_wanted = false;
    uint16_t key_paste = 0;
    uint16_t paste_beeped = 0;
};
extern KeyboardState keyboard;

// Set asynchronously by the Ctrl-Break handler, hence sig_atomic_t. `user_break` asks the
// current command to stop; `indexing_stopped` stops an indexing run.
extern volatile std::sig_atomic_t user_break;
extern volatile std::sig_atomic_t indexing_stopped;

// The keyboard macros, one per letter A-Z, at most MACRO_LENGTH characters each.
extern std::array<std::string, MACRO_COUNT> macros;

uint16_t get_key();
uint8_t read_raw_key();
void stuff_key(uint8_t ch);
int alt_letter_index(uint16_t key);
void check_user_break();
void set_console_mode(int mode);
void keyboard_macros(int action);
void show_macros();
void ctrl_break_handler();

// Saves the configuration file when the macro editor is left with changes; set by the
// program's start-up, since the configuration file sits above the console.
extern int (*save_configuration)();
void dos_break_checking(int mode);

}  // namespace console
