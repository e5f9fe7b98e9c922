/*
 * Checks the number formatting of the listings against tables of settings, values and widths. Each
 * case puts the separator index into the global settings, which the formatting functions read
 * instead of taking it as an argument, and then compares the text they give. The column cases run
 * twice, once appended to a string and once written into a buffer, and both must give the same
 * text. Since the settings are shared by the whole test program, each test puts the defaults back
 * at its end.
 */
#include "config/format_number.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"

namespace config {
namespace {

// A case whose text is longer than its width expects the whole number: 1,234,567 in 5 columns
// stays nine characters long.
struct NumberCase {
    uint16_t separator;  // setting index
    uint32_t value;
    int width;
    const char* expected;
};

TEST(FormatNumber, GroupsAndAligns) {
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
        // Starting from fresh defaults keeps one case's separator out of the next.
        config::settings = config::Settings{};
        settings.thousands_separator = k.separator;
        EXPECT_EQ(format_number(k.value, k.width), k.expected);
    }
    config::settings = config::Settings{};
}

// A listing column: set off by one blank when the number fills it and the text before it does
// not end in one; written into a buffer or appended, the same text.
TEST(FormatNumber, ColumnIsSetOffOnlyWhenTheNumberFillsIt) {
    const struct {
        const char* before;
        uint16_t separator;
        uint32_t value;
        int width;
        const char* expected;  // after `before`
    } cases[] = {
        {"NAME", 0, 1234, 8, "    1234"},         {"NAME", 0, 12345678, 8, " 12345678"},
        {"NAME", 0, 123456789, 8, " 123456789"},  {"NAME ", 0, 12345678, 8, "12345678"},
        {"", 0, 12345678, 8, "12345678"},         {"NAME", 1, 1234567, 10, " 1,234,567"},
        {"NAME", 1, 12345678, 10, " 12,345,678"}, {"NAME", 3, 4294967295u, 13, " 4 294 967 295"},
        {"NAME", 0, 7, 16, "               7"},   {"NAME", 0, 0, 0, " 0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.before) + "|" + k.expected);
        config::settings = config::Settings{};
        settings.thousands_separator = k.separator;
        std::string line = k.before;
        append_number_column(line, k.value, k.width);
        EXPECT_EQ(line, std::string(k.before) + k.expected);
        if (k.width > static_cast<int>(GROUPED_MAX)) continue;  // the buffer form's limit
        // Exactly the promised maximum: 4 294 967 295 takes 13 bytes and its leading blank makes
        // 14.
        char buffer[NUMBER_COLUMN_MAX];
        const std::string before = k.before;
        const char* end =
            put_number_column(buffer, before.empty() || before.back() == ' ', k.value, k.width);
        // The text is taken up to the returned end, not up to a NUL. The cast gives both pointers
        // the one type that the range constructor needs.
        EXPECT_EQ(std::string(static_cast<const char*>(buffer), end), k.expected);
    }
    config::settings = config::Settings{};
}

TEST(FormatNumber, SeparatorCharacterFollowsTheSetting) {
    const char expected[] = {0, ',', '.', ' ', 0};
    // Index 4 is the first one past the choices and must give 0, as index 0 does.
    for (uint16_t index = 0; index < 5; ++index) {
        settings.thousands_separator = index;
        EXPECT_EQ(thousands_separator_char(), expected[index]) << index;
    }
    config::settings = config::Settings{};
}

}  // namespace
}  // namespace config
