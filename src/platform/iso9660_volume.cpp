#include "platform/iso9660_volume.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <utility>

#include "common/le_bytes.h"
#include "common/text.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/short_names.h"

namespace platform {
namespace {

// Volume descriptors, one a 2048-byte sector from sector 16 on:
//   0 type (1 primary, 2 supplementary, 255 terminator)   1 "CD001"   6 version
//   primary and supplementary:
//    40 volume identifier (32)      80 volume space size (LE32, then BE32)
//    88 escape sequences (32; Joliet: "%/@", "%/C" or "%/E")
//   128 logical block size (LE16, then BE16)   156 root directory record (34)
//   813 creation date (17: "YYYYMMDDHHMMSScc" and a signed offset in quarter hours)
constexpr uint64_t DESCRIPTOR_SECTOR = 16;
constexpr std::size_t SECTOR_BYTES = 2048;
constexpr int MOST_DESCRIPTORS = 64;
constexpr std::size_t VD_TYPE = 0;
constexpr std::size_t VD_MAGIC = 1;
constexpr std::size_t VD_VOLUME_ID = 40;
constexpr std::size_t VD_VOLUME_ID_BYTES = 32;
constexpr std::size_t VD_SPACE_SIZE = 80;
constexpr std::size_t VD_ESCAPES = 88;
constexpr std::size_t VD_BLOCK_SIZE = 128;
constexpr std::size_t VD_ROOT_RECORD = 156;
constexpr std::size_t VD_CREATION_DATE = 813;
constexpr uint8_t VD_PRIMARY = 1;
constexpr uint8_t VD_SUPPLEMENTARY = 2;
constexpr uint8_t VD_TERMINATOR = 255;

// A directory record, never across a sector's end:
//   0 length   1 extended attribute length   2 extent (LE32, then BE32)
//  10 data length (LE32, then BE32)   18 recording date (7: years since 1900, month, day,
//  hour, minute, second, signed offset in quarter hours)   25 flags   26 file unit size
//  27 interleave gap   32 identifier length   33 identifier (0x00 ".", 0x01 "..")
//  then a pad byte when the identifier length is even, then the system use area (SUSP)
constexpr std::size_t DR_EXTENT = 2;
constexpr std::size_t DR_DATA_LENGTH = 10;
constexpr std::size_t DR_DATE = 18;
constexpr std::size_t DR_FLAGS = 25;
constexpr std::size_t DR_NAME_LENGTH = 32;
constexpr std::size_t DR_NAME = 33;
constexpr uint8_t FLAG_HIDDEN = 0x01;
constexpr uint8_t FLAG_DIRECTORY = 0x02;
constexpr uint8_t FLAG_ASSOCIATED = 0x04;
constexpr uint8_t FLAG_MULTI_EXTENT = 0x80;

// No real directory comes near this; a longer one is a damaged record.
constexpr uint64_t MOST_DIRECTORY_BYTES = 32u << 20;
// A directory is read this much at a time (a whole number of blocks of any size).
constexpr std::size_t DIRECTORY_READ_BYTES = 64 * 1024;
// The continuation areas one record may chain (Rock Ridge CE).
constexpr int MOST_CONTINUATIONS = 16;
// Directories kept while a walk goes down and up a tree, as host listings are.
constexpr std::size_t MOST_KEPT_ENTRIES = 4096;

// Rock Ridge mode bits (PX) of the kinds of file a DOS drive shows.
constexpr uint32_t MODE_TYPE = 0170000;
constexpr uint32_t MODE_DIRECTORY = 0040000;
constexpr uint32_t MODE_REGULAR = 0100000;

struct Extent {
    uint64_t offset = 0;  // bytes into the source
    uint64_t length = 0;
};

struct IsoEntry {
    DosDirEntry entry;
    Extent extent;                // a file's first, a directory's only one
    std::vector<Extent> more;     // the further extents of a file recorded in several
    uint64_t size = 0;
    bool directory = false;
    bool dot = false;  // "." or ".."
};

struct IsoDirectory {
    std::vector<IsoEntry> entries;
};

enum class Names { plain, joliet, rock_ridge };

// The packed DOS stamp of a recorded local time and its offset from universal time, in the
// machine's local time as host files are shown. Dates that name no real day give none.
void dos_stamp(int year, int month, int day, int hour, int minute, int second, int offset,
               uint16_t& date, uint16_t& time) {
    date = time = 0;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
        hour < 0 || minute < 0 || second < 0)
        return;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const std::time_t t = timegm(&tm) - static_cast<std::time_t>(offset) * 15 * 60;
    dos_stamp_of_host_time(t, date, time);
}

void stamp_of_short_date(const uint8_t* p, uint16_t& date, uint16_t& time) {
    dos_stamp(1900 + p[0], p[1], p[2], p[3], p[4], p[5], static_cast<int8_t>(p[6]), date, time);
}

int digits(const uint8_t* p, int n) {
    int v = 0;
    for (int k = 0; k < n; ++k) {
        if (p[k] < '0' || p[k] > '9') return -1;
        v = v * 10 + (p[k] - '0');
    }
    return v;
}

void stamp_of_long_date(const uint8_t* p, uint16_t& date, uint16_t& time) {
    dos_stamp(digits(p, 4), digits(p + 4, 2), digits(p + 6, 2), digits(p + 8, 2), digits(p + 10, 2),
              digits(p + 12, 2), static_cast<int8_t>(p[16]), date, time);
}

// A plain or Joliet identifier as a name (appended to `name`, UTF-8): the version (";1") and a
// trailing dot dropped.
void identifier_name(const uint8_t* p, std::size_t n, bool joliet, std::string& name) {
    if (joliet) {
        for (std::size_t k = 0; k + 1 < n; k += 2)
            append_utf8(name, char32_t(p[k] << 8 | p[k + 1]));
    } else {
        name.assign(reinterpret_cast<const char*>(p), n);
    }
    const std::size_t semicolon = name.rfind(';');
    if (semicolon != std::string::npos) name.resize(semicolon);
    if (!name.empty() && name.back() == '.') name.pop_back();
}

// What the Rock Ridge entries of one record say, but for the name.
struct RockRidge {
    bool has_mode = false;
    uint32_t mode = 0;
    bool has_modified = false;
    uint16_t date = 0, time = 0;
    bool relocated = false;   // RE: shown where its parent's CL names it
    bool child_link = false;  // CL: a directory that lies elsewhere
    uint32_t child_extent = 0;
};

class IsoVolume : public Volume {
  public:
    IsoVolume(std::shared_ptr<SectorSource> source, uint32_t block, uint64_t total, Extent root,
              Names names, std::size_t rr_skip, VolumeLabelInfo label)
        : source_(std::move(source)),
          block_(block),
          total_(total),
          root_(root),
          names_(names),
          rr_skip_(rr_skip),
          label_(std::move(label)) {}

    int list_directory(std::string_view dos_dir, std::vector<DosDirEntry>& entries) override;
    int read_label(VolumeLabelInfo& label) override {
        label = label_;
        return DOS_OK;
    }
    int space(DriveSpace& space) override {
        space.total_bytes = total_;
        space.free_bytes = 0;
        return DOS_OK;
    }
    int open_file(std::string_view dos_path, std::unique_ptr<VolumeFile>& file) override;

  private:
    int directory(const Extent& where, std::shared_ptr<const IsoDirectory>& dir);
    int read_directory(const Extent& where, IsoDirectory& dir);
    int read_block(const uint8_t* block, std::size_t n, IsoDirectory& dir, std::size_t& named,
                   bool& continues);
    int parse_record(const uint8_t* r, std::size_t len, IsoEntry& e, RockRidge& rr,
                     std::string& name);
    int read_system_use(const uint8_t* p, std::size_t n, RockRidge& rr, std::string& name);
    int resolve(std::string_view dos_dir, std::shared_ptr<const IsoDirectory>& dir);
    // A record's date; the last one is kept, as the records of a directory mostly share it.
    void record_stamp(const uint8_t* p, uint16_t& date, uint16_t& time) {
        if (!last_stamp_.known || std::memcmp(p, last_stamp_.raw, sizeof last_stamp_.raw) != 0) {
            std::memcpy(last_stamp_.raw, p, sizeof last_stamp_.raw);
            stamp_of_short_date(p, last_stamp_.date, last_stamp_.time);
            last_stamp_.known = true;
        }
        date = last_stamp_.date;
        time = last_stamp_.time;
    }

    std::shared_ptr<SectorSource> source_;
    uint32_t block_;
    uint64_t total_;
    Extent root_;
    Names names_;
    std::size_t rr_skip_;
    VolumeLabelInfo label_;
    std::deque<std::pair<uint64_t, std::shared_ptr<const IsoDirectory>>> kept_;
    std::size_t kept_entries_ = 0;
    struct {
        bool known = false;
        uint8_t raw[7] = {};
        uint16_t date = 0, time = 0;
    } last_stamp_;
    // Kept from one directory to the next, so that reading one allocates nothing per entry:
    // its bytes, a Rock Ridge continuation area, and the names of its entries (UTF-8) for the
    // short-name rule.
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> area_;
    std::vector<std::string> entry_names_;
};

// A file's extents, read through the volume's source while the volume lives.
class IsoFile : public VolumeFile {
  public:
    IsoFile(std::weak_ptr<SectorSource> source, std::vector<Extent> extents, uint64_t size)
        : source_(std::move(source)), extents_(std::move(extents)), size_(size) {}
    uint64_t size() const override { return size_; }
    int read_at(uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got) override {
        got = 0;
        const std::shared_ptr<SectorSource> source = source_.lock();
        if (!source) return DOS_NOT_READY;
        uint64_t start = 0;
        for (const Extent& x : extents_) {
            if (got == n) break;
            const uint64_t at = offset + got;
            if (at < start + x.length) {
                const uint64_t into = at - start;
                const std::size_t take =
                    static_cast<std::size_t>(std::min<uint64_t>(n - got, x.length - into));
                const int status = source->read(x.offset + into, out + got, take);
                if (status != DOS_OK) return status;
                got += take;
            }
            start += x.length;
        }
        return DOS_OK;
    }

  private:
    std::weak_ptr<SectorSource> source_;
    std::vector<Extent> extents_;
    uint64_t size_;
};

// System use entries: signature (2), length, version, data. SP starts them and tells the
// bytes to skip in every record; CE continues them elsewhere; ST ends them.
//   NM  4 flags (1 the name goes on in the next NM)  5 name
//   PX  4 mode (LE32, then BE32) ...
//   TF  4 flags (1 creation, 2 modification, 4 access, ..., 128 17-byte dates)  5 dates
//   CL  4 extent of the directory (LE32, then BE32)     RE  (no data)
int IsoVolume::read_system_use(const uint8_t* p, std::size_t n, RockRidge& rr, std::string& name) {
    for (int continuation = 0;; ++continuation) {
        uint64_t next_offset = 0, next_length = 0;
        std::size_t k = 0;
        while (k + 4 <= n) {
            const uint8_t* s = p + k;
            const std::size_t len = s[2];
            if (len < 4 || k + len > n) break;
            const std::string_view sig(reinterpret_cast<const char*>(s), 2);
            if (sig == "ST") break;
            if (sig == "NM" && len >= 5) {
                if (!(s[4] & 0x06)) name.append(reinterpret_cast<const char*>(s + 5), len - 5);
            } else if (sig == "PX" && len >= 8) {
                rr.mode = common::le32(s + 4);
                rr.has_mode = true;
            } else if (sig == "TF" && len >= 5) {
                const uint8_t flags = s[4];
                const std::size_t stamp = (flags & 0x80) ? 17 : 7;
                const std::size_t at = 5 + ((flags & 0x01) ? stamp : 0);
                if ((flags & 0x02) && at + stamp <= len) {
                    if (stamp == 17)
                        stamp_of_long_date(s + at, rr.date, rr.time);
                    else
                        record_stamp(s + at, rr.date, rr.time);
                    rr.has_modified = true;
                }
            } else if (sig == "CL" && len >= 8) {
                rr.child_link = true;
                rr.child_extent = common::le32(s + 4);
            } else if (sig == "RE") {
                rr.relocated = true;
            } else if (sig == "CE" && len >= 28) {
                next_offset = uint64_t(common::le32(s + 4)) * block_ + common::le32(s + 12);
                next_length = common::le32(s + 20);
            }
            k += len;
        }
        if (next_length == 0) return DOS_OK;
        if (continuation == MOST_CONTINUATIONS || next_length > block_) return DOS_READ_FAULT;
        area_.resize(static_cast<std::size_t>(next_length));
        if (source_->read(next_offset, area_.data(), area_.size()) != DOS_OK) return DOS_READ_FAULT;
        p = area_.data();
        n = area_.size();
    }
}

// One record into `e` and `rr`, its name (but a dot's) into `name`: the Rock Ridge name when
// it has one, else its identifier's.
int IsoVolume::parse_record(const uint8_t* r, std::size_t len, IsoEntry& e, RockRidge& rr,
                            std::string& name) {
    const std::size_t name_len = r[DR_NAME_LENGTH];
    if (DR_NAME + name_len > len) return DOS_READ_FAULT;
    const uint8_t flags = r[DR_FLAGS];
    e.directory = flags & FLAG_DIRECTORY;
    e.dot = name_len == 1 && r[DR_NAME] <= 1;
    e.extent = {uint64_t(common::le32(r + DR_EXTENT)) * block_, common::le32(r + DR_DATA_LENGTH)};
    e.size = e.extent.length;
    record_stamp(r + DR_DATE, e.entry.date, e.entry.time);
    if (e.dot) e.entry.name = r[DR_NAME] == 0 ? "." : "..";
    if (flags & FLAG_HIDDEN) e.entry.attributes |= DOS_ATTR_HIDDEN;
    name.clear();
    if (names_ == Names::rock_ridge) {
        const std::size_t use = DR_NAME + name_len + (name_len % 2 == 0 ? 1 : 0) + rr_skip_;
        if (use < len && read_system_use(r + use, len - use, rr, name) != DOS_OK)
            return DOS_READ_FAULT;
    }
    if (name.empty() && !e.dot)
        identifier_name(r + DR_NAME, name_len, names_ == Names::joliet, name);
    return DOS_OK;
}

// The records of one block (they never cross its end) onto `dir`; `named` counts the names
// kept in entry_names_, `continues` says the last file has more extents to come.
int IsoVolume::read_block(const uint8_t* block, std::size_t n, IsoDirectory& dir,
                          std::size_t& named, bool& continues) {
    std::size_t k = 0;
    while (k < n && block[k] != 0) {
        const std::size_t len = block[k];
        if (len < DR_NAME + 1 || k + len > n) return DOS_READ_FAULT;
        if (named == entry_names_.size()) entry_names_.emplace_back();
        IsoEntry e;
        RockRidge rr;
        if (parse_record(block + k, len, e, rr, entry_names_[named]) != DOS_OK)
            return DOS_READ_FAULT;
        const bool more = block[k + DR_FLAGS] & FLAG_MULTI_EXTENT;
        const bool associated = block[k + DR_FLAGS] & FLAG_ASSOCIATED;
        k += len;
        if (continues) {
            IsoEntry& last = dir.entries.back();
            last.more.push_back(e.extent);
            last.size += e.size;
            continues = more;
            continue;
        }
        if (associated || rr.relocated) continue;
        if (rr.has_mode && (rr.mode & MODE_TYPE) != MODE_DIRECTORY &&
            (rr.mode & MODE_TYPE) != MODE_REGULAR)
            continue;
        if (rr.child_link) {
            e.directory = true;
            e.extent = {uint64_t(rr.child_extent) * block_, 0};  // length from its "."
        }
        if (rr.has_modified) {
            e.entry.date = rr.date;
            e.entry.time = rr.time;
        }
        if (!e.dot) ++named;
        dir.entries.push_back(std::move(e));
        continues = more;
    }
    return DOS_OK;
}

int IsoVolume::read_directory(const Extent& where, IsoDirectory& dir) {
    if (where.length > MOST_DIRECTORY_BYTES || !within_source(source_->size(), where.offset, 0))
        return DOS_READ_FAULT;
    bytes_.resize(static_cast<std::size_t>(std::min<uint64_t>(DIRECTORY_READ_BYTES, where.length)));
    std::size_t named = 0;
    bool continues = false;
    for (uint64_t at = 0; at < where.length; at += DIRECTORY_READ_BYTES) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<uint64_t>(DIRECTORY_READ_BYTES, where.length - at));
        if (source_->read(where.offset + at, bytes_.data(), n) != DOS_OK) return DOS_READ_FAULT;
        for (std::size_t b = 0; b < n; b += block_)
            if (read_block(bytes_.data() + b, std::min<std::size_t>(block_, n - b), dir, named,
                           continues) != DOS_OK)
                return DOS_READ_FAULT;
    }
    // Give the names their 8.3 forms by the host directories' rule.
    entry_names_.resize(named);
    std::vector<std::string> short_names = dos_short_names(entry_names_);
    std::size_t j = 0;
    for (IsoEntry& e : dir.entries) {
        if (!e.dot) {
            const std::string& name = entry_names_[j];
            e.entry.name = std::move(short_names[j]);
            e.entry.long_name = long_name_lost(name, e.entry.name);
            if (!name.empty() && name[0] == '.') e.entry.attributes |= DOS_ATTR_HIDDEN;
            ++j;
        }
        if (e.directory) {
            e.entry.attributes |= DOS_ATTR_DIRECTORY;
        } else {
            e.entry.attributes |= DOS_ATTR_READ_ONLY;
            e.entry.size = e.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(e.size);
        }
    }
    return DOS_OK;
}

// A directory, kept for the walk's next look.
int IsoVolume::directory(const Extent& where, std::shared_ptr<const IsoDirectory>& dir) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->first != where.offset) continue;
        dir = it->second;
        if (it + 1 != kept_.end()) std::rotate(it, it + 1, kept_.end());
        return DOS_OK;
    }
    Extent extent = where;
    if (extent.length == 0) {
        // A relocated directory's length is in its own "." record.
        uint8_t first[DR_NAME + 1];
        if (source_->read(extent.offset, first, sizeof first) != DOS_OK) return DOS_READ_FAULT;
        extent.length = common::le32(first + DR_DATA_LENGTH);
    }
    auto fresh = std::make_shared<IsoDirectory>();
    const int status = read_directory(extent, *fresh);
    // The names of a directory larger than all that are kept are not held for the next one.
    if (entry_names_.size() > MOST_KEPT_ENTRIES) entry_names_ = {};
    if (status != DOS_OK) return status;
    kept_entries_ += fresh->entries.size();
    while (!kept_.empty() && kept_entries_ > MOST_KEPT_ENTRIES) {
        kept_entries_ -= kept_.front().second->entries.size();
        kept_.pop_front();
    }
    kept_.emplace_back(where.offset, fresh);
    dir = std::move(fresh);
    return DOS_OK;
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The last component of a DOS path and the directory before it.
std::pair<std::string_view, std::string_view> split_last(std::string_view path) {
    while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos) return {std::string_view(), path};
    return {path.substr(0, cut), path.substr(cut + 1)};
}

}  // namespace

// The directory a DOS path names, through the 8.3 names of the directories above it. One
// that lies where a directory above it lies is a loop: a read fault.
int IsoVolume::resolve(std::string_view dos_dir, std::shared_ptr<const IsoDirectory>& dir) {
    std::vector<uint64_t> passed = {root_.offset};
    int status = directory(root_, dir);
    std::size_t i = 0;
    while (status == DOS_OK && i < dos_dir.size()) {
        while (i < dos_dir.size() && is_separator(dos_dir[i])) ++i;
        std::size_t j = i;
        while (j < dos_dir.size() && !is_separator(dos_dir[j])) ++j;
        if (j == i) break;
        const std::string_view part = dos_dir.substr(i, j - i);
        i = j;
        if (part == ".") continue;
        const IsoEntry* hit = nullptr;
        // Short names are unique within a directory: the first match is the one.
        for (const IsoEntry& e : dir->entries)
            if (!e.dot && e.directory && common::same_in_dos_case(e.entry.name, part)) {
                hit = &e;
                break;
            }
        if (!hit) return DOS_NOT_FOUND;
        const Extent where = hit->extent;
        if (std::find(passed.begin(), passed.end(), where.offset) != passed.end())
            return DOS_READ_FAULT;
        passed.push_back(where.offset);
        std::shared_ptr<const IsoDirectory> keep = dir;  // `hit` lies in it
        status = directory(where, dir);
    }
    return status;
}

int IsoVolume::list_directory(std::string_view dos_dir, std::vector<DosDirEntry>& entries) {
    entries.clear();
    std::shared_ptr<const IsoDirectory> dir;
    const int status = resolve(dos_dir, dir);
    if (status != DOS_OK) return status;
    const bool root = dos_dir.find_first_not_of("\\/") == std::string_view::npos;
    entries.reserve(dir->entries.size());
    for (const IsoEntry& e : dir->entries)
        if (!(e.dot && root)) entries.push_back(e.entry);
    return DOS_OK;
}

int IsoVolume::open_file(std::string_view dos_path, std::unique_ptr<VolumeFile>& file) {
    const auto [dir_path, name] = split_last(dos_path);
    std::shared_ptr<const IsoDirectory> dir;
    const int status = resolve(dir_path, dir);
    if (status != DOS_OK) return status;
    for (const IsoEntry& e : dir->entries) {
        if (e.dot || !common::same_in_dos_case(e.entry.name, name)) continue;
        if (e.directory) return DOS_ACCESS_DENIED;
        std::vector<Extent> extents = {e.extent};
        extents.insert(extents.end(), e.more.begin(), e.more.end());
        file = std::make_unique<IsoFile>(source_, std::move(extents), e.size);
        return DOS_OK;
    }
    return DOS_NOT_FOUND;
}

namespace {

bool joliet_escapes(const uint8_t* vd) {
    const uint8_t* e = vd + VD_ESCAPES;
    return e[0] == '%' && e[1] == '/' && (e[2] == '@' || e[2] == 'C' || e[2] == 'E');
}

Extent root_extent(const uint8_t* vd, uint32_t block) {
    const uint8_t* r = vd + VD_ROOT_RECORD;
    return {uint64_t(common::le32(r + DR_EXTENT)) * block, common::le32(r + DR_DATA_LENGTH)};
}

VolumeLabelInfo label_of(const uint8_t* pvd) {
    VolumeLabelInfo label;
    std::string id(reinterpret_cast<const char*>(pvd + VD_VOLUME_ID), VD_VOLUME_ID_BYTES);
    const std::size_t end = id.find_last_not_of(" \0", std::string::npos, 2);
    id.resize(end == std::string::npos ? 0 : end + 1);
    if (id.empty()) return label;
    label.present = true;
    label.name = id.substr(0, 11);
    for (char& c : label.name) c = common::dos_upper(c);
    label.name.resize(11, ' ');
    if (id.size() > 11) label.comment = id;
    stamp_of_long_date(pvd + VD_CREATION_DATE, label.date, label.time);
    return label;
}

// Whether the root's "." record starts Rock Ridge (SUSP "SP" with its check bytes BE EF), and
// the bytes its records skip before their entries.
bool rock_ridge_root(SectorSource& source, const Extent& root, std::size_t& skip) {
    uint8_t r[255];
    if (source.read(root.offset, r, 1) != DOS_OK || r[0] < DR_NAME + 1) return false;
    const std::size_t len = r[0];
    if (source.read(root.offset, r, len) != DOS_OK) return false;
    const std::size_t use = DR_NAME + r[DR_NAME_LENGTH] + (r[DR_NAME_LENGTH] % 2 == 0 ? 1 : 0);
    if (use + 7 > len) return false;
    const uint8_t* sp = r + use;
    if (sp[0] != 'S' || sp[1] != 'P' || sp[2] < 7 || sp[4] != 0xBE || sp[5] != 0xEF) return false;
    skip = sp[6];
    return true;
}

}  // namespace

int mount_iso9660_volume(std::unique_ptr<SectorSource>& source, std::unique_ptr<Volume>& volume) {
    uint8_t pvd[SECTOR_BYTES], vd[SECTOR_BYTES];
    bool primary = false, joliet = false;
    uint8_t joliet_root[34];
    for (int k = 0; k < MOST_DESCRIPTORS; ++k) {
        const uint64_t at = (DESCRIPTOR_SECTOR + k) * SECTOR_BYTES;
        if (!within_source(source->size(), at, SECTOR_BYTES)) break;
        if (source->read(at, vd, SECTOR_BYTES) != DOS_OK) break;
        if (std::memcmp(vd + VD_MAGIC, "CD001", 5) != 0 || vd[VD_TYPE] == VD_TERMINATOR) break;
        if (vd[VD_TYPE] == VD_PRIMARY && !primary) {
            std::memcpy(pvd, vd, SECTOR_BYTES);
            primary = true;
        } else if (vd[VD_TYPE] == VD_SUPPLEMENTARY && !joliet && joliet_escapes(vd)) {
            std::memcpy(joliet_root, vd + VD_ROOT_RECORD, sizeof joliet_root);
            joliet = true;
        }
    }
    if (!primary) return DOS_UNKNOWN_MEDIA;
    const uint32_t block = common::le16(pvd + VD_BLOCK_SIZE);
    if (block < 512 || block > SECTOR_BYTES || (block & (block - 1)) != 0) return DOS_UNKNOWN_MEDIA;
    const uint64_t total = uint64_t(common::le32(pvd + VD_SPACE_SIZE)) * block;
    Extent root = root_extent(pvd, block);
    std::size_t skip = 0;
    Names names = Names::plain;
    if (rock_ridge_root(*source, root, skip)) {
        names = Names::rock_ridge;
    } else if (joliet) {
        names = Names::joliet;
        root = {uint64_t(common::le32(joliet_root + DR_EXTENT)) * block,
                common::le32(joliet_root + DR_DATA_LENGTH)};
    }
    volume = std::make_unique<IsoVolume>(std::shared_ptr<SectorSource>(std::move(source)), block,
                                         total, root, names, skip, label_of(pvd));
    return DOS_OK;
}

}  // namespace platform
