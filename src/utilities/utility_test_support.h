// Running a utility as a user would, on the scripted terminal, in a directory of its own:
// the command line, the keys typed, the files it leaves.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/program.h"
#include "platform/drives.h"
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

}  // namespace utilities::test
