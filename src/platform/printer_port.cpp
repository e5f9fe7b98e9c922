#include "platform/printer_port.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "common/text.h"
#include "platform/dos.h"
#include "platform/host_path.h"

namespace platform {

namespace {

// The SIGPIPE disposition found when the first pipe opened, put back when the last closes.
struct sigaction saved_sigpipe;
int open_pipes = 0;

// The DKLPORTS entry of `port` (compared without regard to case); empty when none.
std::string mapped_target(std::string_view port) {
    const std::optional<std::string> ports = get_env("DKLPORTS");
    if (!ports) return {};
    std::string_view rest = *ports;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        if (common::same_ignoring_case(entry.substr(0, eq), port))
            return std::string(entry.substr(eq + 1));
    }
    return {};
}

}  // namespace

bool program_on_path(std::string_view name) {
    const std::optional<std::string> path = get_env("PATH");
    if (!path) return false;
    std::string_view rest = *path;
    for (;;) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + std::string(name);
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest = rest.substr(colon + 1);
    }
}

PrinterTarget printer_target(std::string_view port) {
    PrinterTarget t;
    const std::string mapped = mapped_target(port);
    // An entry that names no file and no command leaves the port unmapped.
    if (!mapped.empty() && mapped != "|") {
        t.pipe = mapped[0] == '|';
        t.where = t.pipe ? mapped.substr(1) : mapped;
        return t;
    }
    if (program_on_path("lpr")) {
        t.pipe = true;
        t.where = "lpr";
        return t;
    }
    for (char c : port) t.where += common::upper_ascii(c);
    t.fallback = true;
    return t;
}

std::FILE* open_port_file(const std::string& name) {
    return std::fopen(host_path(name).c_str(), "w");
}

std::FILE* open_pipe(const std::string& command) {
    const std::string line = "exec 2>/dev/null; " + command;
    std::FILE* f = popen(line.c_str(), "we");
    if (!f) return nullptr;
    // Ignored only now, after the fork, so that the command itself keeps the default.
    if (open_pipes++ == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &saved_sigpipe);
    }
    return f;
}

int close_pipe(std::FILE* pipe) {
    if (!pipe) return 1;
    // What is still buffered goes out first: a command that already ended fails it here.
    const bool flushed = std::fflush(pipe) == 0 && !std::ferror(pipe);
    const int status = pclose(pipe);
    if (open_pipes > 0 && --open_pipes == 0) sigaction(SIGPIPE, &saved_sigpipe, nullptr);
    return flushed && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace platform
