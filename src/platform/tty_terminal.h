// The real terminal: the controlling tty in raw mode on the alternate screen. The terminal is
// put back as it was on every way out: normal exit, exit after errors, SIGTERM, SIGHUP and
// fatal signals. SIGINT, which raw mode no longer produces from the keyboard, stands for
// Ctrl-Break and only runs the handler given to `install_break_handler`.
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
    void set_mouse_reporting(bool on) override;

private:
    bool ok_ = false;
    std::string out_;
};

// Ctrl-Break: SIGINT runs `handler` (which may only set flags) and the program goes on.
void install_break_handler(void (*handler)());

}  // namespace platform
