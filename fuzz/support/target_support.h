// What the fuzz targets share: the check that stops a run with the broken condition named, and
// a terminal that answers every wait for a key at once.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/terminal.h"

// Names the broken condition before stopping, so that a crash report says what went wrong.
#define check(condition)                                      \
    do {                                                      \
        if (!(condition)) {                                   \
            std::fprintf(stderr, "broken: %s\n", #condition); \
            __builtin_trap();                                 \
        }                                                     \
    } while (0)

namespace fuzz_support {

// Types `key` whenever the program waits for one; a wait with a timeout gets nothing, so that
// an Esc is a lone one and no escape sequence is begun.
class AnsweringTerminal final : public platform::Terminal {
  public:
    explicit AnsweringTerminal(int answer) : key(answer) {}
    void write(std::string_view) override {}
    void flush() override {}
    int read_byte(int timeout_ms) override {
        return timeout_ms >= 0 ? platform::READ_TIMEOUT : key;
    }
    platform::TermSize size() const override { return {80, 25}; }
    int key;
};

}  // namespace fuzz_support
