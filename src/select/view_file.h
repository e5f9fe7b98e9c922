// The file viewer of the comment editor: shows the file being commented, read from the first
// indexing drive, a window of text lines at a time below the editor's fields.
#pragma once

#include <cstdint>

#include "catalog/record_numbers.h"

namespace selection {

// Shows file number `file` (an archive member is refused, and so is the wrong disk in the
// drive). Returns when the user presses F10 or when the file cannot be shown.
void view_file(catalog::FileNumber file);

}  // namespace selection
