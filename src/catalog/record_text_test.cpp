#include "catalog/record_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace catalog {
namespace {

// The database keeps "no comment" and "an empty comment" apart, and a record copied for a
// reindex must not share its text with the one it came from.
TEST(RecordText, NoTextAndEmptyTextDifferAndCopiesAreTheirOwn) {
    RecordText none;
    RecordText empty;
    empty = std::string();
    EXPECT_FALSE(none.has_value());
    EXPECT_TRUE(empty.has_value());
    EXPECT_FALSE(none == empty);
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(none.value_or("-"), "-");
    EXPECT_EQ(empty.optional(), std::optional<std::string>(""));

    RecordText text;
    text = "old disk";
    RecordText copy = text;
    copy = std::string(*copy) + " (copy)";
    EXPECT_EQ(text, "old disk");
    EXPECT_EQ(copy, "old disk (copy)");
    copy = text;
    EXPECT_EQ(copy, text);

    copy = std::optional<std::string>();
    EXPECT_FALSE(copy);
    const std::optional<std::string_view> seen = text;
    EXPECT_EQ(seen, "old disk");
}

}  // namespace
}  // namespace catalog
