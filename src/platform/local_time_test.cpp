#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <vector>

#include "testing/scoped_env.h"

namespace {

using platform::local_time;
using platform::LocalTime;

// Universal time of a date, without the zone.
std::time_t utc(int year, int month, int day, int hour) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    return timegm(&tm);
}

// Every time stamp agrees with the C library's own answer, asked again and again in the same
// hours (so that the hours worked out without the zone are checked), around changes to and
// from summer time, half-hour and quarter-hour zones (whose midnight falls within an hour),
// a leap second and the ends of what a DOS date holds, in order and then shuffled.
TEST(LocalTime, AgreesWithTheZoneAroundEveryKindOfChange) {
    struct Case {
        const char* zone;
        std::time_t around;
    };
    const Case cases[] = {
        {"UTC", utc(2024, 6, 1, 12)},
        {"Europe/Berlin", utc(2021, 3, 28, 1)},   // 02:00 becomes 03:00
        {"Europe/Berlin", utc(2021, 10, 31, 1)},  // 03:00 becomes 02:00
        {"America/New_York", utc(2021, 11, 7, 6)},
        {"Australia/Lord_Howe", utc(2021, 10, 2, 15)},  // half an hour forward
        {"Asia/Kathmandu", utc(1986, 1, 1, 0)},         // +5:30 becomes +5:45
        {"Asia/Kolkata", utc(2024, 2, 28, 18)},         // midnight within the hour, 29 February
        {"right/UTC", utc(2016, 12, 31, 23)},           // 23:59:60
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2030, 3, 31, 1)},
        {"America/New_York", utc(1979, 12, 31, 23)},
        {"Europe/Berlin", utc(2107, 12, 31, 23)},
        {"Europe/Berlin", utc(1960, 1, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const testing_support::TimeZone zone(c.zone);
        std::vector<std::time_t> stamps;
        for (std::time_t t = c.around - 3 * 3600; t <= c.around + 3 * 3600; t += 97)
            for (int again = 0; again < 3; ++again) stamps.push_back(t + again);
        std::vector<std::time_t> shuffled = stamps;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        stamps.insert(stamps.end(), shuffled.begin(), shuffled.end());
        for (std::time_t t : stamps) {
            std::tm tm{};
            localtime_r(&t, &tm);
            const LocalTime got = local_time(t);
            ASSERT_EQ(got.year, tm.tm_year + 1900) << t;
            ASSERT_EQ(got.month, tm.tm_mon + 1) << t;
            ASSERT_EQ(got.day, tm.tm_mday) << t;
            ASSERT_EQ(got.hour, tm.tm_hour) << t;
            ASSERT_EQ(got.minute, tm.tm_min) << t;
            ASSERT_EQ(got.second, tm.tm_sec) << t;
        }
    }
}

// The hours worked out in one zone are not used in another.
TEST(LocalTime, ANewZoneIsReadAfresh) {
    const std::time_t t = utc(2024, 1, 15, 12);
    {
        const testing_support::TimeZone zone("UTC");
        for (int k = 0; k < 3; ++k) EXPECT_EQ(local_time(t + k).hour, 12);
    }
    const testing_support::TimeZone zone("Asia/Tokyo");
    EXPECT_EQ(local_time(t).hour, 21);
    EXPECT_EQ(local_time(t + 1).hour, 21);
}

}  // namespace
