// Bounded text helpers. Text is CP437 bytes held in std::string.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Appends the further texts to `text`, character by character, while its length stays at
// most `limit`; the last text that does not fit goes in only partly. A text already longer
// than `limit` is left as it is. With a text of blanks and the limit 11 it pads a volume
// name to its full field.
void append_bounded(std::string& text, std::size_t limit,
                    std::initializer_list<std::string_view> further);

// A fixed character field as text: up to its first NUL, and never past the field (one read
// from a damaged file may lack its NUL). Inline and without a library call: selections ask
// this of the name fields of every record.
template <std::size_t N>
std::string_view field_text(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
}

// ASCII letters only: CP437 letters above 127 keep their case, as DOS upper-cased names.
inline char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
// Equal apart from the case of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

// The pieces of a typed list such as "3, -5 1": split at commas and blanks, none empty.
std::vector<std::string> split_list(std::string_view text);

// The whole text as one decimal number (leading blanks and a sign allowed), clamped to the
// range of long; false when anything else is there or no digit is.
bool parse_decimal(const std::string& text, long& value);
// The same clamped to the range of int: a typed option far out of range stays out of range
// instead of wrapping into a legal one.
bool parse_int(const std::string& text, int& value);

// Removes trailing blanks (spaces only) in place; returns the new length.
std::size_t trim_blanks(std::string& text);

}  // namespace common
