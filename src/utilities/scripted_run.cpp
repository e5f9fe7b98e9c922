/*
 * Picks between an interactive and a scripted run by whether standard input is a terminal, then
 * starts the utility on the matching terminal object. choose_run parses the flags into answer_yes
 * and second_disks, which outlive the call; start_scripted_run then copies the answer into the
 * console's state, so it has to come after choose_run.
 */
#include "utilities/scripted_run.h"

#include <cstdio>
#include <string_view>

#include "common/program_state.h"
#include "common/text.h"
#include "config/program.h"
#include "console/prompts.h"
#include "platform/terminal.h"
#include "platform/tty_terminal.h"
#include "platform/unattended_terminal.h"
#include "select/file_match.h"

namespace utilities {

std::vector<std::string> second_disks;

namespace {

const char* program_name = "";
bool answer_yes = false;

// choose_run appends to second_disks, so without this reset a later run in the same process would
// also carry the patterns of the one before.
const common::StateReset reset_scripted_run{[] {
    second_disks.clear();
    answer_yes = false;
}};

// Newlines become blanks so that a message takes one line: "\nA\nB" is printed as "PROGRAM: A B".
// A message of nothing but blanks and newlines prints nothing.
void to_standard_error(std::string_view message) {
    std::string m(message);
    for (char& c : m)
        if (c == '\n') c = ' ';
    common::trim_blanks(m);
    const std::size_t start = m.find_first_not_of(' ');
    if (start != std::string::npos)
        std::fprintf(stderr, "%s: %s\n", program_name, m.c_str() + start);
}

}  // namespace

RunChoice choose_run(int argc, char** argv, const ScriptOptions& options) {
    RunChoice choice;
    if (platform::input_is_terminal()) return choice;
    choice.argv.push_back(argv[0]);
    int names = 0;
    bool in_second = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--yes") {
            answer_yes = true;
            // Ends the volume list, so in "--second GAMES --yes A.DIR" the last word counts as a
            // file name.
            in_second = false;
        } else if (arg == "--second" && options.second_disks) {
            in_second = true;
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "%s: unknown option %s\n", options.program, argv[i]);
            choice.kind = RunChoice::REFUSED;
            choice.status = 2;
            return choice;
        } else if (in_second) {
            std::string typed(arg);
            for (char& c : typed) c = common::upper_ascii(c);
            second_disks.push_back(selection::volume_pattern(typed));
        } else {
            choice.argv.push_back(argv[i]);
            ++names;
        }
    }
    // Too few names are refused here; extra ones stay in choice.argv for the utility to deal with.
    if (names < options.names) {
        std::fprintf(stderr, "%s: without a terminal every name must be on the command line: %s\n",
                     options.program, options.usage);
        choice.kind = RunChoice::REFUSED;
        choice.status = 2;
        return choice;
    }
    choice.argv.push_back(nullptr);
    choice.kind = RunChoice::SCRIPTED;
    return choice;
}

void start_scripted_run(const char* program) {
    // Static because the terminal is still in use after this function returns.
    static platform::UnattendedTerminal terminal;
    platform::set_terminal(&terminal);
    program_name = program;
    config::program.unattended = true;
    console::message_sink = to_standard_error;
    console::scripted_run.active = true;
    console::scripted_run.yes = answer_yes;
}

int run_utility(int argc, char** argv, const ScriptOptions& options, int (*run)(int, char**)) {
    RunChoice choice = choose_run(argc, argv, options);
    if (choice.kind == RunChoice::REFUSED) return choice.status;
    if (choice.kind == RunChoice::SCRIPTED) {
        start_scripted_run(options.program);
        // The closing nullptr is not counted: three names make a vector of five and an argc of 4.
        return run(static_cast<int>(choice.argv.size()) - 1, choice.argv.data());
    }
    platform::TtyTerminal tty;
    if (!tty.ok()) {
        std::fprintf(stderr, "%s: standard input and output must be a terminal\n", options.program);
        return 1;
    }
    platform::set_terminal(&tty);
    return run(argc, argv);
}

}  // namespace utilities
