// Writing over bytes already written to a replacement file (safe_replace.h), such as counts in
// a header that are known only at the end. The replacement's stream only appends.
#pragma once

#include <cstddef>

#include "platform/safe_replace.h"

namespace platform {

// Flushes the stream, then writes `n` bytes at `offset` of the temporary; the stream goes on
// appending after them. Returns 0, or 1 when the bytes could not all be written (nothing has
// been put in place; the caller abandons the replacement).
int patch_replacement(ReplacementFile& file, std::size_t offset, const void* bytes, std::size_t n);

}  // namespace platform
