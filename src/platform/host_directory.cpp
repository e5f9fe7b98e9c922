/*
 * Reads host directories as DOS would see them, with attributes, stamps, sizes and short names,
 * and finds entries by either name. A listing is built in one pass: names are read and sorted,
 * each is looked up on the host, then short names are made for the whole set together. While at
 * least one HostListingScope is alive, finished listings are shared through a single cache keyed
 * by the directory string as given. Within a scope a cached directory is not read again, so later
 * changes on the host stay unseen until its listing is dropped.
 */
#include "platform/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <deque>

#include "common/text.h"
#include "platform/dos.h"
#include "platform/short_names.h"

namespace platform {
namespace {

// `depth` counts the live scopes. `entries` is the sum of the sizes of the kept listings, and
// `order` holds the same keys as `listings`, so all three must change together.
struct ListingCache {
    int depth = 0;
    std::unordered_map<std::string, std::shared_ptr<const HostListing>> listings;
    std::deque<std::string> order;  // of the kept listings, least recently used first
    std::size_t entries = 0;
};
ListingCache cache;

// One entry of an open directory; false when the name is not there for DOS (a dangling link,
// a device, a socket, an entry gone since it was read). `status` is set on a read failure.
bool stat_entry(int dir_fd, const char* name, unsigned char type, HostEntry& out, int& status) {
    struct stat st;
    // Links are followed here, so type, size, device and inode are those of the target; only
    // `link` tells that the name itself is a link.
    if (fstatat(dir_fd, name, &st, 0) != 0) {
        if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) status = DOS_READ_FAULT;
        return false;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    bool link = type == DT_LNK;
    // Some file systems give no type in the directory read, so the name is looked at again without
    // following it.
    if (type == DT_UNKNOWN) {
        struct stat own;
        link = fstatat(dir_fd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    }
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.link = link;
    DosDirEntry& e = out.entry;
    e.attributes = S_ISDIR(st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    // Read-only means that no write bit is set for anyone: mode 0444 gets the attribute, 0644 does
    // not.
    if (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) e.attributes |= DOS_ATTR_READ_ONLY;
    if (name[0] == '.') e.attributes |= DOS_ATTR_HIDDEN;
    dos_stamp_of_host_time(st.st_mtime, e.date, e.time);
    // The DOS size has 32 bits, so a 5 GiB file is given as 4294967295 rather than wrapping round
    // to 1 GiB.
    e.size = S_ISDIR(st.st_mode)       ? 0
             : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                         : static_cast<uint32_t>(st.st_size);
    return true;
}

std::string dos_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = common::dos_upper(c);
    return key;
}

}  // namespace

int list_host_directory(const std::string& host_dir, std::vector<HostEntry>& entries) {
    entries.clear();
    DIR* d = opendir(host_dir.empty() ? "." : host_dir.c_str());
    if (!d) return errno == ENOENT || errno == ENOTDIR ? DOS_NOT_FOUND : DOS_READ_FAULT;
    // The names first, sorted, so that each entry is made once in its place. Names hold no
    // NUL, so their first eight bytes as one number order them as their bytes do, until two
    // are alike there.
    struct Found {
        uint64_t head;
        std::string name;
        unsigned char type;
        bool operator<(const Found& other) const {
            return head != other.head ? head < other.head : name < other.name;
        }
    };
    // The first byte goes in the highest place and short names are filled with zeros: "AB" gives
    // 0x4142000000000000, which sorts before "ABC".
    auto head_of = [](const char* name) {
        uint64_t head = 0;
        for (int k = 0; k < 8 && name[k] != '\0'; ++k)
            head |= uint64_t{static_cast<unsigned char>(name[k])} << (56 - 8 * k);
        return head;
    };
    std::vector<Found> found;
    int status = DOS_OK;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* de = readdir(d);
        if (!de) {
            if (errno != 0) status = DOS_READ_FAULT;
            break;
        }
        if (de->d_name[0] == '.' && (de->d_name[1] == '\0' || (de->d_name[1] == '.' && de->d_name[2] == '\0')))
            continue;
        found.push_back({head_of(de->d_name), de->d_name, de->d_type});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> host_names;
    host_names.reserve(found.size());
    entries.reserve(found.size());
    for (std::size_t k = 0; k < found.size() && status == DOS_OK; ++k) {
        entries.emplace_back();
        // A skipped entry is taken off again, so `entries` and `host_names` stay in step index by
        // index. The directory must still be open here, as names are resolved against its
        // descriptor.
        if (stat_entry(dirfd(d), found[k].name.c_str(), found[k].type, entries.back(), status))
            host_names.push_back(std::move(found[k].name));
        else
            entries.pop_back();
    }
    closedir(d);
    if (status != DOS_OK) {
        entries.clear();
        return status;
    }
    std::vector<std::string> dos_names = dos_short_names(host_names);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        entries[k].host_name = std::move(host_names[k]);
        entries[k].entry.name = std::move(dos_names[k]);
        // Reads the names from the entry, since the two vectors have been moved from by now.
        entries[k].entry.long_name = long_name_lost(entries[k].host_name, entries[k].entry.name);
    }
    return DOS_OK;
}

const HostEntry* HostListing::find(std::string_view name) const {
    // The index is made on the first lookup and holds positions in `entries`, which must not
    // change afterwards. On equal keys emplace keeps the earlier entry.
    if (!indexed) {
        by_host_name.reserve(entries.size());
        by_dos_name.reserve(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            by_host_name.emplace(entries[k].host_name, k);
            by_dos_name.emplace(dos_key(entries[k].entry.name), k);
        }
        indexed = true;
    }
    // An exact host name wins over a DOS name, which is matched without regard to case. The
    // pointer returned lives only as long as the listing.
    auto exact = by_host_name.find(std::string(name));
    if (exact != by_host_name.end()) return &entries[exact->second];
    auto by_dos = by_dos_name.find(dos_key(name));
    return by_dos != by_dos_name.end() ? &entries[by_dos->second] : nullptr;
}

int host_listing(const std::string& host_dir, std::shared_ptr<const HostListing>& listing) {
    if (cache.depth > 0) {
        auto it = cache.listings.find(host_dir);
        if (it != cache.listings.end()) {
            // The least recently used goes first: the walk's root and the parents above it
            // are looked at for every directory below them.
            const auto at = std::find(cache.order.begin(), cache.order.end(), host_dir);
            // Moves the key just used to the back: with A, B, C kept, a use of A leaves B, C, A.
            if (at != cache.order.end()) std::rotate(at, at + 1, cache.order.end());
            listing = it->second;
            return DOS_OK;
        }
    }
    auto fresh = std::make_shared<HostListing>();
    const int status = list_host_directory(host_dir, fresh->entries);
    if (status != DOS_OK) return status;
    // The caller takes its share before `fresh` is moved into the cache, so dropping the listing
    // there later does not free it for the caller.
    listing = fresh;
    if (cache.depth > 0) {
        cache.entries += fresh->entries.size();
        cache.order.push_back(host_dir);
        cache.listings.emplace(host_dir, std::move(fresh));
        while (cache.order.size() > ALWAYS_KEPT_LISTINGS &&
               cache.entries > MOST_KEPT_LISTING_ENTRIES) {
            // The size must be taken off before the erase, while the listing can still be reached
            // through its key.
            cache.entries -= cache.listings[cache.order.front()]->entries.size();
            cache.listings.erase(cache.order.front());
            cache.order.pop_front();
        }
    }
    return DOS_OK;
}

HostListingScope::HostListingScope() { ++cache.depth; }

HostListingScope::~HostListingScope() {
    // Only the end of the outermost scope empties the cache; an inner one leaves it for those
    // around it.
    if (--cache.depth > 0) return;
    cache.listings.clear();
    cache.order.clear();
    cache.entries = 0;
}

}  // namespace platform
