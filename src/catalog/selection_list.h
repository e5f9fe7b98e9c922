// The current subset of files: file numbers in listing order. Selection and disk selection
// fill it, sorting reorders it, and listings, the comment editor and the statistics read it.
// Its array is allocated and released together with the catalog's record arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalog/record_numbers.h"

// The folder is select/, but `select` names the POSIX call in every translation unit that
// includes <cstdlib>, so the namespace is `selection`.
namespace selection {

// The top bit of an entry is a mark (the first entry of a new page in listings, the pager's
// output::PAGE_START); the file number is the entry with that bit masked off.
using Entry = uint32_t;
constexpr Entry ENTRY_MARK = 0x8000'0000;
constexpr Entry FILE_NUMBER_MASK = 0x7FFF'FFFF;

struct SelectionList {
    // As many entries as a standard catalogue's files, more as make_room asks for them.
    std::vector<Entry> entries;
    catalog::FileNumber capacity = 0;  // the catalog's max_files
    catalog::FileNumber count = 0;     // entries in use
    bool subset_valid = false;      // cleared by anything that renumbers or discards files
};

// The one instance; only selection builds its contents.
extern SelectionList selection;

// Sizes the array to `capacity` zero entries, at most a standard catalogue's files; the list
// is empty and not valid.
void allocate_selection_list(catalog::FileNumber capacity);
// Before a list of n entries is written: the array grows to n entries (at most the capacity),
// keeping the ones there; new entries are 0.
void make_room(std::size_t n);
// Releases the array; the list is empty and not valid.
void release_selection_list();

}  // namespace selection
