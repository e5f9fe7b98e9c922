/*
 * Plays scripted keys into the configuration menus on a simulated console and checks what they
 * draw, which settings they change and which commands they send. The fixture installs
 * dispatch_and_look as the console's dispatcher; it passes each command on to the real do_command
 * and keeps the command and the screen it left, since the menu's next redraw would wipe the
 * messages. The tests then read those records together with the global settings, catalog and
 * screen. Because all of these are global, a test that loops over cases sets the state it depends
 * on before each case, and clears the records before searching or counting them.
 */
#include "setup/config_menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "cataloguer/commands.h"
#include "cataloguer/main_menus.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/screen.h"
#include "catalog/selection_list.h"
#include "testing/scripted_terminal.h"

namespace cataloguer {

using namespace config;  // the settings the menus edit
using namespace setup;   // the menus
namespace {

using catalog::catalog;
using console::MenuItem;
using console::screen;
using testing_support::attr_at;
using testing_support::cells_text;
using testing_support::ScriptedConsole;

// Single bytes of code page 437, so that one character of a string stands for one screen cell. In
// UTF-8 each of these would take several bytes and shift the columns after it.
constexpr char VERTICAL = '\xBA', TOP_LEFT = '\xC9', TOP_RIGHT = '\xBB', BOTTOM_LEFT = '\xC8',
               BOTTOM_RIGHT = '\xBC', HORIZONTAL = '\xCD';

// An 80-cell row: each piece at its column over blanks, and the frame's sides.
std::string framed(int left, int right,
                   std::initializer_list<std::pair<int, std::string_view>> pieces) {
    // The row stays 80 cells wide as long as each piece ends by column 79, because replace swaps
    // equal lengths: " 80" at column 58 fills cells 58 to 60. The two sides are written last, so
    // they win over a piece that overlaps them.
    std::string row(80, ' ');
    for (auto [col, text] : pieces) row.replace(static_cast<size_t>(col), text.size(), text);
    row[static_cast<size_t>(left)] = row[static_cast<size_t>(right)] = VERTICAL;
    return row;
}

MenuItem* const ALL_MENUS[] = {cataloguer::main_menu,
                               cataloguer::indexing_menu,
                               cataloguer::listing_menu,
                               primary_configuration_menu,
                               printer_menu,
                               postscript_menu,
                               size_limits_menu,
                               indexing_config_menu,
                               archive_extensions_menu,
                               graphics_extensions_menu,
                               sfx_extensions_menu,
                               screen_keyboard_menu,
                               video_board_menu,
                               output_fields_menu,
                               output_format_menu,
                               sort_selection_menu,
                               additions_menu};

// Every screen seen while a command ran, taken just after it (the command's messages are
// still there, before the menu redraws).
std::vector<std::vector<std::string>> screens_after_commands;
// Number and argument of each command in the order sent. Entries are added before the command
// runs.
std::vector<std::pair<int, int>> commands_run;

// Stands between the menus and do_command. The result is passed back unchanged, so the menus
// behave as they would with the real dispatcher alone.
int dispatch_and_look(int command, int argument) {
    commands_run.emplace_back(command, argument);
    int result = cataloguer::do_command(command, argument);
    std::vector<std::string> rows;
    for (int r = 0; r < screen.screen_height; ++r) rows.push_back(testing_support::screen_row(r));
    screens_after_commands.push_back(std::move(rows));
    return result;
}

// Looks at one row at a time, so a text that wraps onto a second row is not found. It covers every
// screen since the last clear, so a test that loops has to clear the record first or an earlier
// case could answer for a later one.
bool seen_after_a_command(std::string_view text) {
    for (const auto& rows : screens_after_commands)
        for (const std::string& row : rows)
            if (row.find(text) != std::string::npos) return true;
    return false;
}

// The configuration menus on a scripted console with the real dispatcher, and a catalog
// allocated with the settings' limits so that leaving a menu changes nothing unless a test
// changes a limit.
class ConfigMenus : public ::testing::Test {
  protected:
    // The console, built before this body runs and destroyed after the test, starts and ends
    // the program state afresh: the menus' remembered items, the dispatcher, the catalog.
    ConfigMenus() {
        // Must come before any menu runs: leaving a menu can apply the settings, and without a
        // catalog of matching size that would count as a change of limits.
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        console::command_dispatcher = dispatch_and_look;
        // The two records are globals that outlive the fixture, so what an earlier test left in
        // them has to go.
        screens_after_commands.clear();
        commands_run.clear();
    }
    // Puts the globals back to their initial values but allocates nothing and leaves the settings
    // alone, so allocate_catalog has to follow before a menu is run. In catalog::Catalog the name
    // before the colons can only be the namespace; on the left it is the variable.
    static void reset_catalog() {
        catalog = catalog::Catalog{};
        selection::selection = selection::SelectionList{};
        config::program = config::ProgramState{};
    }
    // Queues the whole script first, then runs the menu until it is left. Keys still waiting
    // afterwards mean that the menu closed earlier than the script expected, which would otherwise
    // pass unnoticed.
    int run(MenuItem* menu, std::string_view keys) {
        c.term.keys(keys);
        int result = console::menu_loop(menu, 0);
        EXPECT_FALSE(c.term.input_left()) << keys;
        return result;
    }

    ScriptedConsole c;
};

// Checks the whole top and bottom border of each menu, the rows listed for it and one hot key.
// Rows not listed are not compared. The values shown are those of settings nobody has edited, so a
// changed default also needs a change here.
TEST_F(ConfigMenus, EachMenuDrawsItsItemsAndValuesWhereTheyBelong) {
    struct Case {
        MenuItem* menu;
        int left, right, bottom;  // the frame's columns and bottom row
        std::vector<std::pair<int, std::string>> rows;
        // Column and row of the letter that picks an item. "SiZe limits" starts at column 24 in
        // row 4, so its Z is at 26, 4.
        std::pair<int, int> hot_key_cell;
    };
    const Case cases[] = {
        {primary_configuration_menu,
         22,
         59,
         17,
         {{1, framed(22, 59, {{27, "Primary Configuration Menu"}})},
          {4, framed(22, 59, {{24, "SiZe limits"}})},
          {12, framed(22, 59, {{24, "Additions beyond DOS"}})},
          {16, framed(22, 59, {{24, "Return to previous menu"}})}},
         {26, 4}},
        {printer_menu,
         18,
         62,
         15,
         {{1, framed(18, 62, {{27, "Printer configuration menu"}})},
          {3, framed(18, 62, {{20, "Paper Width excluding right margin"}, {58, " 80"}})},
          {8, framed(18, 62, {{20, "Use Form feeds"}, {58, "YES"}})},
          {10, framed(18, 62, {{20, "Printer port Name"}, {57, "PRN"}})},
          {12, framed(18, 62, {{20, "POstscript printer setup"}})}},
         {21, 12}},
        {postscript_menu,
         20,
         60,
         10,
         {{1, framed(20, 60, {{28, "Postscript Printer Setup"}})},
          {3, framed(20, 60, {{22, "Use Postscript printer"}, {56, " NO"}})},
          {7, framed(20, 60, {{22, "Extra line spacing (points)"}, {56, "  2"}})},
          {9, framed(20, 60, {{22, "Return to previous menu"}})}},
         {27, 6}},
        {size_limits_menu,
         16,  // ten digits for a limit: two columns wider each side than the DOS menu
         64,
         13,
         {{1, framed(16, 64, {{30, "Database size limits"}})},
          {3, framed(16, 64, {{20, "Maximum number of Files"}, {53, "      3000"}})},
          {4, framed(16, 64, {{20, "Maximum number of Subdirectories"}, {53, "       600"}})},
          {7, framed(16, 64, {{20, "Allocate Memory and display status"}})},
          {9, framed(16, 64, {{20, "Longest allowed Comment"}, {57, "  64"}})},
          {10, framed(16, 64, {{20, "Longest allowed category"}, {59, "64"}})}},
         {36, 9}},
        {indexing_config_menu,
         8,
         72,
         20,
         {{1, framed(8, 72, {{27, "Indexing configuration menu"}})},
          {3, framed(8, 72, {{12, "Indexing drive number 1"}, {68, "A"}})},
          {5, framed(8, 72, {{12, "Make .ID entries (allows disk/subdir comments)"}, {66, "YES"}})},
          {13, framed(8, 72, {{12, "Auto cateGory string"}, {42, "(none)"}})},
          {17, framed(8, 72, {{12, "File extensions for Self-extracting file processing"}})}},
         {19, 5}},
        {archive_extensions_menu,
         12,
         68,
         12,
         {{1, framed(12, 68, {{19, "Archive file extraction configuration menu"}})},
          {3, framed(12, 68, {{21, "ARC"}, {29, "YES"}, {44, "LZS"}, {51, "YES"}})},
          {8, framed(12, 68, {{21, "LZH"}, {29, "YES"}, {44, "ZOO"}, {51, "YES"}})},
          {10, framed(12, 68, {{19, "TogglE all"}})},
          {11, framed(12, 68, {{19, "Return to indexing configuration menu"}})}},
         {24, 10}},
        {graphics_extensions_menu,
         15,
         65,
         11,
         {{1, framed(15, 65, {{19, "Graphics file extraction configuration menu"}})},
          {5, framed(15, 65, {{23, "JPG"}, {57, "YES"}})},
          {9, framed(15, 65, {{19, "TogglE all"}})}},
         {23, 5}},
        {sfx_extensions_menu,
         15,
         65,
         11,
         {{1, framed(15, 65, {{20, "Self-extracting files configuration menu"}})},
          {3, framed(15, 65, {{19, "EXE files"}})},
          {5, framed(15, 65, {{23, "ARJ"}, {50, " NO"}})},
          {6, framed(15, 65, {{23, "LZH"}, {50, " NO"}})}},
         {25, 5}},
        {screen_keyboard_menu,
         12,
         68,
         20,
         {{1, framed(12, 68, {{16, "Screen, keyboard and miscellaneous configuration"}})},
          {9, framed(12, 68, {{14, "Enable Alarm sound"}, {64, "YES"}})},
          {14, framed(12, 68, {{14, "Mouse Sensitivity"}, {64, " 50"}})},
          {16, framed(12, 68, {{14, "Set Colors"}})},
          {17, framed(12, 68, {{14, "Video board configuration"}})}},
         {18, 16}},
        {video_board_menu,
         5,
         75,
         20,
         {{1, framed(5, 75, {{28, "Video board configuration"}})},
          {3,
           framed(5, 75, {{7, "Screen writing method (changes only on menu exit)"}, {65, "VGA"}})},
          {9, framed(5, 75,
                     {{7, "Please read the documentation before changing following parameters"}})},
          {14, framed(5, 75, {{7, "Screen wIdth"}, {63, "   80"}})},
          {17,
           framed(5, 75, {{7, "BX Value for BIOS call on exit or push-to-DOS"}, {63, "    0"}})}},
         {10, 17}},
        {output_fields_menu,
         12,
         68,
         12,
         {{1, framed(12, 68, {{24, "Output fields configuration menu"}})},
          {3, framed(12, 68, {{14, "Print File name and extension plus"}})},
          {5, framed(12, 68, {{19, "DuPlicate flag"}, {34, " NO"}, {41, "Volume"}, {59, "YES"}})},
          {9, framed(12, 68, {{19, "SEconds"}, {34, "YES"}, {41, "CateGory"}, {59, "YES"}})}},
         {43, 6}},
        {output_format_menu,
         9,
         71,
         23,
         {{1, framed(9, 71, {{24, "Output format configuration menu"}})},
          {6, framed(9, 71, {{11, "File name style"}, {61, "FN  EXT"}})},
          {8, framed(9, 71, {{11, "Thousands separator"}, {62, "none"}})},
          {12, framed(9, 71, {{11, "Enter 0 width to use variable field size"}})},
          {13, framed(9, 71, {{14, "Field width for Subdirectories"}, {64, " 0"}})},
          {19, framed(9, 71, {{11, "MaX wrapped print lines per file"}, {64, " 2"}})},
          {22, framed(9, 71, {{11, "Return to primary configuration menu"}})}},
         {13, 19}},
        {sort_selection_menu,
         14,
         66,
         8,
         {{1, framed(14, 66, {{22, "Default Sorting and Selection Options"}})},
          {3, framed(14, 66, {{16, "Selection list"}, {31, "(none)"}})},
          {5, framed(14, 66, {{16, "STable sorts (preserve order if keys equal)"}, {62, " NO"}})},
          {7, framed(14, 66, {{16, "Return to previous menu"}})}},
         {17, 5}},
        {additions_menu,
         13,
         67,
         13,
         {{1, framed(13, 67, {{30, "Additions beyond DOS"}})},
          {3,
           framed(13, 67, {{15, "Long names as comments of files without one"}, {59, "No FAT"}})},
          {4, framed(13, 67, {{15, "Tar files (TAR)"}, {59, "YES"}})},
          {10, framed(13, 67, {{15, "Cabinet files (CAB)"}, {59, "YES"}})},
          {12, framed(13, 67, {{15, "Return to primary configuration menu"}})}},
         {15, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.menu[0].text);
        // End leaves the bar on the return item; Enter there leaves without a change.
        run(k.menu, "<End><Enter>");
        // The border runs over both frame columns: 22 to 59 makes 38 cells. The bottom is copied
        // before the corners are set, because the two rows differ only there.
        std::string top(80, ' '), bottom(80, ' ');
        top.replace(k.left, k.right - k.left + 1, std::string(k.right - k.left + 1, HORIZONTAL));
        bottom = top;
        top[k.left] = TOP_LEFT, top[k.right] = TOP_RIGHT;
        bottom[k.left] = BOTTOM_LEFT, bottom[k.right] = BOTTOM_RIGHT;
        EXPECT_EQ(cells_text(0, 0, 80), top);
        EXPECT_EQ(cells_text(0, k.bottom, 80), bottom);
        for (const auto& [row, text] : k.rows) EXPECT_EQ(cells_text(0, row, 80), text) << row;
        auto [col, row] = k.hot_key_cell;
        // The cell after the hot key must have the normal attribute, which shows that the
        // highlight covers one letter and not the rest of the word.
        EXPECT_EQ(attr_at(col, row), screen.highlight_attr) << col << "," << row;
        EXPECT_EQ(attr_at(col + 1, row), screen.normal_attr) << col + 1 << "," << row;
    }
}

// Each case starts from default settings in the primary menu, types its keys and then tests the
// settings themselves. Several cases type a value out of range and expect the limit instead: a
// comment length of 5000 or -1 becomes 1023, a category length of 65 becomes 64, 25 wrapped lines
// become 20 and a wrap indent of 150 becomes 100.
TEST_F(ConfigMenus, ItemsEditTheSettingsTheyName) {
    struct Case {
        const char* keys;  // from the primary configuration menu, leaving it at the end
        std::function<bool()> edited;
    };
    // A letter picks the item it is the hot key of, and each menu opened needs its own <Esc>. So
    // "pw120<Enter><Esc><Esc>" opens the printer menu, picks the paper width, types 120, then
    // leaves the printer menu and the primary one.
    const Case cases[] = {
        {"pw120<Enter><Esc><Esc>", [] { return settings.paper_width == 120; }},
        {"pnn<Esc><Esc>", [] { return settings.printer_port == 2; }},
        {"pos12<Enter>p<Esc><Esc><Esc>",
         [] { return settings.font_size_points == 12 && settings.use_postscript == 1; }},
        {"zc5000<Enter><Esc><Esc>", [] { return settings.longest_comment == 1023; }},
        {"zc-1<Enter><Esc><Esc>", [] { return settings.longest_comment == 1023; }},
        {"zc700<Enter>l65<Enter><Esc><Esc>",
         [] { return settings.longest_comment == 700 && settings.longest_category == 64; }},
        {"i1c<Esc><Esc>",
         [] {
             // One typed letter fills in both the path and the file pattern. The second drive is
             // checked too, so that an edit reaching the wrong drive is noticed.
             return settings.first_index_drive == DriveStrings{"C:\\", "C:\\*.*"} &&
                    settings.second_index_drive.path == "A:\\";
         }},
        {"i2z<Esc><Esc>", [] { return settings.second_index_drive.file_spec == "Z:\\*.*"; }},
        {"i1!<Esc><Esc>", [] { return settings.first_index_drive.path == "A:\\"; }},
        {"igGAMES<Enter><Esc><Esc>", [] { return settings.auto_category_string == "GAMES"; }},
        {"i4b<Esc><Esc>",
         [] {
             // Both keys are typed in one visit to the menu, so the first change has to survive
             // the second.
             return settings.extract_description_files == 1 && settings.ask_before_replacing == 1;
         }},
        {"iacc<Esc><Esc><Esc>", [] { return settings.extractor_enabled[EXT_ARC] == 0; }},
        {"iaj<Esc><Esc><Esc>", [] { return settings.extractor_enabled[EXT_ARJ_VOLUMES] == 2; }},
        {"iay<Esc><Esc><Esc>", [] { return settings.extractor_enabled[EXT_HYP] == 0; }},
        {"ipj<Esc><Esc><Esc>", [] { return settings.extractor_enabled[EXT_JPG] == 0; }},
        {"isz<Esc><Esc><Esc>", [] { return settings.sfx_enabled[SFX_ZIP] == 1; }},
        {"ma<Esc><Esc>", [] { return settings.alarm_disabled == 1; }},
        {"ms75<Enter><Esc><Esc>", [] { return settings.mouse_sensitivity == 75; }},
        {"mn<Esc><Esc>", [] { return settings.manual_menu_cursor == 1; }},
        {"mvw<Esc><Esc><Esc>", [] { return settings.suppress_snow == 1; }},
        {"mva4352<Enter><Esc><Esc><Esc>", [] { return settings.bios_ax == 4352; }},
        {"dkNE<Enter><Esc><Esc>", [] { return settings.sort_keys == "NE"; }},
        {"dsGAMES<Enter>t<Esc><Esc>",
         [] { return settings.selection_list == "GAMES" && settings.stable_sorts == 1; }},
        {"wpb<Esc><Esc>",
         [] { return settings.duplicate_flag == 1 && settings.show_subdirectory == 0; }},
        {"fx25<Enter><Esc><Esc>", [] { return settings.max_wrapped_lines == 20; }},
        {"al<Esc><Esc>",
         [] { return settings.reserved_numbers[config::LONG_NAMES_NUMBER] == LONG_NAMES_ALWAYS; }},
        {"alll<Esc><Esc>",
         [] {
             // Three presses end on a different choice from the one press in the case above. With
             // only two choices to switch between, both cases would end on the same one.
             return settings.reserved_numbers[config::LONG_NAMES_NUMBER] == LONG_NAMES_NOT_ON_FAT;
         }},
        {"fw150<Enter><Esc><Esc>", [] { return settings.wrap_indent == 100; }},
        {"fs12<Enter>i<Esc><Esc>",
         [] { return settings.subdir_field_width == 12 && settings.archive_delimiter == 1; }},
        {"fdd<Esc><Esc>",
         [] { return settings.date_style == 2 && settings.date_field_order[0] == DATE_YEAR; }},
        {"mc<Right><Right>-<Enter><Esc><Esc>", [] { return settings.background[0] == 7; }},
        // One bit of reserved number 28 per format beyond DOS, set to turn the format off.
        {"ag<Esc><Esc>", [] { return settings.reserved_numbers[4] == FORMAT_TAR_GZIP; }},
        {"a7ctt<Esc><Esc>",
         [] { return settings.reserved_numbers[4] == (FORMAT_7Z | FORMAT_CAB); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        settings = Settings{};
        // The order of the date fields follows from the date style, so it has to be worked out
        // again once the settings are back to their defaults; otherwise the order from an earlier
        // case would remain.
        set_date_order();
        // The last <Esc> must leave the primary menu itself, so a script with one too few or too
        // many fails here or in run.
        EXPECT_EQ(run(primary_configuration_menu, k.keys), console::MENU_LEAVE);
        EXPECT_TRUE(k.edited());
    }
}

// Covers both answers to the question. With "n" the typed limit is dropped and the setting returns
// to 3000, with the disk kept; with "y" the data goes and the new limit takes hold. A limit of
// 4294967295 is cut to 0x7FFFFFFF, the largest signed 32-bit number.
TEST_F(ConfigMenus, LeavingSizeLimitsWithADatabaseInMemoryAsksBeforeErasing) {
    struct Case {
        const char* keys;
        uint32_t files;  // the limit afterwards, and whether the disk stayed
        bool disk_kept;
    };
    const Case cases[] = {
        {"f2000<Enter><Esc>n", 3000, true},
        {"f2000<Enter><Esc>y", 2000, false},
        {"f20000<Enter><Esc>y", 20000, false},
        {"f4294967295<Enter><Esc>y", 0x7FFF'FFFF, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        // Settings come first, because allocate_catalog sizes the catalog by them. Swapped, the
        // catalog would keep the limits of the case before.
        settings = Settings{};
        reset_catalog();
        ASSERT_EQ(catalog::allocate_catalog(), 0);
        // Puts a named disk into the catalog, so that there is data to lose and the menu has to
        // ask.
        catalog::set_volume(catalog.disks[0], "GAMES");
        catalog.nv = 1;
        // Without this, the messages of the previous case would satisfy the two checks below.
        screens_after_commands.clear();
        run(size_limits_menu, k.keys);
        EXPECT_TRUE(
            seen_after_a_command("Size limits cannot be changed with a database in memory."));
        EXPECT_TRUE(seen_after_a_command("Do you want to erase data in memory?"));
        // The setting and the limit in use have to agree whichever answer was given; if they
        // differed, the next time the settings were applied the question would come up again.
        EXPECT_EQ(settings.max_files_setting, k.files);
        EXPECT_EQ(settings.max_subdirs_setting, 600);
        EXPECT_EQ(catalog.max_files, k.files);
        EXPECT_EQ(catalog.nv, k.disk_kept ? 1 : 0);
    }
    // No question when the limits stay as they are.
    screens_after_commands.clear();
    // Changes only the comment length, which is no size limit. The setting and the catalog still
    // agree from the last case, so the single screen recorded comes from applying the settings
    // without a question.
    run(size_limits_menu, "c100<Enter><Esc>");
    EXPECT_EQ(screens_after_commands.size(), 1u);
    EXPECT_FALSE(seen_after_a_command("Size limits cannot be changed"));
}

TEST_F(ConfigMenus, EveryOutputMenuReachesThePrimaryMenuWhichReappliesTheLimits) {
    using Commands = std::vector<std::pair<int, int>>;
    // The three ways from the main menu to the primary menu. Each menu on the way takes one more
    // <Esc>: "o" goes there directly and needs two, while "ao" and "po" pass through another menu
    // and need three.
    for (const char* keys : {"o<Esc><Esc>", "ao<Esc><Esc><Esc>", "po<Esc><Esc><Esc>"}) {
        SCOPED_TRACE(keys);
        commands_run.clear();
        run(cataloguer::main_menu, keys);
        // Exactly one command is expected: the menus passed through on the way must send none when
        // left unchanged.
        EXPECT_EQ(commands_run, (Commands{{console::CMD_APPLY_SETTINGS, 5}}));
    }
    // A limit changed and the data erased on leaving the size-limit menu; leaving the primary
    // menu applies the limits again and finds nothing more to do.
    catalog::set_volume(catalog.disks[0], "GAMES");
    // The script answers "y" once only. If leaving the primary menu asked again, its question
    // would find no key meant for it.
    catalog.nv = 1;
    commands_run.clear();
    screens_after_commands.clear();
    run(primary_configuration_menu, "zf1500<Enter><Esc>y<Esc>");
    // The first entry comes from leaving the size-limit menu, the second from leaving the primary
    // menu.
    EXPECT_EQ(commands_run,
              (Commands{{console::CMD_APPLY_SETTINGS, 5}, {console::CMD_APPLY_SETTINGS, 5}}));
    EXPECT_TRUE(seen_after_a_command("Do you want to erase data in memory?"));
    EXPECT_EQ(catalog.max_files, 1500);
    EXPECT_EQ(catalog.nv, 0);
}

// The first entry of a group decides for all of it: if it is on in any form, everything goes to 0,
// and if it is off, everything goes to 1. Entries outside the group must keep their values.
TEST_F(ConfigMenus, ToggleAllSetsEveryExtensionOfItsGroup) {
    struct Case {
        MenuItem* menu;
        std::function<void()> before;
        std::function<bool()> after;
        std::pair<int, int> value_cell;  // where the first entry's new value is shown
        const char* shown;
    };
    // ARC at 2 counts as on, so the archive group goes off. GIF at 0 turns the graphics group on.
    // ARJ at 1 turns the self-extracting group off, including ZIP, which stood at 2.
    const Case cases[] = {
        {archive_extensions_menu,
         [] { settings.extractor_enabled[EXT_ARC] = 2; },
         [] {
             for (int e : {EXT_ARC, EXT_ARK, EXT_LBR, EXT_LZH, EXT_LZS, EXT_PAK, EXT_PKA, EXT_ZIP,
                           EXT_ZOO, EXT_ARJ_VOLUMES, EXT_SDN, EXT_HYP})
                 if (settings.extractor_enabled[e] != 0) return false;
             // The graphics formats share the array with the archive formats, so this shows that
             // the toggle stayed within its own group.
             return settings.extractor_enabled[EXT_GIF] == 1 &&
                    settings.extractor_enabled[EXT_JPG] == 1;
         },
         {29, 3},
         " NO"},
        {graphics_extensions_menu,
         [] {
             settings.extractor_enabled[EXT_GIF] = 0;
             settings.extractor_enabled[EXT_TIF] = 0;
             settings.extractor_enabled[EXT_ZIP] = 0;
         },
         [] {
             for (int e : {EXT_GIF, EXT_BMP, EXT_PCX, EXT_TIF, EXT_JPG})
                 if (settings.extractor_enabled[e] != 1) return false;
             // ZIP was set to 0 beforehand and belongs to the archive menu, so it has to stay off
             // while the graphics formats come on.
             return settings.extractor_enabled[EXT_ZIP] == 0;
         },
         {57, 4},
         "YES"},
        {sfx_extensions_menu,
         [] {
             settings.sfx_enabled[SFX_ARJ] = 1;
             settings.sfx_enabled[SFX_ZIP] = 2;
         },
         [] {
             return settings.sfx_enabled[SFX_ARJ] == 0 && settings.sfx_enabled[SFX_LZH] == 0 &&
                    settings.sfx_enabled[SFX_ZIP] == 0;
         },
         {50, 7},
         " NO"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.menu[0].text);
        settings = Settings{};
        // Runs after the reset, which would otherwise undo the values it sets.
        k.before();
        run(k.menu, "e<Esc>");
        EXPECT_TRUE(k.after());
        auto [col, row] = k.value_cell;
        // The value is read from the screen as well, because the toggle changes items other than
        // the one under the bar and the menu has to redraw them.
        EXPECT_EQ(cells_text(col, row, 3), k.shown);
    }
    // With ARC off, the whole group comes on, "Only comments" included.
    settings.extractor_enabled[EXT_ARC] = 0;
    // ZOO differs from ARC here, which shows that the first entry alone decides; the 2 is
    // overwritten with 1 and not kept.
    settings.extractor_enabled[EXT_ZOO] = 2;
    run(archive_extensions_menu, "e<Esc>");
    EXPECT_EQ(settings.extractor_enabled[EXT_ZOO], 1);
    EXPECT_EQ(cells_text(51, 8, 3), "YES");
}

// The key "s" moves the setting to its next choice, but the method in use changes only when the
// menu is left, by <Esc> or by the return item ("r"). From VGA the next choice is AUTO, which
// stands for the detected method, here EGA.
TEST_F(ConfigMenus, LeavingTheVideoBoardMenuSwitchesTheMethod) {
    struct Case {
        uint16_t setting;
        const char* keys;
        uint16_t active;
    };
    const Case cases[] = {
        {METHOD_AUTO, "s<Esc>", METHOD_DOS},  // past the last choice comes the first
        {METHOD_MDA, "s<Esc>", METHOD_CGA},  {METHOD_EGA, "sr", METHOD_VGA},
        {METHOD_VGA, "s<Esc>", METHOD_EGA},  // AUTO: the detected method
        {METHOD_CGA, "<Esc>", METHOD_CGA},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        settings.screen_method_setting = k.setting;
        screen.detected_method = METHOD_EGA;
        // Starts every case with VGA in use, whatever the setting says. The last case changes
        // nothing in the menu and still ends in CGA, so leaving applies the setting even when it
        // was not edited.
        console::select_screen_method(METHOD_VGA);
        run(video_board_menu, k.keys);
        EXPECT_EQ(screen.screen_method, k.active);
        // Where VGA is expected the method in use was VGA already, so only the recorded command
        // shows that leaving the menu applied it. The braces make both parts int, to match the
        // recorded pairs.
        EXPECT_EQ(commands_run.back(), std::make_pair(int{console::CMD_SCREEN_METHOD},
                                                      int{settings.screen_method_setting}));
    }
}

}  // namespace
}  // namespace cataloguer
