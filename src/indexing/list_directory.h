// "^D list directory": a disk's directory on the screen, as the indexing walk reads it.
#pragma once

namespace indexing {

void list_directory();

}  // namespace indexing
