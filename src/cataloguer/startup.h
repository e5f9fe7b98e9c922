// The cataloguer's start-up, main loop and the commands that leave it: quit, the shell and
// the banner.
#pragma once

#include <optional>
#include <string>

namespace cataloguer {

// Runs the cataloguer; returns only through the exit commands (which end the process).
int run_disklore(int argc, char** argv);

// What start-up and the main-menu check remember for the rest of the run.
struct StartupState {
    bool prompt_changed = false;        // the shell's prompt is changed once a run
    bool no_database_reported = false;  // "No database loaded" is said once a run
    bool integrity_checked = false;
};
extern StartupState startup_state;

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

}  // namespace cataloguer
