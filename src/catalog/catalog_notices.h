// What the commands tell the user about the catalogue: the limit it reached, an empty
// catalogue, a disk removed, the emptying of memory and the statistics. The model
// (catalog.h) reports to its callers; they show these.
#pragma once

#include <string_view>

#include "catalog/catalog.h"

namespace catalog {

// "Reached limit of N files" (subdirectories, disks), and indexing stopped. Returns 1, the
// status of the count that failed, so that a caller can pass it on.
int limit_reached(Limit limit);

// 1, after showing "No disks in database" / "No files in database", when there are none.
int no_disks();
int no_files();

// "Volume <name> <verb>", the name blank-padded to its 11 characters, after remove_disk.
void show_volume_removed(std::string_view volume, std::string_view verb);

// "Freeing previously used space..." when there are disks, then clear_catalog and a new line.
void free_catalog();

// "Display statistics" and "Stats for selected files".
void show_statistics();
void show_selection_statistics();

}  // namespace catalog
