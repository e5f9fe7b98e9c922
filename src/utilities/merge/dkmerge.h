// dkmerge: merges two database files into a new one, reports volume names that occur more
// than once, and can give the files of each input a common category.
#pragma once

namespace utilities {

// The whole program after the terminal is set up; returns the exit status: 0 when the merged
// database was written, 1 otherwise.
int run_dkmerge(int argc, char** argv);

}  // namespace utilities
