// dkstamp: copies a database file into a new one with the ".ID" entries it lacks, so that
// its disks and subdirectories can carry comments and categories.
#pragma once

#include <cstdint>

namespace utilities {

// The whole program after the terminal is set up; returns the exit status: 0 when the new
// database was written, 1 otherwise.
int run_dkstamp(int argc, char** argv);

// A standard database holds at most this many files.
constexpr uint32_t STANDARD_FILE_LIMIT = 16384;

}  // namespace utilities
