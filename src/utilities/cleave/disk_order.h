// The order in which dkcleave's marking screen shows the disks: by volume name, by free
// space, by the date indexed or by the number in the volume name.
#pragma once

#include <cstdint>
#include <vector>

#include "dbfile/database_codec.h"

namespace utilities {

enum DiskSortKey {
    SORT_BY_NAME = 0,
    SORT_BY_FREE_SPACE = 1,    // larger first
    SORT_BY_DATE_INDEXED = 2,  // most recent first
    SORT_BY_NUMBER = 3,        // the number in the name, smaller first
};
constexpr int HIGHEST_SORT_KEY = SORT_BY_NUMBER;

// The decimal number that begins at the first digit of a volume name; 0 without a digit.
uint64_t volume_number(const dbfile::DiskEntry& disk);

// Sorts the disk numbers in `order` by `key`; equal keys are ordered by volume name. Returns
// 1 when the sort's range stack overflowed (the order is still right), else 0.
int sort_disks(std::vector<uint32_t>& order, const std::vector<dbfile::DiskEntry>& disks,
               DiskSortKey key);

}  // namespace utilities
