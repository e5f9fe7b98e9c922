// dkcleave: splits a database into two.
#include <cstdio>

#include "setup/command_line_help.h"
#include "utilities/cleave/dkcleave.h"
#include "utilities/scripted_run.h"

// Help and version are answered before the configuration or a database is touched; the real work
// is run_dkcleave, which the shared runner calls.
int main(int argc, char** argv) {
    const setup::ProgramUsage usage{
        "dkcleave", "splits a DISKLORE database into two by disks marked on a screen list",
        "Usage: dkcleave [CONFIG [INPUT [FIRST [SECOND]]]]\n"
        "  CONFIG  configuration file (default DISKLORE.CNF)\n"
        "  INPUT   database to split (default DISKLORE.DIR); = takes CONFIG's name with .DIR\n"
        "  FIRST   output for the unmarked disks (default 1ST_HALF.DIR beside INPUT)\n"
        "  SECOND  output for the marked disks (default 2ND_HALF.DIR beside INPUT)\n"
        "* keeps the default of a position; every name is offered for editing.\n"
        "Without a terminal (standard input not one) give all four names; --second VOLUME...\n"
        "  names the disks for SECOND (patterns such as 'GAME*'), --yes answers yes.\n"};
    // A negative status means that neither was asked for and the program goes on; zero or more is
    // the exit status.
    if (int status = setup::answer_help_or_version(argc, argv, usage, stdout); status >= 0)
        return status;
    // The four names of the usage line are the ones a run without a terminal has to give; the text
    // beside the 4 spells them out.
    return utilities::run_utility(
        argc, argv, {"dkcleave", 4, "CONFIG INPUT FIRST SECOND [--second VOLUME...] [--yes]", true},
        utilities::run_dkcleave);
}
