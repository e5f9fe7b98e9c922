#include "platform/drives.h"

#include <glob.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "common/program_state.h"
#include "common/text.h"
#include "platform/dos.h"
#include "platform/drive_map.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/regular_file.h"

namespace platform {

std::vector<std::string> glob_paths(const std::string& pattern) {
    std::vector<std::string> out;
    glob_t g{};
    if (glob(pattern.c_str(), 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
    globfree(&g);
    std::sort(out.begin(), out.end());
    return out;
}
namespace {

struct DriveSource {
    enum Kind { IMAGE, DIRECTORY } kind = IMAGE;
    std::vector<std::string> images;  // one image, or the queue
    bool queue = false;
    size_t position = 0;
    bool presented = false;  // an "insert the next disk" moment has put images[position] in
    std::string problem;     // what went wrong with the mapping
    std::string directory;
    FatVolume volume;
    bool mounted = false;
};

std::map<char, DriveSource> drives;
bool loaded = false;
const common::StateReset reset_drive_map{reset_drives};

std::string expand_home(std::string s) {
    if (!s.empty() && s[0] == '~' && (s.size() == 1 || s[1] == '/'))
        s = get_env("HOME").value_or("") + s.substr(1);
    return s;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void load_drives() {
    if (loaded) return;
    loaded = true;
    drives.clear();
    for (const DriveMapping& m : parse_drive_map(get_env("DKLDRIVES").value_or(""))) {
        DriveSource src;
        for (const std::string& source : m.sources) {
            std::string one = expand_home(source);
            if (one.empty()) continue;
            if (!exists(one) && one.find_first_of("*?[") != std::string::npos) {
                auto matches = glob_paths(one);
                if (matches.empty())
                    src.problem += (src.problem.empty() ? "" : "; ") + std::string("DKLDRIVES: ") +
                                   m.letter + "=" + one + " matches no file";
                src.images.insert(src.images.end(), matches.begin(), matches.end());
                src.queue = true;
            } else {
                src.images.push_back(one);
            }
        }
        src.queue = src.queue || m.listed;
        if (!src.queue && src.images.size() == 1 && is_directory(src.images[0])) {
            src.kind = DriveSource::DIRECTORY;
            src.directory = src.images[0];
            src.images.clear();
        }
        drives[m.letter] = std::move(src);
    }
}

// The source behind a letter; nullptr for a drive that does not exist. The current drive
// falls back to the current directory.
DriveSource* source_of(char letter) {
    load_drives();
    letter = common::upper_ascii(letter);
    auto it = drives.find(letter);
    if (it != drives.end()) return &it->second;
    if (letter != CURRENT_DRIVE) return nullptr;
    // The unmapped current drive follows the current directory, wherever it has moved since.
    static DriveSource current;
    current.kind = DriveSource::DIRECTORY;
    current.directory = current_directory().value_or(".");
    return &current;
}

}  // namespace

std::optional<std::string> drive_host_directory(char letter) {
    const DriveSource* src = source_of(letter);
    if (!src || src->kind != DriveSource::DIRECTORY) return std::nullopt;
    return src->directory;
}

namespace {

int mount(DriveSource& src) {
    if (src.mounted) return DOS_OK;
    if (src.position >= src.images.size()) return DOS_NOT_READY;
    int status = src.volume.open(src.images[src.position], false);
    if (status == DOS_OK) src.mounted = true;
    return status;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Splits "X:\DIR\SUB\*.*" into the letter (0 for a host path), the directory and the last part.
struct SplitSpec {
    char letter = 0;
    std::string directory;
    std::string last;
};

SplitSpec split_spec(std::string_view spec) {
    SplitSpec s;
    if (spec.size() >= 2 && spec[1] == ':') {
        s.letter = common::upper_ascii(spec[0]);
        spec.remove_prefix(2);
    }
    size_t cut = spec.find_last_of("\\/");
    if (cut == std::string_view::npos) {
        s.last = std::string(spec);
    } else {
        s.directory = std::string(spec.substr(0, cut + 1));
        s.last = std::string(spec.substr(cut + 1));
    }
    return s;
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

bool qualifies(const DosDirEntry& e, uint8_t attributes) {
    constexpr uint8_t SPECIAL = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
    if (e.attributes & DOS_ATTR_LABEL) return false;
    return (e.attributes & SPECIAL & ~attributes) == 0;
}

void add_dot_entries(std::vector<DosDirEntry>& out) {
    for (const char* dot : {".", ".."}) {
        DosDirEntry e;
        e.name = dot;
        e.attributes = DOS_ATTR_DIRECTORY;
        out.push_back(e);
    }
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

int open_host_directory(char letter, const DriveSource* src, const std::string& directory,
                        HostDirectory& dir) {
    if (letter == 0) {
        // Typed names come upper-cased from the prompts: find the host's own spelling.
        dir.place.host = directory.empty() ? "." : host_path(directory);
        dir.dots = true;
        return host_listing(dir.place.host, dir.listing);
    }
    dir.root = src->directory;
    const int status = resolve_host(src->directory, directory, dir.place);
    if (status != DOS_OK) return status;
    dir.dots = directory.find_first_not_of("\\/") != std::string::npos;
    const int listed = host_listing(dir.place.host, dir.listing);
    // It was there when its parent was read.
    return listed == DOS_NOT_FOUND && dir.dots ? DOS_READ_FAULT
           : listed == DOS_NOT_FOUND           ? DOS_NOT_READY
                                               : listed;
}

bool has_wildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

// The search of drive_find in a host directory. A name without wildcards is looked up, not
// searched for: the readers look up every file of a directory in turn.
void find_in_host(const HostDirectory& dir, const std::string& pattern, uint8_t attributes,
                  std::vector<DosDirEntry>& found) {
    auto consider = [&](const DosDirEntry& e) {
        if (qualifies(e, attributes) && dos_wildcard_match(pattern, e.name)) found.push_back(e);
    };
    if (!has_wildcards(pattern) && pattern != "." && pattern != "..") {
        const HostEntry* hit = dir.listing->find(pattern);
        if (hit && dir.usable(*hit)) consider(hit->entry);
        return;
    }
    if (dir.dots) {
        std::vector<DosDirEntry> dots;
        add_dot_entries(dots);
        for (const DosDirEntry& e : dots) consider(e);
    }
    for (const HostEntry& e : dir.listing->entries)
        if (dir.usable(e)) consider(e.entry);
}

}  // namespace

void reset_drives() {
    loaded = false;
    drives.clear();
}

void map_drive(char letter, const std::string& path) {
    load_drives();
    DriveSource src;
    if (is_directory(path)) {
        src.kind = DriveSource::DIRECTORY;
        src.directory = path;
    } else {
        src.images.push_back(path);
    }
    drives[common::upper_ascii(letter)] = std::move(src);
}

char drive_of(std::string_view dos_path) {
    if (dos_path.size() >= 2 && dos_path[1] == ':') return common::upper_ascii(dos_path[0]);
    return CURRENT_DRIVE;
}

void drive_reset(char letter) {
    load_drives();
    auto it = drives.find(common::upper_ascii(letter));
    if (it == drives.end()) return;
    it->second.volume.close();
    it->second.mounted = false;
}

void drive_next_disk(char letter) {
    drive_reset(letter);
    auto it = drives.find(common::upper_ascii(letter));
    if (it == drives.end() || !it->second.queue) return;
    DriveSource& src = it->second;
    if (src.presented && src.position < src.images.size()) ++src.position;
    src.presented = true;
}

std::string drive_mapping_problem(char letter) {
    load_drives();
    auto it = drives.find(common::upper_ascii(letter));
    return it == drives.end() ? std::string() : it->second.problem;
}

int drive_space(char letter, DriveSpace& space) {
    DriveSource* src = source_of(letter);
    if (!src) return DRIVE_ABSENT;
    if (src->kind == DriveSource::IMAGE) {
        int status = mount(*src);
        if (status != DOS_OK) return status;
        space.total_bytes = src->volume.total_bytes();
        return src->volume.free_bytes(space.free_bytes);
    }
    struct statvfs vfs;
    if (statvfs(src->directory.c_str(), &vfs) != 0) return DOS_NOT_READY;
    space.free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    space.total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return DOS_OK;
}

int drive_find(std::string_view spec, uint8_t attributes, std::vector<DosDirEntry>& found) {
    found.clear();
    SplitSpec s = split_spec(spec);
    if (attributes == DOS_ATTR_LABEL) {
        VolumeLabelInfo label;
        int status = drive_read_label(s.letter ? s.letter : CURRENT_DRIVE, label);
        if (status != DOS_OK) return status;
        if (!label.present) return DOS_NOT_FOUND;
        DosDirEntry e;
        e.name = label.name;
        e.attributes = DOS_ATTR_LABEL;
        e.date = label.date;
        e.time = label.time;
        found.push_back(e);
        return DOS_OK;
    }
    std::string pattern = s.last.empty() ? "*.*" : s.last;
    DriveSource* src = nullptr;
    if (s.letter) {
        src = source_of(s.letter);
        if (!src) return DRIVE_ABSENT;
        if (src->kind == DriveSource::IMAGE) {
            int status = mount(*src);
            if (status != DOS_OK) return status;
            std::vector<DosDirEntry> entries;
            status = src->volume.list_directory(s.directory, entries);
            if (status != DOS_OK) return status;
            found.reserve(entries.size());
            for (auto& e : entries)
                if (qualifies(e, attributes) && dos_wildcard_match(pattern, e.name))
                    found.push_back(std::move(e));
            return found.empty() ? DOS_NOT_FOUND : DOS_OK;
        }
    }
    HostDirectory dir;
    const int status = open_host_directory(s.letter, src, s.directory, dir);
    if (status != DOS_OK) return status;
    find_in_host(dir, pattern, attributes, found);
    return found.empty() ? DOS_NOT_FOUND : DOS_OK;
}

int drive_read_label(char letter, VolumeLabelInfo& label) {
    label = VolumeLabelInfo{};
    DriveSource* src = source_of(letter);
    if (!src) return DRIVE_ABSENT;
    if (src->kind == DriveSource::DIRECTORY) return DOS_OK;  // directories have no label
    int status = mount(*src);
    if (status != DOS_OK) return status;
    return src->volume.read_label(label);
}

int drive_write_label(char letter, std::string_view name, uint16_t date, uint16_t time) {
    DriveSource* src = source_of(letter);
    if (!src) return DRIVE_ABSENT;
    if (src->kind == DriveSource::DIRECTORY) return DOS_CANNOT_CREATE;
    if (src->position >= src->images.size()) return DOS_NOT_READY;
    drive_reset(letter);
    FatVolume writer;
    int status = writer.open(src->images[src->position], true);
    if (status != DOS_OK) return status;
    return writer.write_label(name, date, time);
}

int drive_read_file(std::string_view dos_path, std::vector<uint8_t>& data, std::size_t max_bytes) {
    data.clear();
    DriveFile file;
    int status = drive_open_file(dos_path, file);
    if (status != DOS_OK) return status;
    data.resize(static_cast<std::size_t>(std::min<uint64_t>(file.size, max_bytes)));
    std::size_t got = 0;
    status = drive_read_at(file, 0, data.data(), data.size(), got);
    data.resize(got);
    return status;
}

DriveFile& DriveFile::operator=(DriveFile&& other) noexcept {
    if (this == &other) return *this;
    close();
    stream = std::exchange(other.stream, nullptr);
    letter = std::exchange(other.letter, 0);
    size = std::exchange(other.size, 0);
    fat = other.fat;
    return *this;
}

void DriveFile::close() {
    if (stream) std::fclose(stream);
    stream = nullptr;
    letter = 0;
    size = 0;
}

int drive_open_file(std::string_view dos_path, DriveFile& file) {
    file.close();
    SplitSpec s = split_spec(dos_path);
    std::string host;
    if (s.letter) {
        DriveSource* src = source_of(s.letter);
        if (!src) return DRIVE_ABSENT;
        if (src->kind == DriveSource::IMAGE) {
            int status = mount(*src);
            if (status != DOS_OK) return status;
            status = src->volume.open_file(std::string(dos_path.substr(2)), file.fat);
            if (status != DOS_OK) return status;
            file.letter = s.letter;
            file.size = file.fat.size;
            return DOS_OK;
        }
        HostDirectory dir;
        const int status = open_host_directory(s.letter, src, s.directory, dir);
        if (status != DOS_OK) return status;
        const HostEntry* hit = dir.listing->find(s.last);
        if (!hit || (hit->entry.attributes & DOS_ATTR_DIRECTORY)) return DOS_NOT_FOUND;
        host = dir.place.host + "/" + hit->host_name;
    } else {
        host = host_path(dos_path);
    }
    std::FILE* f = open_regular_file(host);
    if (!f) return DOS_NOT_FOUND;
    struct stat st;
    if (fstat(fileno(f), &st) != 0) {
        std::fclose(f);
        return DOS_READ_FAULT;
    }
    file.stream = f;
    file.size = static_cast<uint64_t>(st.st_size);
    return DOS_OK;
}

int drive_read_at(DriveFile& file, uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got) {
    got = 0;
    if (file.letter) {
        DriveSource* src = source_of(file.letter);
        if (!src || src->kind != DriveSource::IMAGE || !src->mounted) return DOS_NOT_READY;
        return src->volume.read_at(file.fat, offset, out, n, got);
    }
    if (!file.stream) return DOS_NOT_READY;
    while (got < n) {
        const ssize_t r =
            pread(fileno(file.stream), out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return DOS_READ_FAULT;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return DOS_OK;
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    // Both are compared as 8 + 3 fields padded with blanks; '*' turns the rest of its field
    // into '?', and '?' matches anything, the padding included.
    auto fields = [](std::string_view s, bool is_pattern) {
        std::string out(11, ' ');
        size_t dot = s == "." || s == ".." ? std::string_view::npos : s.find('.');
        std::string_view base = s.substr(0, dot);
        std::string_view ext = dot == std::string_view::npos ? "" : s.substr(dot + 1);
        auto fill = [&](std::string_view part, size_t at, size_t width) {
            for (size_t i = 0; i < width && i < part.size(); ++i) {
                if (is_pattern && part[i] == '*') {
                    for (size_t k = i; k < width; ++k) out[at + k] = '?';
                    return;
                }
                out[at + i] = common::upper_ascii(part[i]);
            }
        };
        fill(base, 0, 8);
        fill(ext, 8, 3);
        return out;
    };
    if (pattern == "*.*") return true;  // what every walk asks for: all '?'
    if (name == "." || name == "..") return pattern == "*" || pattern == name;
    std::string p = fields(pattern, true), n = fields(name, false);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

}  // namespace platform
