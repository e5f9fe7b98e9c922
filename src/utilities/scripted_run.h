// The utilities from a script: when standard input is not a terminal and every file name is
// on the command line, a utility runs without the terminal. Nothing is shown and no banner
// pause is made; each name stands as given (the edits it is offered end as Enter would), the
// yes/no questions (overwrite an output, accept an extended output) take the answer of
// --yes (no without it), dkcleave's disks for the second output are those named by
// --second VOLUME... (names or patterns as the disk-name question takes them), and every
// message goes to standard error. Exit statuses are those of the interactive run. With
// standard input a terminal the command line is the interactive one, exactly as before.
#pragma once

#include <string>
#include <vector>

namespace utilities {

struct ScriptOptions {
    const char* program;  // "dkcleave"
    int names;            // file-name positions that a scripted run needs
    const char* usage;    // the positions, for the message when some are missing
    bool second_disks;    // --second is taken
};

struct RunChoice {
    enum Kind { INTERACTIVE, SCRIPTED, REFUSED } kind = INTERACTIVE;
    int status = 0;           // REFUSED: the exit status (the message is written)
    std::vector<char*> argv;  // SCRIPTED: the command line without its flags, then nullptr
};

// How to run `argv`: interactively (standard input is a terminal), scripted, or not at all.
RunChoice choose_run(int argc, char** argv, const ScriptOptions& options);

// For a SCRIPTED run, before the utility starts: the answers, the silent terminal, and
// messages to standard error as "PROGRAM: message".
void start_scripted_run(const char* program);

// A utility's start after its --help and --version: `run` from a script, or on the terminal
// (which both standard input and output must be), or refused; returns the exit status.
int run_utility(int argc, char** argv, const ScriptOptions& options, int (*run)(int, char**));

// The --second patterns of a scripted dkcleave run, blank-padded as the disk-name question
// pads them, which its marking takes instead of the screen.
extern std::vector<std::string> second_disks;

}  // namespace utilities
