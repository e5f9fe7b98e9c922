// The indexing run: asks for disks one after another from the two indexing drives in turn,
// names each (its label, or a name the user types), decides whether it replaces a disk of the
// same name, builds its DiskRecord, walks its tree, and carries the comments and categories
// of a replaced disk over to the matching new records. The same run lists a whole disk on the
// screen without recording anything.
#pragma once

#include <string>

namespace indexing {

// Runs indexing in an IndexMode of directory_walk.h: MODE_INDEX ("Start Indexing"),
// MODE_DUMMY ("Dummy entry index": ".ID" entries only), MODE_LIST (list one disk, record
// nothing) or MODE_MANUAL ("IndeX ignoring labels"). Returns 0 when the run is over, however
// it ended; what was indexed stays, and failures have been reported.
int diskadd(int mode);

// What "Auto coMment after disk indexed" runs over the new disk's records (the selection list),
// with the argument EDIT_NEW_DISK. The comment editor lives in a room above this one, so the
// cataloguer installs it at start-up; without one the list is filled and nothing more happens.
constexpr int EDIT_NEW_DISK = 1;
extern void (*comment_editor)(int mode);

// One disk from the first indexing drive, read at once: the batch form of "Start Indexing".
// A disk without a label takes `unlabeled_name` (upper-cased, cut to a volume name). Returns
// 0 when the disk went into the catalog, 1 when it did not (reported through the messages).
int index_drive_once(const std::string& unlabeled_name);

}  // namespace indexing
