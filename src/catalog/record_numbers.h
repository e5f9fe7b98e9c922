// The numbers that address records of the catalogue. Each array is indexed by its own kind
// of number, 32 bits wide in memory whatever a database file stores; the standard file
// variant's 16-bit fields are the codec's concern alone.
#pragma once

#include <cstdint>

namespace catalog {

using DiskNumber = uint32_t;
using SubdirNumber = uint32_t;
using FileNumber = uint32_t;

}  // namespace catalog
