// Loading a database file into the catalog, replacing it or merging the file's disks after
// those already there: the main-menu commands "Get or merge database" and "^G get database
// and CNF file", and the load at start-up. The layout is written out in database_format.h.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "catalog/catalog.h"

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

// Which files a load keeps: true for a file record (read and repaired) to keep.
using FileKeep = std::function<bool(const catalog::FileRecord&)>;
// The same load keeping only the files `keep` passes, and the archive of each kept member,
// numbered in their order: for a batch command that lists a few files of a large catalogue
// and ends. Disks, subdirectories, every check and repair and every message are those of the
// whole load. 2 (the stream closed, nothing kept) when a kept member's archive is not the
// last ordinary file before it and no kept file either, so that its archive name cannot be
// had: the caller loads the whole file instead. Never merges.
int load_database_keeping(std::FILE* stream, const std::string& name, const FileKeep& keep);

}  // namespace cataloguer
