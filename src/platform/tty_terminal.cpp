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
volatile sig_atomic_t retake_after_stop = 0;
bool stops_handled = false;  // SIGTSTP runs on_stop (it was not ignored at start)
void (*break_handler)() = nullptr;

// Bracketed paste goes on with the alternate screen and off with it, so that a shell started
// from the program, or the one the user returns to, never receives the paste brackets.
constexpr char ENTER_SEQ[] = "\033[?1049h\033[?2004h\033[H\033[2J";
constexpr char MOUSE_ON_SEQ[] = "\033[?1000h\033[?1003h\033[?1006h";
constexpr char MOUSE_OFF_SEQ[] = "\033[?1006l\033[?1003l\033[?1000l";
constexpr char LEAVE_SEQ[] = "\033[0m\033[?25h\033[?2004l\033[?1049l";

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

// Raw input, output still translating "\n" as a DOS text stream does. Safe from a signal
// handler.
void set_raw_mode() {
    if (!termios_saved) return;
    struct termios raw = saved_termios;
    cfmakeraw(&raw);
    raw.c_oflag |= OPOST | ONLCR;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
}

// Safe from a signal handler: only write(2) and tcsetattr(3).
void take_terminal() {
    set_raw_mode();
    taken = 1;
    write_all(ENTER_SEQ, sizeof ENTER_SEQ - 1);
    if (mouse_on) write_all(MOUSE_ON_SEQ, sizeof MOUSE_ON_SEQ - 1);
}

void on_fatal_signal(int sig) {
    release_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Ctrl-Z, or a stop asked for from outside: the user's shell gets its terminal back while we
// are stopped, and raw mode, the alternate screen and the picture come back when we go on.
void on_stop(int sig) {
    const int saved_errno = errno;
    retake_after_stop = taken;
    release_terminal();
    signal(sig, SIG_DFL);
    sigset_t stop_only;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, sig);
    sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
    raise(sig);  // stops here until SIGCONT
    struct sigaction again;
    std::memset(&again, 0, sizeof again);
    sigemptyset(&again.sa_mask);
    again.sa_handler = on_stop;
    again.sa_flags = SA_RESTART;
    sigaction(sig, &again, nullptr);
    if (retake_after_stop && !taken) take_terminal();
    retake_after_stop = 0;
    resize_pending = 1;
    errno = saved_errno;
}

// Also after a SIGSTOP, which cannot be caught: the shell may have reset the modes meanwhile.
void on_continue(int) {
    const int saved_errno = errno;
    if (taken) take_terminal();
    resize_pending = 1;
    errno = saved_errno;
}

void on_winch(int) { resize_pending = 1; }

void on_interrupt(int) {
    if (break_handler) break_handler();
}

// SIGPIPE and SIGXFSZ only make the write fail (EPIPE, EFBIG), which the writer reports. A
// handler rather than SIG_IGN, so that programs started from here get the default back.
void on_write_signal(int) {}

// Signals whose default action ends the process. One found ignored at start (nohup) stays so.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE,
                                  SIGILL,  SIGABRT, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGTRAP, SIGSYS,    SIGXCPU, SIGIO,   SIGPWR,
                                  SIGSTKFLT};

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

bool ignored_at_start(int sig) {
    struct sigaction old;
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void at_exit_release() { release_terminal(); }

}  // namespace

void install_terminal_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : ENDING_SIGNALS)
        if (!ignored_at_start(sig)) install(sig, on_fatal_signal, SA_RESETHAND);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        if (!ignored_at_start(sig)) install(sig, on_fatal_signal, SA_RESETHAND);
    // Interrupted reads and writes go on where they were (a resize during a printout must
    // not end it); poll is never restarted, so the wait for a key still wakes up.
    install(SIGWINCH, on_winch, SA_RESTART);
    install(SIGINT, on_interrupt, SA_RESTART);
    install(SIGPIPE, on_write_signal, SA_RESTART);
    install(SIGXFSZ, on_write_signal, SA_RESTART);
    stops_handled = !ignored_at_start(SIGTSTP);
    if (stops_handled) install(SIGTSTP, on_stop, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    std::atexit(at_exit_release);
}

void install_break_handler(void (*handler)()) { break_handler = handler; }

TtyTerminal::TtyTerminal() {
    ok_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (ok_ && tcgetattr(STDIN_FILENO, &saved_termios) == 0) termios_saved = 1;
    install_terminal_signals();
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

bool TtyTerminal::stop_job() {
    if (!ok_ || !stops_handled) return false;
    flush();
    raise(SIGTSTP);  // on_stop gives the terminal back, stops, and takes it again at fg
    return true;
}

void TtyTerminal::resume() {
    if (!ok_ || taken) return;
    take_terminal();
}

void TtyTerminal::set_mouse_reporting(bool on) {
    if (on == static_cast<bool>(mouse_on)) return;
    mouse_on = on;
    if (taken) write(on ? std::string_view(MOUSE_ON_SEQ) : std::string_view(MOUSE_OFF_SEQ));
}

}  // namespace platform
