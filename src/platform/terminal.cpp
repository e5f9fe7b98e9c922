#include "platform/terminal.h"

#include "common/program_state.h"

#include <string>

namespace platform {
namespace {

// Until a program installs a terminal, output is discarded and input is at its end, so that
// code run outside a terminal can never block.
class NullTerminal final : public Terminal {
public:
    void write(std::string_view) override {}
    void flush() override {}
    int read_byte(int) override { return READ_CLOSED; }
    TermSize size() const override { return {}; }
};

NullTerminal null_terminal;
Terminal* current = &null_terminal;
const common::StateReset reset_terminal{[] { current = &null_terminal; }};

}  // namespace

Terminal& terminal() { return *current; }
void set_terminal(Terminal* t) { current = t ? t : &null_terminal; }

}  // namespace platform
