/*
 * Builds the two head lines of a disk from its stored record and finds the .ID entries that hold
 * disk comments. The lines read no files, so their counts are as good as the record.
 */
#include "report/disk_summary.h"

#include <algorithm>
#include <cstdio>

#include "output/date_parts.h"

namespace report {

using output::date_parts;
using output::DateParts;
using output::in_style_order;
using output::month_abbreviation;
using output::month_name_style;

std::string disk_size_line(const catalog::DiskRecord& disk, std::string_view gap) {
    char text[80];
    // The precision of 11 stops the read at the end of the name field. Division rounds down:
    // 362496 bytes print as 362K.
    std::snprintf(text, sizeof text, "%11.11s  %luK,%.*s%luK free", disk.volume,
                  static_cast<unsigned long>(disk.total_bytes / 1000),
                  static_cast<int>(gap.size()), gap.data(),
                  static_cast<unsigned long>(disk.free_bytes / 1000));
    return text;
}

std::string disk_date_line(const catalog::DiskRecord& disk) {
    char text[80];
    const DateParts d = date_parts(disk.date_indexed);
    int n;
    if (month_name_style()) {
        n = std::snprintf(text, sizeof text, "%2u-%.3s-%2u", d.day,
                          month_abbreviation(d.month).data(), d.year);
    } else {
        const auto p = in_style_order(d);
        // The first number is not padded: 5 March 1994, month first, gives "3/ 5/94".
        n = std::snprintf(text, sizeof text, "%u/%2u/%2u", p[0], p[1], p[2]);
    }
    std::string line(text, static_cast<std::size_t>(std::max(n, 0)));
    std::snprintf(text, sizeof text, "  %u files", static_cast<unsigned>(disk.file_count));
    line += text;
    if (disk.subdir_count != 0) {
        std::snprintf(text, sizeof text, ",  %u subdirs", static_cast<unsigned>(disk.subdir_count));
        line += text;
    }
    return line;
}

std::vector<std::optional<catalog::FileNumber>> disk_id_entries() {
    const catalog::Catalog& c = catalog::catalog;
    std::vector<std::optional<catalog::FileNumber>> own(
        std::min<std::size_t>(c.nv, c.disks.size()));
    // File order decides between duplicates, as a filled slot is never overwritten. An entry whose
    // disk number lies outside the table is passed over before it can index it.
    for (catalog::FileNumber i = 0; i < c.nf && i < c.files.size(); ++i) {
        const catalog::FileRecord& f = c.files[i];
        if (catalog::is_id_entry(f) && f.parent == 0 && f.disk < own.size() && !own[f.disk])
            own[f.disk] = i;
    }
    return own;
}

}  // namespace report
