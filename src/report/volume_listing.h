// The volume listing: one line per disk (capacity, free space, counts, indexing date,
// bootable), optionally with each disk's comment and category; a quick variant in name order
// on the screen; and the check for names that occur more than once, run after a merge.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "catalog/selection_list.h"

namespace report {

enum VolumeListingMode : int {
    VOLUMES_ASKED = 0,      // sort order, comments and destination asked
    VOLUMES_QUICK = 1,      // name order, on the screen
    VOLUMES_DUPLICATE = 2,  // only names that occur more than once
};

void vollist(int mode);

// The disks by volume name, as the quick listing orders them.
std::vector<selection::Entry> disks_in_name_order();

// `disks` in their order to the output already open, as `mode` lists them; `listed` tells
// whether any line was printed. 0, or 1 when the output failed.
int print_volumes(int mode, std::span<const selection::Entry> disks, bool with_comments,
                  bool& listed);

}  // namespace report
