/*
 * Checks the answers by status and exact text. A helper builds an argv behind a fixed program
 * name, lets the function write to a temporary file and reads that back, so the tests compare
 * plain strings.
 */
#include "setup/command_line_help.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace setup {
namespace {

const ProgramUsage USAGE{"dktest", "does a test", "Usage: dktest [X]\n"};

// Runs the answer on a temporary stream: its status and what it wrote.
std::pair<int, std::string> answer(std::vector<std::string> args) {
    std::vector<char*> argv = {const_cast<char*>("dktest")};
    // The pointers refer into args, the helper's own copy, which outlives the call.
    for (auto& a : args) argv.push_back(a.data());
    std::FILE* out = std::tmpfile();
    const int status =
        answer_help_or_version(static_cast<int>(argv.size()), argv.data(), USAGE, out);
    std::string text(4096, '\0');
    // The stream stands at its end after the writing; without the rewind nothing would be read.
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return {status, text};
}

TEST(CommandLineHelp, VersionAndHelpAnswerAndEndTheProgram) {
    auto [status, text] = answer({"--version"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "dktest 5.33 - Sept. 4, 1994\n");

    std::tie(status, text) = answer({"--help"});
    EXPECT_EQ(status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(text.rfind("dktest - does a test\n\nUsage: dktest [X]\n", 0), 0u);
    EXPECT_NE(text.find("--version  show the version and exit"), std::string::npos);
    EXPECT_NE(text.find("dktest(1)"), std::string::npos);
}

// Anything else is the program's own command line: nothing is written.
TEST(CommandLineHelp, OtherArgumentsAreLeftToTheProgram) {
    // The empty list gives argc 1, and the two-argument cases give 3.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--helpx"}, {"CONFIG"}, {"--help", "more"}, {"*", "--version"}}) {
        auto [status, text] = answer(args);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(text, "");
    }
}

}  // namespace
}  // namespace setup
