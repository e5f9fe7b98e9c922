/*
 * Turns catalogue records into JSON text, one object a line, for all files or all disks. The
 * string and date helpers are also the base of the HTML catalogue, so a change to them alters both
 * outputs. Each writer builds a complete line, writes it, and gives up with 1 on a short write;
 * otherwise the final flush decides the result.
 */
#include "report/json_lines.h"

#include "catalog/catalog.h"
#include "common/text.h"
#include "platform/cp437.h"
#include "report/file_entry.h"
#include "report/volume_entry.h"
#include "report/volume_listing.h"
#include "select/file_match.h"

namespace report {

namespace {

using catalog::catalog;
using catalog::FileRecord;

std::string json_text(const catalog::RecordText& text) {
    return text ? json_string(*text) : "null";
}

// Adds quotes without escaping anything, so it suits only texts like those of iso_date, made of
// digits, '-', ':' and 'T'. Texts from the catalogue go through json_string.
std::string json_optional(const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : "null";
}

// The volume name is stored padded with blanks, which do not belong in the output.
std::string trimmed_volume(const catalog::DiskRecord& d) {
    std::string name(catalog::volume_of(d));
    common::trim_blanks(name);
    return name;
}

// The packed year spans 1980 to 2107, so the century rule does matter: 2000 is a leap year, 2100
// is not.
bool leap_year(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// An error left by an earlier write counts as failure even when this flush succeeds.
int finish(std::FILE* out) {
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

}  // namespace

// Converts to UTF-8 first and escapes afterwards, which works byte by byte because every byte of a
// multi-byte character is above 127 and so is never a quote, a backslash or a control character.
std::string json_string(std::string_view bytes) {
    const std::string utf8 = platform::utf8_of_cp437(bytes, false);
    std::string out = "\"";
    for (char c : utf8) {
        // Where char is signed, bytes from 128 up would be negative and pass the test for control
        // characters; the cast prevents that.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The date packs seven bits of years since 1980, four of month and five of day. For 7269 that is
// 14, 3 and 5, so "1994-03-05"; the time 24576 has 12 in its top five bits and gives "T12:00:00".
std::optional<std::string> iso_date(uint16_t dos_date, std::optional<uint16_t> dos_time) {
    const unsigned year = 1980u + (dos_date >> 9);
    const unsigned month = (dos_date >> 5) & 0x0Fu;
    const unsigned day = dos_date & 0x1Fu;
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the lookup in DAYS: four bits can hold 0 and 13 to 15, which would index
    // outside the table.
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > DAYS[month - 1] + (month == 2 && leap_year(year) ? 1 : 0)) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
    if (!dos_time) return text;
    const unsigned hour = *dos_time >> 11;
    const unsigned minute = (*dos_time >> 5) & 0x3Fu;
    // Seconds are stored in steps of two, so only even values come out; the stored values 30 and
    // 31 would mean 60 and 62 and are refused below.
    const unsigned second = 2u * (*dos_time & 0x1Fu);
    // An impossible time discards the date with it: the result is then none, not the date alone.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // The date part is always ten characters long, so the time starts over its terminator.
    std::snprintf(text + 10, sizeof text - 10, "T%02u:%02u:%02u", hour, minute, second);
    return text;
}

// Place and archive name come from the container record, since a member's own parent field does
// not name a subdirectory. The fields are appended in a fixed order, and the packed date and time
// are given even where "date" is null.
std::string file_json(catalog::FileNumber file, std::optional<catalog::FileNumber> previous) {
    const FileRecord& f = catalog.files[file];
    const catalog::FileNumber container = selection::container_of(file);
    const std::optional<std::string_view> path = selection::subdir_path_of(container);
    const bool id_entry = catalog::is_id_entry(f);
    // Compares name and extension with the file written just before, whatever disk either is on.
    // Of three neighbours named A.TXT the first is false and the other two true; a disk's own
    // entry is never a duplicate.
    const bool duplicate = !id_entry && previous && *previous < catalog.nf &&
                           catalog::name_of(catalog.files[*previous]) == catalog::name_of(f) &&
                           catalog::ext_of(catalog.files[*previous]) == catalog::ext_of(f);
    std::string member_of = "null";
    if (f.member) {
        const FileRecord& a = catalog.files[container];
        member_of = json_string(format_file_name(catalog::name_of(a), catalog::ext_of(a), 1));
    }
    std::string disk(selection::disk_name_of(file));
    common::trim_blanks(disk);
    std::string o = "{\"kind\":";
    // Membership is tested first, so a member is reported as such whatever its name holds.
    o += f.member ? "\"member\"" : id_entry ? "\"id\"" : "\"file\"";
    o += ",\"disk\":" + json_string(disk);
    // The root directory's record holds "Root"; a path says "\".
    const bool in_root = catalog.files[container].parent == 0;
    // A file without a known path is reported in the root as well.
    o += ",\"path\":" + json_string(!path || in_root ? "\\" : *path);
    o += ",\"name\":" + json_string(catalog::name_of(f));
    o += ",\"ext\":" + json_string(catalog::ext_of(f));
    o += ",\"member_of\":" + member_of;
    o += std::string(",\"duplicate\":") + (duplicate ? "true" : "false");
    o += ",\"size\":" + std::to_string(f.size);
    o += ",\"date\":" + json_optional(f.date == 0 ? std::nullopt : iso_date(f.date, f.time));
    o += ",\"dos_date\":" + std::to_string(f.date) + ",\"dos_time\":" + std::to_string(f.time);
    o += ",\"comment\":" + json_text(f.comment);
    o += ",\"category\":" + json_text(f.category) + "}";
    return o;
}

int write_files_json(std::FILE* out) {
    std::optional<catalog::FileNumber> previous;
    // Bounded by both the record count and the vector's size, so the index stays valid if the two
    // disagree.
    for (catalog::FileNumber f = 0; f < catalog.nf && f < catalog.files.size(); ++f) {
        const std::string line = file_json(f, previous) + "\n";
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return 1;
        // Every file becomes the next one's predecessor, a disk's own entry too, so such an entry
        // between two files of the same name keeps the second from being a duplicate.
        previous = f;
    }
    return finish(out);
}

int write_volumes_json(std::FILE* out) {
    const std::vector<selection::Entry> disks = disks_in_name_order();
    // Cleared before it is filled, so that nothing from an earlier use stays in the map.
    clear_comment_map();
    fill_comment_map();
    for (selection::Entry disk : disks) {
        const catalog::DiskRecord& d = catalog.disks[disk];
        const std::optional<catalog::FileNumber> entry = comment_entry_of(disk);
        // Null when the disk has no entry of its own; comment and category are then both written
        // as null.
        const FileRecord* texts = entry ? &catalog.files[*entry] : nullptr;
        std::string o = "{\"disk\":" + json_string(trimmed_volume(d));
        o += ",\"total_bytes\":" + std::to_string(d.total_bytes);
        o += ",\"free_bytes\":" + std::to_string(d.free_bytes);
        o += ",\"files\":" + std::to_string(d.file_count);
        o += ",\"subdirectories\":" + std::to_string(d.subdir_count);
        o += ",\"indexed\":" +
             json_optional(d.date_indexed == 0 ? std::nullopt : iso_date(d.date_indexed, {}));
        o += ",\"dos_date\":" + std::to_string(d.date_indexed);
        // The flag is a single character without a terminator, so the view is given its length of
        // 1; json_string escapes it if a damaged record holds a quote or control character.
        o += ",\"bootable\":" + json_string(std::string_view(&d.bootable, 1));
        o += ",\"comment\":" + (texts ? json_text(texts->comment) : "null");
        o += ",\"category\":" + (texts ? json_text(texts->category) : "null") + "}\n";
        if (std::fwrite(o.data(), 1, o.size(), out) != o.size()) return 1;
    }
    clear_comment_map();
    return finish(out);
}

}  // namespace report
