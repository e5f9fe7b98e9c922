// The standard CRC-32 of ISO 3309 / IEEE 802.3 (the one ZIP and ARJ use): reflected
// polynomial 0xEDB88320, initial value all ones, result complemented.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace common {

// The 256-entry lookup table, one entry per byte value; built at compile time.
const std::array<uint32_t, 256>& crc32_table();

// Continues a CRC over `n` more bytes. Start with 0; each result is a finished CRC, and
// feeding it back in with the next bytes gives the CRC of all bytes so far.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, std::size_t n);

// The CRC of one block of bytes.
inline uint32_t crc32(std::span<const uint8_t> bytes) {
    return crc32_update(0, bytes.data(), bytes.size());
}

}  // namespace common
