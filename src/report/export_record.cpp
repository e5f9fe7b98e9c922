/*
 * Turns one catalogue file into a line of delimited fields. append_export_record collects the
 * name, the extension and the columns chosen in the settings in a local string, trims that, adds
 * it to the caller's text and then lets write_export_field add the comment and category. The
 * separator and the quoting switch are read from output::state at each field, so both must be set
 * before a record is built.
 */
#include "report/export_record.h"

#include "catalog/catalog.h"
#include "common/text.h"
#include "config/settings.h"
#include "output/date_parts.h"
#include "report/file_entry.h"
#include "output/output.h"
#include "report/wrap_field.h"
#include "select/file_match.h"

namespace report {

using output::time_parts;
using output::date_in_style_order;
using output::TimeParts;

using catalog::ext_of;
using catalog::is_id_entry;
using catalog::is_member;
using catalog::name_of;

namespace {

using catalog::FileRecord;
using config::settings;

// A text field without its leading separator. Names and paths go through the same rule as
// comments: a name holding the separator would otherwise split the record.
void append_text(std::string& out, std::string_view text) {
    // `quote` serves only as a switch here: the character written is a double quote whatever it
    // holds. With quoting off and a comma as separator, `plain` stays bare and `a,b` is put in
    // quotes.
    const bool quoted = !output::state.quote.empty() ||
                        text.find(output::state.separator) != std::string_view::npos ||
                        text.find('"') != std::string_view::npos;
    if (quoted)
        append_quoted(out, text);
    else
        out += text;
}

void append_number(std::string& out, unsigned long value) {
    out += output::state.separator;
    out += std::to_string(value);
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void write_export_field(std::string& out, std::optional<std::string_view> text) {
    out += output::state.separator;
    append_text(out, text.value_or(""));
}

void append_export_record(std::string& out, catalog::FileNumber file,
                          std::optional<catalog::FileNumber> previous) {
    const catalog::Catalog& c = catalog::catalog;
    // A number past the end of the catalogue leaves `out` as it was.
    if (file >= c.files.size()) return;
    const FileRecord& f = c.files[file];
    const bool id_entry = is_id_entry(f);
    const char sep = output::state.separator;
    std::string record;

    append_text(record, id_entry ? "" : name_of(f));
    record += sep;
    append_text(record, id_entry ? ".ID" : ext_of(f));

    if (settings.duplicate_flag) {
        record += sep;
        if (!id_entry) {
            // `previous` is checked against the catalogue's size before it is used as an index.
            const bool dup = previous && *previous < c.files.size() &&
                             name_of(c.files[*previous]) == name_of(f) &&
                             ext_of(c.files[*previous]) == ext_of(f);
            record += dup ? '*' : ' ';
        }
    }
    const bool time_on = settings.show_time != 0;
    const bool seconds_on = time_on && settings.show_seconds != 0;
    if (id_entry) {
        if (settings.show_size) record += sep;
        // A date is three fields and a time two, so a ".ID" entry gets that many bare separators
        // and its later fields stay in the same positions as those of a file.
        if (settings.show_date) record.append(3, sep);
        if (time_on) record.append(2, sep);
        if (seconds_on) record += sep;
    } else {
        if (settings.show_size) append_number(record, f.size);
        if (settings.show_date)
            for (unsigned part : date_in_style_order(f.date)) append_number(record, part);
        const TimeParts t = time_parts(f.time);
        if (time_on) {
            append_number(record, t.hour);
            append_number(record, t.minute);
        }
        if (seconds_on) append_number(record, t.second);
    }
    if (settings.show_volume) {
        record += sep;
        append_quoted(record, selection::disk_name_of(file));
    }
    // For an archive member this is the archive, whose directory stands in the subdirectory field.
    const catalog::FileNumber container = selection::container_of(file);
    if (settings.show_subdirectory) {
        record += sep;
        append_text(record, selection::subdir_path_of(container).value_or(""));
    }
    if (settings.show_archive_name) {
        record += sep;
        if (is_member(f)) {
            const FileRecord& a = c.files[container];
            append_text(record, format_file_name(name_of(a), ext_of(a), 1));
        } else if (!output::state.quote.empty()) {
            record += "\"\"";
        }
    }
    // Trimming comes before the text fields are added, so blanks ending a comment are kept. A
    // volume name keeps its padding too, as its closing quote stands after it.
    common::trim_blanks(record);
    out += record;

    const TextFields texts = text_fields_of(f);
    if (texts.first_on) write_export_field(out, texts.first);
    if (texts.second_on) write_export_field(out, texts.second);
}

}  // namespace report
