// The terminal the programs talk to. This is the one seam between the console code and the
// outside world: the real terminal (raw mode on a tty) and the scripted twin used by tests both
// implement it. Nothing above src/platform/ touches file descriptors or termios.
#pragma once

#include <string_view>

namespace platform {

struct TermSize {
    int cols = 80;
    int rows = 25;
};

// read_byte results other than a byte value 0-255.
constexpr int READ_TIMEOUT = -1;  // nothing arrived within the timeout
constexpr int READ_RESIZED = -2;  // the terminal changed size; redraw
constexpr int READ_CLOSED = -3;   // input ended (hang-up or end of a script)

class Terminal {
public:
    virtual ~Terminal() = default;
    // Bytes as the terminal takes them (escape sequences, UTF-8 text). Buffered until flush.
    virtual void write(std::string_view bytes) = 0;
    virtual void flush() = 0;
    // Next input byte; timeout_ms < 0 waits as long as it takes (without using the CPU).
    virtual int read_byte(int timeout_ms) = 0;
    virtual TermSize size() const = 0;
    // Hand the terminal back to the user (cooked mode, normal screen) before a shell or at
    // exit, and take it again afterwards. Both are harmless when already in that state.
    virtual void suspend() {}
    virtual void resume() {}
    // Ctrl-Z typed: stop as a job of the user's shell, as the terminal's own Ctrl-Z would
    // (raw mode reads the key as a byte). False where there is no such job (a test's terminal,
    // a program started with stops ignored): the byte is then a key like any other.
    virtual bool stop_job() { return false; }
    // xterm mouse reporting on or off.
    virtual void set_mouse_reporting(bool on) {}
};

// The terminal every console call goes to. Programs install the real one at start-up; tests
// install the scripted twin.
Terminal& terminal();
void set_terminal(Terminal* t);

}  // namespace platform
