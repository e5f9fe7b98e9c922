/*
 * Describes the configuration menus as tables of rows and flips whole groups of extraction
 * switches at once. Small helpers build the rows; a row's target holds the address of a live
 * setting, another menu's table or a command number, so an edit through that address lands
 * directly in config::settings with no copy to write back. Rows name their neighbours by index
 * within their own table, which ties the links to the row order. configuration_menu_starts gathers
 * the first elements of the tables, and toggle_all writes the same switch arrays that the
 * extension menus show.
 */
#include "setup/config_menus.h"

#include <span>

#include "console/command_numbers.h"
#include "config/settings.h"
#include "console/screen.h"

namespace setup {

using namespace config;  // the settings these files read, write and edit

using namespace console;
using namespace console;  // the command numbers

namespace {

// Where the cursor goes from a row in each direction, as indexes into the same table. The title is
// index 0 and labels count too, so the first row after the title is 1. A link to the row's own
// index means there is no neighbour on that side: {1, 2, 1, 1} on row 1 can only move down.
// Inserting or removing a row shifts the later indexes, so the links around and below it must be
// renumbered.
struct Links {
    int up, down, left, right;
};

// A setting stores the position in its list, so 0 is NO, 1 is YES and 2 is "Only comments".
// Reordering or inserting a text changes the meaning of numbers already stored. The empty string
// ends the list and must stay last, as no length is passed along with the pointer.
const char* const THREE_WAY[] = {" NO", "YES", "Only comments", ""};
const char* const PRINTER_PORTS[] = {"PRN", "LPT1", "LPT2", "LPT3", "EPT", ""};
// Serves both the chosen writing method and the detected video type in the video board menu, so
// both settings must use this same numbering, with DOS as 0 and AUTO as 5.
const char* const SCREEN_METHODS[] = {"DOS", "MDA", "CGA", "EGA", "VGA", "AUTO", ""};
const char* const FILE_NAME_STYLES[] = {"FN  EXT", "FN.EXT", ""};
// The longest text, 01-Jan-87, has nine characters, which is the value width its row in the output
// format menu reserves. A longer style needs a wider value there.
const char* const DATE_STYLES[] = {"mm/dd/yy", "dd/mm/yy", "yy/mm/dd", "01-Jan-87", ""};
const char* const THOUSANDS_SEPARATORS[] = {"none", "comma", "period", "space", ""};
const char* const DELIMITERS[] = {"none", "(...)", "<...>", "[...]", ""};
// In the order of config::LongNames.
const char* const LONG_NAMES[] = {"No FAT", "Always", "Never", ""};

// The common path for the helpers below: it unpacks the links into the separate arguments of
// menu_entry. Rows without a value to show, such as submenus and commands, leave the value column
// and width at 0. Call it directly for a kind that has no helper, as the exception list does.
MenuItem entry(const char* text, char key, MenuKind kind, int col, int row, Links l,
               MenuTarget target = {}, int value_col = 0, int value_width = 0) {
    return menu_entry(text, key, kind, col, row, l.up, l.down, l.left, l.right, target, value_col,
                      value_width);
}

// Takes the flag by reference and keeps its address, so the setting must outlive the table and
// stay where it is. The same holds for the other helpers that take a reference.
MenuItem yes_no(const char* text, char key, int col, int row, Links l, uint16_t& flag,
                int value_col, int value_width) {
    return entry(text, key, KIND_YES_NO, col, row, l, MenuTarget{.number = &flag}, value_col,
                 value_width);
}

MenuItem number(const char* text, char key, int col, int row, Links l, uint16_t& value,
                int value_col, int value_width) {
    return entry(text, key, KIND_NUMBER, col, row, l, MenuTarget{.number = &value}, value_col,
                 value_width);
}

// The limits are 32 bits wide and so go through their own target member, limit, and their own
// kind. The number member points to a uint16_t and could not hold a value above 65535.
MenuItem size_limit(const char* text, char key, int col, int row, Links l, uint32_t& limit,
                    int value_col, int value_width) {
    return entry(text, key, KIND_SIZE_LIMIT, col, row, l, MenuTarget{.limit = &limit}, value_col,
                 value_width);
}

// Like number, but the target also carries the largest value allowed. The value width should have
// room for the digits of that maximum.
MenuItem number_max(const char* text, char key, int col, int row, Links l, uint16_t& value,
                    uint16_t maximum, int value_col, int value_width) {
    return entry(text, key, KIND_NUMBER_MAX, col, row, l,
                 MenuTarget{.number = &value, .maximum = maximum}, value_col, value_width);
}

// The setting is an index into choices, not the text itself. The target keeps only the pointer to
// the list, so the list must have static lifetime and end with the empty string.
MenuItem choice(const char* text, char key, int col, int row, Links l, const char* const* choices,
                uint16_t& index, int value_col, int value_width) {
    return entry(text, key, KIND_CHOICE, col, row, l,
                 MenuTarget{.number = &index, .choices = choices}, value_col, value_width);
}

MenuItem string_item(const char* text, char key, int col, int row, Links l, std::string& value,
                     int value_col, int value_width) {
    return entry(text, key, KIND_STRING, col, row, l, MenuTarget{.text = &value}, value_col,
                 value_width);
}

// One row stands for two strings: the target carries both the path and the file specification of
// the drive.
MenuItem drive(const char* text, char key, int col, int row, Links l, DriveStrings& d,
               int value_col, int value_width) {
    return entry(text, key, KIND_DRIVE, col, row, l,
                 MenuTarget{.text = &d.path, .text2 = &d.file_spec}, value_col, value_width);
}

// Only the address of the other table is stored, so a menu may refer to a table that is defined
// further down, as long as it has been declared before.
MenuItem submenu(const char* text, char key, int col, int row, Links l, MenuItem* menu) {
    return entry(text, key, KIND_SUBMENU, col, row, l, MenuTarget{.submenu = menu});
}

// Runs a command from within the menu, without being a return item. The argument distinguishes
// uses of the same command: the Toggle rows share CMD_TOGGLE_ALL and differ only in the group they
// pass.
MenuItem command(const char* text, char key, int col, int row, Links l, int number,
                 int argument = 0) {
    return entry(text, key, KIND_COMMAND, col, row, l,
                 MenuTarget{.command = number, .argument = argument});
}

// An archive format beyond DOS: YES while its bit of reserved number 28 is clear.
MenuItem format_switch(const char* text, char key, int row, Links l, uint16_t bit) {
    // The rows built here share one number and differ only in their bit, so each format needs a
    // bit of its own or two rows would switch together. The sense is inverted so that a number of
    // 0 means that every format is on. The column and value position are fixed here because the
    // rows stand in one menu.
    return entry(text, key, KIND_YES_NO_INVERTED, -25, row, l,
                 MenuTarget{.number = &settings.reserved_numbers[ARCHIVE_FORMATS_OFF], .bit = bit},
                 19, 3);
}

// A return item that only leaves, and one that runs a command first (the menu stays open when
// the command answers 1).
MenuItem leave(const char* text, int col, int row, Links l) {
    // The hot key of a return item is always R, so no other row of the same menu may use R. That
    // is why the RAR row in the additions menu is spelled "rAr" and answers to A.
    return entry(text, 'R', KIND_RETURN, col, row, l);
}
MenuItem leave_running(const char* text, int col, int row, Links l, int number, int argument = 0) {
    return entry(text, 'R', KIND_RETURN, col, row, l,
                 MenuTarget{.command = number, .argument = argument});
}

// Short names keep each table row on one line.
Settings& s = settings;
// Archive and graphics extensions share this one array and are told apart only by their EXT_
// index. The self-extracting switches live in a separate array, sfx_enabled, with SFX_ indexes.
uint16_t* const ext = settings.extractor_enabled;

}  // namespace

// Three things must follow when a row is added to a table: the links, the frame's bottom row and
// the last argument of menu_title. Here the return item is index 13 on row 16, so the title ends
// with 17, the row just below it, and 13. last_item marks the final row, so new rows go above it.
// Columns are signed offsets around a middle column 0. The capital that stands out in a text is
// its hot key, as in "SiZe limits" with Z, and must be unique within the menu.
MenuItem primary_configuration_menu[] = {
    menu_title("Primary Configuration Menu", -13, 1, -18, 0, 19, 17, 13),
    submenu("Printer configuration", 'P', -16, 3, {1, 2, 1, 1}, printer_menu),
    submenu("SiZe limits", 'Z', -16, 4, {1, 3, 2, 2}, size_limits_menu),
    submenu("Indexing options", 'I', -16, 5, {2, 4, 3, 3}, indexing_config_menu),
    submenu("Screen, keyboard and Miscellaneous", 'M', -16, 6, {3, 5, 4, 4}, screen_keyboard_menu),
    submenu("Default sorting/selection options", 'D', -16, 7, {4, 6, 5, 5}, sort_selection_menu),
    command("Keyboard macros", 'K', -16, 8, {5, 7, 6, 6}, CMD_KEYBOARD_MACROS, 1),
    entry("Configured Exception list", 'E', KIND_SPEC_LIST, -16, 9, {6, 8, 7, 7},
          MenuTarget{.list = &settings.exception_list}),
    submenu("Which fields to print", 'W', -16, 10, {7, 9, 8, 8}, output_fields_menu),
    submenu("Output Format", 'F', -16, 11, {8, 10, 9, 9}, output_format_menu),
    submenu("Additions beyond DOS", 'A', -16, 12, {9, 11, 10, 10}, additions_menu),
    command("Load configuration file", 'L', -16, 13, {10, 12, 11, 11}, CMD_READ_CONFIG, 0),
    command("Save configuration file", 'S', -16, 14, {11, 13, 12, 12}, CMD_SAVE_CONFIG),
    last_item(
        leave_running("Return to previous menu", -16, 16, {12, 13, 13, 13}, CMD_APPLY_SETTINGS, 5)),
};

// The settings of what goes beyond the DOS program, kept in the configuration file's reserved
// numbers.
MenuItem additions_menu[] = {
    menu_title("Additions beyond DOS", -10, 1, -27, 0, 27, 13, 9),
    choice("Long names as comments of files without one", 'L', -25, 3, {1, 2, 1, 1}, LONG_NAMES,
           s.reserved_numbers[LONG_NAMES_NUMBER], 19, 6),
    format_switch("Tar files (TAR)", 'T', 4, {1, 3, 2, 2}, FORMAT_TAR),
    format_switch("Gzip tar (TGZ, GZ)", 'G', 5, {2, 4, 3, 3}, FORMAT_TAR_GZIP),
    format_switch("Bzip2 tar (TBZ, TB2, BZ2, BZ)", 'B', 6, {3, 5, 4, 4}, FORMAT_TAR_BZIP2),
    format_switch("Xz tar (TXZ, XZ)", 'X', 7, {4, 6, 5, 5}, FORMAT_TAR_XZ),
    format_switch("7-Zip archives (7Z)", '7', 8, {5, 7, 6, 6}, FORMAT_7Z),
    format_switch("rAr archives (RAR)", 'A', 9, {6, 8, 7, 7}, FORMAT_RAR),
    format_switch("Cabinet files (CAB)", 'C', 10, {7, 9, 8, 8}, FORMAT_CAB),
    last_item(leave("Return to primary configuration menu", -25, 12, {8, 9, 9, 9})),
};

// The value column moves with the width so that values end at the same column: the numbers take 18
// plus 3 and the port name 17 plus 4, both reaching 21.
MenuItem printer_menu[] = {
    menu_title("Printer configuration menu", -13, 1, -22, 0, 22, 15, 10),
    number("Paper Width excluding right margin", 'W', -20, 3, {1, 2, 1, 1}, s.paper_width, 18, 3),
    number("Paper Length", 'L', -20, 4, {1, 3, 2, 2}, s.paper_length, 18, 3),
    number("Left Margin", 'M', -20, 5, {2, 4, 3, 3}, s.left_margin, 18, 3),
    number("Top margin", 'T', -20, 6, {3, 5, 4, 4}, s.top_margin, 18, 3),
    number("Bottom margin", 'B', -20, 7, {4, 6, 5, 5}, s.bottom_margin, 18, 3),
    yes_no("Use Form feeds", 'F', -20, 8, {5, 7, 6, 6}, s.use_form_feeds, 18, 3),
    yes_no("Pause at page breaks", 'P', -20, 9, {6, 8, 7, 7}, s.pause_at_page_breaks, 18, 3),
    choice("Printer port Name", 'N', -20, 10, {7, 9, 8, 8}, PRINTER_PORTS, s.printer_port, 17, 4),
    submenu("POstscript printer setup", 'O', -20, 12, {8, 10, 9, 9}, postscript_menu),
    last_item(leave("Return to primary configuration menu", -20, 14, {9, 10, 10, 10})),
};

// Reached from the printer menu rather than the primary one. Its switches and sizes are separate
// settings, so turning PostScript off here leaves the font size and line spacing as they were.
MenuItem postscript_menu[] = {
    menu_title("Postscript Printer Setup", -12, 1, -20, 0, 20, 10, 6),
    yes_no("Use Postscript printer", 'P', -18, 3, {1, 2, 1, 1}, s.use_postscript, 16, 3),
    yes_no("Disk output also postscript", 'D', -18, 4, {1, 3, 2, 2}, s.disk_output_postscript, 16,
           3),
    yes_no("Landscape output", 'L', -18, 5, {2, 4, 3, 3}, s.landscape_output, 16, 3),
    number("Font Size (points)", 'S', -18, 6, {3, 5, 4, 4}, s.font_size_points, 16, 3),
    number("Extra line spacing (points)", 'E', -18, 7, {4, 6, 5, 5}, s.extra_line_spacing_points,
           16, 3),
    last_item(leave("Return to previous menu", -18, 9, {5, 6, 6, 6})),
};

// Two rows lead to CMD_APPLY_SETTINGS with different arguments: the M row passes 6 and is a plain
// command, while the return item passes 5, the same as the exit of the primary menu. The first
// three rows edit 32-bit limits; the comment and category lengths are 16-bit numbers with a
// maximum.
MenuItem size_limits_menu[] = {
    // The limits take ten digits (up to 4294967295), so the frame is two columns wider on
    // each side than the six digits of 16-bit limits needed.
    menu_title("Database size limits", -10, 1, -24, 0, 24, 13, 7),
    size_limit("Maximum number of Files", 'F', -20, 3, {1, 2, 1, 1}, s.max_files_setting, 13, 10),
    size_limit("Maximum number of Subdirectories", 'S', -20, 4, {1, 3, 2, 2}, s.max_subdirs_setting,
               13, 10),
    size_limit("Maximum number of Disks", 'D', -20, 5, {2, 4, 3, 3}, s.max_disks_setting, 13, 10),
    command("Allocate Memory and display status", 'M', -20, 7, {3, 5, 4, 4}, CMD_APPLY_SETTINGS, 6),
    number_max("Longest allowed Comment", 'C', -20, 9, {4, 6, 5, 5}, s.longest_comment,
               LONGEST_COMMENT_MAX, 17, 4),
    number_max("Longest allowed category", 'L', -20, 10, {5, 7, 6, 6}, s.longest_category,
               LONGEST_CATEGORY_MAX, 19, 2),
    last_item(leave_running("Return to primary configuration menu", -20, 12, {6, 7, 7, 7},
                            CMD_APPLY_SETTINGS, 5)),
};

// The hot keys include the digits 1, 2 and 4 besides letters, and they count in the same
// uniqueness rule. For the category string the value width is the constant AUTO_CATEGORY_LENGTH,
// cast because the row takes an int. The last three submenus edit the switch arrays that
// toggle_all also writes.
MenuItem indexing_config_menu[] = {
    menu_title("Indexing configuration menu", -13, 1, -32, 0, 32, 20, 15),
    drive("Indexing drive number 1", '1', -28, 3, {1, 2, 1, 1}, s.first_index_drive, 28, 2),
    drive("Indexing drive number 2", '2', -28, 4, {1, 3, 2, 2}, s.second_index_drive, 28, 2),
    yes_no("Make .ID entries (allows disk/subdir comments)", 'D', -28, 5, {2, 4, 3, 3},
           s.make_id_entries, 26, 3),
    yes_no("Ask Before replacing", 'B', -28, 6, {3, 5, 4, 4}, s.ask_before_replacing, 26, 3),
    yes_no("Auto coMment after disk indexed", 'M', -28, 7, {4, 6, 5, 5}, s.auto_comment, 26, 3),
    yes_no("Auto caTegory for all files", 'T', -28, 8, {5, 7, 6, 6}, s.auto_category, 26, 3),
    yes_no("Ask before eXtracting archive info", 'X', -28, 9, {6, 8, 7, 7}, s.ask_before_extracting,
           26, 3),
    yes_no("Extract comments from archive files", 'E', -28, 10, {7, 9, 8, 8},
           s.extract_archive_comments, 26, 3),
    yes_no("Ignore archive extension when copying comments", 'I', -28, 11, {8, 10, 9, 9},
           s.ignore_archive_extension, 26, 3),
    yes_no("Extract comments from 4DOS/NDOS description files", '4', -28, 12, {9, 11, 10, 10},
           s.extract_description_files, 26, 3),
    string_item("Auto cateGory string", 'G', -28, 13, {10, 12, 11, 11}, s.auto_category_string, 2,
                static_cast<int>(AUTO_CATEGORY_LENGTH)),
    submenu("File extensions for Archive information extraction", 'A', -28, 15, {11, 13, 12, 12},
            archive_extensions_menu),
    submenu("File extensions for graPhics information extraction", 'P', -28, 16, {12, 14, 13, 13},
            graphics_extensions_menu),
    submenu("File extensions for Self-extracting file processing", 'S', -28, 17, {13, 15, 14, 14},
            sfx_extensions_menu),
    last_item(leave("Return to primary configuration menu", -28, 19, {14, 15, 15, 15})),
};

// Two columns of six rows: indexes 1 to 6 on the left and 7 to 12 on the right. Left and right
// links differ by six, so ARC at 1 leads right to LZS at 7, and LZS leads back to 1. A value
// starting at column -11 with width 13, the length of "Only comments", ends before the right
// column starts at 4. Rows built with yes_no offer no third state.
MenuItem archive_extensions_menu[] = {
    menu_title("Archive file extraction configuration menu", -21, 1, -28, 0, 28, 12, 14),
    choice("ARC", 'C', -19, 3, {1, 2, 1, 7}, THREE_WAY, ext[EXT_ARC], -11, 13),
    choice("ARJ", 'J', -19, 4, {1, 3, 2, 8}, THREE_WAY, ext[EXT_ARJ_VOLUMES], -11, 13),
    choice("ARK", 'A', -19, 5, {2, 4, 3, 9}, THREE_WAY, ext[EXT_ARK], -11, 13),
    yes_no("HYP", 'Y', -19, 6, {3, 5, 4, 10}, ext[EXT_HYP], -11, 13),
    yes_no("LBR", 'L', -19, 7, {4, 6, 5, 11}, ext[EXT_LBR], -11, 13),
    yes_no("LZH", 'H', -19, 8, {5, 14, 6, 12}, ext[EXT_LZH], -11, 13),
    yes_no("LZS", 'S', 4, 3, {7, 8, 1, 7}, ext[EXT_LZS], 11, 13),
    choice("PAK", 'P', 4, 4, {7, 9, 2, 8}, THREE_WAY, ext[EXT_PAK], 11, 13),
    choice("PKA", 'K', 4, 5, {8, 10, 3, 9}, THREE_WAY, ext[EXT_PKA], 11, 13),
    choice("SDN", 'D', 4, 6, {9, 11, 4, 10}, THREE_WAY, ext[EXT_SDN], 11, 13),
    choice("ZIP", 'Z', 4, 7, {10, 12, 5, 11}, THREE_WAY, ext[EXT_ZIP], 11, 13),
    choice("ZOO", 'O', 4, 8, {11, 13, 6, 12}, THREE_WAY, ext[EXT_ZOO], 11, 13),
    command("TogglE all", 'E', -21, 10, {6, 14, 13, 13}, CMD_TOGGLE_ALL, TOGGLE_ARCHIVES),
    last_item(leave("Return to indexing configuration menu", -21, 11, {13, 14, 14, 14})),
};

// Uses the same array as the archive menu, under other indexes. A format added here also belongs
// in the GRAPHICS list of toggle_all, or the Toggle row will pass it over.
MenuItem graphics_extensions_menu[] = {
    menu_title("Graphics file extraction configuration menu", -21, 1, -25, 0, 25, 11, 7),
    yes_no("BMP", 'B', -17, 3, {1, 2, 1, 1}, ext[EXT_BMP], 17, 13),
    yes_no("GIF", 'G', -17, 4, {1, 3, 2, 2}, ext[EXT_GIF], 17, 13),
    yes_no("JPG", 'J', -17, 5, {2, 4, 3, 3}, ext[EXT_JPG], 17, 13),
    yes_no("PCX", 'P', -17, 6, {3, 5, 4, 4}, ext[EXT_PCX], 17, 13),
    yes_no("TIF", 'T', -17, 7, {4, 6, 5, 5}, ext[EXT_TIF], 17, 13),
    command("TogglE all", 'E', -21, 9, {5, 7, 6, 6}, CMD_TOGGLE_ALL, TOGGLE_GRAPHICS),
    last_item(leave("Return to indexing configuration menu", -21, 10, {6, 7, 7, 7})),
};

// The label takes index 1, so the first row that can be chosen is 2 and its up link points to
// itself. The label must be counted when links are renumbered, though no link leads to it.
MenuItem sfx_extensions_menu[] = {
    menu_title("Self-extracting files configuration menu", -20, 1, -25, 0, 25, 11, 6),
    menu_label("EXE files", -21, 3),
    choice("ARJ", 'J', -17, 5, {2, 3, 2, 2}, THREE_WAY, s.sfx_enabled[SFX_ARJ], 10, 13),
    yes_no("LZH", 'H', -17, 6, {2, 4, 3, 3}, s.sfx_enabled[SFX_LZH], 10, 13),
    choice("ZIP", 'Z', -17, 7, {3, 5, 4, 4}, THREE_WAY, s.sfx_enabled[SFX_ZIP], 10, 13),
    command("TogglE all", 'E', -21, 9, {4, 6, 5, 5}, CMD_TOGGLE_ALL, TOGGLE_SFX),
    last_item(leave("Return to indexing configuration menu", -21, 10, {5, 6, 6, 6})),
};

// The alarm row is built with entry because its setting is stored the other way round: the text
// asks about enabling, while the number it points to is alarm_disabled. The inverted kind bridges
// the two, so code that reads the setting must not take a nonzero value as "on".
MenuItem screen_keyboard_menu[] = {
    menu_title("Screen, keyboard and miscellaneous configuration", -24, 1, -28, 0, 28, 20, 15),
    yes_no("Perform automatic inteGrity check", 'G', -26, 3, {1, 2, 1, 1}, s.integrity_check, 24,
           3),
    yes_no("MaNual cursor motion in menus", 'N', -26, 4, {1, 3, 2, 2}, s.manual_menu_cursor, 24, 3),
    yes_no("Function key layout matching IBM", 'F', -26, 5, {2, 4, 3, 3}, s.ibm_function_keys, 24,
           3),
    yes_no("Use BIOS to read Keyboard", 'K', -26, 6, {3, 5, 4, 4}, s.bios_keyboard, 24, 3),
    yes_no("Inverted meaning for PgUp/PgDn", 'I', -26, 7, {4, 6, 5, 5}, s.inverted_page_keys, 24,
           3),
    yes_no("Create .BAK files", 'B', -26, 8, {5, 7, 6, 6}, s.create_bak_files, 24, 3),
    entry("Enable Alarm sound", 'A', KIND_YES_NO_INVERTED, -26, 9, {6, 8, 7, 7},
          MenuTarget{.number = &s.alarm_disabled}, 24, 3),
    yes_no("Change Prompt in DOS shell", 'P', -26, 10, {7, 9, 8, 8}, s.change_dos_prompt, 24, 3),
    yes_no("Strip High-bit when viewing files", 'H', -26, 11, {8, 10, 9, 9}, s.strip_high_bit, 24,
           3),
    yes_no("Use color", 'U', -26, 12, {9, 11, 10, 10}, s.use_color, 24, 3),
    yes_no("Use Mouse", 'M', -26, 13, {10, 12, 11, 11}, s.use_mouse, 24, 3),
    number("Mouse Sensitivity", 'S', -26, 14, {11, 13, 12, 12}, s.mouse_sensitivity, 24, 3),
    command("Set Colors", 'C', -26, 16, {12, 14, 13, 13}, CMD_COLOUR_SELECTION),
    submenu("Video board configuration", 'V', -26, 17, {13, 15, 14, 14}, video_board_menu),
    last_item(leave("Return to primary configuration menu", -26, 19, {14, 15, 15, 15})),
};

// The links step over rows that cannot be chosen: row 1 goes down to 3, past the detected type at
// 2, and row 5 goes down to 7, past the label at 6. The return item passes the address of the
// method setting instead of a fixed argument, because the table is built before the user has
// chosen anything. The BIOS and screen size values are 16-bit, hence the five digits of width.
MenuItem video_board_menu[] = {
    menu_title("Video board configuration", -12, 1, -35, 0, 35, 20, 14),
    choice("Screen writing method (changes only on menu exit)", 'S', -33, 3, {1, 3, 1, 1},
           SCREEN_METHODS, s.screen_method_setting, 25, 4),
    // Shown only: no hot key, and no link leads to it.
    choice("Video type found by auto-detect", 0, -33, 4, {1, 3, 2, 2}, SCREEN_METHODS,
           s.detected_video, 25, 4),
    yes_no("Use DOS calls for prompts (for screen readers)", 'D', -33, 5, {1, 4, 3, 3},
           s.dos_calls_for_prompts, 25, 3),
    yes_no("Suppress snoW on CGA", 'W', -33, 6, {3, 5, 4, 4}, s.suppress_snow, 25, 3),
    yes_no("Raw Mode screen output", 'M', -33, 7, {4, 7, 5, 5}, s.raw_mode_output, 25, 3),
    menu_label("Please read the documentation before changing following parameters", -33, 9),
    yes_no("Use BIOS call to set screen size", 'U', -33, 11, {5, 8, 7, 7}, s.bios_screen_size, 25,
           3),
    number("AX value for BIOS call", 'A', -33, 12, {7, 9, 8, 8}, s.bios_ax, 23, 5),
    number("BX value for BIOS call", 'B', -33, 13, {8, 10, 9, 9}, s.bios_bx, 23, 5),
    number("Screen wIdth", 'I', -33, 14, {9, 11, 10, 10}, s.screen_width, 23, 5),
    number("Screen Height", 'H', -33, 15, {10, 12, 11, 11}, s.screen_height, 23, 5),
    number("AX value for BIOS call on exit or push-to-DOS", 'X', -33, 16, {11, 13, 12, 12},
           s.bios_exit_ax, 23, 5),
    number("BX Value for BIOS call on exit or push-to-DOS", 'V', -33, 17, {12, 14, 13, 13},
           s.bios_exit_bx, 23, 5),
    // Leaving (Esc too) switches to the method chosen above.
    last_item(entry(
        "Return to previous configuration menu", 'R', KIND_RETURN, -33, 19, {13, 14, 14, 14},
        MenuTarget{.command = CMD_SCREEN_METHOD, .argument_setting = &s.screen_method_setting})),
};

// Two columns of five behind a label: indexes 2 to 6 on the left and 7 to 11 on the right, so
// sideways links differ by five. Both columns lead down to the return item at 12, whose up link
// goes to the foot of the left column, 6.
MenuItem output_fields_menu[] = {
    menu_title("Output fields configuration menu", -16, 1, -28, 0, 28, 12, 12),
    menu_label("Print File name and extension plus", -26, 3),
    yes_no("DuPlicate flag", 'P', -21, 5, {2, 3, 2, 7}, s.duplicate_flag, -6, 1),
    yes_no("Size", 'S', -21, 6, {2, 4, 3, 8}, s.show_size, -6, 1),
    yes_no("Date", 'D', -21, 7, {3, 5, 4, 9}, s.show_date, -6, 1),
    yes_no("Time", 'T', -21, 8, {4, 6, 5, 10}, s.show_time, -6, 1),
    yes_no("SEconds", 'E', -21, 9, {5, 12, 6, 11}, s.show_seconds, -6, 1),
    yes_no("Volume", 'V', 1, 5, {7, 8, 2, 7}, s.show_volume, 19, 1),
    yes_no("SuBdirectory", 'B', 1, 6, {7, 9, 3, 8}, s.show_subdirectory, 19, 1),
    yes_no("Archive file name", 'A', 1, 7, {8, 10, 4, 9}, s.show_archive_name, 19, 1),
    yes_no("Comment", 'C', 1, 8, {9, 11, 5, 10}, s.show_comment, 19, 1),
    yes_no("CateGory", 'G', 1, 9, {10, 12, 6, 11}, s.show_category, 19, 1),
    last_item(leave("Return to primary configuration menu", -26, 11, {6, 12, 12, 12})),
};

// The label at index 8 is skipped by the links, so row 7 goes down to 9 and row 9 goes up to 7.
// Both delimiter rows share the DELIMITERS list but store their index in separate settings.
// Leaving runs CMD_DATE_ORDER, so the return item must stay a leave_running row if the menu is
// rearranged.
MenuItem output_format_menu[] = {
    menu_title("Output format configuration menu", -16, 1, -31, 0, 31, 23, 16),
    number("Number of Blank lines between headers", 'B', -29, 3, {1, 2, 1, 1},
           s.blank_lines_between_headers, 23, 3),
    number("Number of blank lines after Headers", 'H', -29, 4, {1, 3, 2, 2},
           s.blank_lines_after_headers, 23, 3),
    choice("File name style", 'F', -29, 6, {2, 4, 3, 3}, FILE_NAME_STYLES, s.file_name_style, 21,
           9),
    choice("Date style", 'D', -29, 7, {3, 5, 4, 4}, DATE_STYLES, s.date_style, 21, 9),
    choice("Thousands separator", 'T', -29, 8, {4, 6, 5, 5}, THOUSANDS_SEPARATORS,
           s.thousands_separator, 22, 9),
    choice("Archive file delImiter", 'I', -29, 9, {5, 7, 6, 6}, DELIMITERS, s.archive_delimiter, 22,
           5),
    choice("DeliMiter around first of comment/category", 'M', -29, 10, {6, 9, 7, 7}, DELIMITERS,
           s.comment_delimiter, 22, 5),
    menu_label("Enter 0 width to use variable field size", -29, 12),
    number("Field width for Subdirectories", 'S', -26, 13, {7, 10, 9, 9}, s.subdir_field_width, 24,
           2),
    number("Field width for Archive name", 'A', -26, 14, {9, 11, 10, 10}, s.archive_field_width, 24,
           2),
    number("Field width for Comment or category", 'C', -26, 15, {10, 12, 11, 11},
           s.comment_field_width, 24, 2),
    yes_no("Print comments bEfore categories", 'E', -29, 17, {11, 13, 12, 12},
           s.comments_before_categories, 23, 1),
    yes_no("Always start New line for comment/category info", 'N', -29, 18, {12, 14, 13, 13},
           s.comment_on_new_line, 23, 1),
    number_max("MaX wrapped print lines per file", 'X', -29, 19, {13, 15, 14, 14},
               s.max_wrapped_lines, MAX_WRAPPED_LINES_MAX, 24, 2),
    number_max("Indentation for Wrapped lines", 'W', -29, 20, {14, 16, 15, 15}, s.wrap_indent,
               WRAP_INDENT_MAX, 23, 3),
    last_item(leave_running("Return to primary configuration menu", -29, 22, {15, 16, 16, 16},
                            CMD_DATE_ORDER)),
};

// The two string rows use the length constants of their settings as value widths, starting at
// column -9. Raising either constant also widens the field on screen, so check it against the
// frame, which ends at column 26.
MenuItem sort_selection_menu[] = {
    menu_title("Default Sorting and Selection Options", -18, 1, -26, 0, 26, 8, 4),
    string_item("Selection list", 'S', -24, 3, {1, 2, 1, 1}, s.selection_list, -9,
                static_cast<int>(SELECTION_LIST_LENGTH)),
    string_item("Sort Keys", 'K', -24, 4, {1, 3, 2, 2}, s.sort_keys, -9,
                static_cast<int>(SORT_KEYS_LENGTH)),
    yes_no("STable sorts (preserve order if keys equal)", 'T', -24, 5, {2, 4, 3, 3}, s.stable_sorts,
           22, 3),
    last_item(leave("Return to previous menu", -24, 7, {3, 4, 4, 4})),
};

// The initialisers are matched by position, and each is just a pointer to a MenuItem, so two
// swapped names could go unnoticed by the compiler. The order is not that of the definitions
// above: additions_menu comes last here. A new table needs its place in both MenuStarts and this
// list.
const MenuStarts configuration_menu_starts{
    primary_configuration_menu, printer_menu,         postscript_menu,
    size_limits_menu,           indexing_config_menu, archive_extensions_menu,
    graphics_extensions_menu,   sfx_extensions_menu,  screen_keyboard_menu,
    video_board_menu,           output_fields_menu,   output_format_menu,
    sort_selection_menu,        additions_menu};

// Sets every switch of one group to the same value, the opposite of what the group's first switch
// holds. With ARC at 0 and ZIP at 1, all archives become 1; with ARC at 2, "Only comments", all
// become 0. The result is only ever 0 or 1, which suits both the yes/no and the three-way rows.
// The group is one of the TOGGLE_ constants that the Toggle rows carry as argument.
void toggle_all(int group) {
    // Each group starts with the switch that decides the new value.
    static constexpr int ARCHIVES[] = {EXT_ARC, EXT_ARK,         EXT_LBR, EXT_LZH,
                                       EXT_LZS, EXT_PAK,         EXT_PKA, EXT_ZIP,
                                       EXT_ZOO, EXT_ARJ_VOLUMES, EXT_SDN, EXT_HYP};
    // GIF comes first and so decides for the group, although BMP is the top row of the menu.
    // Sorting this list to match the menu would change which switch decides.
    static constexpr int GRAPHICS[] = {EXT_GIF, EXT_BMP, EXT_PCX, EXT_TIF, EXT_JPG};
    static constexpr int SELF_EXTRACTING[] = {SFX_ARJ, SFX_LZH, SFX_ZIP};
    // The entries are plain ints, so nothing stops an EXT_ list from being paired with the SFX_
    // table; each case below must pass the table its indexes belong to. The list must not be
    // empty, because front() is read unconditionally.
    auto set_all = [](uint16_t* table, std::span<const int> entries) {
        // Worked out once before the loop, since the loop overwrites the deciding switch first.
        // Testing it again inside would give the later entries the opposite value.
        uint16_t value = table[entries.front()] == 0 ? 1 : 0;
        for (int e : entries) table[e] = value;
    };
    switch (group) {
        case TOGGLE_ARCHIVES:
            set_all(s.extractor_enabled, ARCHIVES);
            break;
        case TOGGLE_GRAPHICS:
            set_all(s.extractor_enabled, GRAPHICS);
            break;
        case TOGGLE_SFX:
            set_all(s.sfx_enabled, SELF_EXTRACTING);
            break;
        default:
            // An unknown group changes no switch and leaves the screen flag alone.
            return;
    }
    // The switches changed behind the rows that display them, so the menu on screen may show old
    // values and is marked as no longer intact.
    screen.menu_intact = false;
}

}  // namespace setup
