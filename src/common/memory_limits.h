// The free-memory figures the programs decide by (on DOS, what the heap had left; here the
// figure platform::free_memory gives).
#pragma once

namespace common {

// Long operations stop below this, keeping what they did ("Almost out of memory, ..."), and
// the main menu warns below it.
constexpr long ALMOST_OUT_OF_MEMORY_BYTES = 4096;

// At or below this at start-up the size limits default to the small ones.
constexpr long SMALL_MEMORY_BYTES = 119000;

}  // namespace common
