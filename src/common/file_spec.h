// File-spec lists: name and extension patterns (such as COMMAND with COM, or * with BAK) that
// selection matches file names against. The configured exception list, the selection and
// rejection lists of "Select files" and the universal search list are such lists.
//
// Each list is a vector of entries in list order rather than a chain of heap blocks: moving a
// list "node by node" into fresh blocks (done on DOS before the big catalog arrays are
// allocated, to keep the heap unfragmented) is a plain copy here, and the editor's positions
// (column x 20 + row) are vector indexes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace common {

constexpr std::size_t SPEC_NAME_LENGTH = 8;
constexpr std::size_t SPEC_EXT_LENGTH = 3;

// Where DOS ran out of heap for the small blocks of a list. A hostile configuration file can
// therefore not grow a list without bound; appending past it fails like an allocation.
constexpr std::size_t MAX_SPEC_ENTRIES = 16384;

// Both patterns are NUL-terminated. An entry whose name and extension are both empty is a
// deleted entry; it keeps its place until the list is compacted.
struct FileSpec {
    char name[SPEC_NAME_LENGTH + 1] = {};
    char ext[SPEC_EXT_LENGTH + 1] = {};

    bool operator==(const FileSpec&) const = default;
};

struct FileSpecList {
    std::vector<FileSpec> entries;

    bool operator==(const FileSpecList&) const = default;
};

// An entry from the two patterns, each cut to its capacity (and at an embedded NUL).
FileSpec make_file_spec(std::string_view name, std::string_view ext);

inline std::string_view spec_name(const FileSpec& spec) {
    return field_text(spec.name);
}
inline std::string_view spec_ext(const FileSpec& spec) {
    return field_text(spec.ext);
}

// Adds an entry at the end. Returns 0, or 1 when the list already holds MAX_SPEC_ENTRIES.
int append_spec(FileSpecList& list, std::string_view name, std::string_view ext);

// Releases every entry.
void clear_spec_list(FileSpecList& list);

// A typed name.ext pattern split into its name (up to 8) and extension (up to 3) patterns.
// Without a dot, a name part holding '*' gets the extension '*' ("ABC*" is "ABC*" and "*"),
// and one without gets none ("ABC" takes only files without extension).
FileSpec split_file_spec(std::string_view spec);

}  // namespace common
