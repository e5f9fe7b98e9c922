// The directory tree walk: DOS directory searches turned into FileRecords and SubdirRecords
// of the disk being built (the disk numbered catalog.nv, counted only when complete), the
// ".ID" entries that carry a disk's or a subdirectory's own comment, the on-screen listing
// of a disk, and the hand-over of archive and image files to the extractors.
//
// Every search runs under the critical-error trap of disk_access.h: a DOS critical error ends
// the search with what it had, and the walk with it; the indexing run reports it. Limits, low
// memory and Esc or Ctrl-C end the walk with console::indexing_stopped set; what was recorded
// stays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/record_numbers.h"

namespace indexing {

// Indexing modes, shared with the indexing run.
enum IndexMode : int {
    MODE_INDEX = 0,   // record the files
    MODE_DUMMY = 1,   // ".ID" entries only
    MODE_LIST = 2,    // list on the screen, record nothing
    MODE_NAMES = 3,   // plain name list for the file picker
    MODE_MANUAL = 4,  // record the files; the disk's name is typed
};

// Search attributes of filedirx.
constexpr uint8_t SEARCH_FILES = 0;
constexpr uint8_t SEARCH_LABEL = 8;
constexpr uint8_t SEARCH_SUBDIRS = 16;

// Program-wide state of the walk, written only here and by the indexing run.
struct WalkState {
    catalog::SubdirNumber current_subdir =
        0;  // the subdirectory new FileRecords receive; 0 is the root
    // The date and time of the label the last label query found; 0 without one. The root
    // ".ID" entry carries them.
    uint16_t label_date = 0;
    uint16_t label_time = 0;
    // The volume's whole name when the label shows only its start (a CD's identifier): the
    // root ".ID" entry's comment.
    std::optional<std::string> label_comment;
    // The records whose comments the disk's walk made of their long names, in order, with a
    // hash of each comment, so that re-indexing gives a comment typed for the file before
    // precedence over them (and not over a description that took their place).
    std::vector<std::pair<catalog::FileNumber, std::size_t>> long_name_comments;
    int listed_lines = 0;  // lines of the on-screen listing since the page began
};
extern WalkState walk;

// What a search gave.
struct DirList {
    std::vector<std::string> names;  // subdirectories, or files for the file picker
    bool file_found = false;         // indexing and listing: a file qualified
    std::string label;               // label query: 11 characters, blank-padded
};

// One DOS search over `spec` (a path with wildcards, "A:\DOCS\*.*"; the label modes use only
// its drive letter) with SEARCH_FILES, SEARCH_SUBDIRS or SEARCH_LABEL, in an IndexMode:
//   SEARCH_LABEL, any mode but MODE_LIST   the label; nothing when the disk has none
//   SEARCH_LABEL, MODE_LIST                shows "Volume label is ..." or "Volume is not
//                                          labeled"; nothing
//   SEARCH_SUBDIRS, any mode               the subdirectories' names
//   SEARCH_FILES, MODE_NAMES               the files' names (".." kept)
//   SEARCH_FILES, MODE_LIST                shows the search, then each file indented by two
//   SEARCH_FILES, MODE_INDEX/DUMMY/MANUAL  one FileRecord per file, each offered to the
//                                          extractors
// Nothing, after "Out of memory in filedirx", when a name list or a category copy outgrows
// free memory.
std::optional<DirList> filedirx(std::string_view spec, uint8_t attributes, int mode);

// Walks the directory `path` (ending in a backslash: "A:\") and everything below it, depth
// first in DOS order. With `dummy` only subdirectories (and their ".ID" entries) are recorded.
void dklifl(std::string_view path, int mode, bool dummy);

enum IdKind : int { ID_LABEL = 0, ID_SUBDIR = 1 };

// Whether the comment of record `file` is the one the walk made of its long name.
bool comment_is_long_name(catalog::FileNumber file);

// Fills the ".ID" entry at catalog.nf (not counted) for the disk root (ID_LABEL, dated with
// the label) or for walk.current_subdir.
void make_id_entry(IdKind kind);

// Starts a new page of the on-screen listing.
void reset_listed_lines();


}  // namespace indexing
