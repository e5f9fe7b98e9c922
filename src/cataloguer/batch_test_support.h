// For the tests of the commands for scripts: the built program run in a directory, as a
// script runs it, with what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace cataloguer::test_support {

struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string program_output(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// disklore with `args` (as a shell reads them) in `dir`, standard input from /dev/null.
inline Outcome run_disklore(const std::string& dir, const std::string& args) {
    const std::string command =
        "cd '" + dir + "' && '" DISKLORE_PROGRAM "' " + args + " >out.txt 2>err.txt </dev/null";
    Outcome o;
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = program_output(dir + "/out.txt");
    o.err = program_output(dir + "/err.txt");
    return o;
}

}  // namespace cataloguer::test_support
