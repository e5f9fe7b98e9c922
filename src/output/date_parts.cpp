/*
 * Unpacks 16-bit DOS dates and times into numbers and puts date parts in the order the settings
 * ask for. listing_date joins the two: the month-name form has a fixed order, and only the numeric
 * form goes through the configured one.
 */
#include "output/date_parts.h"

#include <cstdio>

#include "config/settings.h"

namespace output {

DateParts date_parts(uint16_t dos_date) {
    // Day in bits 0-4, month in 5-8, years since 1980 in 9-15: 0x1C65 gives 5, 3 and 94.
    return {dos_date & 0x1Fu, (dos_date >> 5) & 0x0Fu, ((dos_date >> 9) + 80u) % 100u};
}

TimeParts time_parts(uint16_t dos_time) {
    // Seconds are stored halved, so a field of 29 gives 58 and odd seconds can't occur.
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
            // Any other value counts as the year, so each slot gets filled.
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

std::string listing_date(uint16_t dos_date) {
    char buf[32];
    if (month_name_style()) {
        const DateParts d = date_parts(dos_date);
        std::snprintf(buf, sizeof buf, "  %2u-%.3s-%2u", d.day, month_abbreviation(d.month).data(),
                      d.year);
    } else {
        const auto p = date_in_style_order(dos_date);
        std::snprintf(buf, sizeof buf, "  %2u/%2u/%2u", p[0], p[1], p[2]);
    }
    return buf;
}

}  // namespace output
