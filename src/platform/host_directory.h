// Host directories as DOS would show them: upper-case 8.3 names in the PC code page, DOS
// attributes, packed local dates and times, 32-bit sizes.
//
// Short names: see short_names.h. A file keeps its short name while others come and go, and
// no file ever takes over another's while that one is there.
//
// Links. A symbolic link to a file is that file; a dangling one is not there. A link to a
// directory is left out when it leads back into the tree (see host_volume.h), which the listing
// cannot know by itself: it tells each entry's identity and whether it is a link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/volume.h"

namespace platform {

struct HostEntry {
    DosDirEntry entry;
    std::string host_name;
    uint64_t device = 0;  // the identity of what the name leads to
    uint64_t inode = 0;
    bool link = false;  // the name is a symbolic link
};

// The entries of a host directory, in the byte order of their host names. DOS_NOT_FOUND when
// the directory does not exist, DOS_READ_FAULT when it cannot be read (permissions, an I/O
// error): an unreadable directory is never an empty one.
int list_host_directory(const std::string& host_dir, std::vector<HostEntry>& entries);

// One listing with its names looked up without a scan.
struct HostListing {
    std::vector<HostEntry> entries;
    // The entry of a name: its host name exactly, else its DOS name without regard to case.
    const HostEntry* find(std::string_view name) const;

  private:
    // Built at the first look-up: a walk that opens no file of a directory needs none.
    mutable bool indexed = false;
    mutable std::unordered_map<std::string, std::size_t> by_host_name;
    mutable std::unordered_map<std::string, std::size_t> by_dos_name;  // upper-cased
};

// The listing of a host directory. While a HostListingScope is open each directory is listed
// once and kept; otherwise every call lists afresh.
int host_listing(const std::string& host_dir, std::shared_ptr<const HostListing>& listing);

// The listings a scope keeps hold at most about this many entries, so that a walk of a big
// tree keeps the few directories it is working in (the current one and those above it, used
// again and again), not every directory it has been through; the least recently used goes
// first.
constexpr std::size_t MOST_KEPT_LISTING_ENTRIES = 4096;
// The two most recently used stay whatever their size: a walk goes back and forth between a
// directory and its parent, and a folder bigger than the bound would otherwise be listed again
// each time it comes back to it.
constexpr std::size_t ALWAYS_KEPT_LISTINGS = 2;

// Open for the length of one walk of a tree: the walk reads every directory several times
// (its files, its subdirectories, each file again for its reader) and a listing costs a stat
// per entry. Scopes nest; the listings are dropped when the outermost one closes.
struct HostListingScope {
    HostListingScope();
    ~HostListingScope();
    HostListingScope(const HostListingScope&) = delete;
    HostListingScope& operator=(const HostListingScope&) = delete;
};

}  // namespace platform
