/*
 * Builds the listing line of one file and the header line above it. format_entry writes the fixed
 * columns into a character buffer, or a label for a ".ID" entry, cuts the result to the line width
 * and then passes the subdirectory, archive name and texts to the wrapping functions, adding up
 * the continuation lines. The settings decide which columns appear, and the widths in fixed_width,
 * the put functions and column_headers_text have to agree, or headers and ".ID" entries no longer
 * line up with the files.
 */
#include "report/file_entry.h"

#include <algorithm>
#include <cstring>

#include "catalog/catalog.h"
#include "config/format_number.h"
#include "config/settings.h"
#include "output/date_parts.h"
#include "report/wrap_field.h"
#include "select/file_match.h"

namespace report {

using config::thousands_separator_char;
using output::month_name_style;
using output::put_two_digits;
using output::time_parts;
using output::TimeParts;

using catalog::ext_of;
using catalog::is_id_entry;
using catalog::is_member;
using catalog::name_of;

namespace {

using catalog::FileRecord;
using config::settings;

// Eight for the name, one for the blank or dot, three for the extension.
constexpr int NAME_COLUMNS = 12;

bool time_shown() {
    return settings.show_time != 0;
}
bool seconds_shown() {
    return time_shown() && settings.show_seconds != 0;
}

// W: the columns before the disk name.
int fixed_width() {
    // With name, size, date and time with seconds shown in their narrower forms this gives 12 + 8
    // + 10 + 10 = 40. A thousands separator adds two columns to the size, a month name one to the
    // date.
    int w = NAME_COLUMNS;
    if (settings.duplicate_flag) w += 1;
    if (settings.show_size) w += thousands_separator_char() ? 10 : 8;
    if (settings.show_date) w += month_name_style() ? 11 : 10;
    if (time_shown()) w += seconds_shown() ? 10 : 7;
    return w;
}

// `text` cut or blank-padded to `width`.
std::string fitted(std::string_view text, int width) {
    // A negative width counts as 0; cast to an unsigned size it would become a huge length.
    std::string s(text.substr(0, static_cast<std::size_t>(std::max(0, width))));
    s.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
    return s;
}

// Both numbers must be valid indexes; the caller checks `previous` first. Directories are not
// compared, so the same name in two directories counts as a duplicate.
bool same_name(catalog::FileNumber a, catalog::FileNumber b) {
    const FileRecord& fa = catalog::catalog.files[a];
    const FileRecord& fb = catalog::catalog.files[b];
    return name_of(fa) == name_of(fb) && ext_of(fa) == ext_of(fb);
}

// The widest fixed columns: name 12, duplicate flag 1, size with its leading blank, the date
// with its blanks, time 10, the blanks and volume 13.
constexpr std::size_t FIXED_MAX =
    NAME_COLUMNS + 1 + config::NUMBER_COLUMN_MAX + output::LISTING_DATE_MAX + 10 + 13;

char* put_time(char* at, uint16_t time) {
    const TimeParts t = time_parts(time);
    *at++ = ' ';
    *at++ = ' ';
    // The hour is padded with a blank and the minute with a zero: 9:05 takes the seven columns "
    // 9:05", and seconds add three more.
    at = put_two_digits(at, t.hour, ' ');
    *at++ = ':';
    at = put_two_digits(at, t.minute, '0');
    if (seconds_shown()) {
        *at++ = ':';
        at = put_two_digits(at, t.second, '0');
    }
    return at;
}

// The blanks and the 11 columns of the file's disk volume.
char* put_volume(char* at, catalog::FileNumber file) {
    const std::string_view disk = selection::disk_name_of(file).substr(0, catalog::VOLUME_LENGTH);
    *at++ = ' ';
    *at++ = ' ';
    if (disk.size() == catalog::VOLUME_LENGTH) {  // always, but for a disk out of range
        std::memcpy(at, disk.data(), catalog::VOLUME_LENGTH);
        return at + catalog::VOLUME_LENGTH;
    }
    at = std::copy(disk.begin(), disk.end(), at);
    return std::fill_n(at, catalog::VOLUME_LENGTH - disk.size(), ' ');
}

// The name, duplicate flag, size, date and time columns of a file that is no ".ID" entry.
char* put_file_columns(char* at, const FileRecord& f, bool duplicate) {
    char* const start = at;
    // The whole fields are copied, a fixed size, and the bytes past the text written over by
    // what follows.
    std::memcpy(at, f.name, sizeof f.name);
    // Moves on by the length of the text, not of the field, so that the next write lands on the
    // bytes after the NUL.
    at += name_of(f).size();
    if (config::choice_index(settings.file_name_style, config::FILE_NAME_STYLE_CHOICES) == 1)
        *at++ = '.';
    else if (at - start < 9)
        at = std::fill_n(at, 9 - (at - start), ' ');
    // Copied whole like the name. Bytes left beyond the extension are overwritten by later columns
    // or lie past the returned end, which the caller does not copy.
    std::memcpy(at, f.ext, sizeof f.ext);
    at += ext_of(f).size();
    if (at - start < NAME_COLUMNS) at = std::fill_n(at, NAME_COLUMNS - (at - start), ' ');
    if (settings.duplicate_flag) *at++ = duplicate ? '*' : ' ';
    // The character before the column tells put_number_column whether a blank already parts it
    // from the name. README.TXT in style 0 ends in "T", so a size of 12345678, which fills its
    // eight columns, needs one more blank in front. Reading at[-1] is valid because the name
    // columns have been written by now.
    if (settings.show_size)
        at = config::put_number_column(at, at[-1] == ' ', f.size,
                                       thousands_separator_char() ? 10 : 8);
    if (settings.show_date) at = output::put_listing_date(at, f.date);
    if (time_shown()) at = put_time(at, f.time);
    return at;
}

// The W columns of a ".ID" entry: what it stands for, unless a column shows that already.
std::string id_entry_text(const FileRecord& f, catalog::FileNumber file, int w) {
    std::string s;
    std::string_view label;
    std::string_view what;
    bool column_shows_it;
    if (f.parent != 0) {
        what = selection::subdir_path_of(file).value_or("");
        column_shows_it = settings.show_subdirectory != 0;
        // The label is used only if label, blank and path fit: with w = 40 a path of 27 characters
        // passes (39 < 40) and fills 12 + 1 + 27 = 40 columns exactly. A longer path drops the
        // label to leave itself more room.
        if (static_cast<int>(what.size()) + 12 < w || column_shows_it) label = "Subdirectory";
    } else {
        what = selection::disk_name_of(file);
        column_shows_it = settings.show_volume != 0;
        // 12 for the label, 1 for the blank and 11 for the volume name make 24, the smallest width
        // that holds them.
        if (w > 23 || column_shows_it) label = "Volume label";
    }
    s = label;
    if (!column_shows_it) {
        if (!label.empty()) s += ' ';
        s += fitted(up_to_nul(what), w - static_cast<int>(s.size()));
    }
    return fitted(s, w);
}

// The name as format_file_name gives it, appended to `line`.
void append_file_name(std::string& line, std::string_view name, std::string_view ext,
                      uint16_t style) {
    // Lengths are measured from here, as `line` may already hold text.
    const std::size_t start = line.size();
    line += name;
    if (config::choice_index(style, config::FILE_NAME_STYLE_CHOICES) == 1) {
        line += '.';
    } else if (line.size() - start < 9) {
        line.resize(start + 9, ' ');
    }
    line += ext;
}

}  // namespace

std::string format_file_name(std::string_view name, std::string_view ext, uint16_t style) {
    std::string s;
    append_file_name(s, name, ext, style);
    return s;
}

int format_entry(std::string& line, catalog::FileNumber file,
                 std::optional<catalog::FileNumber> previous, int line_width) {
    line.clear();
    const catalog::Catalog& c = catalog::catalog;
    if (file >= c.files.size()) return 1;
    const FileRecord& f = c.files[file];

    // Sized for the widest form of each column, volume included. A ".ID" entry uses it for the
    // volume alone.
    char fixed[FIXED_MAX];
    if (!is_id_entry(f)) {
        const bool dup = settings.duplicate_flag && previous && *previous < c.files.size() &&
                         same_name(*previous, file);
        char* at = put_file_columns(fixed, f, dup);
        if (settings.show_volume) at = put_volume(at, file);
        line.append(fixed, static_cast<std::size_t>(at - fixed));  // cleared above
    } else {
        line = id_entry_text(f, file, fixed_width());
        if (settings.show_volume)
            line.append(fixed, static_cast<std::size_t>(put_volume(fixed, file) - fixed));
    }
    // The cut comes before any wrapping, so the fixed columns themselves never run on to a second
    // line.
    if (static_cast<int>(line.size()) > line_width)
        line.resize(static_cast<std::size_t>(std::max(0, line_width)));

    // Counts continuation lines so far. Each wrapping call is given the count and returns what it
    // added, so the order of the calls decides which field gets the remaining lines.
    int lines = 0;
    const catalog::FileNumber container = selection::container_of(file);
    if (settings.show_subdirectory) {
        WrapField subdir;
        subdir.text = selection::subdir_path_of(container);
        subdir.width = settings.subdir_field_width;
        lines += wrap_field(line, line_width, subdir, lines);
    }

    // Most files are no members and have neither text: nothing follows the subdirectory.
    if (!is_member(f) && !f.comment && !f.category) return 1 + lines;
    const TextFields texts = text_fields_of(f);
    // A file that is no member gets an archive field, with empty text, only when a text that is
    // switched on follows it.
    const bool has_text = (texts.first_on && texts.first && !texts.first->empty()) ||
                          (texts.second_on && texts.second && !texts.second->empty());
    if (settings.show_archive_name && (is_member(f) || has_text)) {
        std::string archive_name;
        if (is_member(f)) {
            const FileRecord& a = c.files[container];
            archive_name = format_file_name(name_of(a), ext_of(a), 1);
        }
        WrapField archive;
        archive.text = archive_name;
        archive.delimiter = settings.archive_delimiter;
        archive.wrap = false;  // an archive name has no blanks to break at
        archive.width = settings.archive_field_width;
        lines += wrap_field(line, line_width, archive, lines);
    }
    lines += wrap_text_fields(line, line_width, texts, lines);
    return 1 + lines;
}

std::string column_headers_text() {
    std::string s = "  File name ";
    if (settings.duplicate_flag) s += ' ';
    if (settings.show_size) {
        if (thousands_separator_char()) s += "  ";
        s += "    Size";
    }
    // The header spans date and time together: 20 columns with seconds (10 + 10), 17 without (10 +
    // 7). The month-name style is one column wider, which the blank added below makes up for.
    if (settings.show_date && time_shown())
        s += seconds_shown() ? "     Last updated   " : "    Last updated ";
    else if (settings.show_date)
        s += "   Updated";
    if (settings.show_date && month_name_style()) s += ' ';
    if (settings.show_volume) s += "  Disk volume";
    if (settings.show_subdirectory) s += " Subdirectory";
    return s;
}

}  // namespace report
