// The one-line-per-file listings of the listing menu: each selects files, orders them, asks
// where the output goes and prints one report line (or export record) per file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/file_spec.h"

namespace report {

enum ListingKind : int {
    LIST_FIND = 0,          // full option prompt, screen, database order
    LIST_QUICK_FIND = 1,    // the file-spec question only
    LIST_TEXT_SEARCH = 2,   // the search strings only
    LIST_SORTED = 3,        // full prompt, sort keys, any destination
    LIST_UNBACKED = 4,      // files of one disk without a current copy elsewhere
    LIST_DUPLICATES = 5,
    LIST_UNIQUE = 6,
};

// The selection and order of the listing `kind` (for the sorted listing the key prompt): true
// when files were selected. The caller clears the backup check afterwards.
bool select_listing(int kind);

// The blank lines between groups of `group_key`: 1 by default for a place or a grouping text,
// else 0 (0 for export); with `may_ask` the user is asked, except on the screen and in export
// files.
int group_blank_lines(uint8_t group_key, bool may_ask);

// The whole listing command of `kind`; returns when the listing ended or was cancelled.
void list_files(int kind);

// The current selection, in its order, to the output already open, as `kind` prints it; 0, or 1
// when the output failed.
int print_selection(int kind);

// The quick-find listing for the command line: the files matching `specs` as report lines (or
// export records) to `out`, as a disk file without headers holds them. 0 listed, 1 nothing
// matched, 2 the output failed.
int list_matching_files(std::FILE* out, const common::FileSpecList& specs, bool export_file,
                        char separator, bool quotes);

}  // namespace report
