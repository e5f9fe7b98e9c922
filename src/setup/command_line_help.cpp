/*
 * Answers --help and --version through a status: 0 means the text was written, -1 leaves the
 * command line to the caller. The help function tries the version answer first, so one call covers
 * both options.
 */
#include "setup/command_line_help.h"

#include <string_view>

#include "config/program.h"

namespace setup {

int answer_version(int argc, char** argv, std::string_view name, std::FILE* out) {
    // The count is tested first, so argv[1] is read only when there is one argument.
    if (argc != 2 || std::string_view(argv[1]) != "--version") return -1;
    std::fprintf(out, "%.*s %s - %s\n", static_cast<int>(name.size()), name.data(),
                 config::VERSION_TEXT, config::RELEASE_DATE);
    return 0;
}

int answer_help_or_version(int argc, char** argv, const ProgramUsage& usage, std::FILE* out) {
    if (answer_version(argc, argv, usage.name, out) == 0) return 0;
    if (argc != 2) return -1;
    const std::string_view arg = argv[1];
    if (arg != "--help") return -1;
    std::fprintf(out, "%.*s - %.*s\n\n%.*s", static_cast<int>(usage.name.size()), usage.name.data(),
                 static_cast<int>(usage.summary.size()), usage.summary.data(),
                 static_cast<int>(usage.usage.size()), usage.usage.data());
    // The usage text must end in its own line feed; the one that starts this string then makes a
    // blank line.
    std::fprintf(out,
                 "\n  --help     show this text and exit\n"
                 "  --version  show the version and exit\n\n"
                 "Environment: DKLICNF, DKLIDIR (default configuration and database names),\n"
                 "DKLDISP (screen method), DKLDRIVES (what the drive letters are).\n"
                 "See the manual page %.*s(1).\n",
                 static_cast<int>(usage.name.size()), usage.name.data());
    return 0;
}

}  // namespace setup
