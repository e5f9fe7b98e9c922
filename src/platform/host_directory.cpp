#include "platform/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <unordered_set>

#include "common/text.h"
#include "platform/cp437.h"
#include "platform/dos.h"

namespace platform {
namespace {

struct ListingCache {
    int depth = 0;
    std::unordered_map<std::string, std::shared_ptr<const HostListing>> listings;
    std::deque<std::string> order;  // of the kept listings, least recently used first
    std::size_t entries = 0;
};
ListingCache cache;

bool dos_name_char(unsigned char c) {
    if (c >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string keep_dos_chars(std::string_view s) {
    std::string out;
    for (char c : s)
        if (dos_name_char(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The name itself when it is a valid 8.3 name, else empty.
std::string plain_83(const std::string& upper_name) {
    if (upper_name.empty() || upper_name[0] == '.') return {};
    const std::size_t dot = upper_name.find('.');
    const std::string base = upper_name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : upper_name.substr(dot + 1);
    if (base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return {};
    if (dot != std::string::npos && ext.empty()) return {};
    for (char c : base + ext)
        if (!dos_name_char(static_cast<unsigned char>(c))) return {};
    return upper_name;
}

// FNV-1a: fixed, so that an alias is the same on every machine and in every run.
uint32_t name_hash(std::string_view host) {
    uint32_t h = 2166136261u;
    for (unsigned char c : host) h = (h ^ c) * 16777619u;
    return h;
}

struct AliasParts {
    std::string stem;  // two characters of the name and four of the hash
    std::string ext;   // with its dot, or empty
};

AliasParts alias_parts(const std::string& host, const std::string& upper_name) {
    std::string_view name = upper_name;
    while (!name.empty() && name[0] == '.') name.remove_prefix(1);
    const std::size_t dot = name.rfind('.');
    AliasParts parts;
    if (dot != std::string_view::npos) {
        const std::string ext = keep_dos_chars(name.substr(dot + 1)).substr(0, 3);
        if (!ext.empty()) parts.ext = "." + ext;
        name = name.substr(0, dot);
    }
    parts.stem = keep_dos_chars(name).substr(0, 2);
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint32_t h = name_hash(host) % (36u * 36u * 36u * 36u);
    std::string code(4, '0');
    for (int k = 3; k >= 0; --k, h /= 36) code[static_cast<std::size_t>(k)] = kDigits[h % 36];
    parts.stem += code;
    return parts;
}


// One entry of an open directory; false when the name is not there for DOS (a dangling link,
// a device, a socket, an entry gone since it was read). `status` is set on a read failure.
bool stat_entry(int dir_fd, const dirent& de, HostEntry& out, int& status) {
    struct stat st;
    if (fstatat(dir_fd, de.d_name, &st, 0) != 0) {
        if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) status = DOS_READ_FAULT;
        return false;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    bool link = de.d_type == DT_LNK;
    if (de.d_type == DT_UNKNOWN) {
        struct stat own;
        link = fstatat(dir_fd, de.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    }
    out.host_name = de.d_name;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.link = link;
    DosDirEntry& e = out.entry;
    e.attributes = S_ISDIR(st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    if (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) e.attributes |= DOS_ATTR_READ_ONLY;
    if (out.host_name[0] == '.') e.attributes |= DOS_ATTR_HIDDEN;
    dos_stamp_of_host_time(st.st_mtime, e.date, e.time);
    e.size = S_ISDIR(st.st_mode)       ? 0
             : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                         : static_cast<uint32_t>(st.st_size);
    return true;
}

std::string dos_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(cp437_upper(static_cast<uint8_t>(c)));
    return key;
}

}  // namespace

void assign_dos_names(std::vector<HostEntry>& entries) {
    std::unordered_set<std::string> taken;
    taken.reserve(entries.size());
    struct Aliased {
        std::size_t entry;
        AliasParts parts;
    };
    std::vector<Aliased> aliased;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string upper = host_name_upper(entries[k].host_name);
        const std::string plain = plain_83(upper);
        if (!plain.empty() && taken.insert(plain).second)
            entries[k].entry.name = plain;
        else
            aliased.push_back({k, alias_parts(entries[k].host_name, upper)});
    }
    // Names that give one alias take their numbers in host-name order.
    std::stable_sort(aliased.begin(), aliased.end(), [](const Aliased& a, const Aliased& b) {
        return a.parts.stem != b.parts.stem ? a.parts.stem < b.parts.stem : a.parts.ext < b.parts.ext;
    });
    int n = 0;
    for (std::size_t i = 0; i < aliased.size(); ++i) {
        const AliasParts& parts = aliased[i].parts;
        if (i == 0 || parts.stem != aliased[i - 1].parts.stem || parts.ext != aliased[i - 1].parts.ext)
            n = 0;
        std::string name;
        do {
            const std::string tail = "~" + std::to_string(++n);
            name = parts.stem.substr(0, 8 - tail.size()) + tail + parts.ext;
        } while (!taken.insert(name).second);
        entries[aliased[i].entry].entry.name = std::move(name);
    }
}

void keep_long_names(std::vector<HostEntry>& entries) {
    for (HostEntry& e : entries)
        if (e.entry.name != host_name_upper(e.host_name))
            e.entry.long_name = cp437_from_utf8(e.host_name);
}

std::string host_name_upper(std::string_view host) {
    std::string out = cp437_from_utf8(host);
    for (char& c : out)
        c = static_cast<unsigned char>(c) < 0x80
                ? common::upper_ascii(c)
                : static_cast<char>(cp437_upper(static_cast<uint8_t>(c)));
    return out;
}

int list_host_directory(const std::string& host_dir, std::vector<HostEntry>& entries) {
    entries.clear();
    DIR* d = opendir(host_dir.empty() ? "." : host_dir.c_str());
    if (!d) return errno == ENOENT || errno == ENOTDIR ? DOS_NOT_FOUND : DOS_READ_FAULT;
    int status = DOS_OK;
    for (;;) {
        errno = 0;
        const dirent* de = readdir(d);
        if (!de) {
            if (errno != 0) status = DOS_READ_FAULT;
            break;
        }
        if (de->d_name[0] == '.' && (de->d_name[1] == '\0' || (de->d_name[1] == '.' && de->d_name[2] == '\0')))
            continue;
        HostEntry e;
        if (stat_entry(dirfd(d), *de, e, status)) entries.push_back(std::move(e));
        if (status != DOS_OK) break;
    }
    closedir(d);
    if (status != DOS_OK) {
        entries.clear();
        return status;
    }
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.host_name < b.host_name; });
    assign_dos_names(entries);
    keep_long_names(entries);
    return DOS_OK;
}

const HostEntry* HostListing::find(std::string_view name) const {
    if (!indexed) {
        by_host_name.reserve(entries.size());
        by_dos_name.reserve(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            by_host_name.emplace(entries[k].host_name, k);
            by_dos_name.emplace(dos_key(entries[k].entry.name), k);
        }
        indexed = true;
    }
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
            if (at != cache.order.end()) std::rotate(at, at + 1, cache.order.end());
            listing = it->second;
            return DOS_OK;
        }
    }
    auto fresh = std::make_shared<HostListing>();
    const int status = list_host_directory(host_dir, fresh->entries);
    if (status != DOS_OK) return status;
    listing = fresh;
    if (cache.depth > 0) {
        cache.entries += fresh->entries.size();
        while (!cache.order.empty() && cache.entries > MOST_KEPT_LISTING_ENTRIES) {
            cache.entries -= cache.listings[cache.order.front()]->entries.size();
            cache.listings.erase(cache.order.front());
            cache.order.pop_front();
        }
        cache.order.push_back(host_dir);
        cache.listings.emplace(host_dir, std::move(fresh));
    }
    return DOS_OK;
}

HostListingScope::HostListingScope() { ++cache.depth; }

HostListingScope::~HostListingScope() {
    if (--cache.depth > 0) return;
    cache.listings.clear();
    cache.order.clear();
    cache.entries = 0;
}

}  // namespace platform
