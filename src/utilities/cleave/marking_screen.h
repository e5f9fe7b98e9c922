// dkcleave's marking screen: the volume names in columns, page by page, where the user marks
// the disks that go to the second output, sorts the list, and chooses to write or abort.
#pragma once

#include <cstdint>
#include <vector>

#include "dbfile/database_codec.h"

namespace utilities {

// One name's cell is this wide.
constexpr int NAME_COLUMN_WIDTH = 13;

enum class MarkingEnd { WRITE, ABORT };

struct DiskMarks {
    const std::vector<dbfile::DiskEntry>* disks = nullptr;
    std::vector<uint32_t> order;  // disk numbers in display order
    std::vector<uint8_t> marks;   // by disk number: 1 goes to the second output
};

// Sorts the list by name first, then runs the screen until W or A.
MarkingEnd marking_screen(DiskMarks& list);

}  // namespace utilities
