#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "common/text.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/host_path.h"
#include "platform/process.h"

namespace platform {
namespace {

struct DriveSource {
    enum Kind { IMAGE, DIRECTORY } kind = IMAGE;
    std::vector<std::string> images;  // one image, or the queue
    bool queue = false;
    size_t position = 0;
    std::string directory;
    FatVolume volume;
    bool mounted = false;
};

std::map<char, DriveSource> drives;
bool loaded = false;

std::string expand_home(std::string s) {
    if (!s.empty() && s[0] == '~' && (s.size() == 1 || s[1] == '/'))
        s = get_env("HOME").value_or("") + s.substr(1);
    return s;
}

std::vector<std::string> glob_paths(const std::string& pattern) {
    std::vector<std::string> out;
    glob_t g{};
    if (glob(pattern.c_str(), 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
    globfree(&g);
    std::sort(out.begin(), out.end());
    return out;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void load_drives() {
    if (loaded) return;
    loaded = true;
    drives.clear();
    std::string spec = get_env("DKLDRIVES").value_or("");
    size_t start = 0;
    while (start <= spec.size()) {
        size_t end = spec.find(',', start);
        if (end == std::string::npos) end = spec.size();
        std::string item = spec.substr(start, end - start);
        start = end + 1;
        if (item.size() < 3 || item[1] != '=' || !std::isalpha(static_cast<unsigned char>(item[0])))
            continue;
        DriveSource src;
        std::string source = item.substr(2);
        bool listed = source.find(';') != std::string::npos;
        size_t from = 0;
        while (from <= source.size()) {
            size_t to = source.find(';', from);
            if (to == std::string::npos) to = source.size();
            std::string one = expand_home(source.substr(from, to - from));
            from = to + 1;
            if (one.empty()) continue;
            if (one.find_first_of("*?[") != std::string::npos) {
                auto matches = glob_paths(one);
                src.images.insert(src.images.end(), matches.begin(), matches.end());
                src.queue = true;
            } else {
                src.images.push_back(one);
            }
        }
        src.queue = src.queue || listed;
        if (!src.queue && src.images.size() == 1 && is_directory(src.images[0])) {
            src.kind = DriveSource::DIRECTORY;
            src.directory = src.images[0];
            src.images.clear();
        }
        drives[common::upper_ascii(item[0])] = std::move(src);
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
    DriveSource src;
    src.kind = DriveSource::DIRECTORY;
    src.directory = current_directory().value_or(".");
    return &(drives[letter] = std::move(src));
}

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

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (common::upper_ascii(a[i]) != common::upper_ascii(b[i])) return false;
    return true;
}

// The last few host directories listed, each kept while the directory is unchanged (the same
// directory, modified at the same time): opening the files of a directory one after another
// lists it once instead of once per file. Bounded in entries, so that it holds a few
// directories, not a tree.
struct CachedListing {
    std::string dir;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    std::vector<HostEntry> entries;
};
std::vector<CachedListing> listings;
constexpr std::size_t MOST_CACHED_ENTRIES = 20000;

bool same_directory(const CachedListing& l, const std::string& dir, const struct stat& st) {
    return l.dir == dir && l.device == st.st_dev && l.inode == st.st_ino &&
           l.modified.tv_sec == st.st_mtim.tv_sec && l.modified.tv_nsec == st.st_mtim.tv_nsec;
}

int list_afresh(const std::string& dir, const struct stat& st, const std::vector<HostEntry>*& out) {
    CachedListing fresh{dir, st.st_dev, st.st_ino, st.st_mtim, {}};
    const int status = list_host_directory(dir, fresh.entries);
    if (status != DOS_OK) return status;
    std::erase_if(listings, [&](const CachedListing& l) { return l.dir == dir; });
    std::size_t held = fresh.entries.size();
    for (const CachedListing& l : listings) held += l.entries.size();
    while (!listings.empty() && held > MOST_CACHED_ENTRIES) {
        held -= listings.front().entries.size();
        listings.erase(listings.begin());
    }
    out = &listings.emplace_back(std::move(fresh)).entries;
    return DOS_OK;
}

// The entry of host directory `dir` that `pick` chooses from its listing. A kept listing
// that has none is listed afresh before the answer is no: a time stamp only so fine may
// miss a change made just after the listing.
template <typename Pick>
int find_host_entry(const std::string& dir, Pick pick, const HostEntry*& hit) {
    hit = nullptr;
    struct stat st;
    if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return DOS_NOT_FOUND;
    const std::vector<HostEntry>* entries = nullptr;
    for (const CachedListing& l : listings)
        if (same_directory(l, dir, st)) entries = &l.entries;
    if (entries && (hit = pick(*entries))) return DOS_OK;
    const int status = list_afresh(dir, st, entries);
    if (status != DOS_OK) return status;
    hit = pick(*entries);
    return DOS_OK;
}

// The host path of a DOS directory below a host root, component by component through the
// DOS names that the listing gives; DOS_NOT_FOUND when a component does not exist.
int resolve_host(const std::string& root, std::string_view dos_dir, std::string& host) {
    host = root;
    size_t i = 0;
    while (i < dos_dir.size()) {
        while (i < dos_dir.size() && is_separator(dos_dir[i])) ++i;
        size_t j = i;
        while (j < dos_dir.size() && !is_separator(dos_dir[j])) ++j;
        if (j == i) break;
        std::string_view part = dos_dir.substr(i, j - i);
        i = j;
        if (part == ".") continue;
        const HostEntry* hit = nullptr;
        int status = find_host_entry(
            host,
            [&](const std::vector<HostEntry>& entries) {
                const HostEntry* found = nullptr;
                for (const auto& e : entries)
                    if (e.host_name == part) found = &e;
                for (const auto& e : entries)
                    if (!found && same_name(e.entry.name, part)) found = &e;
                return found;
            },
            hit);
        if (status != DOS_OK) return status;
        if (!hit || !(hit->entry.attributes & DOS_ATTR_DIRECTORY)) return DOS_NOT_FOUND;
        if (host.empty() || host.back() != '/') host += '/';
        host += hit->host_name;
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

// Lists a directory of any source as DOS sees it, "." and ".." included below the root.
int list_dos_directory(char letter, const std::string& directory, std::vector<DosDirEntry>& out) {
    std::string host_dir;
    if (letter == 0) {
        // Typed names come upper-cased from the prompts: find the host's own spelling.
        host_dir = directory.empty() ? "." : host_path(directory);
    } else {
        DriveSource* src = source_of(letter);
        if (!src) return DRIVE_ABSENT;
        if (src->kind == DriveSource::IMAGE) {
            int status = mount(*src);
            if (status != DOS_OK) return status;
            return src->volume.list_directory(directory, out);
        }
        int status = resolve_host(src->directory, directory, host_dir);
        if (status != DOS_OK) return status;
        bool root = directory.find_first_not_of("\\/") == std::string::npos;
        if (!root) add_dot_entries(out);
    }
    if (letter == 0) add_dot_entries(out);
    std::vector<HostEntry> entries;
    int status = list_host_directory(host_dir, entries);
    for (auto& e : entries) out.push_back(std::move(e.entry));
    return status;
}

// DOS packed date and time of a host time, clamped to what the fields can hold.
void dos_time_of(std::time_t t, uint16_t& date, uint16_t& time) {
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > 2107) {
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    date = static_cast<uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

bool dos_name_char(unsigned char c) {
    if (c >= 128) return true;
    if (std::isupper(c) || std::isdigit(c)) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// The host name in the PC code page, upper-cased; characters with no CP437 form become '_'.
std::string to_cp437_upper(std::string_view host) {
    std::string out;
    for (size_t i = 0; i < host.size();) {
        unsigned char c = static_cast<unsigned char>(host[i]);
        char32_t cp = c;
        size_t n = 1;
        if (c >= 0x80) {
            n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            cp = n == 1 ? 0xFFFD : c & (0x3F >> (n - 1));
            for (size_t k = 1; k < n; ++k) {
                unsigned char cc = i + k < host.size() ? static_cast<unsigned char>(host[i + k]) : 0;
                if ((cc & 0xC0) != 0x80) {
                    cp = 0xFFFD;
                    n = k;
                    break;
                }
                cp = cp << 6 | (cc & 0x3F);
            }
            auto b = cp437_from_unicode(cp);
            out += b ? static_cast<char>(*b) : '_';
        } else {
            out += common::upper_ascii(static_cast<char>(c));
        }
        i += n;
    }
    return out;
}

// The name itself when it is a valid 8.3 name, else empty.
std::string plain_83(const std::string& upper_name) {
    if (upper_name.empty() || upper_name[0] == '.' || upper_name == "..") return {};
    size_t dot = upper_name.find('.');
    std::string base = upper_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : upper_name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
        return {};
    if (dot != std::string::npos && ext.empty()) return {};
    for (char c : base + ext)
        if (!dos_name_char(static_cast<unsigned char>(c))) return {};
    return upper_name;
}

std::string keep_dos_chars(std::string_view s) {
    std::string out;
    for (char c : s)
        if (dos_name_char(static_cast<unsigned char>(c))) out += c;
    return out;
}

// A short alias "BASIS~N.EXT" unique among `taken`.
std::string make_alias(const std::string& upper_name, const std::set<std::string>& taken) {
    std::string stem = upper_name;
    while (!stem.empty() && stem[0] == '.') stem.erase(0, 1);
    size_t dot = stem.rfind('.');
    std::string ext = dot == std::string::npos ? "" : keep_dos_chars(stem.substr(dot + 1)).substr(0, 3);
    std::string basis = keep_dos_chars(dot == std::string::npos ? stem : stem.substr(0, dot));
    if (basis.empty()) basis = "_";
    for (int n = 1; n < 1000000; ++n) {
        std::string tail = "~" + std::to_string(n);
        std::string name = basis.substr(0, 8 - tail.size()) + tail;
        if (!ext.empty()) name += "." + ext;
        if (!taken.count(name)) return name;
    }
    return "_";
}

}  // namespace

void reset_drives() {
    loaded = false;
    drives.clear();
    listings.clear();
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
    if (it != drives.end() && it->second.queue && it->second.position < it->second.images.size())
        ++it->second.position;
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
    std::vector<DosDirEntry> entries;
    int status = list_dos_directory(s.letter, s.directory, entries);
    if (status != DOS_OK && status != DOS_NOT_FOUND) return status;
    if (status == DOS_NOT_FOUND) return status;
    std::string pattern = s.last.empty() ? "*.*" : s.last;
    for (auto& e : entries)
        if (qualifies(e, attributes) && dos_wildcard_match(pattern, e.name)) found.push_back(e);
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
    fd = std::exchange(other.fd, -1);
    letter = std::exchange(other.letter, 0);
    size = std::exchange(other.size, 0);
    fat = other.fat;
    return *this;
}

void DriveFile::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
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
        std::string dir;
        int status = resolve_host(src->directory, s.directory, dir);
        if (status != DOS_OK) return status;
        const HostEntry* hit = nullptr;
        status = find_host_entry(
            dir,
            [&](const std::vector<HostEntry>& entries) -> const HostEntry* {
                for (const auto& e : entries)
                    if (!(e.entry.attributes & DOS_ATTR_DIRECTORY) &&
                        (e.host_name == s.last || same_name(e.entry.name, s.last)))
                        return &e;
                return nullptr;
            },
            hit);
        if (status != DOS_OK) return status;
        if (!hit) return DOS_NOT_FOUND;
        host = dir + "/" + hit->host_name;
    } else {
        host = host_path(dos_path);
    }
    // Non-blocking, so that a FIFO among the files cannot hold the walk up.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return DOS_NOT_FOUND;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return DOS_NOT_FOUND;
    }
    file.fd = fd;
    file.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    return DOS_OK;
}

int drive_read_at(DriveFile& file, uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got) {
    got = 0;
    if (file.letter) {
        DriveSource* src = source_of(file.letter);
        if (!src || src->kind != DriveSource::IMAGE || !src->mounted) return DOS_NOT_READY;
        return src->volume.read_at(file.fat, offset, out, n, got);
    }
    if (file.fd < 0) return DOS_NOT_READY;
    while (got < n) {
        const ssize_t r = pread(file.fd, out + got, n - got, static_cast<off_t>(offset + got));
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
    if (name == "." || name == "..") return pattern == "*.*" || pattern == "*" || pattern == name;
    std::string p = fields(pattern, true), n = fields(name, false);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

int list_host_directory(const std::string& host_dir, std::vector<HostEntry>& entries) {
    entries.clear();
    DIR* d = opendir(host_dir.empty() ? "." : host_dir.c_str());
    if (!d) return DOS_NOT_FOUND;
    std::vector<std::string> names;
    while (dirent* de = readdir(d)) {
        std::string n = de->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());

    std::set<std::string> taken;
    std::vector<std::pair<std::string, std::string>> plain;  // host name, 8.3 name or ""
    for (const auto& n : names) {
        std::string p = plain_83(to_cp437_upper(n));
        if (!p.empty() && taken.insert(p).second)
            plain.emplace_back(n, p);
        else
            plain.emplace_back(n, "");
    }
    for (auto& [host, dos_name] : plain) {
        struct stat st;
        std::string full = host_dir + "/" + host;
        if (stat(full.c_str(), &st) != 0) continue;  // a dangling link is not there for DOS
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        if (dos_name.empty()) {
            dos_name = make_alias(to_cp437_upper(host), taken);
            taken.insert(dos_name);
        }
        HostEntry e;
        e.host_name = host;
        e.entry.name = dos_name;
        e.entry.attributes = S_ISDIR(st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
        if (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) e.entry.attributes |= DOS_ATTR_READ_ONLY;
        if (host[0] == '.') e.entry.attributes |= DOS_ATTR_HIDDEN;
        dos_time_of(st.st_mtime, e.entry.date, e.entry.time);
        e.entry.size = S_ISDIR(st.st_mode) ? 0
                       : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                                   : static_cast<uint32_t>(st.st_size);
        entries.push_back(std::move(e));
    }
    return DOS_OK;
}

}  // namespace platform
