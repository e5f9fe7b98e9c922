// Loading a database file into the catalog, replacing it or merging the file's disks after
// those already there: the main-menu commands "Get or merge database" and "^G get database
// and CNF file", and the load at start-up. The layout is written out in database_format.h.
#pragma once

#include <cstdio>
#include <string>

namespace cataloguer {

// Kind 0 reads a database; any other kind reads a configuration file and then the database
// of the same name (through init_settings). Asks whether to merge when the catalog has disks,
// warns about unsaved data, and asks for the name unless program.no_prompt is set (which it
// clears). The outcome is reported to the user. 0 when a file was read (the catalog was
// replaced or merged into, or emptied by a failed load), 1 when the catalog was not touched.
int read_database(int kind);

// The load itself, from the point where the file `name` is open as `stream` (unread): the
// header checks, the records, the repairs and the report. Merges when catalog.merging is
// set, else replaces the catalog. Closes the stream and clears catalog.merging. The fuzz
// target feeds it memory streams.
// Returns 0 when the whole file was loaded, 1 when it was refused or failed (reported).
int load_database(std::FILE* stream, const std::string& name);

}  // namespace cataloguer
