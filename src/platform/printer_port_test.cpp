/*
 * Checks how a port name resolves to a pipe or a file, how PATH is searched, and what close_pipe
 * reports. The pipe test runs real shell commands.
 */
#include "platform/printer_port.h"

#include <gtest/gtest.h>

#include "testing/scoped_env.h"

namespace platform {
namespace {

using testing_support::ScopedEnv;

TEST(PrinterPort, TargetsFromTheMap) {
    struct Case {
        const char* ports;
        const char* port;
        bool pipe;
        const char* where;
        bool fallback;
    };
    // In the junk rows the entry without an equals sign is passed over and the search goes on to
    // EPT or LPT3.
    const Case cases[] = {
        {"PRN=|lpr -P desk,LPT2=/tmp/lpt2.txt", "PRN", true, "lpr -P desk", false},
        {"PRN=|lpr -P desk,LPT2=/tmp/lpt2.txt", "LPT2", false, "/tmp/lpt2.txt", false},
        {"lpt1=out.txt", "LPT1", false, "out.txt", false},
        {"junk,EPT=|cat,LPT3=", "EPT", true, "cat", false},
        {"junk,EPT=|cat,LPT3=", "LPT3", false, "LPT3", true},  // empty: not mapped
        {"PRN=|", "PRN", false, "PRN", true},  // a pipe to no command: not mapped
        {"", "PRN", false, "PRN", true},
    };
    // printer_target tries lpr before the port's own name, so finding one would turn the fallback
    // rows into pipes.
    ScopedEnv path("PATH", "/nonexistent");  // no lpr to fall back on
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.ports) + " " + k.port);
        ScopedEnv ports("DKLPORTS", k.ports);
        const PrinterTarget t = printer_target(k.port);
        EXPECT_EQ(t.pipe, k.pipe);
        EXPECT_EQ(t.where, k.where);
        EXPECT_EQ(t.fallback, k.fallback);
    }
}

TEST(PrinterPort, ProgramOnPath) {
    ScopedEnv path("PATH", "/nonexistent:/bin:/usr/bin");
    EXPECT_TRUE(program_on_path("sh"));
    EXPECT_FALSE(program_on_path("no-such-program-here"));
}

TEST(PrinterPort, PipeStatus) {
    // cat reads until close_pipe closes the stream, so it is still there to take the buffered text
    // when that is flushed.
    std::FILE* ok = open_pipe("cat >/dev/null");
    ASSERT_NE(ok, nullptr);
    std::fputs("text\n", ok);
    EXPECT_EQ(close_pipe(ok), 0);
    std::FILE* failing = open_pipe("cat >/dev/null; exit 2");
    ASSERT_NE(failing, nullptr);
    // The command's status 2 is reported as 1: close_pipe tells only success from failure.
    EXPECT_EQ(close_pipe(failing), 1);
    EXPECT_EQ(close_pipe(nullptr), 1);
}

}  // namespace
}  // namespace platform
