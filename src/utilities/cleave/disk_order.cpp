/*
 * Sorts a list of disk numbers for display and leaves the disk records where they are. One
 * comparison serves all keys: it looks the two records up, compares them by the chosen key and
 * falls back on the volume name when they tie.
 */
#include "utilities/cleave/disk_order.h"

#include <cstring>

#include "select/sorting.h"

namespace utilities {

namespace {

int by_name(const dbfile::DiskEntry& a, const dbfile::DiskEntry& b) {
    return std::memcmp(a.volume, b.volume, dbfile::VOLUME_BYTES);
}

template <typename T>
int larger_first(T a, T b) {
    // Compares rather than subtracts, as a 64-bit difference need not fit an int.
    return a > b ? -1 : a < b ? 1 : 0;
}

}  // namespace

uint64_t volume_number(const dbfile::DiskEntry& disk) {
    const char* v = disk.volume;
    std::size_t i = 0;
    while (i < dbfile::VOLUME_BYTES && !(v[i] >= '0' && v[i] <= '9')) ++i;
    uint64_t n = 0;
    // Stops at the first character after the digits: "X12" gives 12, and a name such as "A1B2"
    // gives 1.
    for (; i < dbfile::VOLUME_BYTES && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + (v[i] - '0');
    return n;
}

int sort_disks(std::vector<uint32_t>& order, const std::vector<dbfile::DiskEntry>& disks,
               DiskSortKey key) {
    auto compare = [&](uint32_t x, uint32_t y) {
        const dbfile::DiskEntry& a = disks[x];
        const dbfile::DiskEntry& b = disks[y];
        int c = 0;
        switch (key) {
            case SORT_BY_NAME:
                break;
            case SORT_BY_FREE_SPACE:
                c = larger_first(a.free_bytes, b.free_bytes);
                break;
            case SORT_BY_DATE_INDEXED:
                c = larger_first(a.date_indexed, b.date_indexed);
                break;
            case SORT_BY_NUMBER:
                // Negated, so that the smaller number comes first.
                c = -larger_first(volume_number(a), volume_number(b));
                break;
        }
        return c != 0 ? c : by_name(a, b);
    };
    bool overflowed = false;
    selection::sort_any(order.data(), order.size(), compare, overflowed);
    return overflowed ? 1 : 0;
}

}  // namespace utilities
