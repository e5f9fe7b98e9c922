// Text fields of report lines (subdirectory, archive name, comment, category) appended to a
// line buffer, wrapping onto continuation lines. The buffer holds the entry's first line and
// its continuation lines separated by WRAP_MARK, which put_wrapped turns into a new line and
// the "Indentation for Wrapped lines" blanks; the buffer itself holds no indentation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"

namespace report {

// The mark between the lines of a buffer: NUL, which no text in it holds (texts end at their
// first NUL, as the screen calls end them), so every other byte of a name or a comment stays a
// character, shown as its glyph.
constexpr char WRAP_MARK = '\0';

// `text` up to its first NUL, as a buffer takes it.
std::string_view up_to_nul(std::string_view text);

// Puts a line buffer: its lines as put_glyphs does, each mark as the wrapped-line control.
void put_wrapped(std::string_view buffer, int dest);

struct WrapField {
    std::optional<std::string_view> text;  // none and empty are alike
    uint16_t delimiter = 0;                // choice: 0 none, 1 "(...)", 2 "<...>", 3 "[...]"
    bool enabled = true;
    bool new_line = false;  // the field starts on a continuation line of its own
    bool wrap = true;       // the field may be broken at its blanks
    int width = 0;          // fixed width; 0 is the text's own width
};

// Appends the field, led by two blanks, so that no line exceeds `line_width` columns (the
// continuation lines counting their indentation). At most "MaX wrapped print lines per file"
// continuation lines per entry, of which `lines_used` are taken already; what cannot be
// placed is cut. Returns the continuation lines added.
int wrap_field(std::string& line, int line_width, const WrapField& field, int lines_used);

// A file's comment and category in print order ("Print comments bEfore categories"), each
// with its "Comment" / "CateGory" field switch.
struct TextFields {
    std::optional<std::string_view> first, second;
    bool first_on = true;
    bool second_on = true;
};
TextFields text_fields_of(const catalog::FileRecord& file);

// The two text fields after a report line, when either is switched on and has text: the first
// with the comment delimiter, width and new-line setting, the second without delimiter in its
// own width. Returns the continuation lines added.
int wrap_text_fields(std::string& line, int line_width, const TextFields& texts, int lines_used);

}  // namespace report
