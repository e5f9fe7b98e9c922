// The real terminal: the controlling tty in raw mode on the alternate screen, with bracketed
// paste on. The terminal is put back as it was on every way out: normal exit, exit after
// errors and every signal that ends the program; a stop (Ctrl-Z from the shell, SIGTSTP)
// hands it back while stopped and takes it again, with a redraw, on SIGCONT. SIGINT, which
// raw mode no longer produces from the keyboard, stands for Ctrl-Break and only runs the
// handler given to `install_break_handler`. Reads and writes interrupted by a signal go on.
#pragma once

#include <string>

#include "platform/terminal.h"

namespace platform {

class TtyTerminal final : public Terminal {
public:
    // Opens standard input and output; `ok()` tells whether they are a terminal.
    TtyTerminal();
    ~TtyTerminal() override;
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    bool ok() const { return ok_; }

    void write(std::string_view bytes) override;
    void flush() override;
    int read_byte(int timeout_ms) override;
    TermSize size() const override;
    void suspend() override;
    void resume() override;
    bool stop_job() override;
    void set_mouse_reporting(bool on) override;

private:
    bool ok_ = false;
    std::string out_;
};

// The signal handlers above; the terminal's constructor installs them. Once per process.
void install_terminal_signals();

// Ctrl-Break: SIGINT runs `handler` (which may only set flags) and the program goes on.
void install_break_handler(void (*handler)());

}  // namespace platform
