#include "catalog/text_store.h"

#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace catalog {

namespace {

constexpr std::size_t BLOCK_BITS = 20;
constexpr std::size_t BLOCK_BYTES = std::size_t{1} << BLOCK_BITS;
constexpr std::size_t UNIT_BITS = 3;  // slots are whole units of 8 bytes
constexpr std::size_t UNIT = std::size_t{1} << UNIT_BITS;
constexpr std::size_t OFFSET_BITS = BLOCK_BITS - UNIT_BITS;
// One block short of what 32 bits address, so that no reference wraps round to 0.
constexpr std::size_t MOST_BLOCKS = (std::size_t{1} << (32 - OFFSET_BITS)) - 1;
constexpr std::size_t LARGE_SLOT = BLOCK_BYTES / 4;
constexpr std::size_t SIZE_CLASSES = LARGE_SLOT / UNIT + 1;
constexpr uint16_t LONG_LENGTH = 0x8000;
constexpr std::size_t LONGEST_TEXT = (std::size_t{1} << 31) - 1;

struct Store {
    std::vector<uint8_t*> blocks;  // nullptr: a large text's block, given back
    std::vector<std::size_t> block_bytes;
    bool has_filling = false;
    std::size_t filling = 0;  // the block new slots are cut from
    std::size_t used = 0;     // its bytes handed out
    // Per slot size in units, the last slot given back; each free slot holds the next.
    std::array<TextReference, SIZE_CLASSES> free_slots{};
    std::size_t live = 0;
    std::size_t bytes = 0;
};

Store& store() {
    // Never destroyed: records of the program-wide catalogue give their texts back after
    // the static objects of other files may be gone.
    static Store* s = new Store;
    return *s;
}

std::size_t header_bytes(std::size_t length) {
    return length < LONG_LENGTH ? 2 : 4;
}
std::size_t slot_bytes(std::size_t length) {
    return (header_bytes(length) + length + UNIT - 1) & ~(UNIT - 1);
}

// References are 1 more than the slot's number, so that 0 stays free for no text.
TextReference reference_of(std::size_t block, std::size_t offset) {
    return static_cast<TextReference>(((block << OFFSET_BITS) | (offset >> UNIT_BITS)) + 1);
}
uint8_t* slot_of(TextReference reference) {
    const std::size_t n = reference - 1;
    return store().blocks[n >> OFFSET_BITS] +
           ((n & ((std::size_t{1} << OFFSET_BITS) - 1)) << UNIT_BITS);
}

std::size_t length_at(const uint8_t* slot) {
    uint16_t low = 0;
    std::memcpy(&low, slot, 2);
    if (!(low & LONG_LENGTH)) return low;
    uint16_t high = 0;
    std::memcpy(&high, slot + 2, 2);
    return (static_cast<std::size_t>(high) << 15) | (low & (LONG_LENGTH - 1));
}

std::size_t add_block(std::size_t bytes) {
    Store& s = store();
    std::size_t b = 0;
    while (b < s.blocks.size() && s.blocks[b] != nullptr) ++b;
    if (b == MOST_BLOCKS) throw std::bad_alloc();
    if (b == s.blocks.size()) {
        s.blocks.reserve(b + 1);
        s.block_bytes.reserve(b + 1);
        s.blocks.push_back(nullptr);
        s.block_bytes.push_back(0);
    }
    s.blocks[b] = static_cast<uint8_t*>(::operator new(bytes));
    s.block_bytes[b] = bytes;
    s.bytes += bytes;
    return b;
}

void free_block(std::size_t b) {
    Store& s = store();
    ::operator delete(s.blocks[b]);
    s.bytes -= s.block_bytes[b];
    s.blocks[b] = nullptr;
    s.block_bytes[b] = 0;
}

// A slot of `bytes` (a whole number of units): a given-back one of that size, else one cut
// from the block being filled, else a new block.
TextReference take_slot(std::size_t bytes) {
    Store& s = store();
    if (bytes > LARGE_SLOT) return reference_of(add_block(bytes), 0);
    TextReference& free = s.free_slots[bytes / UNIT];
    if (free != 0) {
        const TextReference taken = free;
        std::memcpy(&free, slot_of(taken), sizeof free);
        return taken;
    }
    if (!s.has_filling || s.used + bytes > BLOCK_BYTES) {
        s.filling = add_block(BLOCK_BYTES);
        s.has_filling = true;
        s.used = 0;
    }
    const TextReference taken = reference_of(s.filling, s.used);
    s.used += bytes;
    return taken;
}

// With no text left, every block goes back but the one being filled, which starts afresh.
void empty_store() {
    Store& s = store();
    for (std::size_t b = 0; b < s.blocks.size(); ++b)
        if (s.blocks[b] != nullptr && !(s.has_filling && b == s.filling)) free_block(b);
    s.free_slots.fill(0);
    s.used = 0;
}

}  // namespace

TextReference store_text(std::string_view text) {
    if (text.size() > LONGEST_TEXT) throw std::bad_alloc();
    const TextReference reference = take_slot(slot_bytes(text.size()));
    uint8_t* slot = slot_of(reference);
    const std::size_t n = text.size();
    const uint16_t low = n < LONG_LENGTH ? static_cast<uint16_t>(n)
                                         : static_cast<uint16_t>(LONG_LENGTH | (n & 0x7FFF));
    std::memcpy(slot, &low, 2);
    if (n >= LONG_LENGTH) {
        const uint16_t high = static_cast<uint16_t>(n >> 15);
        std::memcpy(slot + 2, &high, 2);
    }
    if (n > 0) std::memcpy(slot + header_bytes(n), text.data(), n);
    ++store().live;
    return reference;
}

std::string_view stored_text(TextReference reference) {
    const uint8_t* slot = slot_of(reference);
    const std::size_t n = length_at(slot);
    return {reinterpret_cast<const char*>(slot + header_bytes(n)), n};
}

void release_text(TextReference reference) {
    Store& s = store();
    uint8_t* slot = slot_of(reference);
    const std::size_t bytes = slot_bytes(length_at(slot));
    if (bytes > LARGE_SLOT) {
        free_block((reference - 1) >> OFFSET_BITS);
    } else {
        TextReference& free = s.free_slots[bytes / UNIT];
        std::memcpy(slot, &free, sizeof free);
        free = reference;
    }
    if (--s.live == 0) empty_store();
}

std::size_t text_store_bytes() {
    return store().bytes;
}

}  // namespace catalog
