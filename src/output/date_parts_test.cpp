#include "output/date_parts.h"

#include <gtest/gtest.h>

#include "config/settings.h"

namespace output {
namespace {

struct DateCase {
    uint16_t style;
    uint16_t dos_date;
    const char* expected;
};

constexpr uint16_t dos_date(unsigned year, unsigned month, unsigned day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Damaged records give days 0 and 31 and months 0 and 13-15: every field keeps two columns.
TEST(ListingDate, EveryStyleKeepsItsColumns) {
    const DateCase cases[] = {
        {0, dos_date(1994, 3, 5), "   3/ 5/94"},
        {0, dos_date(2000, 12, 31), "  12/31/ 0"},
        {0, dos_date(2107, 15, 0), "  15/ 0/ 7"},
        {0, 0, "   0/ 0/80"},
        {DATE_STYLE_MONTH_NAME, dos_date(1994, 3, 5), "   5-Mar-94"},
        {DATE_STYLE_MONTH_NAME, dos_date(2009, 11, 30), "  30-Nov- 9"},
        {DATE_STYLE_MONTH_NAME, dos_date(1980, 13, 0), "   0-\?\?\?-80"},
        {DATE_STYLE_MONTH_NAME, dos_date(1980, 0, 31), "  31-\?\?\?-80"},
    };
    for (const DateCase& k : cases) {
        SCOPED_TRACE(k.expected);
        config::settings = config::Settings{};
        config::settings.date_style = k.style;
        EXPECT_EQ(listing_date(k.dos_date), k.expected);
        std::string line = "x";
        append_listing_date(line, k.dos_date);
        EXPECT_EQ(line, std::string("x") + k.expected);
    }
    config::settings = config::Settings{};
}

// One date listed again and again while the style changes (the menus change it between two
// listings): each time in the style of the moment, never in the one it was first listed in.
TEST(ListingDate, TheSameDateFollowsEachChangeOfStyle) {
    const uint16_t date = dos_date(1994, 3, 5);
    const struct {
        uint16_t style;
        const char* expected;
    } steps[] = {
        {0, "   3/ 5/94"},
        {1, "   5/ 3/94"},
        {DATE_STYLE_MONTH_NAME, "   5-Mar-94"},
        {2, "  94/ 3/ 5"},
        {DATE_STYLE_MONTH_NAME, "   5-Mar-94"},
        {1, "   5/ 3/94"},
        {0, "   3/ 5/94"},
        {0, "   3/ 5/94"},
    };
    config::settings = config::Settings{};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.expected);
        config::settings.date_style = step.style;
        config::set_date_order();
        EXPECT_EQ(listing_date(date), step.expected);
    }
    // The field order alone changed, as a configuration file may give it.
    config::settings.date_field_order[0] = config::DATE_DAY;
    config::settings.date_field_order[1] = config::DATE_MONTH;
    EXPECT_EQ(listing_date(date), "   5/ 3/94");
    EXPECT_EQ(listing_date(dos_date(1994, 3, 6)), "   6/ 3/94");
    config::settings = config::Settings{};
}

}  // namespace
}  // namespace output
