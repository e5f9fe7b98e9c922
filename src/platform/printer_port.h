// Printer ports on Linux. DOS opens PRN, LPT1, LPT2, LPT3 and EPT as character devices; here
// DKLPORTS maps each of them to a pipe or a file, for example
//   DKLPORTS='PRN=|lpr,LPT2=/tmp/lpt2.txt'
// ("|command" is run by /bin/sh with the printout on its standard input; anything else is a
// file). A port not mapped there spools through `lpr` when it is on the PATH, else goes to a
// file named after the port in the current directory.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

struct PrinterTarget {
    bool pipe = false;
    std::string where;      // the command of a pipe, or the file's name
    bool fallback = false;  // not mapped and no lpr: the file named after the port
};

PrinterTarget printer_target(std::string_view port);

// True when an executable of that name is in a directory of PATH.
bool program_on_path(std::string_view name);

// A command that reads what is written to the stream. The command's error output is
// discarded, so that it cannot scribble over the full-screen display. While a pipe is open
// SIGPIPE is ignored, so that a command that ends early makes writes fail instead of killing
// the program. Nothing when the pipe could not be set up.
std::FILE* open_pipe(const std::string& command);

// The file a port is mapped to (a typed name, host_path.h), emptied and open for writing;
// nothing when it cannot be opened.
std::FILE* open_port_file(const std::string& name);

// Closes the pipe and waits for the command: 0 when the command ran and exited with status 0,
// 1 otherwise.
int close_pipe(std::FILE* pipe);

}  // namespace platform
