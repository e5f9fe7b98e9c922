#include "output/date_parts.h"

#include <algorithm>

#include "config/settings.h"

namespace output {

DateParts date_parts(uint16_t dos_date) {
    return {dos_date & 0x1Fu, (dos_date >> 5) & 0x0Fu, ((dos_date >> 9) + 80u) % 100u};
}

TimeParts time_parts(uint16_t dos_time) {
    return {static_cast<unsigned>(dos_time >> 11), (dos_time >> 5) & 0x3Fu,
            2u * (dos_time & 0x1Fu)};
}

std::array<unsigned, 3> date_in_style_order(uint16_t dos_date) {
    return in_style_order(date_parts(dos_date));
}

std::array<unsigned, 3> in_style_order(const DateParts& parts) {
    std::array<unsigned, 3> ordered{};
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
    return month >= 1 && month <= 12 ? MONTHS[month - 1] : "???";
}

char* put_two_digits(char* at, unsigned value, char pad) {
    value %= 100;
    *at++ = value >= 10 ? static_cast<char>('0' + value / 10) : pad;
    *at++ = static_cast<char>('0' + value % 10);
    return at;
}

void append_listing_date(std::string& line, uint16_t dos_date) {
    char text[12] = {' ', ' '};
    char* at = text + 2;
    if (month_name_style()) {
        const DateParts d = date_parts(dos_date);
        const std::string_view month = month_abbreviation(d.month);
        at = put_two_digits(at, d.day, ' ');
        *at++ = '-';
        at = std::copy(month.begin(), month.end(), at);
        *at++ = '-';
        at = put_two_digits(at, d.year, ' ');
    } else {
        const auto p = date_in_style_order(dos_date);
        at = put_two_digits(at, p[0], ' ');
        *at++ = '/';
        at = put_two_digits(at, p[1], ' ');
        *at++ = '/';
        at = put_two_digits(at, p[2], ' ');
    }
    line.append(text, static_cast<std::size_t>(at - text));
}

std::string listing_date(uint16_t dos_date) {
    std::string text;
    append_listing_date(text, dos_date);
    return text;
}

}  // namespace output
