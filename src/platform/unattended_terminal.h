// The terminal of a run from the command line, where no one watches or answers: nothing is
// shown, and every key a command waits for comes from here. Each such key is 'N' (no, or any
// key) and then Esc (which ends a line being edited), in turn, so that no question can wait
// for ever; polls for a key find none.
#pragma once

#include <cstdio>

#include "platform/terminal.h"

namespace platform {

class UnattendedTerminal final : public Terminal {
public:
    void write(std::string_view) override {}
    void flush() override {}
    int read_byte(int timeout_ms) override;
    TermSize size() const override { return {}; }

private:
    bool escape_next_ = false;
    long answered_ = 0;
};

// Whether standard error is a terminal, where someone may watch a run's progress.
bool error_output_is_terminal();
// Whether standard input is a terminal, where someone may answer.
bool input_is_terminal();
// Whether standard output is a terminal, which can show the box-drawing characters.
bool output_is_terminal();

// Whether a stream goes to a terminal, which must be sent glyphs rather than CP437 bytes.
bool stream_is_terminal(std::FILE* f);

}  // namespace platform
