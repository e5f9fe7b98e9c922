// Terminal input decoded into PC key codes: an ASCII code 1-255, or a scan code x 256 for an
// extended key, exactly the values the keyboard BIOS would give. Handles the VT100/xterm,
// rxvt and Linux-console forms of the function and cursor keys (with modifiers), Alt+letter as
// an Esc prefix or a meta bit, UTF-8 input (turned into its CP437 byte, or told as a
// character the code page lacks) and xterm mouse reports in the SGR form.
#pragma once

#include <cstdint>

#include "platform/terminal.h"

namespace platform {

struct InputEvent {
    // UNTYPABLE: a character the PC code page has no form for (the euro sign, CJK, emoji),
    // which no field can take.
    enum Kind : uint8_t { NONE, KEY, UNTYPABLE, MOUSE, RESIZED, CLOSED };
    Kind kind = NONE;
    uint16_t key = 0;  // KEY: the key code
    // KEY and UNTYPABLE: the bracketed paste the character came in (numbered from 1 on, each
    // paste its own number), 0 when typed.
    uint16_t paste = 0;

    // MOUSE: 0-based cell of the pointer, the button (0 left, 1 middle, 2 right, 3 none),
    // whether this report is a press (false: release) and whether it is only movement.
    int col = 0;
    int row = 0;
    int button = 3;
    bool pressed = false;
    bool motion = false;
};

// How long after an Esc byte the rest of an escape sequence may take to arrive; an Esc
// followed by nothing for this long is the Esc key itself.
constexpr int ESC_TIMEOUT_MS = 40;

// Reads one event. timeout_ms < 0 waits until something decodable arrives (unknown sequences
// are skipped); otherwise NONE is returned when nothing arrived in time.
//
// Where terminals and the PC disagree:
// - Alt+cursor keys (xterm's modifier parameter) give the enhanced keyboard's Alt codes
//   (Alt-Up 0x9800, Alt-Left 0x9B00, ...), Ctrl-Up and Ctrl-Down its 0x8D00 and 0x9100.
//   rxvt sends Alt+arrow as Esc and the arrow, and that is what it reads as.
// - "ESC [ 23 ~" to "ESC [ 34 ~" are the shifted F1-F10 of rxvt and the Linux console, so
//   xterm's F11 and F12 read as Shift-F1 and Shift-F2.
// - The mouse wheel and buttons past the third are dropped (the PC mouse has none).
// - A NUL byte (Ctrl-@, Ctrl-Space) is 0x0300, as the BIOS gives Ctrl-2.
// - Ctrl-Z typed at a terminal with job control stops the program (Terminal::stop_job) and
//   is no key; pasted, or where there is no job control, it is the key 26.
// - A line feed is Enter: keypad Enter sends it in some terminals (tmux among them), and no
//   prompt or menu gives it a meaning of its own.
// - Esc followed within ESC_TIMEOUT_MS by a byte that neither starts a sequence nor has an
//   Alt code is the Esc key, and that byte is the next key.
InputEvent read_input_event(Terminal& t, int timeout_ms);

// Input read past the end of an event is held back for the next call on the same terminal.
// This forgets it; for a terminal that is replaced (a test's scripted terminal) mid-stream.
void reset_input_decoder();

}  // namespace platform
