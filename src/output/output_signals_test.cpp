// Signals that arrive while a printout waits on a slow printer pipe: a terminal resize and
// Ctrl-Break (SIGINT) with the program's real handlers installed.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "config/settings.h"
#include "console/keyboard.h"
#include "platform/tty_terminal.h"
#include "output/output.h"
#include "output/output_test_support.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace output {
namespace {

using test::OutputTest;
using testing_support::ScopedEnv;
using testing_support::ScriptedConsole;

// Sends `sig` to the thread that made it, every two milliseconds, for as long as it lives.
class SignalStorm {
public:
    explicit SignalStorm(int sig) : target_(pthread_self()) {
        sender_ = std::thread([this, sig] {
            while (!stop_) {
                pthread_kill(target_, sig);
                ++sent_;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~SignalStorm() {
        stop_ = true;
        sender_.join();
    }
    int sent() const { return sent_; }

private:
    pthread_t target_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread sender_;
};

constexpr int BLOCKS = 75;  // 300 KB, far more than a pipe holds
const std::string BLOCK = std::string(4095, 'x') + "\n";

TEST_F(OutputTest, ASlowPrinterPipeTakesTheWholeReportThroughResizesAndBreaks) {
    platform::install_terminal_signals();
    platform::install_break_handler(console::ctrl_break_handler);
    // The command reads nothing for a while, so the writes wait on a full pipe meanwhile.
    ScopedEnv ports("DKLPORTS", "PRN=|sleep 0.3; cat > " + (dir_ / "slow.txt").string());
    for (int sig : {SIGWINCH, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        ScriptedConsole c;
        c.term.keys("P");
        ASSERT_EQ(choose_output(false, false, false), 0);
        {
            SignalStorm storm(sig);
            for (int i = 0; i < BLOCKS && !output_failed(); ++i) out_text(BLOCK);
            EXPECT_GT(storm.sent(), 10);
        }
        EXPECT_FALSE(output_failed());
        if (sig == SIGINT) {
            // Ctrl-Break asks, and the printout goes on after No.
            EXPECT_EQ(console::user_break, 1);
            c.term.keys("N");
            EXPECT_FALSE(ask_abort());
            // The question was on the terminal while it waited (the renderer skips the blanks
            // already shown); the answer's line is cleared afterwards.
            const std::string& shown = c.term.output();
            const size_t abort_at = shown.find("Abort");
            ASSERT_NE(abort_at, std::string::npos);
            EXPECT_NE(shown.find("printing", abort_at), std::string::npos);
            EXPECT_NE(shown.find("(Y/N)?", abort_at), std::string::npos);
            EXPECT_FALSE(c.term.input_left());
            EXPECT_EQ(console::user_break, 0);
            out_text("the end\n");
        }
        EXPECT_EQ(finish_output(), 0);
        EXPECT_FALSE(test::screen_shows("Output error"));
        const std::string printed = file("slow.txt");
        size_t expected = 1 + BLOCKS * BLOCK.size() + 1;  // the opening CR and the form feed
        if (sig == SIGINT) expected += std::string("the end\n").size();
        EXPECT_EQ(printed.size(), expected);
    }
}

TEST_F(OutputTest, CtrlBreakDuringASlowPrintoutCanAbortIt) {
    platform::install_terminal_signals();
    platform::install_break_handler(console::ctrl_break_handler);
    ScopedEnv ports("DKLPORTS", "PRN=|sleep 0.3; cat > " + (dir_ / "slow.txt").string());
    ScriptedConsole c;
    c.term.keys("P");
    ASSERT_EQ(choose_output(false, false, false), 0);
    int written = 0;
    {
        SignalStorm storm(SIGINT);
        for (; written < BLOCKS && !console::user_break; ++written) out_text(BLOCK);
    }
    EXPECT_LT(written, BLOCKS);
    c.term.keys("Y");
    EXPECT_TRUE(ask_abort());
    EXPECT_TRUE(test::screen_shows("Abort printing (Y/N)? Y"));
    EXPECT_FALSE(test::screen_shows("Output error"));
    EXPECT_EQ(state.destination, DEST_SCREEN);
    // What was written before the answer reached the printer.
    EXPECT_EQ(file("slow.txt").size(), 1 + written * BLOCK.size());
}

}  // namespace
}  // namespace output
