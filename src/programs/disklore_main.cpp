// disklore: the interactive cataloguer, and its commands for scripts.
#include <cstdio>

#include "cataloguer/batch.h"
#include "cataloguer/startup.h"
#include "platform/terminal.h"
#include "platform/tty_terminal.h"
#include "setup/command_line_help.h"

int main(int argc, char** argv) {
    if (setup::answer_version(argc, argv, "disklore", stdout) == 0) return 0;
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
