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
// A name with a drive letter ("D:\\LIST.TXT", "C:REL.TXT") on a drive mapped to a host
// directory (or the unmapped current drive, the current directory) is that directory's file,
// resolved the same way. On any other drive (a FAT image, a device, a letter that names
// nothing) it has no host path and comes back unchanged, drive letter and all; see
// has_drive_letter. Names without one are host paths, relative to the current directory
// unless they start with a separator.
std::string host_path(std::string_view name);

// True when a name starts with a drive letter and a colon.
bool has_drive_letter(std::string_view name);

// Whether two typed names are one file: one existing file under both host paths, or, where
// they need not exist yet, the same place. An output written over its own input would
// destroy the input while it is read.
bool same_file(std::string_view a, std::string_view b);

// What the resolution asks of the file system, so that it can also run over a tree held in
// memory: whether a path names an entry (a link counts as itself), and the names in a
// directory (false when it cannot be read).
struct PathLookup {
    std::function<bool(const std::string& path)> exists;
    std::function<bool(const std::string& directory, std::vector<std::string>& names)> list;
};

// host_path over the given file system, for a name without a drive letter (one with a
// letter comes back unchanged).
std::string resolve_host_path(std::string_view name, const PathLookup& lookup);

}  // namespace platform
