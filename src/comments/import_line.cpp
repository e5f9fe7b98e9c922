/*
 * Turns the lines of a list file into names, extensions, comments and categories by column
 * position. make_layout converts the typed columns once into offsets and field ends;
 * read_list_line then delivers cleaned lines, and parse_import_line cuts each one by that layout.
 * Nothing is kept between calls, so the layout and the length limits travel as arguments.
 */
#include "comments/import_line.h"

#include <algorithm>

#include "common/line_io.h"
#include "common/text.h"

namespace comments {

namespace {

constexpr std::size_t LINE_BUFFER = 1024;  // 1023 characters and the terminator

// Typed column 13 becomes offset 12; zero and negative numbers mean the field is absent.
std::size_t column_of(long typed) {
    return typed > 0 ? static_cast<std::size_t>(typed - 1) : NO_COLUMN;
}

// A field ends one column before the nearest of the other columns that lie to its right.
std::size_t end_of(std::size_t column, std::size_t other, std::size_t name) {
    std::size_t end = LINE_END;
    if (column == NO_COLUMN) return end;
    if (other != NO_COLUMN && other > column) end = std::min(end, other);
    // Needs no NO_COLUMN test, because make_layout raises the name column to at least 1.
    if (name > column) end = std::min(end, name);
    return end;
}

std::string_view part(std::string_view line, std::size_t from, std::size_t n) {
    // substr throws when the start lies past the end, which a short line can cause.
    if (from >= line.size()) return {};
    return line.substr(from, n);
}

std::string upper_until_blank(std::string_view text) {
    std::string out(text.substr(0, text.find(' ')));
    for (char& c : out) c = common::dos_upper(c);
    return out;
}

bool trailing_junk(unsigned char c) {
    return c <= ' ' || c == 0x7F || c == 0xFF;
}

// Leading blanks do not count towards the longest length, but trailing ones do: the cut comes
// before the trimming.
std::string field_text(std::string_view line, std::size_t column, std::size_t end,
                       std::size_t longest) {
    if (column == NO_COLUMN) return {};
    end = std::min(end, line.size());
    std::size_t from = column;
    while (from < end && line[from] == ' ') ++from;
    if (from >= end) return {};
    std::string text(line.substr(from, std::min(end - from, longest)));
    while (!text.empty() && trailing_junk(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

}  // namespace

ImportLayout make_layout(bool fn_ext, long name, long ext, long comment, long category) {
    ImportLayout l;
    l.fn_ext = fn_ext;
    l.name_column = column_of(std::max(name, 1L));
    l.ext_column = column_of(std::max(ext, 1L));
    l.comment_column = column_of(comment);
    l.category_column = column_of(category);
    l.comment_end = end_of(l.comment_column, l.category_column, l.name_column);
    l.category_end = end_of(l.category_column, l.comment_column, l.name_column);
    // NO_COLUMN is the largest size_t, so min picks whichever column is present. Columns 15 and 40
    // give a shortest line of 15; with neither, the default stays.
    const std::size_t first_text = std::min(l.comment_column, l.category_column);
    if (first_text != NO_COLUMN) l.shortest_line = first_text + 1;
    return l;
}

bool parse_import_line(std::string_view line, const ImportLayout& layout,
                       std::size_t longest_comment, std::size_t longest_category,
                       ImportLine& out) {
    out = ImportLine{};
    if (line.size() < layout.shortest_line) return false;
    if (layout.fn_ext) {
        const std::string_view from_name = part(line, layout.name_column, std::string_view::npos);
        const std::size_t dot = from_name.find('.');
        // A dot at offset 8 still counts, as it directly follows a full eight-character name.
        if (dot == std::string_view::npos || dot > 8) {
            out.name = upper_until_blank(from_name.substr(0, 8));
        } else {
            out.name = upper_until_blank(from_name.substr(0, dot));
            out.ext = upper_until_blank(from_name.substr(dot + 1, 3));
        }
    } else {
        out.name = upper_until_blank(part(line, layout.name_column, 8));
        out.ext = upper_until_blank(part(line, layout.ext_column, 3));
    }
    out.comment = field_text(line, layout.comment_column, layout.comment_end, longest_comment);
    out.category =
        field_text(line, layout.category_column, layout.category_end, longest_category);
    return true;
}

// A line over 1023 characters comes back in pieces, each treated as a line of its own. An empty
// line gives an empty string; nullopt means nothing more could be read.
std::optional<std::string> read_list_line(std::FILE* stream, bool strip) {
    std::string line;
    if (common::read_line_piece(line, LINE_BUFFER, stream) != 0) return std::nullopt;
    if (strip)
        for (char& c : line) c = static_cast<char>(c & 0x7F);
    // Runs after the stripping, so a byte 0x80 turned into NUL also ends the line here.
    line.resize(std::min(line.size(), line.find('\0')));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace comments
