/*
 * Sizes, grows and releases the program's one subset list, whose full capacity is recorded apart
 * from the entries allocated so far.
 */
#include "catalog/selection_list.h"

#include <algorithm>

#include "catalog/catalog.h"
#include "common/program_state.h"

namespace selection {

SelectionList selection;
const common::StateReset reset_selection{[] { selection = SelectionList{}; }};

void allocate_selection_list(catalog::FileNumber capacity) {
    selection.entries.assign(std::min(capacity, catalog::STANDARD_LIMIT), 0);
    selection.capacity = capacity;
    selection.count = 0;
    selection.subset_valid = false;
}

void make_room(std::size_t n) {
    n = std::min<std::size_t>(n, selection.capacity);
    // Growing may move the entries, so pointers into them do not survive this call.
    if (n > selection.entries.size()) selection.entries.resize(n, 0);
}

void release_selection_list() {
    // The swap hands the memory to a temporary that frees it; clear() would keep it.
    std::vector<Entry>().swap(selection.entries);
    selection.capacity = 0;
    selection.count = 0;
    selection.subset_valid = false;
}

}  // namespace selection
