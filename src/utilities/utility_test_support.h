// Running a utility as a user would, on the scripted terminal, in a directory of its own:
// the command line, the keys typed, the files it leaves.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/program.h"
#include "platform/drives.h"
#include "testing/replace_faults.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace utilities::test {

namespace fs = std::filesystem;

// A directory of its own, removed afterwards; the run's current directory meanwhile.
struct WorkDir {
    fs::path path;
    fs::path previous;
    WorkDir() {
        std::string pattern = (fs::temp_directory_path() / "dkutil-XXXXXX").string();
        path = mkdtemp(pattern.data());
        previous = fs::current_path();
        fs::current_path(path);
        platform::reset_drives();  // drive C: is the current directory
    }
    ~WorkDir() {
        fs::current_path(previous);
        fs::remove_all(path);
        platform::reset_drives();
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(const std::string& name) const { return fs::exists(path / name); }
    // Every file in the directory, by name.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// One run of a utility's program function with the given arguments after the program name.
// The configuration file is absent unless the test writes one, so its "not found" message
// takes the first key.
struct UtilityRun {
    testing_support::ScriptedConsole console;
    testing_support::ScopedEnv no_data_directory{"DKLIDIR", nullptr};
    testing_support::ScopedEnv no_config_name{"DKLICNF", nullptr};
    int status = -1;

    UtilityRun() {
        // The banner pause waits for the clock's seconds to change.
        testing_support::set_test_clock({2026, 12, 24, 10, 0, 0}, 1);
    }

    int operator()(int (*program)(int, char**), std::vector<std::string> args,
                   std::string_view keys) {
        console.term.keys(keys);
        console.term.end_is_ok = getenv("DK_DEBUG") != nullptr;
        std::vector<char*> argv = {const_cast<char*>("utility")};
        for (auto& a : args) argv.push_back(a.data());
        status = program(static_cast<int>(argv.size()), argv.data());
        return status;
    }
    // Everything the program wrote to the terminal.
    const std::string& output() const { return console.term.output(); }
    // Whether the text was shown, read as a user reads the screen: the renderer's cursor
    // moves and colours stand between words, so both sides are compared with every control
    // sequence, line break and run of blanks as one blank.
    bool said(std::string_view text) const {
        return flatten(output()).find(flatten(text)) != std::string::npos;
    }
    static std::string flatten(std::string_view s) {
        std::string out;
        auto blank = [&] {
            if (!out.empty() && out.back() != ' ') out += ' ';
        };
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '\033' && i + 1 < s.size() && s[i + 1] == '[') {
                i += 2;
                while (i < s.size() && !(s[i] >= '@' && s[i] <= '~')) ++i;
                blank();
            } else if (c == ' ' || c == '\n' || c == '\r') {
                blank();
            } else {
                out += c;
            }
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && out.front() == ' ') out.erase(0, 1);
        return out;
    }
    bool keys_left() const { return console.term.input_left(); }
};

// Runs `program` once as it succeeds (`keys`), counting its output's writes, then again with
// each of them failing in turn, full disk and short write (`failing_keys`): each such run is a
// write error and leaves only the files `left` in `dir`.
inline void expect_every_failing_write_is_a_write_error(
    int (*program)(int, char**), const std::vector<std::string>& args, std::string_view keys,
    std::string_view failing_keys, const WorkDir& dir, const std::vector<std::string>& left) {
    using testing_support::ReplaceCall;
    int writes = 0;
    {
        UtilityRun run;  // first: a fresh run's state puts the real calls back
        testing_support::ReplaceFaults faults;
        ASSERT_EQ(run(program, args, keys), 0);
        writes = faults.count(ReplaceCall::WRITE);
    }
    ASSERT_GE(writes, 1);
    for (const std::string& name : dir.files())
        if (std::find(left.begin(), left.end(), name) == left.end()) fs::remove(dir.path / name);
    for (int n = 1; n <= writes; ++n) {
        for (bool short_write : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (short_write ? " short" : ""));
            UtilityRun run;
            testing_support::ReplaceFaults faults;
            faults.fail(ReplaceCall::WRITE, n, ENOSPC, short_write);
            EXPECT_EQ(run(program, args, failing_keys), 1);
            EXPECT_TRUE(faults.fired());
            EXPECT_TRUE(run.said("Error writing output file"));
            EXPECT_FALSE(run.said("Error closing output file"));
            EXPECT_FALSE(run.said("Error positioning to patch number of files"));
            EXPECT_EQ(dir.files(), left);
        }
    }
}

}  // namespace utilities::test
