// dkstamp: adds the ".ID" entries a database lacks.
#include <cstdio>

#include "setup/command_line_help.h"
#include "utilities/scripted_run.h"
#include "utilities/stamp/dkstamp.h"

// The command line names the input alone; the output name is asked for, or is ID-ADDED beside the
// input when there is no terminal.
int main(int argc, char** argv) {
    const setup::ProgramUsage usage{
        "dkstamp", "adds .ID entries to a DISKLORE database, in a new file",
        "Usage: dkstamp [CONFIG [INPUT]]\n"
        "  CONFIG  configuration file (default DISKLORE.CNF); * keeps the default\n"
        "  INPUT   database to copy (default DISKLORE.DIR); asked for when not given\n"
        "The name of the new database is asked for (default ID-ADDED beside the input).\n"
        "Without a terminal (standard input not one) give both names; the output is\n"
        "  ID-ADDED beside INPUT, and --yes answers yes to overwriting it.\n"};
    // A negative status is the sign to go on; otherwise it is the exit status.
    if (int status = setup::answer_help_or_version(argc, argv, usage, stdout); status >= 0)
        return status;
    // Two names are enough without a terminal, as the output has a fixed name there.
    return utilities::run_utility(
        argc, argv,
        {"dkstamp", 2, "CONFIG INPUT [--yes] (the output is ID-ADDED beside INPUT)", false},
        utilities::run_dkstamp);
}
