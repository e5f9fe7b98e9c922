/*
 * Takes the process from its command line to the main menu and out again. run_disklore sets the
 * program up, checks the date, settles the file names, installs the menu hooks and then reopens
 * the main menu in an endless loop, so the process ends through std::exit, as in quit or after a
 * refused date question. menu_check and push_to_dos share startup_state, whose flags keep their
 * once-a-run steps from repeating.
 */
#include "cataloguer/startup.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "cataloguer/commands.h"
#include "cataloguer/main_menus.h"
#include "common/memory_limits.h"
#include "common/program_state.h"
#include "config/program.h"
#include "cataloguer/self_check.h"
#include "cataloguer/shell_prompt.h"
#include "common/file_names.h"
#include "setup/config_menus.h"
#include "setup/program_start.h"
#include "cataloguer/init_settings.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/tty_terminal.h"
#include "select/file_picker.h"
#include "comments/addcom.h"
#include "indexing/index_disk.h"

namespace cataloguer {


using namespace catalog;  // the model this application is built on
using catalog::catalog;
using config::program;
using config::VERSION_TEXT;
using config::RELEASE_DATE;
using config::EDITION_TEXT;

StartupState startup_state;
const common::StateReset reset_startup_state{[] { startup_state = StartupState{}; }};

using namespace console;
using config::settings;

namespace {

bool via_dos() { return settings.dos_calls_for_prompts != 0; }

}  // namespace

void check_date() {
    platform::DateTime t = platform::now();
    // Years count from 1900: 2000 is stored as 100 and passes the test below, while 1993 gives 93
    // and brings up the question.
    program.today = {t.year - 1900, t.month, t.day};
    if (program.today.year >= 94) return;
    beep();
    put_prompt(
        "You have not initialized the date properly.  This will mess up the\n"
        "date indexed field if you add a new disk to the database, as well\n"
        "as giving an incorrect creation date for any volume labels written.\n\n\n"
        "Do you want to continue? ");
    if (ask_yes_no(0)) return;
    restore_screen();
    std::exit(1);
}

void choose_file_names(int argc, char** argv, std::optional<std::string> cwd) {
    setup::default_file_names(std::move(cwd));

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i > 2) {
            // Waits for a key: the screen is cleared for what comes next.
            hit_any_key("Extra command line parameter(s) starting with " + arg + " ignored",
                        HIT_NO_BEEP);
            break;
        }
        // Set before * and = are looked at, so a second argument that leaves the name alone still
        // sets it.
        if (i == 2) program.no_prompt = true;
        if (arg == "*") continue;
        if (arg == "=" || arg == "-") {
            if (i == 2) program.database_name = common::merge_file_name(".DIR", program.config_name);
            continue;
        }
        std::string& name = i == 1 ? program.config_name : program.database_name;
        name = common::build_file_name(arg, name, i == 1 ? "DISKLORE.CNF" : "DISKLORE.DIR");
    }
}

void show_banner() {
    put_strings(via_dos(), {"\nDISKLORE disk indexing program version ", VERSION_TEXT, " - ",
                            RELEASE_DATE, "\n", EDITION_TEXT, "\n"});
    if (screen.screen_method == config::METHOD_DOS && settings.screen_height > 24)
        put_text("If you see garbage characters below, see the overview section of the manual.\n\n",
                 DEST_SCREEN);
}

// Run through the menu_status_check hook. The first two checks set their flag before they report
// and are done once a run; the memory warning comes back at each call while memory is short.
void menu_check() {
    if (settings.integrity_check && !startup_state.integrity_checked) {
        startup_state.integrity_checked = true;
        check_program_file();
    }
    if (!startup_state.no_database_reported && catalog.nv == 0) {
        startup_state.no_database_reported = true;
        hit_any_key("No database loaded", HIT_NO_BEEP | HIT_NO_WAIT);
    }
    long free_bytes = platform::free_memory();
    if (free_bytes < common::ALMOST_OUT_OF_MEMORY_BYTES) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Warning, only %ld bytes of memory left", free_bytes);
        hit_any_key(buf, HIT_LAST_LINE | HIT_NO_BEEP | HIT_NO_WAIT);
    }
    user_break = 0;
}

void quit(int quick) {
    // A catalog without disks has nothing to save, so it brings no warning even when marked
    // modified.
    bool unsaved = catalog.modified && catalog.nv > 0;
    if (!(quick && !unsaved)) {
        if (unsaved) hit_any_key("Warning: in-memory data has not been saved to disk\n", HIT_NO_WAIT);
        hit_any_key("\nReturn to DOS? ", HIT_NO_BEEP | HIT_NO_WAIT);
        // The argument is the answer Enter gives: no while data is unsaved, yes otherwise. A no
        // goes back to the caller with the program still running.
        if (!ask_yes_no(unsaved ? 0 : 1)) return;
    }
    restore_screen();
    std::exit(0);
}

void push_to_dos() {
    // COMSPEC names the command processor as on DOS; a Linux user's own shell comes next.
    std::string shell = platform::get_env("COMSPEC")
                            .value_or(platform::get_env("SHELL").value_or("/bin/sh"));
    restore_screen();
    // The change stays in this process's environment, so a second pass would put the hint in
    // twice. A PROMPT of $p$g becomes the hint, $_ (a line break to a DOS processor) and $p$g.
    if (settings.change_dos_prompt && !startup_state.prompt_changed) {
        std::string old = platform::get_env("PROMPT").value_or("$n$g");
        platform::set_env("PROMPT", "type EXIT to return to Disklore$_" + old);
        set_shell_prompt(shell);
        startup_state.prompt_changed = true;
    }
    // Linux shells know the command only in lower case.
    std::fputs("\nLoading secondary command processor, type exit to return to DISKLORE\n", stdout);
    // The text may still sit in this process's buffer; without the flush it could appear after the
    // shell's own output.
    std::fflush(stdout);
    bool ran = platform::run_and_wait(shell);
    // Takes back the screen given up by restore_screen, before an error message has to be drawn on
    // it.
    select_screen_method(settings.screen_method_setting);
    if (!ran) {
        hit_any_key("Error executing program or unable to load ", HIT_LAST_LINE | HIT_NO_BEEP | HIT_NO_WAIT);
        // Continues the row begun by the message above, and it is this call that waits for the
        // key.
        hit_any_key(shell, HIT_NO_BEEP | HIT_STAY);
    }
    set_console_mode(1);
    dos_break_checking(1);
}

int run_disklore(int argc, char** argv) {
    catalog.nf = catalog.nv = 0;
    catalog.modified = false;
    setup::start_program({show_banner, selection::selwin});
    indexing::comment_editor = comments::addcom;
    check_date();

    choose_file_names(argc, argv, platform::current_directory());
    // Both hooks are set before either menu_loop call, so the limits menu has them too.
    menu_status_check = menu_check;
    command_dispatcher = do_command;

    // Memory too short for the limits, and the user stays: let the limits be lowered first.
    if (init_settings(0) != 0) menu_loop(setup::size_limits_menu, 0);
    for (;;) menu_loop(main_menu, 1);
}

}  // namespace cataloguer
