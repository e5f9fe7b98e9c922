/*
 * Builds three menu tables, each a flat array of a title entry followed by labels and items. Small
 * helpers turn a caption, hot key, position and four cursor links into a MenuItem whose target is
 * a command number, another table or the address of a setting. The menu loop walks a table, hands
 * command and argument to the dispatcher, opens sub-menus and edits settings in place through
 * those addresses. Links are plain indexes into the same array, with the title as 0, so inserting
 * or moving an entry means renumbering the links around it.
 */
#include "cataloguer/main_menus.h"

#include "cataloguer/commands.h"
#include "setup/config_menus.h"
#include "config/settings.h"

namespace cataloguer {


using namespace console;
using config::settings;

namespace {

// The links name the item reached by cursor up, down, left and right; an item that names itself
// keeps the bar where it is. A key of 0 goes with captions that start with ^, which answer to that
// control key, as "^F quick find" does to Ctrl-F. Other captions show their hot key as a capital,
// so "ABout Disklore" answers to B.
MenuItem command(const char* text, char key, int col, int row, int up, int down, int left,
                 int right, int number, int argument = 0) {
    return menu_entry(text, key, KIND_COMMAND, col, row, up, down, left, right,
                      MenuTarget{.command = number, .argument = argument});
}

// Only the address of the other table is stored, so main_menu can refer to tables that are defined
// further down.
MenuItem submenu(const char* text, char key, int col, int row, int up, int down, int left,
                 int right, MenuItem* menu) {
    return menu_entry(text, key, KIND_SUBMENU, col, row, up, down, left, right,
                      MenuTarget{.submenu = menu});
}

// Esc in a sub-menu of this file leaves through this item and moves the bar to it, so
// indexing_menu then remembers item 7 and listing_menu item 18. main_menu has no such item, and
// Esc leaves it with the bar unmoved.
MenuItem return_item(int col, int row, int up, int down, int left, int right) {
    return menu_entry("Return to main menu", 'R', KIND_RETURN, col, row, up, down, left, right);
}

// A toggle writes through the pointer at once, so the flag must live as long as the table. The bar
// then moves on by itself unless settings.manual_menu_cursor is set: Space on item 13 of
// indexing_menu steps to 14, and Down then reaches 15.
MenuItem yes_no(const char* text, char key, int row, int up, int down, int left, int right,
                uint16_t* flag) {
    // Columns are counted from screen column 40: the caption at -1 starts in column 39, and the
    // three cells of YES or NO at 34 start in column 74.
    return menu_entry(text, key, KIND_YES_NO, -1, row, up, down, left, right,
                      MenuTarget{.number = flag}, 34, 3);
}

MenuItem drive(const char* text, char key, int row, int up, int down, int left, int right,
               config::DriveStrings& d) {
    return menu_entry(text, key, KIND_DRIVE, -38, row, up, down, left, right,
                      MenuTarget{.text = &d.path, .text2 = &d.file_spec}, -15, 2);
}

using setup::primary_configuration_menu;

}  // namespace

// Links step over labels: item 8 goes down to 10 because 9 is the "Configuration" label. Across,
// they join items on the same row, so 3 and 15, both on row 5, point at each other. The table is
// passed on as a bare pointer without a count, so the entry wrapped in last_item has to stay the
// final one.
MenuItem main_menu[] = {
    menu_title("Disklore Main Menu", -9, 1, -36, 0, 36, 16, 3),
    menu_label("Major functions", -34, 3),
    submenu("Add or label disks", 'A', -32, 4, 1, 3, 2, 14, indexing_menu),
    command("^F quick find", 0, -32, 5, 2, 4, 3, 15, CMD_FIND_AND_LIST, 1),
    submenu("Print and other output menu", 'P', -32, 6, 3, 5, 4, 16, listing_menu),
    command("Write database to disk", 'W', -32, 7, 4, 6, 5, 17, CMD_WRITE_DATABASE),
    command("Display statistics", 'D', -32, 8, 5, 7, 6, 18, CMD_STATISTICS),
    command("^D - list directory", 0, -32, 9, 6, 8, 7, 19, CMD_LIST_DIRECTORY),
    command("ABout Disklore", 'B', -32, 10, 7, 10, 8, 20, CMD_ABOUT),
    menu_label("Configuration", -34, 12),
    command("Get or merge database", 'G', -32, 13, 8, 11, 10, 22, CMD_READ_DATABASE, 0),
    command("^G get database and CNF file", 0, -32, 14, 10, 12, 11, 23, CMD_READ_DATABASE, 1),
    submenu("Change cOnfiguration info", 'O', -32, 15, 11, 12, 12, 24, primary_configuration_menu),
    menu_label("Database maintenance", 4, 3),
    command("Add/modify Comments", 'C', 6, 4, 13, 15, 2, 14, CMD_COMMENT_EDITOR, 0),
    command("Import comments", 'I', 6, 5, 14, 16, 3, 15, CMD_IMPORT_COMMENTS),
    command("ReName a disk in database", 'N', 6, 6, 15, 17, 4, 16, CMD_RENAME_DISK, 1),
    command("^N rename with mixed case", 0, 6, 7, 16, 18, 5, 17, CMD_RENAME_DISK, 0),
    command("Remove disks", 'R', 6, 8, 17, 19, 6, 18, CMD_REMOVE_DISKS),
    command("^R remove all disks", 0, 6, 9, 18, 20, 7, 19, CMD_REMOVE_ALL_DISKS),
    command("Purge duplicate Volumes", 'V', 6, 10, 19, 22, 8, 20, CMD_PURGE_DUPLICATES),
    menu_label("Terminate/suspend", 4, 12),
    command("Push to DOS", 'S', 6, 13, 20, 23, 10, 22, CMD_DOS_SHELL),
    command("Quit", 'Q', 6, 14, 22, 24, 11, 23, CMD_QUIT, 0),
    last_item(command("^Q quick quit", 0, 6, 15, 23, 24, 12, 24, CMD_QUIT, 1)),
};

// The start path sets text_skip to 2 so that drive letter and colon stay out of the edit: typing
// \GAMES over C:\OLD gives C:\GAMES.
MenuItem indexing_menu[] = {
    menu_title("Disklore Indexing Menu", -11, 1, -40, 0, 39, 15, 1),
    command("Start Indexing", 'I', -38, 3, 1, 2, 1, 13, CMD_INDEX_DISK, 0),
    command("Dummy entry index", 'D', -38, 4, 1, 3, 2, 14, CMD_INDEX_DISK, 1),
    command("IndeX ignoring labels", 'X', -38, 5, 2, 4, 3, 15, CMD_INDEX_DISK, 4),
    command("^D list directory", 0, -38, 6, 3, 5, 4, 16, CMD_LIST_DIRECTORY),
    command("Label disk", 'L', -38, 7, 4, 6, 5, 17, CMD_LABEL_DISK),
    submenu("COnfiguration menu", 'O', -38, 8, 5, 7, 6, 18, primary_configuration_menu),
    return_item(-38, 9, 6, 8, 7, 19),
    drive("First indexing drive", 'F', 10, 7, 9, 8, 20, settings.first_index_drive),
    drive("Second indexing drive", 'S', 11, 8, 10, 9, 21, settings.second_index_drive),
    drive("LaBeling drive", 'B', 12, 9, 11, 10, 22, settings.labeling_drive),
    menu_entry("Indexing sTarts from", 'T', KIND_STRING, -38, 13, 10, 12, 11, 23,
               MenuTarget{.text = &settings.index_start_path, .text_skip = 2}, -15, 54),
    menu_entry("Auto-category strinG", 'G', KIND_STRING, -38, 14, 11, 12, 12, 12,
               MenuTarget{.text = &settings.auto_category_string}, -15, 25),
    yes_no("Ask before replacing", 'A', 3, 13, 14, 1, 13, &settings.ask_before_replacing),
    yes_no("Auto-Comment", 'C', 4, 13, 15, 2, 14, &settings.auto_comment),
    yes_no("AUto-category", 'U', 5, 14, 16, 3, 15, &settings.auto_category),
    yes_no("Make .ID entries", 'M', 6, 15, 17, 4, 16, &settings.make_id_entries),
    yes_no("DummY entries include subdir tree", 'Y', 7, 16, 18, 5, 17,
           &settings.dummy_entries_subdir_tree),
    yes_no("Query archive extraction", 'Q', 8, 17, 19, 6, 18, &settings.ask_before_extracting),
    yes_no("Index Hidden files", 'H', 9, 18, 20, 7, 19, &settings.index_hidden_files),
    yes_no("Ignore bacKed up files", 'K', 10, 19, 21, 8, 20, &settings.ignore_backed_up_files),
    last_item(yes_no("Extract archive comments", 'E', 11, 20, 22, 9, 21,
                     &settings.extract_archive_comments)),
};

// Seven items share CMD_FIND_AND_LIST and differ only in the argument, 0 to 6, so a changed
// argument runs another kind of listing. Item 8 links right to itself because row 10 has nothing
// in the second column.
MenuItem listing_menu[] = {
    menu_title("File/volume listing Menu", -12, 1, -34, 0, 34, 13, 1),
    command("Select/sort/Print", 'P', -30, 3, 1, 2, 1, 11, CMD_FIND_AND_LIST, 3),
    command("Find a file", 'F', -30, 4, 1, 3, 2, 2, CMD_FIND_AND_LIST, 0),
    command("^F quick find", 0, -30, 5, 2, 4, 3, 12, CMD_FIND_AND_LIST, 1),
    command("Zippy text search", 'Z', -30, 6, 3, 5, 4, 13, CMD_FIND_AND_LIST, 2),
    command("Duplicate files", 'D', -30, 7, 4, 6, 5, 14, CMD_FIND_AND_LIST, 5),
    command("Unique files", 'U', -30, 8, 5, 7, 6, 15, CMD_FIND_AND_LIST, 6),
    command("Files not Backed up", 'B', -30, 9, 6, 8, 7, 16, CMD_FIND_AND_LIST, 4),
    command("Stats for selected files", 'S', -30, 10, 7, 9, 8, 8, CMD_SELECTION_STATISTICS),
    command("List Volumes", 'V', -30, 11, 8, 10, 9, 17, CMD_LIST_VOLUMES, 0),
    command("^V quick volume list", 0, -30, 12, 9, 10, 10, 18, CMD_QUICK_VOLUME_LIST),
    menu_label("Options requiring printer config file", -6, 3),
    command("Multi-column printing", 'M', -2, 5, 12, 13, 3, 12, CMD_MULTI_COLUMN, 3),
    command("MulTi-column dup/unique/no backup", 'T', -2, 6, 12, 14, 4, 13,
            CMD_MULTI_COLUMN_SPECIAL),
    command("Disk Covers", 'C', -2, 7, 13, 15, 5, 14, CMD_MULTI_COLUMN, 2),
    command("Disk Labels", 'L', -2, 8, 14, 16, 6, 15, CMD_DISK_LABELS),
    command("REad printer definition file", 'E', -2, 9, 15, 17, 7, 16,
            CMD_READ_PRINTER_DEFINITION, 1),
    submenu("COnfiguration menu", 'O', -2, 11, 16, 18, 9, 17, primary_configuration_menu),
    last_item(return_item(-2, 12, 17, 18, 10, 18)),
};

// Stands after the tables because objects in one source file are initialised in order of
// definition, so all three are filled in by the time this one is built.
const MenuStarts main_menu_starts{main_menu, indexing_menu, listing_menu};

}  // namespace cataloguer
