/*
 * Checks the 16-bit and 32-bit little-endian readers and writers against bytes laid out by hand,
 * including reads from odd offsets.
 */
#include "common/le_bytes.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(LeBytes, DecodesLowByteFirst) {
    const uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xCA, 0x80};
    EXPECT_EQ(le16(bytes), 0x1234u);
    EXPECT_EQ(le16(bytes + 2), 0xCAFEu);
    EXPECT_EQ(le32(bytes), 0xCAFE1234u);
    EXPECT_EQ(le32(bytes + 1), 0x80CAFE12u);
}

TEST(LeBytes, EncodesLowByteFirstAndRoundTrips) {
    // The 0xAA bytes on both sides show whether a write strays outside its four bytes.
    uint8_t out[6] = {0xAA, 0, 0, 0, 0, 0xAA};
    put_le32(out + 1, 0x89ABCDEFu);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1], 0xEF);
    EXPECT_EQ(out[2], 0xCD);
    EXPECT_EQ(out[3], 0xAB);
    EXPECT_EQ(out[4], 0x89);
    EXPECT_EQ(out[5], 0xAA);
    EXPECT_EQ(le32(out + 1), 0x89ABCDEFu);

    // Overwrites only the two low bytes of the value stored above.
    put_le16(out + 1, 0xBEEF);
    EXPECT_EQ(out[1], 0xEF);
    EXPECT_EQ(out[2], 0xBE);
    EXPECT_EQ(out[3], 0xAB);  // untouched
    EXPECT_EQ(le16(out + 1), 0xBEEFu);
}

}  // namespace
}  // namespace common
