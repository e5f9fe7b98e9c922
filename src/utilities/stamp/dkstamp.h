// dkstamp: copies a database file into a new one with the ".ID" entries it lacks, so that
// its disks and subdirectories can carry comments and categories.
#pragma once

namespace utilities {

// The whole program after the terminal is set up; returns the exit status: 0 when the new
// database was written, 1 otherwise.
int run_dkstamp(int argc, char** argv);

}  // namespace utilities
