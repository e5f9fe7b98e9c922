/*
 * Runs free_memory against a table of DKLMEMORY texts, then checks that the built-in default lies
 * above the threshold for the large size limits.
 */
#include "platform/memory.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

using testing_support::ScopedEnv;

struct FigureCase {
    const char* value;  // nullptr: unset
    long expected;
};

TEST(Memory, FreeMemoryReadsDklmemory) {
    // The two ten-digit rows sit on either side of the limit: 2147483647 is accepted and
    // 2147483648 refused. The long run of nines is given up at its tenth digit, when the value
    // reaches 9999999999.
    const FigureCase cases[] = {
        {nullptr, DEFAULT_FREE_MEMORY},
        {"119000", 119000},
        {"0", 0},
        {"2147483647", 2147483647},
        {"007", 7},
        {"", DEFAULT_FREE_MEMORY},
        {"abc", DEFAULT_FREE_MEMORY},
        {"12abc", DEFAULT_FREE_MEMORY},
        {"-5", DEFAULT_FREE_MEMORY},
        {"+5", DEFAULT_FREE_MEMORY},
        {" 5", DEFAULT_FREE_MEMORY},
        {"5 ", DEFAULT_FREE_MEMORY},
        {"1e6", DEFAULT_FREE_MEMORY},
        {"2147483648", DEFAULT_FREE_MEMORY},
        {"99999999999999999999999999", DEFAULT_FREE_MEMORY},
    };
    for (const FigureCase& k : cases) {
        SCOPED_TRACE(k.value ? k.value : "(unset)");
        ScopedEnv env("DKLMEMORY", k.value);
        EXPECT_EQ(free_memory(), k.expected);
    }
}

TEST(Memory, DefaultFigureHoldsTheLargeLimits) {
    // The size limits fall back to their small defaults at 119000 bytes or fewer.
    EXPECT_GT(DEFAULT_FREE_MEMORY, 119000);
}

}  // namespace
}  // namespace platform
