// Comment import: reads a text file that lists file names with descriptions in columns (a
// downloaded file list, say) and sets the comment and category of every record whose name
// and extension match a line.
#pragma once

namespace comments {

// The whole command with its questions; one or more passes over list files.
void dkimport();

}  // namespace comments
