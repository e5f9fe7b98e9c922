#include "common/crc32.h"

namespace common {
namespace {

constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = make_table();

}  // namespace

const std::array<uint32_t, 256>& crc32_table() {
    return kTable;
}

uint32_t crc32_update(uint32_t crc, const uint8_t* data, std::size_t n) {
    // The complement on entry undoes the one on exit of the previous call, so that
    // results chain.
    uint32_t c = ~crc;
    for (std::size_t i = 0; i < n; ++i) c = kTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace common
