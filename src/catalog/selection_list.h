// The current subset of files: file numbers in listing order. Selection and disk selection
// fill it, sorting reorders it, and listings, the comment editor and the statistics read it.
// Its array is allocated and released together with the catalog's record arrays.
#pragma once

#include <cstdint>
#include <vector>

// The folder is select/, but `select` names the POSIX call in every translation unit that
// includes <cstdlib>, so the namespace is `selection`.
namespace selection {

// Bit 15 of an entry is a mark (the first entry of a new page in listings, the pager's
// output::PAGE_START); the file number is the entry with that bit masked off.
constexpr uint16_t ENTRY_MARK = 0x8000;
constexpr uint16_t FILE_NUMBER_MASK = 0x7FFF;

struct SelectionList {
    std::vector<uint16_t> entries;  // capacity: the catalog's max_files
    uint16_t count = 0;             // entries in use
    bool subset_valid = false;      // cleared by anything that renumbers or discards files
};

// The one instance; only selection builds its contents.
extern SelectionList selection;

// Sizes the array to `capacity` zero entries; the list is empty and not valid.
void allocate_selection_list(uint16_t capacity);
// Releases the array; the list is empty and not valid.
void release_selection_list();

}  // namespace selection
