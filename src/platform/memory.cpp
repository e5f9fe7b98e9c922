/*
 * Turns the DKLMEMORY variable into a byte count, looking it up on each call, and answers whether
 * a given size fits in it.
 */
#include "platform/memory.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos.h"

namespace platform {

namespace {

constexpr int64_t LARGEST_FIGURE = 2147483647;

std::optional<long> parse_figure(const std::string& text) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > LARGEST_FIGURE) return std::nullopt;  // checked per digit: never overflows
    }
    return static_cast<long>(value);
}

}  // namespace

long free_memory() {
    if (auto text = get_env("DKLMEMORY")) {
        if (auto figure = parse_figure(*text)) return *figure;
    }
    return DEFAULT_FREE_MEMORY;
}

bool memory_for(std::size_t bytes) {
    const long available = free_memory();
    // The sign is tested first because a negative long cast to size_t would become a huge figure;
    // a size equal to the figure still fits.
    return available >= 0 && bytes <= static_cast<std::size_t>(available);
}

}  // namespace platform
