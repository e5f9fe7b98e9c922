#include "platform/host_volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/host_directory.h"
#include "platform/host_path.h"
#include "platform/read_calls.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Where a DOS directory of a directory drive lies on the host, with the identities of the
// directories its path passes through, the drive's own first.
struct HostPlace {
    std::string host;
    std::vector<std::pair<uint64_t, uint64_t>> passed;
};

std::string real_path(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

bool within(const std::string& path, const std::string& dir) {
    if (path.compare(0, dir.size(), dir) != 0) return false;
    return path.size() == dir.size() || dir == "/" || path[dir.size()] == '/';
}

// Whether an entry of `place` may be entered as a subdirectory: not one the path has passed
// through, and, for a link, not one leading into the drive's tree or holding it.
bool walkable(const HostEntry& e, const HostPlace& place, const std::string& root) {
    if (!(e.entry.attributes & DOS_ATTR_DIRECTORY)) return true;
    for (const auto& id : place.passed)
        if (id.first == e.device && id.second == e.inode) return false;
    if (!e.link) return true;
    const std::string target = real_path(place.host + "/" + e.host_name);
    const std::string top = real_path(root);
    return !target.empty() && !top.empty() && !within(target, top) && !within(top, target);
}

// The place of a DOS directory below a directory drive's root, component by component
// through the DOS names the listings give. DOS_NOT_FOUND when a component is not there; a
// directory that a listing showed and that cannot be read now is a read fault.
int resolve_host(const std::string& root, std::string_view dos_dir, HostPlace& place) {
    place.host = root;
    place.passed.clear();
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DOS_NOT_READY;
    place.passed.emplace_back(st.st_dev, st.st_ino);
    size_t i = 0;
    while (i < dos_dir.size()) {
        while (i < dos_dir.size() && is_separator(dos_dir[i])) ++i;
        size_t j = i;
        while (j < dos_dir.size() && !is_separator(dos_dir[j])) ++j;
        if (j == i) break;
        std::string_view part = dos_dir.substr(i, j - i);
        i = j;
        if (part == ".") continue;
        std::shared_ptr<const HostListing> listing;
        const int status = host_listing(place.host, listing);
        if (status == DOS_NOT_FOUND) return DOS_READ_FAULT;
        if (status != DOS_OK) return status;
        const HostEntry* hit = listing->find(part);
        if (!hit || !(hit->entry.attributes & DOS_ATTR_DIRECTORY) || !walkable(*hit, place, root))
            return DOS_NOT_FOUND;
        if (place.host.empty() || place.host.back() != '/') place.host += '/';
        place.host += hit->host_name;
        place.passed.emplace_back(hit->device, hit->inode);
    }
    return DOS_OK;
}

// The "." and ".." entries every directory but a drive's root shows.
const std::vector<DosDirEntry>& dot_entries() {
    static const std::vector<DosDirEntry> dots = [] {
        std::vector<DosDirEntry> out;
        for (const char* dot : {".", ".."}) {
            DosDirEntry e;
            e.name = dot;
            e.attributes = DOS_ATTR_DIRECTORY;
            out.push_back(e);
        }
        return out;
    }();
    return dots;
}

// A host directory as a DOS directory: its listing, where it is, and whether it has dot
// entries (all but a drive's root).
struct HostDirectory {
    std::shared_ptr<const HostListing> listing;
    HostPlace place;
    std::string root;  // the drive's directory; empty for a host path
    bool dots = false;
    bool usable(const HostEntry& e) const { return root.empty() || walkable(e, place, root); }
};

int open_host_directory(const std::string& root, std::string_view directory, HostDirectory& dir) {
    if (root.empty()) {
        // Typed names come upper-cased from the prompts: find the host's own spelling.
        dir.place.host = directory.empty() ? "." : host_path(directory);
        dir.dots = true;
        return host_listing(dir.place.host, dir.listing);
    }
    dir.root = root;
    const int status = resolve_host(root, directory, dir.place);
    if (status != DOS_OK) return status;
    dir.dots = directory.find_first_not_of("\\/") != std::string_view::npos;
    const int listed = host_listing(dir.place.host, dir.listing);
    // It was there when its parent was read.
    return listed == DOS_NOT_FOUND && dir.dots ? DOS_READ_FAULT
           : listed == DOS_NOT_FOUND           ? DOS_NOT_READY
                                               : listed;
}

bool has_wildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

// A host file, read by its descriptor at any position.
class HostFile : public VolumeFile {
  public:
    HostFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~HostFile() override { ::close(fd_); }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    uint64_t size() const override { return size_; }
    int read_at(uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got) override {
        got = 0;
        while (got < n) {
            const ssize_t r =
                read_calls.pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return DOS_READ_FAULT;
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        return DOS_OK;
    }

  private:
    int fd_;
    uint64_t size_;
};

}  // namespace

int HostVolume::list_directory(std::string_view dos_dir, std::vector<DosDirEntry>& entries) {
    return find(dos_dir, "*.*", entries);
}

int HostVolume::find(std::string_view dos_dir, std::string_view pattern,
                     std::vector<DosDirEntry>& found) {
    found.clear();
    HostDirectory dir;
    const int status = open_host_directory(root_, dos_dir, dir);
    if (status != DOS_OK) return status;
    auto consider = [&](const DosDirEntry& e) {
        if (dos_wildcard_match(pattern, e.name)) found.push_back(e);
    };
    if (!has_wildcards(pattern) && pattern != "." && pattern != "..") {
        const HostEntry* hit = dir.listing->find(pattern);
        if (hit && dir.usable(*hit)) consider(hit->entry);
        return DOS_OK;
    }
    found.reserve(dir.listing->entries.size() + 2);  // the listing and its dot entries
    if (dir.dots)
        for (const DosDirEntry& e : dot_entries()) consider(e);
    for (const HostEntry& e : dir.listing->entries)
        if (dir.usable(e)) consider(e.entry);
    return DOS_OK;
}

int HostVolume::share_directory(std::string_view dos_dir, SharedListing& listing) {
    listing.entries.clear();
    listing.holder.reset();
    HostDirectory dir;
    const int status = open_host_directory(root_, dos_dir, dir);
    if (status != DOS_OK) return status;
    listing.entries.reserve(dir.listing->entries.size() + 2);
    if (dir.dots)
        for (const DosDirEntry& e : dot_entries()) listing.entries.push_back(&e);
    for (const HostEntry& e : dir.listing->entries)
        if (dir.usable(e)) listing.entries.push_back(&e.entry);
    listing.holder = dir.listing;
    return DOS_OK;
}

int HostVolume::read_label(VolumeLabelInfo& label) {
    label = VolumeLabelInfo{};
    return DOS_OK;
}

int HostVolume::space(DriveSpace& space) {
    struct statvfs vfs;
    if (statvfs(root_.c_str(), &vfs) != 0) return DOS_NOT_READY;
    space.free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    space.total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return DOS_OK;
}

int HostVolume::open_file(std::string_view dos_path, std::unique_ptr<VolumeFile>& file) {
    file.reset();
    std::string host;
    if (root_.empty()) {
        host = host_path(dos_path);
    } else {
        const std::size_t cut = dos_path.find_last_of("\\/");
        const std::string_view directory =
            cut == std::string_view::npos ? std::string_view() : dos_path.substr(0, cut + 1);
        const std::string_view name =
            cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
        HostDirectory dir;
        const int status = open_host_directory(root_, directory, dir);
        if (status != DOS_OK) return status;
        const HostEntry* hit = dir.listing->find(name);
        if (!hit || (hit->entry.attributes & DOS_ATTR_DIRECTORY)) return DOS_NOT_FOUND;
        host = dir.place.host + "/" + hit->host_name;
    }
    const int fd = open_regular_fd(host);
    if (fd < 0) return DOS_NOT_FOUND;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return DOS_READ_FAULT;
    }
    file = std::make_unique<HostFile>(fd, static_cast<uint64_t>(st.st_size));
    return DOS_OK;
}

int HostVolume::write_label(std::string_view, uint16_t, uint16_t) {
    return DOS_CANNOT_CREATE;  // a directory has no label to write
}

}  // namespace platform
