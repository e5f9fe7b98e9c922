// The lines that head a disk's label and its cover: its name and capacity, and the day it was
// indexed with its file and subdirectory counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"

namespace report {

// The volume name, then the capacity and the free space in thousands of bytes (rounded
// down), with `gap` after the comma: "DISK1        362K, 0K free" on labels, two blanks on
// covers.
std::string disk_size_line(const catalog::DiskRecord& disk, std::string_view gap);

// The date indexed ("5-Mar-94" or in the numeric style's order), then the file count and,
// when there are any, the subdirectory count.
std::string disk_date_line(const catalog::DiskRecord& disk);

// Each disk's own ".ID" entry (the first one for its root), by disk number: none for a disk
// without one. One pass over the files, so that a printout heading every page of thousands
// with it reads the catalogue once rather than once a page.
std::vector<std::optional<catalog::FileNumber>> disk_id_entries();

}  // namespace report
