// dkcleave: splits a database file into two; the user marks the disks that go to the second.
#pragma once

namespace utilities {

// The whole program after the terminal is set up; returns the exit status: 0 when both
// outputs were written, 1 otherwise.
int run_dkcleave(int argc, char** argv);

}  // namespace utilities
