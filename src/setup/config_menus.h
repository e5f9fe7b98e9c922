// The configuration menus: the primary configuration menu and the thirteen menus under it, as
// tables for the menu loop. Their items edit the fields of `settings` in place; leaving some
// of them runs a command (size limits re-applied, screen method switched, date order derived).
// Each table remembers its selected item in its title record.
#pragma once

#include "console/menu.h"

namespace setup {

extern console::MenuItem primary_configuration_menu[];
extern console::MenuItem printer_menu[];
extern console::MenuItem postscript_menu[];
extern console::MenuItem size_limits_menu[];
extern console::MenuItem indexing_config_menu[];
extern console::MenuItem archive_extensions_menu[];
extern console::MenuItem graphics_extensions_menu[];
extern console::MenuItem sfx_extensions_menu[];
extern console::MenuItem screen_keyboard_menu[];
extern console::MenuItem video_board_menu[];
extern console::MenuItem output_fields_menu[];
extern console::MenuItem output_format_menu[];
extern console::MenuItem sort_selection_menu[];
extern console::MenuItem additions_menu[];

// The groups of extension switches "TogglE all" works on.
enum ToggleGroup : int { TOGGLE_ARCHIVES = 0, TOGGLE_GRAPHICS = 1, TOGGLE_SFX = 2 };

// Sets every switch of one group to 1 when the group's first switch is 0, else to 0 ("Only
// comments" included), and has the menu redrawn with the new values.
void toggle_all(int group);

}  // namespace setup
