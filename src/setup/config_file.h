// The configuration file: every setting, the keyboard macros, the colour table and the
// configured exception list in one binary file (by default DISKLORE.CNF), read at start-up and
// by "Load configuration file", written by "Save configuration file". Its name is
// config::program.config_name. The byte layout is written out above the reader in
// config_file.cpp.
#pragma once

namespace setup {

// Reads the configuration file; with `ask` 0 the name is asked for first (Esc gives up).
// Settings change group by group as the file is read, so a damaged file leaves the groups
// before the damage read. Returns 0, or 1 after a message when nothing or not all was read.
int getconf(int ask);

// Asks for the name and writes the file. Returns 0, or 1 when cancelled or not written (after
// a message); a file that could not be written leaves any previous one as it was.
int save_config();

}  // namespace setup
