#include "report/wrap_field.h"

#include <algorithm>
#include <cstring>

#include "config/settings.h"
#include "console/screen.h"

namespace report {
namespace {

using config::settings;

constexpr char MARK = WRAP_MARK;

std::size_t current_line_start(const std::string& line) {
    // memrchr: a byte loop from the end cost more than the rest of the field.
    const void* mark = memrchr(line.data(), MARK, line.size());
    return mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - line.data()) + 1 : 0;
}

struct Delimiters {
    std::string_view left, right;
};

Delimiters delimiters_of(uint16_t style) {
    static constexpr Delimiters TABLE[config::DELIMITER_CHOICES] = {
        {"", ""}, {"(", ")"}, {"<", ">"}, {"[", "]"}};
    return TABLE[config::choice_index(style, config::DELIMITER_CHOICES)];
}

// Two blanks and the delimited text, cut or blank-padded to `shown` columns, in one step.
void append_field(std::string& line, const Delimiters& delimiters, std::string_view text,
                  std::size_t shown) {
    const std::size_t at = line.size();
    line.resize(at + 2 + shown, ' ');
    char* out = line.data() + at + 2;
    std::size_t room = shown;
    for (const std::string_view piece : {delimiters.left, text, delimiters.right}) {
        const std::size_t n = std::min(piece.size(), room);
        if (n == 0) continue;  // no delimiters is the rule: no call for them
        std::memcpy(out, piece.data(), n);
        out += n;
        room -= n;
    }
}

// One field being placed: the lines it may still add, where the line the buffer ends on
// starts (kept, so that no step scans the buffer for it) and that line's indentation.
struct Placement {
    std::string& line;
    int line_width;
    int lines_left;
    int indent;  // "Indentation for Wrapped lines"
    std::size_t start;
    int current_indent;
    int added = 0;

    int length_of_current() const { return static_cast<int>(line.size() - start); }
    void cut_current() {
        const std::size_t keep = static_cast<std::size_t>(std::max(0, line_width - current_indent));
        if (line.size() - start > keep) line.resize(start + keep);
    }
    // Replaces the blanks around `at` (on the current line; not past its start) by a mark;
    // returns the position just after the mark. The caller has checked that a line may be
    // added.
    std::size_t mark_at(std::size_t at) {
        std::size_t from = at;
        while (from > start && line[from - 1] == ' ') --from;
        std::size_t to = at;
        while (to < line.size() && line[to] == ' ') ++to;
        line.replace(from, to - from, 1, MARK);
        --lines_left;
        ++added;
        current_indent = indent;
        start = from + 1;
        return start;
    }
};

}  // namespace

std::string_view up_to_nul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

void put_wrapped(std::string_view buffer, int dest) {
    for (std::size_t at = 0;;) {
        const std::size_t mark = buffer.find(MARK, at);
        console::put_glyphs(buffer.substr(at, mark - at), dest);
        if (mark == std::string_view::npos) return;
        console::put_text(std::string_view(&console::CTL_WRAP, 1), dest);
        at = mark + 1;
    }
}

int wrap_field(std::string& line, int line_width, const WrapField& field, int lines_used) {
    const int max_lines = std::min<int>(settings.max_wrapped_lines, config::MAX_WRAPPED_LINES_MAX);
    const int lines_left = max_lines - lines_used;
    if (!field.enabled || lines_left < 0) return 0;
    const int indent = std::min<int>(settings.wrap_indent, config::WRAP_INDENT_MAX);
    const std::size_t start = current_line_start(line);
    Placement p{line, std::max(0, line_width), lines_left, indent, start, start == 0 ? 0 : indent};
    const std::string_view text = up_to_nul(field.text.value_or(""));
    const int width = std::max(0, field.width);

    if (text.empty()) {
        // A fixed-width column keeps its separating blanks so later columns stay aligned.
        if (field.new_line || width == 0) return 0;
        line += "  ";
        p.cut_current();
        return 0;
    }

    const Delimiters delimiters = delimiters_of(field.delimiter);
    if (!field.new_line) {
        // Most fields fit where the line stands: placed in one step, as the general path below
        // would place them.
        const std::size_t own = delimiters.left.size() + text.size() + delimiters.right.size();
        const std::size_t shown = width > 0 ? static_cast<std::size_t>(width) : own;
        if (static_cast<std::size_t>(p.length_of_current()) + 2 + shown +
                static_cast<std::size_t>(p.current_indent) <=
            static_cast<std::size_t>(p.line_width)) {
            append_field(line, delimiters, text, shown);
            return 0;
        }
    }

    bool own_line = false;  // the field began a continuation line
    if (field.new_line) {
        if (p.lines_left <= 0) return 0;
        p.mark_at(line.size());
        own_line = true;
    } else {
        line += "  ";
        if (p.line_width - p.length_of_current() - p.current_indent <= 0) {
            p.cut_current();
            if (p.lines_left <= 0) return 0;
            p.mark_at(line.size());
            own_line = true;
        }
    }

    std::size_t field_start = line.size();
    line.append(delimiters.left).append(text).append(delimiters.right);
    if (width > 0) {
        p.lines_left = 0;  // a column of fixed width never wraps
        line.resize(field_start + static_cast<std::size_t>(width), ' ');
    }

    // Every pass removes blanks, adds a line (of which there are finitely many) or ends.
    for (;;) {
        if (p.line_width >= p.length_of_current() + p.current_indent) break;
        const std::size_t piece = std::max(field_start, p.start);  // the field's part on this line
        std::size_t text_at = piece;
        while (text_at < line.size() && line[text_at] == ' ') ++text_at;
        if (text_at > piece) {
            line.erase(piece, text_at - piece);
            continue;
        }
        const int before = static_cast<int>(piece - p.start);
        const int fit = p.line_width - p.current_indent - before;  // field characters that fit
        if (p.lines_left > 0) {
            if (field.wrap && fit > 0) {
                const std::size_t last =
                    std::min(line.size() - 1, piece + static_cast<std::size_t>(fit));
                std::size_t blank = std::string::npos;
                for (std::size_t i = last; i > piece; --i) {
                    if (line[i] == ' ') {
                        blank = i;
                        break;
                    }
                }
                if (blank != std::string::npos) {
                    p.mark_at(blank);
                    continue;
                }
            }
            if (own_line || before == 0) {
                if (fit > 0) {
                    // A word longer than a whole line is cut at the margin and goes on.
                    line.insert(piece + static_cast<std::size_t>(fit), 1, MARK);
                    p.start = piece + static_cast<std::size_t>(fit) + 1;
                    --p.lines_left;
                    ++p.added;
                    p.current_indent = p.indent;
                    continue;
                }
            } else {
                field_start = p.mark_at(field_start);
                own_line = true;
                continue;
            }
        }
        p.cut_current();
        break;
    }
    return p.added;
}

TextFields text_fields_of(const catalog::FileRecord& file) {
    const bool comment_first = settings.comments_before_categories != 0;
    const catalog::RecordText& first = comment_first ? file.comment : file.category;
    const catalog::RecordText& second = comment_first ? file.category : file.comment;
    // Holds views, not copies, so the result must not outlive the record's texts.
    TextFields t;
    if (first) t.first = *first;
    if (second) t.second = *second;
    t.first_on = (comment_first ? settings.show_comment : settings.show_category) != 0;
    t.second_on = (comment_first ? settings.show_category : settings.show_comment) != 0;
    return t;
}

int wrap_text_fields(std::string& line, int line_width, const TextFields& texts, int lines_used) {
    const bool first_has = texts.first_on && texts.first && !texts.first->empty();
    const bool second_has = texts.second_on && texts.second && !texts.second->empty();
    if (!first_has && !second_has) return 0;
    WrapField first;
    first.text = texts.first;
    first.enabled = texts.first_on;
    first.delimiter = settings.comment_delimiter;
    first.new_line = settings.comment_on_new_line != 0;
    first.width = settings.comment_field_width;
    // Called even when the first text is empty, so that a fixed-width column still puts down its
    // blanks ahead of the second field.
    int added = wrap_field(line, line_width, first, lines_used);
    if (second_has) {
        WrapField second;
        second.text = texts.second;
        second.new_line = first.new_line;
        added += wrap_field(line, line_width, second, lines_used + added);
    }
    return added;
}

}  // namespace report
