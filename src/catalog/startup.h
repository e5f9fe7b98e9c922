// The cataloguer's start-up, main loop and the commands that leave it: quit, the shell and
// the banner.
#pragma once

#include <optional>
#include <string>

namespace catalog {

// Runs the cataloguer; returns only through the exit commands (which end the process).
int run_disklore(int argc, char** argv);

void show_banner();
void quit(int quick);
void push_to_dos();
void menu_check();

// The file names from the current directory (none when it is unknown), the environment and
// the command line.
void choose_file_names(int argc, char** argv, std::optional<std::string> cwd);

// The date question at start: ends the program when the date is before 1994 and the user
// does not want to go on.
void check_date();

}  // namespace catalog
