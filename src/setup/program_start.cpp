/*
 * Takes a program from launch to loaded settings. start_program prepares the console and its
 * hooks, default_file_names stores two paths in config::program, and read_settings sets the
 * defaults and then loads the configuration. The names must be set before read_settings, because
 * getconf(1) does not ask for one.
 */
#include "setup/program_start.h"

#include <cstdlib>

#include "common/file_names.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/tty_terminal.h"
#include "setup/config_file.h"

namespace setup {

namespace {

void restore_break_checking() {
    console::dos_break_checking(2);
}

}  // namespace

void banner_pause() {
    int changes = 0;
    int last = -1;
    while (changes < 3) {
        int s = platform::now().second;
        if (s != last) {
            ++changes;
            last = s;
        }
        if (changes < 3) platform::nap(20);
    }
}

void start_program(const ProgramStart& start) {
    // Integer division leaves the major version: 330 gives 3 and so the answer 3, while 211 gives
    // 2 and so 0.
    config::program.critical_answer = platform::dos.version / 100 > 2 ? 3 : 0;
    console::dos_break_checking(0);
    std::atexit(restore_break_checking);

    console::select_screen_method(-1);
    console::clear_screen(console::DEST_SCREEN);
    start.show_banner();
    console::present_screen();
    if (!console::scripted_run.active) banner_pause();  // no one is there to read it
    platform::install_break_handler(console::ctrl_break_handler);

    console::keyboard_macros(0);
    console::file_picker = start.file_picker;
    // The macro editor offers to save them; the configuration file sits above the console.
    console::save_configuration = save_config;
}

std::string default_file_names(std::optional<std::string> cwd) {
    // empty() is tested before back(), which is undefined on an empty string.
    if (!cwd) {
        console::hit_any_key("Unable to determine current working directory", 0);
    } else if (cwd->empty() || (cwd->back() != '/' && cwd->back() != '\\')) {
        *cwd += '/';
    }
    config::program.config_name =
        common::build_file_name(platform::get_env("DKLICNF"), cwd, "DISKLORE.CNF");
    config::program.database_name =
        common::build_file_name(platform::get_env("DKLIDIR"), cwd, "DISKLORE.DIR");
    return cwd.value_or("");
}

int read_settings() {
    // Defaults go in first; set after getconf, they would overwrite what it read.
    config::set_default_settings(platform::free_memory());
    console::clear_screen(console::DEST_SCREEN);
    return getconf(1);
}

}  // namespace setup
