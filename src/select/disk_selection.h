// Selecting whole disks for the per-disk printouts (labels, covers): up to four disk criteria
// (name pattern, indexing date range, size class), and the selection list filled with the
// files of every disk that passes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/record_numbers.h"

namespace selection {

constexpr int MAX_DISK_OPTIONS = 4;

// Size classes of a disk by its capacity. 1.2 MB disks are 5.25" and 1.44 MB ones 3.5", like
// their double-density sizes, so the classes repeat over two ranges.
enum SizeClass : int { SIZE_5_25 = 0, SIZE_3_5 = 1, SIZE_OTHER = 2 };

struct DiskCriteria {
    std::vector<int> options;           // 0 none, 1 name, 2 date indexed, 3 size class
    std::optional<std::string> name_pattern;  // blank-padded unless it holds '*'
    uint16_t earliest_date = 0;
    uint16_t latest_date = 0xFFFF;
    int size_class = SIZE_5_25;
};

// The one instance; written only by select_disks.
extern DiskCriteria disk_criteria;

int size_class_of(uint32_t total_bytes);

// Asks for the disk criteria and fills the selection list with the files of the passing
// disks in file order; with `id_entries_only` only their ".ID" entries. 0 when something was
// selected, 1 after Esc, bad input or no match.
int select_disks(bool id_entries_only);

// Whether the disk passes every stored criterion.
bool disk_passes(catalog::DiskNumber disk);

}  // namespace selection
