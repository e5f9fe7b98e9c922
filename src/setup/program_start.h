// What every program of the suite does before its own work: the screen, the banner and its
// pause, Ctrl-Break, the keyboard macros and the hooks the console cannot reach by itself,
// then the settings with the configuration file.
#pragma once

#include <optional>
#include <string>

namespace setup {

struct ProgramStart {
    void (*show_banner)();  // the program's name, version and edition, on the cleared screen
    // What Tab opens in the file-name prompts.
    int (*file_picker)(std::string& name, int capacity) = nullptr;
};

// The critical-error answer from the DOS version, DOS Ctrl-Break checking off (restored at
// exit), the screen method, the banner and its pause, the Ctrl-Break handler, empty keyboard
// macros, and the console's hooks (the file picker, saving the configuration from the macro
// editor).
void start_program(const ProgramStart& start);

// The banner stays for between one and two seconds: until the clock's seconds have been seen
// to change three times, the first reading counting as a change.
void banner_pause();

// The configuration and database names every program starts from: DKLICNF and DKLIDIR
// merged over the current directory (`cwd`, with a separator added; none when it could not be
// determined, which is said), missing parts from DISKLORE.CNF and DISKLORE.DIR. Returns the
// directory as used, separator included (empty when unknown).
std::string default_file_names(std::optional<std::string> cwd);

// Every setting to its default (the size limits by free memory), the screen cleared, and the
// configuration file read without asking its name. Returns what reading the file returned: 0,
// or 1 when it could not be read.
int read_settings();

}  // namespace setup
