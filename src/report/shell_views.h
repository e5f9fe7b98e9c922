// The catalogue walked like a mounted drive, for the shell: one directory level with its
// files, sizes, dates and comments (ls), a whole subtree drawn as a tree (tree), and the bytes
// and files under each directory with a total (du). Archive members appear under their
// archive. Every text read from the catalogue is shown as UTF-8, control bytes as their
// glyphs, so no name or comment can act on the terminal or fake a line.
//
// A place is "VOLUME", "VOLUME:\PATH" or "VOLUME:/PATH": the volume as the disk-name
// question takes it (upper case; blank-padded unless it holds '*', so 'P*' is every disk
// whose name starts with P), the path a subdirectory (either case). For ls the last part
// may also be a file pattern such as *.TXT, or the name of one file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace report {

enum class ShellView { LIST, TREE, USAGE };

// The view of each place in `places` (none: every volume), disks in volume-name order, to
// `out`; a place that names nothing is reported on `err`. `box_characters`: the tree is
// drawn with the box-drawing characters (for a terminal), else with ASCII. 0, or 1 when a
// place named nothing or the output failed.
int print_shell_view(ShellView view, const std::vector<std::string>& places, bool box_characters,
                     std::FILE* out, std::FILE* err);

}  // namespace report
