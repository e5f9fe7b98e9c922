#include "setup/program_start.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/program.h"
#include "console/keyboard.h"
#include "setup/config_file.h"
#include "testing/scripted_terminal.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// The macro editor saves through the hook the start-up installs: the file written is a
// configuration file that gives the changed macro back.
TEST(ProgramStartHooks, MacroEditorSavesTheConfigurationFile) {
    std::string pattern = (fs::temp_directory_path() / "disklore-start-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    testing_support::ScriptedConsole c;
    config::program.config_name = (dir / "DISKLORE.CNF").string();
    console::save_configuration = save_config;

    c.term.keys("<Alt-C>cd \\games<Enter>xy<Enter>");
    console::keyboard_macros(1);
    EXPECT_FALSE(c.term.input_left());
    std::ifstream in(config::program.config_name, std::ios::binary);
    ASSERT_TRUE(in);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.substr(0, 10), "DKLCONfig\n");
    for (auto& m : console::macros) m.clear();
    EXPECT_EQ(getconf(1), 0);
    EXPECT_EQ(console::macros[2], "cd \\games");

    fs::remove_all(dir);
}

}  // namespace
}  // namespace setup
