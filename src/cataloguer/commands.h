// The cataloguer's command dispatcher: runs the command a menu item names by its number.
#pragma once

#include "console/command_numbers.h"

namespace cataloguer {

// Runs one command; 1 for a number outside 1-31, else 0, except the commands that report
// their own result (apply settings, read configuration, read printer definition).
int do_command(int command, int argument);

}  // namespace cataloguer
