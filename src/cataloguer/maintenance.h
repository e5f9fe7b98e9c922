// The database maintenance commands: renaming a disk, removing disks one by one, and clearing
// the whole catalog. They change only the catalog, never a disk in a drive.
#pragma once

namespace cataloguer {

// "ReName a disk in database" (upper_case 1) and "^N rename with mixed case" (0).
void rename_disk(int upper_case);
// "Remove disks": by the label of the disk in the first indexing drive, or by a typed name,
// until the user leaves.
void remove_disks();
// "^R remove all disks".
void clear_database();

}  // namespace cataloguer
