// The free-memory figure that stands in for the DOS heap: the size limits' defaults, the
// catalog allocation, the statistics and the low-memory checks all read it.
#pragma once

#include <cstddef>

namespace platform {

// Used when DKLMEMORY is unset: ample for a full catalog of 16384 records of each kind.
constexpr long DEFAULT_FREE_MEMORY = 8L * 1024 * 1024;

// Bytes of memory available: DKLMEMORY when it holds a plain decimal number from 0 to
// 2147483647 (what a DOS long can hold), else DEFAULT_FREE_MEMORY. Anything else in the
// variable (signs, blanks, letters, an empty text, too many digits) counts as unset, so a
// typo never leaves the programs starved of memory. Read at the first call (see below).
long free_memory();

// The figure is read from the environment once; after DKLMEMORY changes (tests do that), this
// makes the next call read it again.
void reread_memory_figure();

// Whether a copy of `bytes` fits in the free-memory figure: one larger than it would not have
// been made on DOS either.
bool memory_for(std::size_t bytes);

}  // namespace platform
