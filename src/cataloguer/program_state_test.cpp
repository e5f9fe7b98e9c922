// The one reset of program state reaches every room's variables, hooks and caches: each
// value below is changed as a run would change it, and the reset puts it back as a fresh run
// finds it.
#include "common/program_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "cataloguer/main_menus.h"
#include "cataloguer/startup.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/menu.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "console/spec_list_editor.h"
#include "extract/archive_members.h"
#include "indexing/directory_walk.h"
#include "indexing/index_disk.h"
#include "output/output.h"
#include "platform/critical_error.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/monotonic_clock.h"
#include "platform/safe_replace.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "report/disk_order.h"
#include "report/printer_definition.h"
#include "select/disk_selection.h"
#include "select/file_match.h"
#include "select/sorting.h"
#include "setup/config_menus.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace {

int dispatch(int, int) { return 0; }
void check_status() {}
int pick(std::string&, int) { return 0; }
void sink(std::string_view) {}
int save() { return 0; }
void edit_comment(int) {}
int read_member(std::string_view, std::vector<uint8_t>&, bool&) { return 0; }
int fail_unlink(const char*) { return -1; }
platform::DateTime fixed_clock() { return {1999, 9, 9, 9, 9, 9}; }
uint64_t fixed_monotonic_clock() { return 7; }

// State added to the reset needs a line on each side of the second call: an assignment of
// something other than its fresh value, then the check. With an assignment equal to the fresh
// value, the check would pass even if the reset skipped that variable.
TEST(ResetProgramState, PutsEveryVariableHookAndCacheBackAsAFreshRunFindsThem) {
    testing_support::DriveMap no_drives("");
    // Brings the process to a known state first, since the starting values below are taken from
    // it.
    common::reset_program_state();
    const uint8_t main_start = cataloguer::main_menu[0].bar_offset;
    const uint8_t printer_start = setup::printer_menu[0].bar_offset;
    // Copied before the table entry is overwritten below; afterwards the original pointer could no
    // longer be read from the table.
    const auto real_unlink = platform::replace_calls.unlink;
    // Local to the test, so it outlives the second reset and its address is still that of a live
    // object when compared at the end.
    testing_support::ScriptedTerminal term;

    config::settings.date_style = 3;
    config::program.database_name = "C:\\OTHER.DIR";
    catalog::catalog.nv = 5;
    selection::selection.count = 4;
    cataloguer::startup_state.no_database_reported = true;
    // One more than the start differs from it whatever the start is: 255 would wrap to 0. The sum
    // is an int, hence the cast.
    cataloguer::main_menu[0].bar_offset = static_cast<uint8_t>(main_start + 1);
    setup::printer_menu[0].bar_offset = static_cast<uint8_t>(printer_start + 1);
    console::command_dispatcher = dispatch;
    console::menu_status_check = check_status;
    console::file_picker = pick;
    console::message_sink = sink;
    console::save_configuration = save;
    console::keyboard.typeahead_count = 2;
    console::user_break = 1;
    console::indexing_stopped = 1;
    console::macros[0] = "DIR";
    console::edit_escaped = true;
    console::insert_mode = true;
    console::number_error = true;
    console::screen.screen_height = 43;
    console::report_stream.left_margin = 8;
    console::spec_editor.count = 3;
    extract::member_file_reader = read_member;
    indexing::comment_editor = edit_comment;
    indexing::walk.current_subdir = 6;
    output::state.destination = output::DEST_PRINTER;
    report::disk_order = report::ORDER_DATE_INDEXED;
    report::printer_definition.loaded = true;
    selection::criteria.options = {3};
    selection::disk_criteria.size_class = selection::SIZE_3_5;
    selection::sort_keys.count = 2;
    platform::install_critical_handler();
    // Set after the handler is installed, so the 2 stands whatever installing does to it.
    platform::critical_error = 2;
    platform::dos.version = 330;
    platform::video.active = true;
    platform::replace_calls.unlink = fail_unlink;
    platform::set_clock(fixed_clock);
    platform::set_monotonic_clock(fixed_monotonic_clock);
    platform::set_terminal(&term);
    platform::map_drive('Q', std::filesystem::temp_directory_path().string());
    // Proves the mapping took hold. Without this, the last check could pass because Q was never
    // mapped.
    ASSERT_TRUE(platform::drive_host_directory('Q').has_value());

    common::reset_program_state();

    // Compared with a newly built object, so a changed default needs no edit here; the size class
    // below is checked the same way.
    EXPECT_EQ(config::settings.date_style, config::Settings{}.date_style);
    EXPECT_EQ(config::program.database_name, "DISKLORE.DIR");
    EXPECT_EQ(catalog::catalog.nv, 0);
    EXPECT_EQ(selection::selection.count, 0);
    EXPECT_FALSE(cataloguer::startup_state.no_database_reported);
    EXPECT_EQ(cataloguer::main_menu[0].bar_offset, main_start);
    EXPECT_EQ(setup::printer_menu[0].bar_offset, printer_start);
    EXPECT_EQ(console::command_dispatcher, nullptr);
    EXPECT_EQ(console::menu_status_check, nullptr);
    EXPECT_EQ(console::file_picker, nullptr);
    EXPECT_EQ(console::message_sink, nullptr);
    EXPECT_EQ(console::save_configuration, nullptr);
    EXPECT_EQ(console::keyboard.typeahead_count, 0);
    EXPECT_EQ(console::user_break, 0);
    EXPECT_EQ(console::indexing_stopped, 0);
    EXPECT_EQ(console::macros[0], "");
    EXPECT_FALSE(console::edit_escaped);
    EXPECT_FALSE(console::insert_mode);
    EXPECT_FALSE(console::number_error);
    EXPECT_EQ(console::screen.screen_height, 25);
    EXPECT_EQ(console::report_stream.left_margin, 0);
    EXPECT_EQ(console::spec_editor.count, 0);
    EXPECT_EQ(extract::member_file_reader, nullptr);
    EXPECT_EQ(indexing::comment_editor, nullptr);
    EXPECT_EQ(indexing::walk.current_subdir, 0);
    EXPECT_EQ(output::state.destination, output::DEST_SCREEN);
    EXPECT_EQ(report::disk_order, report::ORDER_VOLUME_NAME);
    EXPECT_FALSE(report::printer_definition.loaded);
    EXPECT_TRUE(selection::criteria.options.empty());
    EXPECT_EQ(selection::disk_criteria.size_class, selection::DiskCriteria{}.size_class);
    EXPECT_EQ(selection::sort_keys.count, 0);
    EXPECT_FALSE(platform::critical_handler_installed());
    EXPECT_EQ(platform::critical_error, 0);
    EXPECT_EQ(platform::dos.version, 622);
    EXPECT_FALSE(platform::video.active);
    // Unlike the hooks above, this entry goes back to a real function, so it is compared with the
    // saved pointer and not with null.
    EXPECT_EQ(platform::replace_calls.unlink, real_unlink);
    EXPECT_NE(platform::now().year, 1999);
    EXPECT_NE(platform::monotonic_ms(), 7u);
    // Compares addresses: what matters is which object is in use, not what it holds.
    EXPECT_NE(&platform::terminal(), &term);
    EXPECT_FALSE(platform::drive_host_directory('Q').has_value());
}

}  // namespace
