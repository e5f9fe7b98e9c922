// The local date and time of host time stamps, as the C library's localtime_r gives them, without
// asking the zone for every one: a walk stamps thousands of files, most of them within a few
// hours of each other.
//
// The rule. The first time stamp of an hour (of universal time) is asked of the zone. At the
// second, the zone is asked for the first and the last second of that hour: when the local
// time is as far ahead of universal time at both (no change to or from summer time, no leap
// second within the hour), every time stamp of the hour is that offset away, worked out
// without the zone; else each is asked of the zone. Zones change their offset at most once
// within an hour, so an offset that is the same at both ends held throughout.
#pragma once

#include <ctime>

namespace platform {

struct LocalTime {
    int year = 0;   // full year
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;  // 60 during a leap second
};

LocalTime local_time(std::time_t t);

// The zone has changed (TZ set anew): reads it again and forgets every hour worked out.
void reread_time_zone();

}  // namespace platform
