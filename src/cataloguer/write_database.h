// Saving the catalog: the main-menu command "Write database to disk". The layout is written
// out in database_format.h.
#pragma once

#include <cstdio>

namespace cataloguer {

// Asks for the file name (the edited name becomes the current database name), keeps the
// previous file as the .BAK file when "Create .BAK files" is on (asks before overwriting it
// when off), and writes the whole catalog. Every outcome is reported to the user; on success
// the catalog's `modified` flag is cleared.
void write_database();

// Whether the catalog's counts need the extended variant ("ZUDAVAZE"): a catalogue within
// the standard limits is saved standard, as it always was. The first save that needs it asks
// "Output database size will require Disklore/Extended, is this acceptable: "; a batch run
// saves it without asking.
bool needs_extended();

// The whole catalog in the file layout: header, disks, subdirectories, files, in the variant
// that needs_extended chooses. Returns 0, or 1 as soon as a write fails. Texts are cut to what
// a reader takes back, so that no text can shift the records after it.
int write_catalog(std::FILE* stream);

}  // namespace cataloguer
