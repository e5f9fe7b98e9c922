#include "platform/tty_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Everything the signal handlers need lives in plain statics, as only async-signal-safe calls
// may be made from them.
struct termios saved_termios;
volatile sig_atomic_t termios_saved = 0;
volatile sig_atomic_t taken = 0;  // raw mode and alternate screen are on
volatile sig_atomic_t mouse_on = 0;
volatile sig_atomic_t resize_pending = 0;
void (*break_handler)() = nullptr;

constexpr char ENTER_SEQ[] = "\033[?1049h\033[H\033[2J";
constexpr char MOUSE_ON_SEQ[] = "\033[?1000h\033[?1003h\033[?1006h";
constexpr char MOUSE_OFF_SEQ[] = "\033[?1006l\033[?1003l\033[?1000l";
constexpr char LEAVE_SEQ[] = "\033[0m\033[?25h\033[?1049l";

void write_all(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Safe from a signal handler: only write(2) and tcsetattr(3).
void release_terminal() {
    if (!taken) return;
    if (mouse_on) write_all(MOUSE_OFF_SEQ, sizeof MOUSE_OFF_SEQ - 1);
    write_all(LEAVE_SEQ, sizeof LEAVE_SEQ - 1);
    if (termios_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_termios);
    taken = 0;
}

void on_fatal_signal(int sig) {
    release_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_winch(int) { resize_pending = 1; }

void on_interrupt(int) {
    if (break_handler) break_handler();
}

void at_exit_release() { release_terminal(); }

void install_signal_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_fatal_signal;
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
    sa.sa_flags = 0;  // no SA_RESTART: a resize must wake the wait for a key
    sa.sa_handler = on_winch;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = on_interrupt;
    sigaction(SIGINT, &sa, nullptr);
    std::atexit(at_exit_release);
}

}  // namespace

void install_break_handler(void (*handler)()) { break_handler = handler; }

TtyTerminal::TtyTerminal() {
    ok_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (ok_ && tcgetattr(STDIN_FILENO, &saved_termios) == 0) termios_saved = 1;
    install_signal_handlers();
}

TtyTerminal::~TtyTerminal() {
    flush();
    release_terminal();
}

void TtyTerminal::write(std::string_view bytes) {
    out_.append(bytes);
    if (out_.size() > 16384) flush();
}

void TtyTerminal::flush() {
    if (out_.empty()) return;
    write_all(out_.data(), out_.size());
    out_.clear();
}

int TtyTerminal::read_byte(int timeout_ms) {
    flush();
    for (;;) {
        if (resize_pending) {
            resize_pending = 0;
            return READ_RESIZED;
        }
        struct pollfd pfd{STDIN_FILENO, POLLIN, 0};
        int r = poll(&pfd, 1, timeout_ms < 0 ? -1 : timeout_ms);
        if (r < 0) {
            if (errno == EINTR) continue;  // Ctrl-Break or a resize: look again
            return READ_CLOSED;
        }
        if (r == 0) return READ_TIMEOUT;
        unsigned char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return READ_CLOSED;
    }
}

TermSize TtyTerminal::size() const {
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return {ws.ws_col, ws.ws_row};
    return {80, 25};
}

void TtyTerminal::suspend() {
    flush();
    release_terminal();
}

void TtyTerminal::resume() {
    if (!ok_ || taken) return;
    if (termios_saved) {
        struct termios raw = saved_termios;
        cfmakeraw(&raw);
        // Output keeps the newline translation a DOS text stream has, so "\n" still starts
        // the next line at column 0.
        raw.c_oflag |= OPOST | ONLCR;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    }
    taken = 1;
    write_all(ENTER_SEQ, sizeof ENTER_SEQ - 1);
    if (mouse_on) write_all(MOUSE_ON_SEQ, sizeof MOUSE_ON_SEQ - 1);
}

void TtyTerminal::set_mouse_reporting(bool on) {
    if (on == static_cast<bool>(mouse_on)) return;
    mouse_on = on;
    if (taken) write(on ? std::string_view(MOUSE_ON_SEQ) : std::string_view(MOUSE_OFF_SEQ));
}

}  // namespace platform
