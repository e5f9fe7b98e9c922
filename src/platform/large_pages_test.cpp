#include "platform/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Record blocks are cut from the region one after another, so it must be aligned for any
// record, zero as fresh memory is, and usable to its last byte; sizes that are no whole
// number of large pages included.
TEST(LargePages, RegionsAreAlignedZeroAndUsableToTheirEnd) {
    for (std::size_t bytes : {std::size_t{1}, std::size_t{4096 * 40 * 64}, std::size_t{3} << 21}) {
        SCOPED_TRACE(bytes);
        auto* region = static_cast<unsigned char*>(allocate_large_region(bytes));
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % (std::size_t{2} << 20), 0u);
        EXPECT_EQ(region[0], 0);
        EXPECT_EQ(region[bytes - 1], 0);
        std::memset(region, 0xA5, bytes);
        EXPECT_EQ(region[bytes / 2], 0xA5);
        release_large_region(region, bytes);
    }
    EXPECT_EQ(allocate_large_region(0), nullptr);
}

}  // namespace
}  // namespace platform
