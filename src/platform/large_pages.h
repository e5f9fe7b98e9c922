// Memory for the large part of a record array: regions that the system may back with 2 MiB
// pages, so that a million records take a few dozen page faults instead of ten thousand (a
// fault each 4 KiB was half the time of loading such a catalogue). Only what is touched is
// resident, rounded up to the large page.
#pragma once

#include <cstddef>

namespace platform {

// A zero-filled region of at least `bytes`, aligned to 2 MiB; nullptr when the system has none.
void* allocate_large_region(std::size_t bytes);
// Gives back a region of allocate_large_region, with the same size.
void release_large_region(void* region, std::size_t bytes);

}  // namespace platform
