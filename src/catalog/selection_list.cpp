#include "catalog/selection_list.h"

#include "common/program_state.h"

namespace selection {

SelectionList selection;
const common::StateReset reset_selection{[] { selection = SelectionList{}; }};

void allocate_selection_list(catalog::FileNumber capacity) {
    selection.entries.assign(capacity, 0);
    selection.count = 0;
    selection.subset_valid = false;
}

void release_selection_list() {
    std::vector<Entry>().swap(selection.entries);
    selection.count = 0;
    selection.subset_valid = false;
}

}  // namespace selection
