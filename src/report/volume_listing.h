// The volume listing: one line per disk (capacity, free space, counts, indexing date,
// bootable), optionally with each disk's comment and category; a quick variant in name order
// on the screen; and the check for names that occur more than once, run after a merge.
#pragma once

namespace report {

enum VolumeListingMode : int {
    VOLUMES_ASKED = 0,      // sort order, comments and destination asked
    VOLUMES_QUICK = 1,      // name order, on the screen
    VOLUMES_DUPLICATE = 2,  // only names that occur more than once
};

void vollist(int mode);

}  // namespace report
