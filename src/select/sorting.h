// Ordering the current subset: the sort-key prompt, the file comparison every file sort uses
// (the listings use its first key to see where a group ends), and the one in-place sort
// routine, which the disk lists use too.
//
// `sort_keys` is written by sort_files and by the listings that fix their own key lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "catalog/selection_list.h"

namespace selection {

constexpr int MAX_SORT_KEYS = 12;
// Key numbers. 12 is set only by the not-backed-up listing, never accepted from the prompt.
enum SortKey : uint8_t {
    KEY_NONE = 0,
    KEY_NAME,
    KEY_EXT,
    KEY_DISK_NAME,
    KEY_DISK_NUMBER,
    KEY_SUBDIR,
    KEY_SIZE,
    KEY_DATE_TIME,
    KEY_CATEGORY,
    KEY_COMMENT,
    KEY_ARCHIVE_NAME,
    KEY_ARCHIVE_EXT,
    KEY_ON_CHECKED_DISK
};
constexpr int HIGHEST_TYPED_KEY = KEY_ARCHIVE_EXT;

// A key 0 in the first place means unsorted.
struct SortKeys {
    uint8_t key[MAX_SORT_KEYS] = {};
    int8_t direction[MAX_SORT_KEYS] = {};  // +1 ascending, -1 descending
    uint16_t count = 0;
};

// The one instance; common::reset_program_state empties it.
extern SortKeys sort_keys;

// Fixes the key list of a listing: key numbers, negative for descending.
void set_sort_keys(std::initializer_list<int> keys);

// Mode 0: ask for a new key list and sort the selection by it. Mode 1: sort by the stored keys
// without asking (nothing when the first key is 0). Mode 2: ask with the stored keys as a
// fixed prefix and append what is typed. 0 when done, 1 when cancelled.
int sort_files(int mode);

// A typed key line ("1,-6,3") after the fixed prefix that `keys` holds: empty when it reads,
// with `keys` then the whole list (a lone KEY_NONE for an empty one), else the message that
// refuses it, `keys` unchanged.
std::string parse_sort_keys(std::string_view line, SortKeys& keys);

// Two selection entries (the page mark is ignored) by the stored keys: negative, 0 or
// positive. With "STable sorts" on, equal keys fall back to file-number order, so the result
// is never 0 for two different files.
int compare_files(Entry a, Entry b);

// The first stored key alone, without the file-number fallback: how listings notice that the
// first key changed between neighbouring entries.
int compare_first_key(Entry a, Entry b);
// The same for the first `count` keys.
int compare_first_keys(Entry a, Entry b, int count);

using EntryCompare = int (*)(Entry a, Entry b);

// The most ranges the sort stack holds. With the smaller part sorted first the depth stays
// within log2(n) + 1: 17 for a standard catalogue's lists, 32 for the largest extended one,
// so the limit is never reached.
constexpr int SORT_STACK_RANGES = 64;

// Sorts entries[0..n) in place by `compare`: a non-recursive quicksort that leaves ranges of
// at most six entries to one insertion pass over the whole array. The partition asks only
// whether a comparison is negative and the insertion pass only whether it is positive. A
// range still unsorted after 2 log2(n) partitions (an input that defeats the middle pivot,
// such as an organ pipe) is heap-sorted instead, asking only whether a comparison is
// positive, so no input takes quadratic time with a comparison that is a full order. (One
// that is never negative leaves all the ordering to the insertion pass, as it always did.)
// Returns the deepest the range stack grew (0 for fewer than two entries). A full stack
// shows "qsort failure" (the range is still ordered, by the insertion pass).
int sort_entries(Entry* entries, std::size_t n, EntryCompare compare);

// The same sort over entries of any type (the utilities sort 32-bit disk numbers and 12-byte
// volume names, in lists larger than 65535). `overflowed` tells that the range stack was full
// at least once; the caller reports it in its own words.
// Heap-sorts entries[lo..hi]: ascending, asking only whether a comparison is positive.
template <typename Entry, typename Compare>
void heap_sort_range(Entry* entries, std::ptrdiff_t lo, std::ptrdiff_t hi, Compare compare) {
    Entry* a = entries + lo;
    const std::ptrdiff_t n = hi - lo + 1;
    auto sift_down = [&](std::ptrdiff_t root, std::ptrdiff_t end) {
        const Entry moving = a[root];
        for (;;) {
            std::ptrdiff_t child = 2 * root + 1;
            if (child >= end) break;
            if (child + 1 < end && compare(a[child + 1], a[child]) > 0) ++child;
            if (!(compare(a[child], moving) > 0)) break;
            a[root] = a[child];
            root = child;
        }
        a[root] = moving;
    };
    for (std::ptrdiff_t k = n / 2; k > 0; --k) sift_down(k - 1, n);
    for (std::ptrdiff_t end = n - 1; end > 0; --end) {
        const Entry top = a[0];
        a[0] = a[end];
        a[end] = top;
        sift_down(0, end);
    }
}

template <typename Entry, typename Compare>
int sort_any(Entry* entries, std::size_t n, Compare compare, bool& overflowed) {
    overflowed = false;
    if (n < 2 || entries == nullptr) return 0;
    struct Range {
        std::ptrdiff_t lo, hi;
        int level;  // partitions above this range
    };
    int partitions = 0;  // the most a range may go through before it is heap-sorted
    for (std::size_t m = n; m > 1; m >>= 1) partitions += 2;
    Range stack[SORT_STACK_RANGES];
    int depth = 0;
    int deepest = 0;
    auto push = [&](std::ptrdiff_t lo, std::ptrdiff_t hi, int level) {
        if (hi <= lo) return;  // one entry or none: nothing to order
        if (depth == SORT_STACK_RANGES) {
            overflowed = true;  // left to the insertion pass, which still orders it, slowly
            return;
        }
        stack[depth++] = {lo, hi, level};
        deepest = depth > deepest ? depth : deepest;
    };
    auto swap = [](Entry& a, Entry& b) {
        Entry t = a;
        a = b;
        b = t;
    };

    push(0, static_cast<std::ptrdiff_t>(n) - 1, 0);
    while (depth > 0) {
        const Range r = stack[--depth];
        const std::ptrdiff_t lo = r.lo;
        const std::ptrdiff_t hi = r.hi;
        if (hi < lo + 6) continue;  // six entries or fewer: the insertion pass does them
        if (r.level >= partitions) {
            heap_sort_range(entries, lo, hi, compare);
            continue;
        }
        swap(entries[lo + (hi - lo) / 2], entries[lo]);
        const Entry pivot = entries[lo];
        std::ptrdiff_t i = lo + 1;
        std::ptrdiff_t j = hi;
        while (j >= i) {
            while (i < j && compare(entries[i], pivot) < 0) ++i;
            while (j >= i && compare(pivot, entries[j]) < 0) --j;
            if (i >= j) break;
            swap(entries[i], entries[j]);
            ++i;
            --j;
        }
        swap(entries[lo], entries[j]);
        // The larger part goes under the smaller one, so the smaller part is sorted next.
        if (j - lo > hi - j) {
            push(lo, j - 1, r.level + 1);
            push(j + 1, hi, r.level + 1);
        } else {
            push(j + 1, hi, r.level + 1);
            push(lo, j - 1, r.level + 1);
        }
    }
    for (std::size_t k = 1; k < n; ++k) {
        const Entry entry = entries[k];
        std::size_t m = k;
        while (m > 0 && compare(entries[m - 1], entry) > 0) {
            entries[m] = entries[m - 1];
            --m;
        }
        entries[m] = entry;
    }
    return deepest;
}

}  // namespace selection
