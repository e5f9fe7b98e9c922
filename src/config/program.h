// Program-wide values of the cataloguer that many commands read: the current file names, the
// date read at start, and the version texts. Written by start-up and by the commands that
// change the file names.
#pragma once

#include <cstdint>
#include <string>

namespace config {

constexpr const char* VERSION_TEXT = "5.33";
constexpr const char* RELEASE_DATE = "Sept. 4, 1994";
constexpr const char* EDITION_TEXT = "Standard version for most MS/PC-DOS machines";

struct Today {
    int year = 0;  // year - 1900
    int month = 1;
    int day = 1;
};

struct ProgramState {
    std::string config_name = "DISKLORE.CNF";
    std::string database_name = "DISKLORE.DIR";
    bool no_prompt = false;  // the start-up load takes database_name without asking
    // A batch run from the command line: the save takes database_name without asking, and no
    // one is there to confirm replacing it.
    bool unattended = false;
    // A save in the extended variant, which older programs cannot read, needs no question:
    // the user agreed to one in this run, or an extended file was loaded.
    bool extended_save_accepted = false;
    int critical_answer = 3;
    // The host path of a database file that was found but could not be loaded in this run;
    // the first save over it asks before replacing it. Empty when there is none.
    std::string unread_database;
    Today today;
};

extern ProgramState program;

// The date read at start as a DOS packed date.
uint16_t today_packed();

}  // namespace config
