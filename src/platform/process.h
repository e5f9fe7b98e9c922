// Running the command processor for "Push to DOS", the working directory, and setting
// environment variables that a child inherits.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Runs `program` with its own name as the only argument and waits for it. Returns false when
// it could not be started.
bool run_and_wait(const std::string& program);

// The current directory, none when it cannot be determined.
std::optional<std::string> current_directory();

// The file the running program was loaded from, none when the system cannot tell.
std::optional<std::string> program_file();

void set_env(const char* name, const std::string& value);

// Sleeps without using the CPU (the banner pause reads the clock between naps).
void nap(int milliseconds);

}  // namespace platform
