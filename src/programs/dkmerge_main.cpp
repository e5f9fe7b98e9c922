// dkmerge: merges two databases into a new one.
#include <cstdio>

#include "setup/command_line_help.h"
#include "utilities/merge/dkmerge.h"
#include "utilities/scripted_run.h"

// Differs from the other utilities in taking two inputs and optional categories; the merge itself
// is run_dkmerge, called through the shared runner.
int main(int argc, char** argv) {
    const setup::ProgramUsage usage{
        "dkmerge", "merges two DISKLORE databases into a new one",
        "Usage: dkmerge [CONFIG [FIRST [SECOND [OUTPUT [CATEGORY1 [CATEGORY2]]]]]]\n"
        "  CONFIG     configuration file (default DISKLORE.CNF)\n"
        "  FIRST      first input database; its disks come first\n"
        "  SECOND     second input database\n"
        "  OUTPUT     the merged database (default MERGED.DIR)\n"
        "  CATEGORY1  category for every record of FIRST that has none; - for none\n"
        "  CATEGORY2  the same for SECOND\n"
        "* keeps the default of a file position; what is not given is asked for.\n"
        "Without a terminal (standard input not one) give CONFIG to OUTPUT; --yes answers yes\n"
        "  (overwriting OUTPUT, an extended output); no CATEGORY given means none.\n"};
    // Zero or more means that help or version was dealt with and is the exit status; a negative
    // value lets the merge start.
    if (int status = setup::answer_help_or_version(argc, argv, usage, stdout); status >= 0)
        return status;
    // Four names are needed without a terminal, CONFIG to OUTPUT; the two categories come after
    // them and may be left out, which means none.
    return utilities::run_utility(
        argc, argv,
        {"dkmerge", 4, "CONFIG FIRST SECOND OUTPUT [CATEGORY1 [CATEGORY2]] [--yes]", false},
        utilities::run_dkmerge);
}
