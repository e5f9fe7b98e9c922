// --help and --version, which every program of the suite answers on standard output without
// touching the terminal, so that they work from scripts and package tools.
#pragma once

#include <cstdio>
#include <string_view>

namespace setup {

struct ProgramUsage {
    std::string_view name;     // "dkstamp"
    std::string_view summary;  // one line: what the program does
    std::string_view usage;    // the command-line forms and what each argument is
};

// When the only argument is --version, writes "NAME 5.33 - Sept. 4, 1994" to `out` and returns 0;
// otherwise returns -1 and writes nothing.
int answer_version(int argc, char** argv, std::string_view name, std::FILE* out);

// When the only argument is --help or --version, writes the answer to `out` and returns 0
// (the exit status); otherwise returns -1 and writes nothing.
int answer_help_or_version(int argc, char** argv, const ProgramUsage& usage, std::FILE* out);

}  // namespace setup
