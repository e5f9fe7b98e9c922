/*
 * Edits, compares, splits and parses byte strings. The two comparisons differ only in how they
 * fold a character, and dos_case_key stores the fold that same_in_dos_case applies on the fly. The
 * parsers write their result only on success, parse_int going through parse_decimal.
 */
#include "common/text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace common {

void append_bounded(std::string& text, std::size_t limit,
                    std::initializer_list<std::string_view> further) {
    for (std::string_view piece : further) {
        // Also keeps the subtraction below from wrapping when the text is already longer than the
        // limit.
        if (text.size() >= limit) return;
        text.append(piece.substr(0, limit - text.size()));
    }
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](char x, char y) { return upper_ascii(x) == upper_ascii(y); });
}

bool same_in_dos_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return dos_upper(x) == dos_upper(y); });
}

std::string dos_case_key(std::string_view text) {
    std::string key(text);
    for (char& c : key) c = dos_upper(c);
    return key;
}

std::vector<std::string> split_list(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = text.find_first_not_of(", ", at);
        if (start == std::string_view::npos) return pieces;
        // After the last piece the search gives npos, which min turns into the text's end, so the
        // next round finds nothing and returns.
        at = std::min(text.find_first_of(", ", start), text.size());
        pieces.emplace_back(text.substr(start, at - start));
    }
}

bool parse_decimal(const std::string& text, long& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    const long v = std::strtol(start, &end, 10);
    if (end == start || *end != '\0') return false;
    value = v;
    return true;
}

bool parse_int(const std::string& text, int& value) {
    long v = 0;
    if (!parse_decimal(text, v)) return false;
    // Where long is wider than int, 3000000000 becomes 2147483647.
    value = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
    return true;
}

std::size_t trim_blanks(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text.size();
}

}  // namespace common
