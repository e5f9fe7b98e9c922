// The catalogue as directory trees, one per disk, for walking it like a mounted drive: each
// directory with its subdirectories, its own files, its ".ID" entry, and each archive with
// its members. Subdirectory records hold only full paths; a directory's parent is the
// directory whose path is its path without the last component, or, where a damaged or
// merged database lacks that one, the nearest ancestor it has (the child is then named by
// the rest of its path).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog/record_numbers.h"

namespace report {

struct TreeDirectory {
    catalog::SubdirNumber subdir = 0;             // 0: the disk's root directory
    std::string name;                             // relative to the parent ("" for the root)
    std::vector<uint32_t> children;               // directory indexes, by path
    std::vector<catalog::FileNumber> files;       // its own files (not members, not ".ID"), by name
    std::optional<catalog::FileNumber> id_entry;  // the first ".ID" entry standing for it
};

struct DiskTree {
    catalog::DiskNumber disk = 0;
    std::vector<TreeDirectory> directories;  // [0] is the root
    // Each archive's members, in database order.
    std::unordered_map<catalog::FileNumber, std::vector<catalog::FileNumber>> members;
};

// The tree of `disk` as the catalogue holds it now.
DiskTree build_disk_tree(catalog::DiskNumber disk);

// The directory of `tree` at `path` ("" or "\" for the root, "\DOCS\OLD"; either slash,
// compared without regard to ASCII case); none when there is no such directory.
std::optional<uint32_t> find_directory(const DiskTree& tree, std::string_view path);

// The members of the archive `file`, in database order (empty for any other file).
const std::vector<catalog::FileNumber>& members_of(const DiskTree& tree, catalog::FileNumber file);

// The disk's volume name without its padding blanks.
std::string volume_name(catalog::DiskNumber disk);

// The path shown for a directory: "VOLUME:\" for the root, else "VOLUME:\PATH".
std::string directory_label(const DiskTree& tree, uint32_t directory);

// Bytes and files of a directory's own files and of its whole subtree.
struct TreeTotals {
    uint64_t bytes = 0;
    uint64_t files = 0;
};
TreeTotals subtree_totals(const DiskTree& tree, uint32_t directory);

}  // namespace report
