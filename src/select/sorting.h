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
// near log2(n), 17 for the largest list, so the limit is never reached in practice.
constexpr int SORT_STACK_RANGES = 20;

// Sorts entries[0..n) in place by `compare`: a non-recursive quicksort that leaves ranges of
// at most six entries to one insertion pass over the whole array. The partition asks only
// whether a comparison is negative and the insertion pass only whether it is positive.
// Returns the deepest the range stack grew (0 for fewer than two entries). A full stack
// shows "qsort failure" (the range is still ordered, by the insertion pass).
int sort_entries(Entry* entries, std::size_t n, EntryCompare compare);

// The same sort over entries of any type (the utilities sort 32-bit disk numbers and 12-byte
// volume names, in lists larger than 65535). `overflowed` tells that the range stack was full
// at least once; the caller reports it in its own words.
template <typename Entry, typename Compare>
int sort_any(Entry* entries, std::size_t n, Compare compare, bool& overflowed) {
    overflowed = false;
    if (n < 2 || entries == nullptr) return 0;
    struct Range {
        std::ptrdiff_t lo, hi;
    };
    Range stack[SORT_STACK_RANGES];
    int depth = 0;
    int deepest = 0;
    auto push = [&](std::ptrdiff_t lo, std::ptrdiff_t hi) {
        if (hi <= lo) return;  // one entry or none: nothing to order
        if (depth == SORT_STACK_RANGES) {
            overflowed = true;  // left to the insertion pass, which still orders it, slowly
            return;
        }
        stack[depth++] = {lo, hi};
        deepest = depth > deepest ? depth : deepest;
    };
    auto swap = [](Entry& a, Entry& b) {
        Entry t = a;
        a = b;
        b = t;
    };

    push(0, static_cast<std::ptrdiff_t>(n) - 1);
    while (depth > 0) {
        const Range r = stack[--depth];
        const std::ptrdiff_t lo = r.lo;
        const std::ptrdiff_t hi = r.hi;
        if (hi < lo + 6) continue;  // six entries or fewer: the insertion pass does them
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
            push(lo, j - 1);
            push(j + 1, hi);
        } else {
            push(j + 1, hi);
            push(lo, j - 1);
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
