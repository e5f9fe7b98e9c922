#include "platform/local_time.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/program_state.h"

namespace platform {
namespace {

constexpr std::time_t HOUR = 3600;
constexpr std::time_t DAY = 86400;

enum class HourState : uint8_t { unknown, seen_once, steady, changing };

// What is known of one hour: kept for a few hours at once, by the hour's number.
struct KeptHour {
    std::time_t start = 0;
    HourState state = HourState::unknown;
    std::time_t offset = 0;  // steady: how far local time is ahead
    LocalTime local_start;   // steady: the local time at the hour's start
};
constexpr std::size_t KEPT_HOURS = 64;
std::array<KeptHour, KEPT_HOURS> hours;
const common::StateReset reset_hours{[] { hours = {}; }};

std::time_t floor_div(std::time_t a, std::time_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (the
// algorithms of Howard Hinnant's "chrono-compatible low-level date algorithms").
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

LocalTime civil_from_seconds(std::time_t local) {
    const int64_t z = floor_div(local, DAY) + 719468;
    const std::time_t within = local - floor_div(local, DAY) * DAY;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    LocalTime out;
    out.year = static_cast<int>(yoe + era * 400 + (m <= 2));
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.hour = static_cast<int>(within / HOUR);
    out.minute = static_cast<int>(within % HOUR / 60);
    out.second = static_cast<int>(within % 60);
    return out;
}

LocalTime zone_local_time(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// How far the local time shown for `t` is ahead of it.
std::time_t shown_offset(std::time_t t, const LocalTime& shown) {
    return days_from_civil(shown.year, shown.month, shown.day) * DAY + shown.hour * HOUR +
           shown.minute * 60 + shown.second - t;
}

}  // namespace

LocalTime local_time(std::time_t t) {
    const std::time_t number = floor_div(t, HOUR);
    const std::time_t start = number * HOUR;
    KeptHour& kept = hours[static_cast<std::size_t>(
        number - floor_div(number, KEPT_HOURS) * static_cast<std::time_t>(KEPT_HOURS))];
    if (kept.state == HourState::unknown || kept.start != start) {
        kept = KeptHour{start, HourState::seen_once, 0, {}};
        return zone_local_time(t);
    }
    if (kept.state == HourState::seen_once) {
        const LocalTime first = zone_local_time(start);
        const LocalTime last = zone_local_time(start + HOUR - 1);
        const std::time_t offset = shown_offset(start, first);
        const bool steady =
            offset == shown_offset(start + HOUR - 1, last) && first.second < 60 && last.second < 60;
        kept.state = steady ? HourState::steady : HourState::changing;
        kept.offset = offset;
        kept.local_start = first;
    }
    if (kept.state != HourState::steady) return zone_local_time(t);
    // Within the hour's local day the date is the start's; a zone whose hours are not whole
    // (India, Nepal) may pass midnight within the hour.
    LocalTime local = kept.local_start;
    const std::time_t seconds = local.minute * 60 + local.second + (t - start);
    if (local.hour * HOUR + seconds >= DAY) return civil_from_seconds(t + kept.offset);
    local.hour += static_cast<int>(seconds / HOUR);
    local.minute = static_cast<int>(seconds % HOUR / 60);
    local.second = static_cast<int>(seconds % 60);
    return local;
}

void reread_time_zone() {
    tzset();
    hours = {};
}

}  // namespace platform
