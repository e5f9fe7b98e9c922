// Bounded text helpers. Text is CP437 bytes held in std::string.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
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
// Fields of up to 8 bytes before their last are measured a word at a time, without a branch
// per byte: name lengths vary from record to record and the byte loop mispredicted its end.
template <std::size_t N>
[[gnu::always_inline]] inline std::string_view field_text(const char (&field)[N]) {
    if constexpr (N >= 4 && N <= 9 && std::endian::native == std::endian::little) {
        constexpr std::size_t W = N > 5 ? 8 : 4;  // the word holding the bytes before the last
        using Word = std::conditional_t<W == 8, uint64_t, uint32_t>;
        Word word = 0;
        std::memcpy(&word, field, std::min(W, N));
        // The high bit of each zero byte, little-endian, so the lowest is the first NUL.
        constexpr Word ONES = static_cast<Word>(0x0101010101010101ull);
        constexpr Word HIGHS = static_cast<Word>(0x8080808080808080ull);
        const Word zeros = (word - ONES) & ~word & HIGHS;
        std::size_t n = zeros ? static_cast<std::size_t>(std::countr_zero(zeros)) / 8 : W;
        while (n < N && field[n] != '\0') ++n;  // the bytes past the word, when no NUL was in it
        return std::string_view(field, std::min(n, N));
    } else {
        std::size_t n = 0;
        while (n < N && field[n] != '\0') ++n;
        return std::string_view(field, n);
    }
}

namespace detail {
// Bytes 0x81-0xA4 by their DOS capital; 0 keeps the byte.
constexpr uint8_t DOS_CAPITALS_FROM_81[] = {
    0x9A, 0x90, 'A', 0x8E, 'A',  0x8F, 0x80, 'E', 'E', 'E', 'I', 'I', 'I', 0, 0,  // 81-8F
    0,    0x92, 0,   'O',  0x99, 'O',  'U',  'U', 'Y', 0,   0,   0,   0,   0, 0,  // 90-9E
    0,    'A',  'I', 'O',  'U',  0xA5,                                            // 9F-A4
};
constexpr auto DOS_UPPER = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        int up = c >= 'a' && c <= 'z' ? c - 32 : c;
        if (c >= 0x81 && c <= 0xA4 && DOS_CAPITALS_FROM_81[c - 0x81] != 0)
            up = DOS_CAPITALS_FROM_81[c - 0x81];
        t[static_cast<std::size_t>(c)] = static_cast<char>(up);
    }
    return t;
}();
}  // namespace detail

// The one upper-casing of PC code-page text (prompts, macros, names, patterns and what they
// are matched against): the capitals DOS gives file names. ASCII letters, the accented
// letters whose capitals the code page holds (0x82 e-acute gives 0x90), the others as their
// unaccented capital (0x85 a-grave gives A); other bytes stay as they are.
inline char dos_upper(char c) {
    return detail::DOS_UPPER[static_cast<unsigned char>(c)];
}
// Equal after dos_upper.
bool same_in_dos_case(std::string_view a, std::string_view b);
// A key for lookups by that comparison: two texts are same_in_dos_case exactly when their
// keys are equal.
std::string dos_case_key(std::string_view text);

// ASCII letters only. For host names, which are UTF-8 (there a byte above 127 is part of a
// character, not a letter of the code page); for the ASCII letters of a syntax (drive
// letters, hot keys, escapes, hexadecimal digits, port names), where an accented letter must
// not turn into one of them; and for the comment sort's fold of a to z.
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
