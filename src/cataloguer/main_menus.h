// The cataloguer's own menus: the main menu and its indexing and listing sub-menus.
#pragma once

#include "console/menu.h"

namespace cataloguer {

extern console::MenuItem main_menu[];
extern console::MenuItem indexing_menu[];
extern console::MenuItem listing_menu[];

}  // namespace cataloguer
