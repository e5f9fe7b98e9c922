/*
 * Turns one disk's catalog record into a line of the volume listing or into an export record, with
 * the texts of the disk's own ID entry added on request. Those texts are found through a table
 * kept in the selection list's storage, so clear_comment_map and then fill_comment_map must run
 * before anything is formatted with comments. Other use of the selection list in between would
 * overwrite the table.
 */
#include "report/volume_entry.h"

#include <algorithm>
#include <cstdio>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "output/date_parts.h"
#include "report/export_record.h"
#include "config/format_number.h"
#include "output/output.h"
#include "report/wrap_field.h"
#include "catalog/selection_list.h"

namespace report {

using config::append_number_column;
using output::date_in_style_order;
using output::date_parts;
using output::DateParts;
using output::month_abbreviation;
using output::month_name_style;

using catalog::is_id_entry;

namespace {

using catalog::FileRecord;
using config::settings;
using selection::selection;

// A flag byte from a damaged record could be a control code; it prints as a blank.
char printable(char c) {
    // Without the cast, a platform with signed char would see bytes from 128 up as negative and
    // blank them too.
    return static_cast<unsigned char>(c) < 32 ? ' ' : c;
}

const catalog::DiskRecord* disk_record(catalog::DiskNumber disk) {
    const catalog::Catalog& c = catalog::catalog;
    // The disk count and the size of the table are separate values, so the number has to lie below
    // both.
    if (disk >= c.nv || disk >= c.disks.size()) return nullptr;
    return &c.disks[disk];
}

// The texts of the disk's own ".ID" entry, both printed whatever the "Comment" and
// "CateGory" field settings say.
TextFields texts_of(catalog::DiskNumber disk) {
    const std::optional<catalog::FileNumber> entry = comment_entry_of(disk);
    if (!entry) return {};
    TextFields t = text_fields_of(catalog::catalog.files[*entry]);
    t.first_on = t.second_on = true;
    return t;
}

}  // namespace

void clear_comment_map() {
    selection::make_room(catalog::catalog.nv);
    // The whole storage is reset, because fill_comment_map takes any other value as a place
    // already filled and would skip that disk.
    std::fill(selection.entries.begin(), selection.entries.end(), NO_COMMENT_ENTRY);
    selection.count = 0;
    selection.subset_valid = false;
}

void fill_comment_map() {
    const catalog::Catalog& c = catalog::catalog;
    const std::size_t files = std::min<std::size_t>(c.nf, c.files.size());
    for (std::size_t i = 0; i < files; ++i) {
        const FileRecord& f = c.files[i];
        // An ID entry with another parent describes a subdirectory and must not stand for the
        // disk. Either text is enough to enter the map.
        if (!is_id_entry(f) || f.parent != 0 || (!f.comment && !f.category)) continue;
        const catalog::DiskNumber disk = f.disk;
        // More disks than files may be configured; such disks have no place in the map.
        if (disk >= selection.entries.size() || selection.entries[disk] != NO_COMMENT_ENTRY)
            continue;
        selection.entries[disk] = static_cast<selection::Entry>(i);
    }
}

std::optional<catalog::FileNumber> comment_entry_of(catalog::DiskNumber disk) {
    if (disk >= selection.entries.size()) return std::nullopt;
    const selection::Entry entry = selection.entries[disk];
    // The stored number is checked against the catalog as it is now, so one past its end counts as
    // no entry.
    if (entry == NO_COMMENT_ENTRY || entry >= catalog::catalog.nf ||
        entry >= catalog::catalog.files.size())
        return std::nullopt;
    return entry;
}

int format_volume_entry(std::string& line, catalog::DiskNumber disk, bool with_comments,
                        int line_width) {
    line.clear();
    const catalog::DiskRecord* d = disk_record(disk);
    if (!d) return 1;
    char buf[96];
    // The precision stops the read after 11 characters, so a label that fills its field needs no
    // terminating NUL.
    std::snprintf(buf, sizeof buf, "%11.11s", d->volume);
    line = buf;
    append_number_column(line, d->free_bytes, 11);
    append_number_column(line, d->total_bytes, 13);
    append_number_column(line, d->file_count, 9);
    const char bootable = printable(d->bootable);
    // Both branches add the same number of columns: the month name makes the date one character
    // longer, and one blank less follows it, so the bootable flag stays under its heading.
    if (month_name_style()) {
        const DateParts p = date_parts(d->date_indexed);
        std::snprintf(buf, sizeof buf, "%9d%6u-%.3s-%2u     %c", d->subdir_count, p.day,
                      month_abbreviation(p.month).data(), p.year, bootable);
    } else {
        const auto p = date_in_style_order(d->date_indexed);
        std::snprintf(buf, sizeof buf, "%9d%6u/%2u/%2u      %c", d->subdir_count, p[0], p[1], p[2],
                      bootable);
    }
    line += buf;
    if (!with_comments || !comment_entry_of(disk)) return 1;

    // No continuation line has been used yet, hence the 0. The 1 counts the report line itself,
    // and the caller needs the sum to make room on the page.
    return 1 + wrap_text_fields(line, line_width, texts_of(disk), 0);
}

void append_volume_export_record(std::string& out, catalog::DiskNumber disk, bool with_comments) {
    const catalog::DiskRecord* d = disk_record(disk);
    if (!d) return;
    const char sep = output::state.separator;
    append_quoted(out, catalog::volume_of(*d));  // a quote in a label must not end the field
    // The numbers are written as plain digits, without the thousands separator of the report line,
    // which could be mistaken for a field separator.
    for (unsigned long value :
         {static_cast<unsigned long>(d->free_bytes), static_cast<unsigned long>(d->total_bytes),
          static_cast<unsigned long>(d->file_count), static_cast<unsigned long>(d->subdir_count)}) {
        out += sep;
        out += std::to_string(value);
    }
    for (unsigned part : date_in_style_order(d->date_indexed)) {
        out += sep;
        out += std::to_string(part);
    }
    out += sep;
    out += printable(d->bootable);
    if (!with_comments) return;
    const TextFields t = texts_of(disk);
    // A text that is present gets its separator from write_export_field; an absent one leaves just
    // the separator. The record thus keeps eleven fields either way.
    for (const std::optional<std::string_view>& text : {t.first, t.second}) {
        if (text && !text->empty())
            write_export_field(out, text);
        else
            out += sep;
    }
}

}  // namespace report
