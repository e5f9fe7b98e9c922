// One disk in the volume listing: its report line (with the disk's comment and category
// wrapped after it when asked for) and its export record, and the comment map that finds
// each disk's own ".ID" entry.
//
// The comment map reuses the selection list's storage as a table indexed by disk number, so
// building it clears subset_valid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalog/selection_list.h"

namespace report {

// The column-header line of the volume listing (without its line end).
constexpr const char* VOLUME_COLUMN_HEADERS =
    "  Volume     bytes free   bytes total   files   subdirs   indexed   bootable";

// A map entry of a disk without a commented ".ID" entry.
constexpr selection::Entry NO_COMMENT_ENTRY = 0xFFFF'FFFF;

// Every map entry becomes NO_COMMENT_ENTRY; the selection is no longer valid.
void clear_comment_map();
// Each disk's entry becomes the file number of its first own ".ID" entry (empty name, the
// root as parent) that has a comment or a category.
void fill_comment_map();
// The map entry of `disk`, none when it has none (or lies beyond the map's storage).
std::optional<catalog::FileNumber> comment_entry_of(catalog::DiskNumber disk);

// Fills `line` with the report line of `disk`; with `with_comments`, the comment and the
// category of its map entry follow as wrapped fields. Returns 1 + continuation lines.
int format_volume_entry(std::string& line, catalog::DiskNumber disk, bool with_comments,
                        int line_width);

// Appends the export record of `disk` (without its line end); with `with_comments`, always
// two more fields, empty when the disk has no such text.
void append_volume_export_record(std::string& out, catalog::DiskNumber disk, bool with_comments);

}  // namespace report
