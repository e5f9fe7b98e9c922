// disklore: the interactive cataloguer, and its commands for scripts.
#include <cstdio>
#include <new>

#include "cataloguer/batch.h"
#include "cataloguer/startup.h"
#include "platform/terminal.h"
#include "platform/tty_terminal.h"
#include "setup/command_line_help.h"

namespace {

int run(int argc, char** argv) {
    // The commands for scripts run without the terminal.
    if (cataloguer::is_batch_command(argc, argv)) return cataloguer::run_batch(argc, argv);
    platform::TtyTerminal tty;
    if (!tty.ok()) {
        std::fprintf(stderr, "disklore: standard input and output must be a terminal\n");
        return 1;
    }
    platform::set_terminal(&tty);
    return cataloguer::run_disklore(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    if (setup::answer_version(argc, argv, "disklore", stdout) == 0) return 0;
    // An extended catalogue grows in the machine's memory, and a load that runs out says so
    // itself; anything else that runs out ends the program here, the terminal restored by
    // then, instead of aborting.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("disklore: Not enough memory\n", stderr);
        return 1;
    }
}
