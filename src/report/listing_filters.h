// The reductions of the selected files that the duplicate, unique and not-backed-up listings
// make after the selection: each marks the entries it drops, then report_filter_count
// compacts the list and tells how many remain.
#pragma once

#include <string>

namespace report {

enum DuplicateKind : int { KEEP_DUPLICATES = 5, KEEP_UNIQUE = 6 };

// Asks what makes two files duplicates, sorts the selection by name, extension, date and
// time, size, disk and subdirectory, and keeps the entries that are (KEEP_DUPLICATES) or are
// not (KEEP_UNIQUE) duplicates of a neighbour. 0 to go on listing, 1 when nothing is left.
int filter_duplicates(int kind);

// The question of the not-backed-up listing, asked before the selection: the disk whose files
// are checked. On success the disk becomes the checked disk (option 2 then applies to it
// alone) and 0 is returned; 1 after Esc, an empty answer or "Disk not found in database".
int ask_backup_disk();

// After the selection: sorts by name, extension, checked disk first and newest first, and
// keeps each file of the checked disk that has no copy elsewhere at least as new as itself.
// 0 to go on listing, 1 when nothing is left.
int filter_unbacked();

// The checked disk's 11-character name.
std::string checked_disk_name();
// The title of the not-backed-up listing, with the checked disk's 11-character name.
std::string unbacked_title();

// Removes the entries marked as dropped (keeping the order), then prints the count and
// " of these match dup/unique/backedup criteria". 0 when entries remain; 1, after "Hit any key
// to return to menu...", when none do.
int report_filter_count();

}  // namespace report
