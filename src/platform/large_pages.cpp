#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {

constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

std::size_t whole_pages(std::size_t bytes) {
    return (bytes + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
}

}  // namespace

void* allocate_large_region(std::size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
    bytes = whole_pages(bytes);
    // Mapped one large page more than asked, so that an aligned start lies within it; the
    // rest is unmapped again.
    const std::size_t mapped = bytes + LARGE_PAGE;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const std::size_t head = aligned - start;
    if (head > 0) munmap(p, head);
    const std::size_t tail = mapped - head - bytes;
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    // Advice only: without large pages the region works the same.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void release_large_region(void* region, std::size_t bytes) {
    if (region) munmap(region, whole_pages(bytes));
}

}  // namespace platform
