// Applying the settings: defaults at start-up, the configuration file, and (re)allocating the
// catalog when the size limits change.
#pragma once

namespace cataloguer {

// Modes: 0 start-up, 3 a database loaded together with its configuration file, 5 after
// leaving the configuration or size-limit menus, 6 "Allocate Memory and display status".
// Returns 0, or 1 when the memory was not available and the user chose not to quit.
int init_settings(int mode);

// Allocates the catalog for the size limits, freeing what it held. When the memory is short:
// "Not enough memory.  Do you want to give up and return to DOS? ", and the program ends,
// status 1, on Y; otherwise 1 with the arrays absent.
int allocate_or_give_up();

}  // namespace cataloguer
