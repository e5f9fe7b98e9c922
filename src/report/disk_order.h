// The order of disk lists (the volume listings and the purge of duplicate volumes): one
// stored key, set before each sort, and the comparison that sort_entries uses with it.
#pragma once

#include <cstdint>

#include "catalog/selection_list.h"

namespace report {

enum DiskOrder : uint8_t {
    ORDER_VOLUME_NAME = 0,
    ORDER_FREE_SPACE = 1,
    ORDER_DATE_INDEXED = 2,
    ORDER_LABEL_NUMBER = 3,
    ORDER_PURGE = 4,            // per name, the newest then the fullest disk first
    ORDER_UNSORTED = 'U' - '0'  // the typed key's code minus '0', as the option is read
};

// The one stored key; common::reset_program_state puts back the volume-name order.
extern DiskOrder disk_order;

// Two disk-list entries (disk numbers; the page mark is ignored) by disk_order: negative,
// 0 or positive. ORDER_PURGE gives only positive or 0 once the names and dates are equal,
// which sort_entries still orders fully.
int compare_disks(selection::Entry a, selection::Entry b);

}  // namespace report
