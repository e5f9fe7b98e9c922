/*
 * Decides which catalog files meet the global `criteria`, a list of numbered options tried in
 * order. A positive number selects by its criterion and a negative one rejects by it, each side
 * with its own patterns. file_passes runs one file through the options, and collect_passing runs
 * it over the catalog and writes the numbers of the passing files. A selection by file names alone
 * takes a shorter way through SpecMatcher, which has to give the same answers. The lookup
 * functions between them turn a file number into its archive, disk name or directory and cope with
 * links that point outside the catalog.
 */
#include "select/file_match.h"

#include <algorithm>
#include <vector>

#include "catalog/catalog.h"
#include "common/file_spec.h"
#include "common/program_state.h"
#include "common/text.h"
#include "common/wildcard.h"
#include "config/settings.h"
#include "extract/extractor.h"

namespace selection {

using common::FileSpecList;
using common::FileSpec;
using common::spec_name;
using common::spec_ext;
using common::match_pattern;

SelectionCriteria criteria;
const common::StateReset reset_criteria{[] { criteria = SelectionCriteria{}; }};

namespace {

using catalog::FileRecord;

// Byte-wise, so that names in the PC code page order as DOS ordered them.
bool at_least(std::string_view value, std::string_view initial) {
    // The comparison treats bytes as unsigned, so those above 127 come after the ASCII letters. A
    // name that is a mere beginning of `initial` is smaller: "AB" is not at least "ABC".
    return value.compare(initial) >= 0;
}

bool spec_matches(const FileSpec& spec, const FileRecord& f) {
    return common::match_present(spec_name(spec), catalog::name_of(f)) &&
           common::match_present(spec_ext(spec), catalog::ext_of(f));
}

// Deleted entries (both patterns empty) keep their place in the list but match nothing.
bool any_spec_matches(const FileSpecList& list, const FileRecord& f) {
    // One matching spec is enough. An empty list matches nothing, so option 1 then fails each file
    // and option -1 passes each.
    for (const FileSpec& spec : list.entries) {
        if (spec.name[0] == '\0' && spec.ext[0] == '\0') continue;
        if (spec_matches(spec, f)) return true;
    }
    return false;
}

// Finds the value with its sign, so -19 does not count as 19.
bool option_used(int value) {
    return std::find(criteria.options.begin(), criteria.options.end(), value) !=
           criteria.options.end();
}

// PASSES goes on to the next option, while PASSES_AT_ONCE accepts the file without asking the
// options that follow.
enum class Verdict { FAILS, PASSES, PASSES_AT_ONCE };

// `file` must be a valid index, which file_passes checks first. Up to option 8 the outcome is
// compared with `select`, which turns it round for a negative option: for -3 and a matching disk
// name, true == false gives false and the file fails. From 11 on the sign makes no difference.
Verdict test_option(int option, catalog::FileNumber file) {
    const FileRecord& f = catalog::catalog.files[file];
    const int side = option < 0 ? SIDE_REJECT : SIDE_SELECT;
    const bool select = side == SIDE_SELECT;
    const catalog::DiskNumber disk = f.disk;
    bool result = true;
    switch (option < 0 ? -option : option) {
        case 1:
            result = any_spec_matches(criteria.file_specs[side], f) == select;
            break;
        case 2:
            // While the backup check is active, the directory pattern restricts only the files of
            // the checked disk; those of other disks pass here.
            if (select && criteria.backup_check_active && disk != criteria.backup_check_disk)
                return Verdict::PASSES;
            // A member's parent is the file number of its archive and not a directory number, so
            // the path is looked up through the container.
            result = match_pattern(criteria.subdir_pattern[side],
                                   subdir_path_of(container_of(file))) == select;
            break;
        case 3:
            result = match_pattern(criteria.disk_pattern[side], disk_name_of(file)) == select;
            break;
        case 4:
            result = at_least(catalog::name_of(f), criteria.initial_name[side]) == select;
            break;
        case 5:
            result = at_least(catalog::ext_of(f), criteria.initial_ext[side]) == select;
            break;
        case 6:
            // A file without a known path is compared as the empty string, which is below any
            // initial path that is not empty.
            result =
                at_least(subdir_path_of(container_of(file)).value_or(""),
                         criteria.initial_subdir[side]) == select;
            break;
        case 7:
            result = at_least(disk_name_of(file), criteria.initial_disk[side]) == select;
            break;
        case 8:
            // Compared as unsigned, so a number that came out negative as int32_t counts as a
            // large one. A disk name without digits counts as 0.
            result = (static_cast<uint32_t>(disk_number_of(disk_name_of(file))) >=
                      criteria.initial_disk_number[side]) == select;
            break;
        case 9:
        case 10: {
            const bool comment = (option < 0 ? -option : option) == 9;
            const std::optional<std::string>& pattern =
                comment ? criteria.comment_pattern[side] : criteria.category_pattern[side];
            const catalog::RecordText& text = comment ? f.comment : f.category;
            // When selecting, a missing pattern also accepts a file that has no text. When
            // rejecting, only a match drops the file.
            if (select)
                result = (!pattern && !text) || match_pattern(pattern, text);
            else
                result = !match_pattern(pattern, text);
            break;
        }
        case 11:
            result = criteria.earliest_date <= f.date && f.date <= criteria.latest_date;
            break;
        case 12:
            result = criteria.min_size <= f.size && f.size <= criteria.max_size;
            break;
        case 13:
            // The specs come from the settings and not from the criteria, and a match here
            // excludes the file.
            result = !any_spec_matches(config::settings.exception_list, f);
            break;
        case 14:
            result = !f.member;
            break;
        case 15:
            result = f.member || extract::is_extractor_extension(catalog::ext_of(f));
            break;
        case 16:
            // A file that is no member is its own container, so the archive itself passes along
            // with its members.
            result = spec_matches(criteria.archive_spec, catalog::catalog.files[container_of(file)]);
            break;
        case 17:
            // Any one string found in any of the four fields is enough. Options placed before 17
            // can still fail the file, but those after it are skipped on a hit.
            for (const std::string& s : criteria.search_strings) {
                if (match_pattern(s, catalog::name_of(f)) || match_pattern(s, catalog::ext_of(f)) ||
                    match_pattern(s, f.comment) || match_pattern(s, f.category))
                    return Verdict::PASSES_AT_ONCE;
            }
            result = false;
            break;
        default:  // 0, 18, 19: their effect lies in how the run picks its candidates
            break;
    }
    return result ? Verdict::PASSES : Verdict::FAILS;
}

}  // namespace


std::string volume_pattern(std::string typed) {
    // Only '*' prevents the padding. A pattern with '?' alone is still filled up with blanks and
    // so fixes the length of the name.
    if (typed.find('*') == std::string::npos)
        common::append_bounded(typed, catalog::VOLUME_LENGTH, {"           "});
    return typed;
}

// Reads the first run of digits and ignores the rest: "DISK12B3" gives 12, and a name without
// digits gives 0. The sum is unsigned, so a very long run wraps round instead of overflowing a
// signed value.
int32_t disk_number_of(std::string_view disk_name) {
    std::size_t at = 0;
    while (at < disk_name.size() && !(disk_name[at] >= '0' && disk_name[at] <= '9')) ++at;
    uint32_t value = 0;
    for (; at < disk_name.size() && disk_name[at] >= '0' && disk_name[at] <= '9'; ++at)
        value = value * 10u + static_cast<uint32_t>(disk_name[at] - '0');
    return static_cast<int32_t>(value);
}

// Follows one link only, from a member to its archive. `file` itself must be a valid index.
catalog::FileNumber container_of(catalog::FileNumber file) {
    const FileRecord& f = catalog::catalog.files[file];
    // A damaged member link falls back to the file itself rather than to a stray record.
    if (f.member && f.parent < catalog::catalog.nf && f.parent < catalog::catalog.files.size())
        return f.parent;
    return file;
}

// An empty name stands for a disk number outside the catalog, so the callers need no check of
// their own.
std::string_view disk_name_of(catalog::FileNumber file) {
    const catalog::DiskNumber disk = catalog::catalog.files[file].disk;
    if (disk >= catalog::catalog.nv || disk >= catalog::catalog.disks.size()) return {};
    return catalog::volume_of(catalog::catalog.disks[disk]);
}

// Reads `parent` as a directory number, which holds only for a file that is no member; callers
// pass the result of container_of. The view points into the catalog's own string and is good only
// while that string is unchanged.
std::optional<std::string_view> subdir_path_of(catalog::FileNumber file) {
    const catalog::SubdirNumber parent = catalog::catalog.files[file].parent;
    if (parent >= catalog::catalog.ns || parent >= catalog::catalog.subdirs.size())
        return std::nullopt;
    const std::optional<std::string>& path = catalog::catalog.subdirs[parent].path;
    if (!path) return std::nullopt;
    return std::string_view(*path);
}

bool file_passes(catalog::FileNumber file) {
    if (file >= catalog::catalog.files.size()) return false;
    const FileRecord& f = catalog::catalog.files[file];
    // Checked first: the listings that exclude .ID entries exclude them whatever the options,
    // the ones that pass a file at once (17, 19) included.
    if (criteria.exclude_id_entries && f.name[0] == '\0') return false;
    // Option 19 works from any place in the list, since it is looked for before the loop. A file
    // without the mark goes on to the other options, and 19 itself fails nothing there.
    if (f.flags == 1 && option_used(19)) return true;
    // All options must pass, and an empty list lets the file through.
    for (int16_t option : criteria.options) {
        const Verdict v = test_option(option, file);
        if (v == Verdict::FAILS) return false;
        if (v == Verdict::PASSES_AT_ONCE) return true;
    }
    return true;
}

namespace {

// What match_present gives for a pattern without wildcards and a NUL-ended field, without
// measuring the field: the same characters after dos_upper.
template <std::size_t N>
bool plain_match(std::string_view pattern, const char (&field)[N]) {
    // The field needs one place for its NUL, so a pattern of N or more characters cannot match,
    // and refusing it here keeps the indexes below inside the array.
    if (pattern.size() >= N) return false;
    // Only the field is put in upper case, so the pattern must be in upper case already. If the
    // field is shorter, its NUL differs from the pattern's character and ends the loop there.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (common::dos_upper(field[i]) != pattern[i]) return false;
    // Refuses a longer field: the pattern "README" meets the '1' of "README1" here.
    return field[pattern.size()] == '\0';
}

}  // namespace

// Sorts out once per list what would otherwise be found again for each file: which patterns are a
// lone "*" and which hold no wildcard at all.
SpecMatcher::SpecMatcher(const FileSpecList& list) {
    for (const FileSpec& spec : list.entries) {
        if (spec.name[0] == '\0' && spec.ext[0] == '\0') continue;  // deleted: matches nothing
        Prepared p{spec_name(spec), spec_ext(spec)};
        p.any_name = p.name == "*";
        p.any_ext = p.ext == "*";
        p.plain_name = p.name.find_first_of("*?") == std::string_view::npos;
        p.plain_ext = p.ext.find_first_of("*?") == std::string_view::npos;
        specs_.push_back(p);
    }
}

// Tries the cheap ways first: a lone "*" compares nothing, a plain pattern goes to plain_match,
// and only other wildcards need match_present. The extension is looked at only when the name fits.
bool SpecMatcher::operator()(const FileRecord& f) const {
    for (const Prepared& s : specs_) {
        const bool name = s.any_name ||
                          (s.plain_name ? plain_match(s.name, f.name)
                                        : common::match_present(s.name, catalog::name_of(f)));
        if (name && (s.any_ext || (s.plain_ext ? plain_match(s.ext, f.ext)
                                               : common::match_present(s.ext, catalog::ext_of(f)))))
            return true;
    }
    return false;
}

// `out` must have room for `capacity` entries. The numbers are written in rising order and the
// search stops when the room is used up, so a result equal to `capacity` does not tell whether
// more files would have passed.
catalog::FileNumber collect_passing(catalog::FileNumber files, Entry* out, std::size_t capacity) {
    const catalog::FileNumber end = static_cast<catalog::FileNumber>(
        std::min<std::size_t>(files, catalog::catalog.files.size()));
    catalog::FileNumber kept = 0;
    // The file-name specs alone, the quick find's and the command line's selection: their
    // test needs neither the option loop nor the marks of option 19.
    if (criteria.options.size() == 1 && criteria.options[0] == 1) {
        // Built before the loop, so the specs are prepared once. Only +1 leads here, hence the
        // select side; -1 takes the general way below.
        const SpecMatcher matches(criteria.file_specs[SIDE_SELECT]);
        const bool exclude_id = criteria.exclude_id_entries;
        for (catalog::FileNumber f = 0; f < end && kept < capacity; ++f) {
            const FileRecord& record = catalog::catalog.files[f];
            // The same test as in file_passes, which this loop does not call; a change to one has
            // to be made in the other.
            if (exclude_id && record.name[0] == '\0') continue;
            if (matches(record)) out[kept++] = f;
        }
        return kept;
    }
    for (catalog::FileNumber f = 0; f < end && kept < capacity; ++f)
        if (file_passes(f)) out[kept++] = f;
    return kept;
}

}  // namespace selection
