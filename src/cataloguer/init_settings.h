// Applying the settings: defaults at start-up, the configuration file, and (re)allocating the
// catalog when the size limits change.
#pragma once

namespace cataloguer {

// Modes: 0 start-up, 3 a database loaded together with its configuration file, 5 after
// leaving the configuration or size-limit menus, 6 "Allocate Memory and display status".
// Returns 0, or 1 when the memory was not available and the user chose not to quit.
int init_settings(int mode);

}  // namespace cataloguer
