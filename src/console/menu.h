// Table-driven menus. Every menu is a static array of MenuItem records interpreted by one
// loop; the first record is the title and carries the frame and the remembered item. Items
// name a command by number, run by the dispatcher the program installs, so the menu code
// knows no command.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace common {
struct FileSpecList;
}

namespace console {

enum MenuKind : uint8_t {
    KIND_DRIVE = 0,
    KIND_DRIVE_HIGHLIGHTED = 1,
    KIND_NUMBER = 2,
    KIND_NUMBER_MAX = 3,
    KIND_SIZE_LIMIT = 4,
    KIND_STRING = 5,
    KIND_SPEC_LIST = 6,
    KIND_YES_NO = 7,
    KIND_YES_NO_INVERTED = 8,
    KIND_CHOICE = 9,
    KIND_SUBMENU = 10,
    KIND_RETURN = 11,
    KIND_COMMAND = 12,
    KIND_LABEL = 13,
};

struct MenuItem;

// What an item works on; which members count depends on the kind.
struct MenuTarget {
    uint16_t* number = nullptr;            // numbers, yes/no flags, the index of a choice
    uint32_t* limit = nullptr;             // size limits, 32 bits wide
    std::string* text = nullptr;           // strings; the path whose first letter is the drive
    std::string* text2 = nullptr;          // drives: the file spec that follows the path
    uint8_t text_skip = 0;                 // strings: leading characters that are not edited
    const char* const* choices = nullptr;  // choice texts, ended by an empty text
    MenuItem* submenu = nullptr;
    common::FileSpecList* list = nullptr;
    int command = 0;                       // 0: none (a return item that only leaves)
    int argument = 0;
    const uint16_t* argument_setting = nullptr;  // when set, the argument is read from it on use
    uint16_t maximum = 0;                  // numbers with a maximum
    uint16_t bit = 0;  // yes/no flags kept as one bit of *number: that bit, shown and turned
};

struct MenuItem {
    const char* text = "";
    uint8_t is_last = 0;
    uint8_t hot_key = 0;
    int8_t text_col = 0;  // relative to the centre column
    int8_t value_col = 0;
    uint8_t row = 0;
    uint8_t bar_width = 0;
    uint8_t bar_offset = 0;  // title: the item selected when the menu was last left
    // Title: the frame's left column, top row, right column and bottom row.
    uint8_t link_up = 0;
    uint8_t link_down = 0;
    uint8_t link_left = 0;
    uint8_t link_right = 0;  // 0: the item cannot be selected
    uint8_t hot_offset = 0;
    uint8_t hot_length = 0;
    uint8_t value_width = 0;
    uint8_t kind = KIND_LABEL;
    MenuTarget target;
};

// menu_do results.
enum MenuResult : int { MENU_STAY = 0, MENU_LEAVE = 1, MENU_REDRAW = 2, MENU_INVALID = 3 };

// The program's command dispatcher and the status check of the main menu.
extern int (*command_dispatcher)(int command, int argument);
extern void (*menu_status_check)();

int menu_loop(MenuItem* menu, int show_status);
int menu_do(MenuItem& item);
void show_item(const MenuItem& item);
void draw_menu_frame(int left, int top, int right, int bottom);
void reset_work_area();

// Builders for the tables: the bar covers the text, the hot key is highlighted where it
// stands in the text (the two leading characters of "^X" items), labels cannot be selected.
MenuItem menu_title(const char* text, int col, int row, int frame_left, int frame_top,
                    int frame_right, int frame_bottom, int start_item);
MenuItem menu_label(const char* text, int col, int row);
MenuItem menu_entry(const char* text, char hot_key, MenuKind kind, int col, int row, int up,
                    int down, int left, int right, MenuTarget target = {}, int value_col = 0,
                    int value_width = 0);
// The same record marked as the last of its table.
MenuItem last_item(MenuItem item);

// Remembers where each table's bar starts, so that resetting the program state puts it back
// there; defined beside the tables, after them.
struct MenuStarts {
    MenuStarts(std::initializer_list<MenuItem*> menus);
};

}  // namespace console
