// The file viewer of the comment editor: shows the file being commented, read from the first
// indexing drive, a window of text lines at a time below the editor's fields.
#pragma once

#include <cstdint>

namespace selection {

// Shows file number `file` (an archive member is refused, and so is the wrong disk in the
// drive). Returns when the user presses F10 or when the file cannot be shown.
void view_file(uint16_t file);

}  // namespace selection
