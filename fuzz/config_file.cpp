// Any bytes as a configuration file, read as "Load configuration file" reads it. Nothing may
// crash, hang or read outside the file; and when the file reads as a whole, saving what was
// read, reading that back and saving again must give the same bytes (a setting that does not
// survive its own file would change each time the program starts).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "config/program.h"
#include "setup/config_file.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/terminal.h"
#include "support/target_support.h"

namespace {

// Enter for every key: it ends every message and takes the name the save prompt offers.
fuzz_support::AnsweringTerminal terminal('\r');

// The files live in a directory of this run's own, gone when the run ends. The names are
// absolute: libFuzzer's own paths may be relative to the current directory.
char directory[] = "/tmp/dklfuzzcnfXXXXXX";
std::string input_name, saved_name;

void remove_directory() {
    std::filesystem::remove_all(directory);
}

void prepare() {
    platform::set_terminal(&terminal);
    console::select_screen_method(0);
    check(mkdtemp(directory) != nullptr);
    std::atexit(remove_directory);
    input_name = std::string(directory) + "/FUZZ.CNF";
    saved_name = std::string(directory) + "/SAVED.CNF";
}

std::string bytes_of(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int read_config(const std::string& name) {
    config::program.config_name = name;
    return setup::getconf(1);
}

std::string saved_config() {
    config::program.config_name = saved_name;
    check(setup::save_config() == 0);
    return bytes_of(saved_name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = (prepare(), true);
    (void)ready;
    config::settings = config::Settings{};
    for (std::string& macro : console::macros) macro.clear();
    {
        std::ofstream out(input_name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (read_config(input_name) != 0) return 0;

    const std::string first = saved_config();
    check(read_config(saved_name) == 0);
    check(saved_config() == first);
    return 0;
}
