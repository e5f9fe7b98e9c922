/*
 * Checks the CRC-32 code from two sides: against fixed published-style values, and against a slow
 * bitwise calculation that shares no table with it. The second test compares the table entry by
 * entry, then a whole buffer, then the same buffer fed in two pieces.
 */
#include "common/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace common {
namespace {

std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Bit by bit, straight from the polynomial, with no table.
uint32_t crc32_bitwise(std::span<const uint8_t> bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        c ^= b;
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(Crc32, KnownValues) {
    const struct {
        std::string_view input;
        uint32_t crc;
    } cases[] = {
        {"123456789", 0xCBF43926u},  // the published check value
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(crc32(bytes_of(c.input)), c.crc);
    }
}

TEST(Crc32, TableAndChainingAgreeWithTheBitwiseDefinition) {
    const std::array<uint32_t, 256>& table = crc32_table();
    for (uint32_t i = 0; i < 256; ++i) {
        // A table entry is eight shifts of its index alone, with no initial value.
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        ASSERT_EQ(table[i], c) << "entry " << i;
    }

    std::vector<uint8_t> data(1000);
    // The cast keeps the value modulo 256.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 3);
    const uint32_t whole = crc32(data);
    EXPECT_EQ(whole, crc32_bitwise(data));
    // Splits 0 and 1000 make one of the two pieces empty, which must leave the CRC as it was.
    for (std::size_t split : {0u, 1u, 499u, 1000u}) {
        SCOPED_TRACE(split);
        const uint32_t first = crc32_update(0, data.data(), split);
        EXPECT_EQ(crc32_update(first, data.data() + split, data.size() - split), whole);
    }
}

}  // namespace
}  // namespace common
