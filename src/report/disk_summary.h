// The lines that head a disk's label and its cover: its name and capacity, and the day it was
// indexed with its file and subdirectory counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"

namespace report {

// The volume name, then the capacity and the free space in thousands of bytes (rounded
// down), with `gap` after the comma: "DISK1        362K, 0K free" on labels, two blanks on
// covers.
std::string disk_size_line(const catalog::DiskRecord& disk, std::string_view gap);

// The date indexed ("5-Mar-94" or in the numeric style's order), then the file count and,
// when there are any, the subdirectory count.
std::string disk_date_line(const catalog::DiskRecord& disk);

// The file number of the disk's own ".ID" entry (the one for its root), if it has one.
std::optional<catalog::FileNumber> disk_id_entry(catalog::DiskNumber disk);

}  // namespace report
