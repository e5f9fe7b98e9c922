/*
 * Checks digit grouping and padding by changing the shared settings object, which each test puts
 * back to a default-constructed one at its end so that no separator carries over.
 */
#include "config/format_number.h"

#include <gtest/gtest.h>

#include "config/settings.h"

namespace config {
namespace {

struct NumberCase {
    uint16_t separator;  // setting index
    uint32_t value;
    int width;
    const char* expected;
};

TEST(FormatNumber, GroupsAndAligns) {
    // The width counts separators too: 1234567 with commas takes 9 columns, so width 10 adds one
    // blank and width 5 adds none.
    const NumberCase cases[] = {
        {0, 0, 0, "0"},
        {0, 1234567, 0, "1234567"},
        {0, 1234, 8, "    1234"},
        {1, 0, 0, "0"},
        {1, 999, 0, "999"},
        {1, 1000, 0, "1,000"},
        {1, 99999, 0, "99,999"},
        {1, 100000, 0, "100,000"},
        {1, 1234567, 10, " 1,234,567"},
        {1, 1234567, 5, "1,234,567"},
        {1, 4294967295u, 0, "4,294,967,295"},
        {2, 1234567, 0, "1.234.567"},
        {3, 65535, 8, "  65 535"},
        {4, 1234567, 0, "1234567"},  // an index outside the choices means none
    };
    for (const NumberCase& k : cases) {
        SCOPED_TRACE(k.expected);
        config::settings = config::Settings{};
        settings.thousands_separator = k.separator;
        EXPECT_EQ(format_number(k.value, k.width), k.expected);
    }
    config::settings = config::Settings{};
}

TEST(FormatNumber, SeparatorCharacterFollowsTheSetting) {
    // The last entry belongs to index 4, one past the final choice, which must give 0 just as
    // index 0 does.
    const char expected[] = {0, ',', '.', ' ', 0};
    for (uint16_t index = 0; index < 5; ++index) {
        settings.thousands_separator = index;
        EXPECT_EQ(thousands_separator_char(), expected[index]) << index;
    }
    config::settings = config::Settings{};
}

}  // namespace
}  // namespace config
