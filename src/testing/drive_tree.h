// Walks a whole drive through the drive layer, as the indexing walk reads it, for tests that
// compare what a reader shows with what another tool lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/volume.h"

namespace testing_support {

struct TreeEntry {
    std::string dos_path;  // "\DOCS\NOTE.TXT"
    // The same by the long names where the entries have them, each upper-cased as DOS
    // upper-cases names: "/DOCS/READ ME.TXT".
    std::string upper_long_path;
    platform::DosDirEntry entry;
};

struct DriveTree {
    int status = platform::DOS_OK;  // the first failure of a listing, if any
    std::string failed_dir;         // the directory it came from
    std::vector<TreeEntry> entries;
};

// Every entry below the root of `letter` (hidden and directory entries included, "." and
// ".." left out), a directory before its contents; at most `most` entries.
DriveTree drive_tree(char letter, std::size_t most = 100000);

// The tree as text, one line an entry (path, attributes, date, time, size and, when asked
// for, the file's first 64 KiB), after the status of the walk.
std::string drive_tree_text(char letter, bool with_contents = false);

// The DOS packed date as "Mon DD YYYY" (with the day blank-padded), as ls and isoinfo show it.
std::string ls_date(uint16_t dos_date);

}  // namespace testing_support
