#include "report/listing_filters.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "select/file_match.h"
#include "catalog/selection_list.h"
#include "select/sorting.h"

namespace report {

using catalog::ext_of;
using catalog::name_of;

namespace {

using catalog::FileRecord;
using selection::FILE_NUMBER_MASK;
using selection::selection;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

// An index that belongs to no file marks an entry to drop, so the neighbours of later
// entries stay where they were while a pass runs.
selection::Entry dropped_mark() {
    return catalog::catalog.nf;
}

bool is_dropped(selection::Entry entry) {
    const catalog::FileNumber file = entry & FILE_NUMBER_MASK;
    return file >= catalog::catalog.nf || file >= catalog::catalog.files.size();
}

// The smaller of the stored count and the vector's size, so loops stay in bounds when the two
// differ.
std::size_t entry_count() {
    return std::min<std::size_t>(selection.count, selection.entries.size());
}

const FileRecord& file_of(selection::Entry entry) {
    return catalog::catalog.files[entry & FILE_NUMBER_MASK];
}

int ask(std::string_view question, int default_answer) {
    console::put_prompt(question);
    return console::ask_yes_no(default_answer);
}

struct DuplicateRule {
    bool date_and_time;
    bool size;
    bool ignore_version_digits;
};

// With `ignore_digits` each digit becomes 0, so FILE1 and FILE2 both give FILE0. The length still
// counts: FILE10 gives FILE00 and does not match FILE1.
std::string folded_name(const FileRecord& f, bool ignore_digits) {
    std::string name(name_of(f));
    if (ignore_digits)
        for (char& c : name)
            if (c >= '0' && c <= '9') c = '0';
    return name;
}

bool duplicates(const FileRecord& a, const FileRecord& b, const DuplicateRule& rule) {
    if (folded_name(a, rule.ignore_version_digits) != folded_name(b, rule.ignore_version_digits))
        return false;
    if (ext_of(a) != ext_of(b)) return false;
    if (rule.size && a.size != b.size) return false;
    if (rule.date_and_time && (a.date != b.date || a.time != b.time)) return false;
    return true;
}

bool on_disk(const FileRecord& f, catalog::DiskNumber disk) {
    return f.disk == disk;
}

// Later date, or the same date and a later time.
bool newer(const FileRecord& a, const FileRecord& b) {
    return a.date > b.date || (a.date == b.date && a.time > b.time);
}

}  // namespace

int filter_duplicates(int kind) {
    DuplicateRule rule;
    rule.date_and_time =
        ask("Require matching date and time before files are considered duplicates: ", 1) != 0;
    rule.size = ask("Require matching size before files are considered duplicates: ", 1) != 0;
    rule.ignore_version_digits =
        ask("Consider file names differing only in version number as duplicates: ", 0) != 0;

    selection::set_sort_keys({1, 2, 7, 6, 3, 5});
    selection::sort_files(1);

    const std::size_t n = entry_count();
    // The pass compares with the neighbours as sorted, so it reads a copy of the list.
    const std::vector<selection::Entry> sorted(
        selection.entries.begin(), selection.entries.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        bool duplicate = false;
        if (n > 1 && !is_dropped(sorted[i])) {
            // The list wraps round: the last entry's next is the first.
            const selection::Entry next = sorted[(i + 1) % n];
            const selection::Entry prev = sorted[(i + n - 1) % n];
            const FileRecord& f = file_of(sorted[i]);
            duplicate = (!is_dropped(next) && duplicates(f, file_of(next), rule)) ||
                        (!is_dropped(prev) && duplicates(f, file_of(prev), rule));
        }
        if (duplicate != (kind == KEEP_DUPLICATES)) selection.entries[i] = dropped_mark();
    }
    return report_filter_count();
}

int ask_backup_disk() {
    console::put_prompt("Enter name (no wildcards) of disk to check for backups: ");
    const std::optional<std::string> typed =
        console::getname(static_cast<int>(catalog::VOLUME_LENGTH), true, "");
    if (!typed || typed->empty()) return 1;
    std::string wanted = *typed;
    common::append_bounded(wanted, catalog::VOLUME_LENGTH, {"           "});
    const catalog::Catalog& c = catalog::catalog;
    const catalog::DiskNumber disks =
        std::min<catalog::DiskNumber>(c.nv, static_cast<catalog::DiskNumber>(c.disks.size()));
    for (catalog::DiskNumber d = 0; d < disks; ++d) {
        if (!common::same_in_dos_case(catalog::volume_of(c.disks[d]), wanted)) continue;
        selection::criteria.backup_check_disk = d;
        selection::criteria.backup_check_active = true;
        return 0;
    }
    console::hit_any_key("Disk not found in database", 0);
    return 1;
}

int filter_unbacked() {
    selection::set_sort_keys({1, 2, 12, -7});
    selection::sort_files(1);

    const catalog::DiskNumber checked = selection::criteria.backup_check_disk;
    const std::size_t n = entry_count();
    // For each position, the first later entry off the checked disk (n for none), found from
    // the end so the pass stays linear.
    std::vector<std::size_t> next_elsewhere(n + 1, n);
    for (std::size_t i = n; i-- > 0;) {
        const bool elsewhere =
            !is_dropped(selection.entries[i]) && !on_disk(file_of(selection.entries[i]), checked);
        next_elsewhere[i] = elsewhere ? i : next_elsewhere[i + 1];
    }
    std::vector<bool> keep(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const selection::Entry entry = selection.entries[i];
        if (is_dropped(entry)) continue;
        const FileRecord& f = file_of(entry);
        if (!on_disk(f, checked) || name_of(f).empty()) continue;
        const std::size_t j = next_elsewhere[i + 1];
        if (j == n) {
            keep[i] = true;
            continue;
        }
        const FileRecord& copy = file_of(selection.entries[j]);
        keep[i] = name_of(copy) != name_of(f) || ext_of(copy) != ext_of(f) || newer(f, copy);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!keep[i]) selection.entries[i] = dropped_mark();
    return report_filter_count();
}

std::string checked_disk_name() {
    const catalog::Catalog& c = catalog::catalog;
    const catalog::DiskNumber d = selection::criteria.backup_check_disk;
    if (d < c.nv && d < c.disks.size()) return std::string(catalog::volume_of(c.disks[d]));
    return {};
}

std::string unbacked_title() {
    return " Unbacked up files on " + checked_disk_name();
}

int report_filter_count() {
    const std::size_t n = entry_count();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!is_dropped(selection.entries[i])) selection.entries[kept++] = selection.entries[i];
    selection.count = static_cast<catalog::FileNumber>(kept);
    const std::string count = std::to_string(kept);
    console::put_strings(via_dos(),
                         {"\n", count, " of these match dup/unique/backedup criteria\n"});
    if (kept > 0) return 0;
    // An empty list is no subset to select from or add to.
    selection.subset_valid = false;
    console::wait_for_menu();
    return 1;
}

}  // namespace report
