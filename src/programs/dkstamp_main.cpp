// dkstamp: adds the ".ID" entries a database lacks.
#include <cstdio>

#include "platform/terminal.h"
#include "platform/tty_terminal.h"
#include "setup/command_line_help.h"
#include "utilities/stamp/dkstamp.h"

// Asking for help must not depend on a terminal, so that question is settled before one is opened.
int main(int argc, char** argv) {
    const setup::ProgramUsage usage{
        "dkstamp", "adds .ID entries to a DISKLORE database, in a new file",
        "Usage: dkstamp [CONFIG [INPUT]]\n"
        "  CONFIG  configuration file (default DISKLORE.CNF); * keeps the default\n"
        "  INPUT   database to copy (default DISKLORE.DIR); asked for when not given\n"
        "The name of the new database is asked for (default ID-ADDED beside the input).\n"};
    // The status doubles as a flag: negative means carry on, anything else is returned to the
    // shell.
    if (int status = setup::answer_help_or_version(argc, argv, usage, stdout); status >= 0)
        return status;
    platform::TtyTerminal tty;
    if (!tty.ok()) {
        std::fprintf(stderr, "dkstamp: standard input and output must be a terminal\n");
        return 1;
    }
    // Set before run_dkstamp, which asks for names on the screen; tty lives until main returns.
    platform::set_terminal(&tty);
    return utilities::run_dkstamp(argc, argv);
}
