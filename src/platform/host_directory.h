// Host directories as DOS would show them: upper-case 8.3 names in the PC code page, DOS
// attributes, packed local dates and times, 32-bit sizes.
//
// Short names. A host name that is a valid 8.3 name once upper-cased keeps it. Any other
// name gets an alias made from the name alone: the first two DOS characters of its stem, four
// characters (0-9, A-Z) of a hash of the whole host name, "~1", and the first three DOS
// characters of its last extension ("file number 1.txt" gives something like FI4K2Q~1.TXT).
// So a file keeps its alias when others come and go. In the rare case that two names give the
// same alias, or an alias is some other file's own 8.3 name, the names of that one alias take
// ~1, ~2, ... in the byte order of their host names.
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

// Open for the length of one walk of a tree: the walk reads every directory several times
// (its files, its subdirectories, each file again for its reader) and a listing costs a stat
// per entry. Scopes nest; the listings are dropped when the outermost one closes.
struct HostListingScope {
    HostListingScope();
    ~HostListingScope();
    HostListingScope(const HostListingScope&) = delete;
    HostListingScope& operator=(const HostListingScope&) = delete;
};

// The host name in the PC code page, upper-cased as DOS upper-cases names; characters with
// no CP437 form become '_'.
std::string host_name_upper(std::string_view host);

// Gives every entry its DOS name by the rules above. `entries` are in host-name order, their
// host names set, their DOS names not yet.
void assign_dos_names(std::vector<HostEntry>& entries);

// Keeps the host name (in the PC code page) as the long name of each entry whose DOS name
// loses more of it than its case.
void keep_long_names(std::vector<HostEntry>& entries);

}  // namespace platform
