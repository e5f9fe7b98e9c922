#include "platform/tty_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/keys.h"

namespace platform {
namespace {

constexpr std::string_view ALT_SCREEN_ON = "\033[?1049h";
constexpr std::string_view ALT_SCREEN_OFF = "\033[?1049l";
constexpr std::string_view PASTE_ON = "\033[?2004h";
constexpr std::string_view PASTE_OFF = "\033[?2004l";

// What the program under test does on its terminal: take it, say so, and wait for keys,
// telling each redraw request; 'q' ends it.
[[noreturn]] void terminal_program() {
    TtyTerminal t;
    t.resume();
    t.write("READY\r\n");
    t.flush();
    for (;;) {
        const InputEvent ev = read_input_event(t, -1);
        if (ev.kind == InputEvent::RESIZED) {
            t.write("REDRAW\r\n");
            t.flush();
        } else if (ev.kind == InputEvent::KEY && ev.key == 'q') {
            t.suspend();
            _exit(0);
        } else if (ev.kind == InputEvent::CLOSED) {
            _exit(2);
        }
    }
}

// A pseudo-terminal with a small job-control shell on it: the shell (the session leader)
// runs the program as the foreground job in a process group of its own, as a login shell
// does, so that stop signals really stop it. The shell ends with the program's status, or
// 128 + the signal that ended it.
class PtyJob {
public:
    PtyJob() {
        shell_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (shell_ == 0) run_shell();
        EXPECT_GT(shell_, 0);
        const std::string pid_line = read_until("\n");
        program_ = std::atoi(pid_line.substr(pid_line.find("PID=") + 4).c_str());
        EXPECT_GT(program_, 0);
    }
    ~PtyJob() {
        if (program_ > 0) kill(program_, SIGKILL);
        if (shell_ > 0) waitpid(shell_, nullptr, 0);
        if (master_ >= 0) close(master_);
    }

    // Reads what the program wrote until `text` appears (at most 5 seconds); the output up
    // to and including it. Empty when it never came.
    std::string read_until(std::string_view text) {
        for (int waited = 0; waited < 5000; waited += 10) {
            const size_t at = seen_.find(text);
            if (at != std::string::npos) {
                std::string upto = seen_.substr(0, at + text.size());
                seen_.erase(0, at + text.size());
                return upto;
            }
            struct pollfd pfd{master_, POLLIN, 0};
            if (poll(&pfd, 1, 10) == 1) {
                char buf[512];
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) seen_.append(buf, static_cast<size_t>(n));
            }
        }
        ADD_FAILURE() << "never saw '" << text << "'; saw: " << seen_;
        return {};
    }

    bool cooked() {
        struct termios tio;
        EXPECT_EQ(tcgetattr(master_, &tio), 0);
        return (tio.c_lflag & ICANON) && (tio.c_lflag & ECHO);
    }
    bool raw() {
        struct termios tio;
        EXPECT_EQ(tcgetattr(master_, &tio), 0);
        return !(tio.c_lflag & (ICANON | ECHO | ISIG));
    }

    // The state letter of the program in /proc (T while stopped), waiting up to 5 seconds for
    // `want`.
    char wait_for_state(char want) {
        char state = '?';
        for (int waited = 0; waited < 5000 && state != want; waited += 10) {
            std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t paren = line.rfind(')');
            state = paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : '?';
            if (state != want) usleep(10000);
        }
        return state;
    }

    void make_cooked() {
        struct termios tio;
        ASSERT_EQ(tcgetattr(master_, &tio), 0);
        tio.c_lflag |= ICANON | ECHO | ISIG;
        ASSERT_EQ(tcsetattr(master_, TCSANOW, &tio), 0);
    }
    void type(char c) { ASSERT_EQ(write(master_, &c, 1), 1); }
    void signal_program(int sig) { ASSERT_EQ(kill(program_, sig), 0); }

    // The shell's exit status.
    int wait_shell() {
        int status = 0;
        waitpid(shell_, &status, 0);
        shell_ = -1;
        program_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    [[noreturn]] static void run_shell() {
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            for (int i = 0; i < 500 && tcgetpgrp(STDIN_FILENO) != getpid(); ++i) usleep(10000);
            terminal_program();
        }
        setpgid(job, job);
        std::printf("PID=%d\n", static_cast<int>(job));
        std::fflush(stdout);
        tcsetpgrp(STDIN_FILENO, job);
        int status = 0;
        while (waitpid(job, &status, 0) < 0) {
        }
        _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
    }

    int master_ = -1;
    pid_t shell_ = -1;
    pid_t program_ = -1;
    std::string seen_;
};

TEST(TtyTerminal, TakesAndGivesBackTheTerminal) {
    PtyJob job;
    const std::string start = job.read_until("READY");
    EXPECT_NE(start.find(ALT_SCREEN_ON), std::string::npos);
    EXPECT_NE(start.find(PASTE_ON), std::string::npos);
    EXPECT_TRUE(job.raw());
    job.type('q');
    EXPECT_EQ(job.wait_shell(), 0);
}

TEST(TtyTerminal, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    PtyJob job;
    job.read_until("READY");
    ASSERT_TRUE(job.raw());

    job.signal_program(SIGTSTP);
    EXPECT_EQ(job.wait_for_state('T'), 'T');
    const std::string at_stop = job.read_until(ALT_SCREEN_OFF);
    EXPECT_NE(at_stop.find(PASTE_OFF), std::string::npos);
    EXPECT_TRUE(job.cooked());

    job.signal_program(SIGCONT);
    job.read_until(ALT_SCREEN_ON);
    EXPECT_EQ(job.read_until(PASTE_ON), std::string(PASTE_ON));
    job.read_until("REDRAW");
    EXPECT_TRUE(job.raw());

    // Keys arrive one by one again, without Enter.
    job.type('q');
    EXPECT_EQ(job.wait_shell(), 0);
}

TEST(TtyTerminal, CtrlZTypedInRawModeStopsTheJobAsTheShellsOwnWould) {
    PtyJob job;
    job.read_until("READY");
    ASSERT_TRUE(job.raw());

    job.type('\x1a');
    EXPECT_EQ(job.wait_for_state('T'), 'T');
    job.read_until(ALT_SCREEN_OFF);
    EXPECT_TRUE(job.cooked());

    job.signal_program(SIGCONT);
    job.read_until("REDRAW");
    EXPECT_TRUE(job.raw());
    job.type('q');
    EXPECT_EQ(job.wait_shell(), 0);
}

TEST(TtyTerminal, ContinueAfterAnUncatchableStopRestoresRawMode) {
    PtyJob job;
    job.read_until("READY");
    job.signal_program(SIGSTOP);
    EXPECT_EQ(job.wait_for_state('T'), 'T');
    job.make_cooked();  // what a shell does to the terminal while the job is stopped
    ASSERT_TRUE(job.cooked());
    job.signal_program(SIGCONT);
    // The alternate screen is asked for again once raw mode is back; then the redraw.
    job.read_until(ALT_SCREEN_ON);
    job.read_until("REDRAW");
    EXPECT_TRUE(job.raw());
    job.type('q');
    EXPECT_EQ(job.wait_shell(), 0);
}

TEST(TtyTerminal, EveryEndingSignalRestoresTheTerminal) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                    SIGXCPU, SIGRTMIN + 1}) {
        SCOPED_TRACE(strsignal(sig));
        PtyJob job;
        job.read_until("READY");
        ASSERT_TRUE(job.raw());
        job.signal_program(sig);
        const std::string rest = job.read_until(ALT_SCREEN_OFF);
        EXPECT_NE(rest.find(PASTE_OFF), std::string::npos);
        EXPECT_EQ(job.wait_shell(), 128 + sig);
        EXPECT_TRUE(job.cooked());
    }
}

TEST(TtyTerminal, WriteSignalsDoNotEndTheProgram) {
    for (int sig : {SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(sig));
        PtyJob job;
        job.read_until("READY");
        job.signal_program(sig);
        usleep(100000);
        EXPECT_TRUE(job.raw());
        job.type('q');
        EXPECT_EQ(job.wait_shell(), 0);
    }
}

}  // namespace
}  // namespace platform
