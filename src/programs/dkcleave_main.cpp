// dkcleave: splits a database into two.
#include <cstdio>

#include "platform/terminal.h"
#include "platform/tty_terminal.h"
#include "setup/command_line_help.h"
#include "utilities/cleave/dkcleave.h"

// Help and version are answered before the terminal is opened, so both still work when the output
// goes to a file or a pipe.
int main(int argc, char** argv) {
    const setup::ProgramUsage usage{
        "dkcleave", "splits a DISKLORE database into two by disks marked on a screen list",
        "Usage: dkcleave [CONFIG [INPUT [FIRST [SECOND]]]]\n"
        "  CONFIG  configuration file (default DISKLORE.CNF)\n"
        "  INPUT   database to split (default DISKLORE.DIR); = takes CONFIG's name with .DIR\n"
        "  FIRST   output for the unmarked disks (default 1ST_HALF.DIR beside INPUT)\n"
        "  SECOND  output for the marked disks (default 2ND_HALF.DIR beside INPUT)\n"
        "* keeps the default of a position; every name is offered for editing.\n"};
    // A status of zero or more means the question was answered and is the exit code; a negative
    // one lets the program go on.
    if (int status = setup::answer_help_or_version(argc, argv, usage, stdout); status >= 0)
        return status;
    platform::TtyTerminal tty;
    if (!tty.ok()) {
        std::fprintf(stderr, "dkcleave: standard input and output must be a terminal\n");
        return 1;
    }
    // Only the address is handed over, so tty must outlive the run; it does, as both share main's
    // scope.
    platform::set_terminal(&tty);
    return utilities::run_dkcleave(argc, argv);
}
