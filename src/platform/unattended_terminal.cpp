#include "platform/unattended_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// No command asks this many questions for one run; past it something loops on its answers.
constexpr long MOST_ANSWERS = 100000;

}  // namespace

int UnattendedTerminal::read_byte(int timeout_ms) {
    if (timeout_ms >= 0) return READ_TIMEOUT;
    if (++answered_ > MOST_ANSWERS) {
        std::fputs("disklore: a question found no answer in a batch run; stopped\n", stderr);
        std::exit(1);
    }
    escape_next_ = !escape_next_;
    return escape_next_ ? 'N' : 27;
}

bool error_output_is_terminal() {
    return isatty(STDERR_FILENO) != 0;
}

bool stream_is_terminal(std::FILE* f) {
    return f && isatty(fileno(f)) != 0;
}

bool input_is_terminal() {
    return isatty(STDIN_FILENO) != 0;
}

bool output_is_terminal() {
    return isatty(STDOUT_FILENO) != 0;
}

}  // namespace platform
