/*
 * Checks the mapping parser against a table of texts and expected results, covering lists, empty
 * lists, malformed entries, repeated letters and empty input.
 */
#include "platform/drive_map.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DriveMap, EntriesSplitIntoLettersAndSources) {
    struct Case {
        const char* value;
        std::vector<DriveMapping> expected;
    };
    const Case cases[] = {
        {"A=~/floppies/*.img,b=/dev/sdb",
         {{'A', {"~/floppies/*.img"}, false}, {'B', {"/dev/sdb"}, false}}},
        {"E=one.img;two.img;", {{'E', {"one.img", "two.img"}, true}}},
        {"D=;", {{'D', {}, true}}},  // a list of nothing: an empty queue
        // Not "<letter>=<something>": skipped.
        {"1=x,AB=y,C=,=z,,D", {}},
        {"A=first,a=second", {{'A', {"second"}, false}}},  // the last entry counts
        {"", {}},
    };
    for (const Case& k : cases) {
        // Adds the input text to any failure message, since the cases share the same assertions.
        SCOPED_TRACE(k.value);
        const std::vector<DriveMapping> got = parse_drive_map(k.value);
        // Must be a fatal assertion: the loop below indexes both vectors by the size of the parsed
        // one.
        ASSERT_EQ(got.size(), k.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].letter, k.expected[i].letter);
            EXPECT_EQ(got[i].sources, k.expected[i].sources);
            EXPECT_EQ(got[i].listed, k.expected[i].listed);
        }
    }
}

}  // namespace
}  // namespace platform
