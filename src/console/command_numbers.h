// The numbers by which menu items name the commands they run; the program that owns the
// menus dispatches them.
#pragma once

namespace console {

enum Command : int {
    CMD_ABOUT = 1,
    CMD_COMMENT_EDITOR = 2,
    CMD_APPLY_SETTINGS = 3,
    CMD_INDEX_DISK = 4,
    CMD_SCREEN_METHOD = 5,
    CMD_DOS_SHELL = 6,
    CMD_QUIT = 7,
    CMD_FIND_AND_LIST = 8,
    CMD_READ_CONFIG = 9,
    CMD_READ_DATABASE = 10,
    CMD_LABEL_DISK = 11,
    CMD_DISK_LABELS = 12,
    CMD_LIST_DIRECTORY = 13,
    CMD_KEYBOARD_MACROS = 14,
    CMD_READ_PRINTER_DEFINITION = 15,
    CMD_PURGE_DUPLICATES = 16,
    CMD_SAVE_CONFIG = 17,
    CMD_WRITE_DATABASE = 18,
    CMD_REMOVE_ALL_DISKS = 19,
    CMD_REMOVE_DISKS = 20,
    CMD_RENAME_DISK = 21,
    CMD_STATISTICS = 22,
    CMD_MULTI_COLUMN_SPECIAL = 23,
    CMD_MULTI_COLUMN = 24,
    CMD_LIST_VOLUMES = 25,
    CMD_QUICK_VOLUME_LIST = 26,
    CMD_IMPORT_COMMENTS = 27,
    CMD_COLOUR_SELECTION = 28,
    CMD_DATE_ORDER = 29,
    CMD_TOGGLE_ALL = 30,
    CMD_SELECTION_STATISTICS = 31,
};

}  // namespace console
