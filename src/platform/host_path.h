// Names as the user types them, turned into the host paths the programs open. DOS names are
// case-insensitive and take either slash; Linux names are neither, so every file name a
// program opens, creates, renames or deletes goes through host_path first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The host path for a typed name. Both `\` and `/` separate directories and come out as `/`;
// empty components (doubled separators) are dropped. Each component is matched exactly
// first, then without regard to ASCII case against the entries of its directory (the first
// such entry in byte order when several match), so that the upper-cased names of the
// prompts open existing files. A component that matches nothing, a new file or anything
// below a missing directory, keeps the case it was typed in. "." and ".." stand as they are.
//
// A name with a drive letter ("A:...") comes back unchanged: drive letters are mapped to
// their sources by the drive layer, not here. Names without one are host paths, relative to
// the current directory unless they start with a separator.
std::string host_path(std::string_view name);

// What the resolution asks of the file system, so that it can also run over a tree held in
// memory: whether a path names an entry (a link counts as itself), and the names in a
// directory (false when it cannot be read).
struct PathLookup {
    std::function<bool(const std::string& path)> exists;
    std::function<bool(const std::string& directory, std::vector<std::string>& names)> list;
};

// host_path over the given file system.
std::string resolve_host_path(std::string_view name, const PathLookup& lookup);

}  // namespace platform
