// A target with faults on purpose, for the tests of the replay driver: a case that starts with
// "trap" crashes, one with "past" reads a byte past its input (a report under
// AddressSanitizer), one with "over" overflows an int (a report under UndefinedBehavior-
// Sanitizer), one with "hang" never ends, one with "fail" is rejected; anything else passes.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    if (std::memcmp(data, "trap", 4) == 0) __builtin_trap();
    if (std::memcmp(data, "past", 4) == 0) {
        volatile uint8_t byte = data[size];
        (void)byte;
    }
    if (std::memcmp(data, "over", 4) == 0) {
        volatile int n = INT_MAX;
        n = n + static_cast<int>(size);
    }
    if (std::memcmp(data, "hang", 4) == 0) {
        for (volatile bool forever = true; forever;) {
        }
    }
    if (std::memcmp(data, "fail", 4) == 0) return 1;
    return 0;
}
