// The tests that decide which files a selection keeps: the wildcard match used everywhere in
// selection (and by the listings and labels), the name.ext splitter of typed patterns, the
// number embedded in a disk name, and file_passes over the criteria of one selection run.
//
// `criteria` is written only by file selection (select_files); everything else reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/record_numbers.h"
#include "catalog/selection_list.h"
#include "common/file_spec.h"

namespace catalog {
struct FileRecord;
}

namespace selection {

// Sides of the criteria that exist for both a selection option and its rejection (-n).
enum Side : int { SIDE_SELECT = 0, SIDE_REJECT = 1 };

constexpr int MAX_SELECTION_OPTIONS = 31;

struct SelectionCriteria {
    std::vector<int16_t> options;  // in the order typed; 0 alone means every file

    // Options 1 and -1. These two lists survive from one run to the next: the user edits the
    // previous list. Everything below them is asked afresh for each run.
    common::FileSpecList file_specs[2];

    std::optional<std::string> subdir_pattern[2];    // options 2 / -2
    std::optional<std::string> disk_pattern[2];      // 3 / -3, blank-padded unless it holds '*'
    std::string initial_name[2];                     // 4 / -4
    std::string initial_ext[2];                      // 5 / -5
    std::string initial_subdir[2];                   // 6 / -6
    std::string initial_disk[2];                     // 7 / -7, padded like disk_pattern
    uint32_t initial_disk_number[2] = {0, 0};        // 8 / -8
    std::optional<std::string> comment_pattern[2];   // 9 / -9; none: the answer was empty
    std::optional<std::string> category_pattern[2];  // 10 / -10
    uint16_t earliest_date = 0;                      // 11
    uint16_t latest_date = 0xFFFF;
    uint32_t min_size = 0;  // 12
    uint32_t max_size = 10000000;
    common::FileSpec archive_spec;                    // 16
    std::vector<std::string> search_strings;  // 17, each with a leading '*'

    // Set by the duplicate, unique and not-backed-up listings: ".ID" entries never pass.
    bool exclude_id_entries = false;
    // Set by the not-backed-up listing: option 2 then applies only to this disk's files, and
    // sort key 12 asks whether a file lies on it.
    bool backup_check_active = false;
    catalog::DiskNumber backup_check_disk = 0;
};

// The one instance; common::reset_program_state empties it.
extern SelectionCriteria criteria;

// A typed disk name ready to compare with the blank-padded volume fields: padded to their 11
// characters, unless a '*' makes it a pattern that stops comparing there.
std::string volume_pattern(std::string typed);

// The decimal number from the first digit of a disk name on (BACKUP 12 gives 12); 0 when it
// has no digit. Beyond 32 bits the value wraps, as the 32-bit arithmetic it stands for did.
int32_t disk_number_of(std::string_view disk_name);

// The file number whose place stands for `file` in subdirectory, disk and archive terms: the
// archive of a member, otherwise the file itself.
catalog::FileNumber container_of(catalog::FileNumber file);
// The 11-character volume of the disk that `file` lies on; empty for a disk out of range.
std::string_view disk_name_of(catalog::FileNumber file);
// The path of the subdirectory holding `file` (a non-member), "Root" for subdirectory 0.
std::optional<std::string_view> subdir_path_of(catalog::FileNumber file);

// A list of file specs worked out once, for testing many records as option 1 tests them. It
// points into the list, which must outlive it.
class SpecMatcher {
  public:
    explicit SpecMatcher(const common::FileSpecList& list);
    bool operator()(const catalog::FileRecord& f) const;

  private:
    struct Prepared {
        std::string_view name, ext;
        bool any_name = false, any_ext = false;  // '*' alone: every text, not even measured
        bool plain_name = false, plain_ext = false;  // no wildcard: compared byte by byte
    };
    std::vector<Prepared> specs_;
};

// Whether the file passes every stored option, tested in the order typed.
bool file_passes(catalog::FileNumber file);

// The files below `files` that pass, in file order, written to `out` until `capacity` of
// them: what a loop of file_passes gives, with the options worked out once for the run.
// Returns how many were written.
catalog::FileNumber collect_passing(catalog::FileNumber files, Entry* out, std::size_t capacity);

}  // namespace selection
