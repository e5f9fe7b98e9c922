// "Purge duplicate Volumes": of the disks that share a name, only the most recently indexed
// one (then the one with the most files, then the first) stays.
#pragma once

namespace report {

// Removes the duplicates and prints how many went. 0 when done (also when there are no
// disks), 1 when a removal failed.
int purge_dups();

}  // namespace report
