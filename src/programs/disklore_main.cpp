// disklore: the interactive cataloguer.
#include <cstdio>

#include "cataloguer/startup.h"
#include "platform/terminal.h"
#include "platform/tty_terminal.h"
#include "setup/command_line_help.h"

int main(int argc, char** argv) {
    const setup::ProgramUsage usage{
        "disklore", "catalogues the contents of disks in one database",
        "Usage: disklore [CONFIG [DATABASE]]\n"
        "  CONFIG    configuration file (default DISKLORE.CNF); * keeps the default\n"
        "  DATABASE  database loaded at start without asking; = or - takes CONFIG's name\n"
        "            with .DIR\n"};
    if (int status = setup::answer_help_or_version(argc, argv, usage, stdout); status >= 0)
        return status;
    platform::TtyTerminal tty;
    if (!tty.ok()) {
        std::fprintf(stderr, "disklore: standard input and output must be a terminal\n");
        return 1;
    }
    platform::set_terminal(&tty);
    return cataloguer::run_disklore(argc, argv);
}
