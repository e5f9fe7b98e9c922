#include "common/wildcard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace common {
namespace {

// A nullopt side means the pattern or text is missing, which never matches; an empty string is
// present and can match, as "" does with "".
struct MatchCase {
    std::optional<std::string_view> pattern;
    std::optional<std::string_view> text;
    bool expected;
};

TEST(MatchPattern, WildcardsAndCase) {
    const MatchCase cases[] = {
        {"AB?", "AB", true},  // '?' also takes the end of the text
        {"AB?", "ABC", true},
        {"AB?", "ABCD", false},
        {"A??", "A", true},
        {"A?C", "A", false},
        {"?", "", true},
        {"A*B", "AXYZ", true},  // nothing after '*' is looked at
        {"A*B", "A", true},
        {"A*B", "BA", false},
        {"*", "", true},
        {"*", "ANYTHING", true},
        {"*EPO", "report", true},  // leading '*': substring of the upper-cased text
        {"*EPO", "XREP", false},
        {"*REPORT", "REP", false},
        {"*E?O", "REPORT", false},  // no wildcards inside the substring
        {"*E?O", "XE?OX", true},
        {"ABC", "abc", true},
        {"abc", "abc", false},  // the pattern is compared as stored
        // the text takes the DOS capitals of the code page: e-acute 0x82 is 0x90, a-grave A
        {"CAF\x90", "caf\x82", true},
        {"CAF\x90", "CAF\x90", true},
        {"*F\x90", "caf\x82", true},
        {"VOILA", "voil\x85", true},
        {"CAF\x82", "caf\x82", false},
        {"ABC", "AB", false},
        {"ABC", "ABCD", false},
        {"", "", true},
        {"", "A", false},
        {"*", std::nullopt, false},
        {"?", std::nullopt, false},
        {std::nullopt, "A", false},
        {std::nullopt, std::nullopt, false},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(match_pattern(c.pattern, c.text), c.expected)
            << "pattern " << c.pattern.value_or("<none>") << " text " << c.text.value_or("<none>");
    }
}

TEST(MatchPattern, ExtractorPatternsKeepTheirMeaning) {
    EXPECT_TRUE(match_pattern("A??", "ARJ"));
    EXPECT_TRUE(match_pattern("A??", "a01"));
    EXPECT_FALSE(match_pattern("A??", ""));
    EXPECT_FALSE(match_pattern("ZIP", "ZI"));
    EXPECT_TRUE(match_pattern("ZIP", "zip"));
}

}  // namespace
}  // namespace common
