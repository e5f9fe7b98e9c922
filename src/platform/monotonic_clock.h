// Milliseconds from an arbitrary start that never go back: for deciding how long ago
// something was done, not what time it is. Tests replace the clock.
#pragma once

#include <cstdint>

namespace platform {

uint64_t monotonic_ms();
// nullptr gives the real clock back.
void set_monotonic_clock(uint64_t (*clock)());

}  // namespace platform
