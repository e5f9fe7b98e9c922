#include "cataloguer/shell_prompt.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/scoped_env.h"

namespace cataloguer {
namespace {

using testing_support::ScopedEnv;

TEST(ShellPrompt, KindByProgramName) {
    const std::pair<const char*, ShellKind> cases[] = {
        {"/bin/sh", ShellKind::POSIX},     {"/usr/bin/dash", ShellKind::POSIX},
        {"ksh", ShellKind::POSIX},         {"/bin/bash", ShellKind::BASH},
        {"/usr/bin/zsh", ShellKind::ZSH},  {"/usr/bin/fish", ShellKind::OTHER},
        {"COMMAND.COM", ShellKind::OTHER}, {"/opt/bash/tcsh", ShellKind::OTHER},
    };
    for (const auto& [program, kind] : cases) EXPECT_EQ(shell_kind(program), kind) << program;
}

TEST(ShellPrompt, EachShellGetsTheHintInItsOwnVariable) {
    struct Case {
        const char* program;
        const char* variable;
        const char* before;  // null: unset
        const char* after;
    };
    const Case cases[] = {
        {"/bin/sh", "PS1", nullptr, "type exit to return to Disklore\n$ "},
        {"/bin/dash", "PS1", "% ", "type exit to return to Disklore\n% "},
        {"/bin/zsh", "PS1", nullptr, "type exit to return to Disklore\n%m%# "},
        {"/bin/bash", "PROMPT_COMMAND", nullptr,
         "printf '%s\\n' 'type exit to return to Disklore'"},
        {"/bin/bash", "PROMPT_COMMAND", "history -a",
         "printf '%s\\n' 'type exit to return to Disklore'; history -a"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.program) + " " + (k.before ? k.before : "(unset)"));
        ScopedEnv variable(k.variable, k.before);
        set_shell_prompt(k.program);
        EXPECT_STREQ(std::getenv(k.variable), k.after);
    }
    // A shell of unknown syntax is left alone.
    ScopedEnv ps1("PS1", nullptr);
    ScopedEnv prompt_command("PROMPT_COMMAND", nullptr);
    set_shell_prompt("/usr/bin/fish");
    EXPECT_EQ(std::getenv("PS1"), nullptr);
    EXPECT_EQ(std::getenv("PROMPT_COMMAND"), nullptr);
}

// Runs `shell` interactively on a pseudo-terminal with its own name as its only argument, as
// "Push to DOS" does, in a home directory holding `bashrc`; types exit at the first prompt
// and returns all it wrote.
std::string run_shell(const std::string& shell, const std::string& bashrc) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("dklshell" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    std::ofstream(home / ".bashrc") << bashrc;
    ScopedEnv home_env("HOME", home.string());
    ScopedEnv env("ENV", nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string seen;
    bool typed = false;
    for (int waited = 0; waited < 5000; waited += 10) {
        struct pollfd pfd{master, POLLIN, 0};
        if (poll(&pfd, 1, 10) == 1) {
            char buf[512];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;  // the shell has gone
            seen.append(buf, static_cast<size_t>(n));
        }
        if (!typed && seen.find("$ ") != std::string::npos) {
            EXPECT_EQ(write(master, "exit\n", 5), 5);
            typed = true;
        }
    }
    close(master);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(home);
    return seen;
}

TEST(ShellPrompt, RealShellsShowTheHintAboveTheirPrompt) {
    ScopedEnv ps1("PS1", nullptr);
    ScopedEnv prompt_command("PROMPT_COMMAND", nullptr);
    // The rc file sets a prompt of its own, as most do.
    const std::string bashrc = "PS1='rc$ '\n";
    // Debian's essential shells: sh is dash.
    for (const char* shell : {"/bin/sh", "/bin/dash", "/bin/bash"}) {
        SCOPED_TRACE(shell);
        ScopedEnv reset_ps1("PS1", nullptr);
        ScopedEnv reset_command("PROMPT_COMMAND", nullptr);
        set_shell_prompt(shell);
        const std::string out = run_shell(shell, bashrc);
        // The hint on a line of its own, then the shell's own prompt (bash's line editor may
        // send its paste mode switch between them).
        const std::string hint = "type exit to return to Disklore\r\n";
        const size_t at = out.find(hint);
        ASSERT_NE(at, std::string::npos) << out;
        const std::string own_prompt = shell_kind(shell) == ShellKind::BASH ? "rc$ " : "$ ";
        const size_t prompt_at = out.find(own_prompt, at + hint.size());
        ASSERT_NE(prompt_at, std::string::npos) << out;
        EXPECT_LE(prompt_at - (at + hint.size()), std::string("\033[?2004h").size()) << out;
        EXPECT_EQ(out.find("\\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("\\w"), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace cataloguer
