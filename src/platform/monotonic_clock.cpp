/*
 * Serves milliseconds through one replaceable function pointer, which starts at the system's
 * monotonic clock.
 */
#include "platform/monotonic_clock.h"

#include "common/program_state.h"

#include <time.h>

namespace platform {

namespace {

uint64_t real_monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);  // a tick is fine enough, and far cheaper
    // Rounds down to whole milliseconds: 2 s and 5999999 ns give 2005.
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t (*clock_fn)() = real_monotonic_ms;
const common::StateReset reset_monotonic_clock{[] { clock_fn = real_monotonic_ms; }};

}  // namespace

uint64_t monotonic_ms() { return clock_fn(); }

// Null is never stored, so monotonic_ms can call the pointer unchecked.
void set_monotonic_clock(uint64_t (*clock)()) { clock_fn = clock ? clock : real_monotonic_ms; }

}  // namespace platform
