// The parts of DOS packed dates and times as the listings print them, and the order the
// "Date style" setting gives the three date parts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace output {

constexpr uint16_t DATE_STYLE_MONTH_NAME = 3;  // 01-Jan-87

struct DateParts {
    unsigned day = 0;
    unsigned month = 0;
    unsigned year = 0;  // two digits: the DOS year 1980 is 80, 2000 is 0
};

struct TimeParts {
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
};

// Inline: listings take them apart for every line.
inline DateParts date_parts(uint16_t dos_date) {
    return {dos_date & 0x1Fu, (dos_date >> 5) & 0x0Fu, ((dos_date >> 9) + 80u) % 100u};
}
inline TimeParts time_parts(uint16_t dos_time) {
    return {static_cast<unsigned>(dos_time >> 11), (dos_time >> 5) & 0x3Fu,
            2u * (dos_time & 0x1Fu)};
}

// The three parts in the print order of "Date style" (day, month, year for 01-Jan-87).
std::array<unsigned, 3> in_style_order(const DateParts& parts);

// The three parts of a date in the print order of "Date style" (day, month, year for the
// 01-Jan-87 style, which is how that style types and exports its dates).
std::array<unsigned, 3> date_in_style_order(uint16_t dos_date);

// Whether "Date style" is 01-Jan-87 (a style outside its list counts as the first).
bool month_name_style();

// A date as the listings print it after a blank pair: "  5-Mar-94" or "   3/ 5/94".
std::string listing_date(uint16_t dos_date);
void append_listing_date(std::string& line, uint16_t dos_date);
// The most bytes of such a date.
constexpr std::size_t LISTING_DATE_MAX = 11;
// The same date written at `at`, which has room for LISTING_DATE_MAX bytes (those past the
// date may be overwritten); returns the end of the date.
char* put_listing_date(char* at, uint16_t dos_date);

// Writes `value` (every part of a packed date or time is below 100) as printf's "%2u" (pad
// ' ') or "%02u" (pad '0') does; returns the end of the two characters.
inline char* put_two_digits(char* at, unsigned value, char pad) {
    value %= 100;
    *at++ = value >= 10 ? static_cast<char>('0' + value / 10) : pad;
    *at++ = static_cast<char>('0' + value % 10);
    return at;
}

// "Jan" .. "Dec"; "???" for a month a damaged record gives outside 1-12.
std::string_view month_abbreviation(unsigned month);

}  // namespace output
