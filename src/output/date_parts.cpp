/*
 * Turns packed DOS dates into the fixed-column text of the listings, in the style and field order
 * the settings hold at that moment. listing_date and append_listing_date both end in
 * put_listing_date, which rebuilds the text only when the date, the style or the field order
 * differs from what last_date keeps. That single record serves every caller, so a listing that
 * alternates between two dates builds the text each time.
 */
#include "output/date_parts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/program_state.h"
#include "config/settings.h"

namespace output {

std::array<unsigned, 3> date_in_style_order(uint16_t dos_date) {
    return in_style_order(date_parts(dos_date));
}

std::array<unsigned, 3> in_style_order(const DateParts& parts) {
    std::array<unsigned, 3> ordered{};
    // A field code other than day or month yields the year. With the order month, day, year, 5
    // March 1994 becomes 3, 5, 94.
    for (int i = 0; i < 3; ++i) {
        switch (config::settings.date_field_order[i]) {
            case config::DATE_DAY:
                ordered[i] = parts.day;
                break;
            case config::DATE_MONTH:
                ordered[i] = parts.month;
                break;
            default:
                ordered[i] = parts.year;
                break;
        }
    }
    return ordered;
}

bool month_name_style() {
    return config::choice_index(config::settings.date_style, config::DATE_STYLE_CHOICES) ==
           DATE_STYLE_MONTH_NAME;
}

std::string_view month_abbreviation(unsigned month) {
    static constexpr std::string_view MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The packed month has four bits, so 0 and 13 to 15 can arrive and must not index the table.
    return month >= 1 && month <= 12 ? MONTHS[month - 1] : "???";
}

namespace {

// The text of the date listed last: the files of one disk mostly share their dates. Keyed by
// the style it was made in as well, so a change of "Date style" never shows an old text.
struct LastDate {
    // Without this flag the blank record could match date 0 under style 0 and give an empty text.
    bool made = false;
    uint16_t dos_date = 0;
    uint16_t style = 0;
    config::DateField order[3] = {};
    char text[LISTING_DATE_MAX] = {};
    std::size_t length = 0;
};
LastDate last_date;
const common::StateReset reset_last_date{[] { last_date = LastDate{}; }};

bool is_last_date(uint16_t dos_date) {
    const config::Settings& s = config::settings;
    return last_date.made && last_date.dos_date == dos_date && last_date.style == s.date_style &&
           std::equal(std::begin(last_date.order), std::end(last_date.order),
                      std::begin(s.date_field_order));
}

// Writes no terminator and returns the end of the text. The numeric form takes 2 + 8 = 10
// characters, the month name form 2 + 9 = 11, which fills LISTING_DATE_MAX exactly.
char* make_listing_date(char* at, uint16_t dos_date) {
    *at++ = ' ';
    *at++ = ' ';
    if (month_name_style()) {
        const DateParts d = date_parts(dos_date);
        const std::string_view month = month_abbreviation(d.month);
        at = put_two_digits(at, d.day, ' ');
        *at++ = '-';
        at = std::copy(month.begin(), month.end(), at);
        *at++ = '-';
        return put_two_digits(at, d.year, ' ');
    }
    const auto p = date_in_style_order(dos_date);
    at = put_two_digits(at, p[0], ' ');
    *at++ = '/';
    at = put_two_digits(at, p[1], ' ');
    *at++ = '/';
    return put_two_digits(at, p[2], ' ');
}

}  // namespace

char* put_listing_date(char* at, uint16_t dos_date) {
    if (!is_last_date(dos_date)) {
        const config::Settings& s = config::settings;
        last_date.made = true;
        last_date.dos_date = dos_date;
        last_date.style = s.date_style;
        std::copy(std::begin(s.date_field_order), std::end(s.date_field_order), last_date.order);
        last_date.length =
            static_cast<std::size_t>(make_listing_date(last_date.text, dos_date) - last_date.text);
    }
    // After a 10-character date the eleventh byte copied is not part of it; the returned end
    // leaves it out.
    std::memcpy(at, last_date.text, LISTING_DATE_MAX);  // a fixed size: no call for it
    return at + last_date.length;
}

void append_listing_date(std::string& line, uint16_t dos_date) {
    char text[LISTING_DATE_MAX];
    line.append(text, static_cast<std::size_t>(put_listing_date(text, dos_date) - text));
}

std::string listing_date(uint16_t dos_date) {
    std::string text;
    append_listing_date(text, dos_date);
    return text;
}

}  // namespace output
