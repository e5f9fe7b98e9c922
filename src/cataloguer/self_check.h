// The start-up check that the program's own file is whole.
#pragma once

#include <string>

namespace cataloguer {

// Checks an executable file: an ELF header, and a file long enough to hold the section table
// the header points to (a copy cut short by a bad disk or an interrupted transfer fails).
// Returns an empty text when the file is whole, else what is wrong with it.
std::string check_executable(const std::string& path);

// Checks the running program's file and reports a damaged one.
void check_program_file();

}  // namespace cataloguer
