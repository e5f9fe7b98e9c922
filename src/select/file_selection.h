// Turning the user's numbered selection options into the current subset: the option menu, one
// question per chosen option, and the run that rebuilds the selection list from the files
// that pass them all.
#pragma once

#include "common/file_spec.h"

namespace selection {

enum SelectMode : int {
    SELECT_PROMPT = 0,  // show the option menu and read a new option list
    SELECT_STORED = 1,  // keep the stored option list and go straight to its questions
};

// 0 when at least one file was selected; 1 for no match, a refused list (stored mode) or Esc,
// in which case the selection list is as before (except after a run that matched nothing,
// which empties it and clears subset_valid).
int select_files(int mode);

// The files matching `specs` (option 1, as typed at its question), without any question:
// for runs from the command line. The same result as select_files.
int select_by_specs(const common::FileSpecList& specs);

}  // namespace selection
