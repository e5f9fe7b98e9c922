#include "platform/fat_volume.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "common/le_bytes.h"
#include "common/text.h"
#include "platform/cp437.h"
#include "platform/image_file_source.h"
#include "platform/short_names.h"
#include "platform/vfat_names.h"

namespace platform {
namespace {

// Boot sector, from the first byte of the volume (offsets valid for every FAT type unless
// marked; the fields past 0x24 differ between FAT12/16 and FAT32):
//   0x0B  2  bytes per sector            0x0D  1  sectors per cluster
//   0x0E  2  reserved sectors            0x10  1  number of FATs
//   0x11  2  root directory entries      0x13  2  total sectors (0: the field at 0x20)
//   0x15  1  media descriptor            0x16  2  sectors per FAT (0 on FAT32)
//   0x20  4  total sectors, 32-bit
// FAT12/16:
//   0x26  1  extended boot signature (0x29: serial, label and type follow)
//   0x2B 11  volume label
// FAT32:
//   0x24  4  sectors per FAT             0x28  2  flags (bit 7: only FAT number bits 0-3)
//   0x2C  4  root directory cluster      0x32  2  backup boot sector
//   0x42  1  extended boot signature     0x47 11  volume label
constexpr std::size_t BOOT_SECTOR_BYTES = 512;
constexpr std::size_t BPB_BYTES_PER_SECTOR = 0x0B;
constexpr std::size_t BPB_SECTORS_PER_CLUSTER = 0x0D;
constexpr std::size_t BPB_RESERVED_SECTORS = 0x0E;
constexpr std::size_t BPB_FAT_COUNT = 0x10;
constexpr std::size_t BPB_ROOT_ENTRIES = 0x11;
constexpr std::size_t BPB_TOTAL_SECTORS_16 = 0x13;
constexpr std::size_t BPB_MEDIA = 0x15;
constexpr std::size_t BPB_FAT_SECTORS_16 = 0x16;
constexpr std::size_t BPB_TOTAL_SECTORS_32 = 0x20;
constexpr std::size_t BS_BOOT_SIGNATURE_16 = 0x26;
constexpr std::size_t BS_LABEL_16 = 0x2B;
constexpr std::size_t BPB_FAT_SECTORS_32 = 0x24;
constexpr std::size_t BPB_FLAGS_32 = 0x28;
constexpr std::size_t BPB_ROOT_CLUSTER_32 = 0x2C;
constexpr std::size_t BPB_BACKUP_BOOT_32 = 0x32;
constexpr std::size_t BS_BOOT_SIGNATURE_32 = 0x42;
constexpr std::size_t BS_LABEL_32 = 0x47;
constexpr std::size_t BPB_END_32 = 0x5A;  // end of the FAT32 fields a backup copy repeats
constexpr uint8_t EXTENDED_BOOT_SIGNATURE = 0x29;

// Master boot record: four 16-byte partition entries from 0x1BE, then 55 AA at 0x1FE.
//   +0x04  1  partition type     +0x08  4  first sector (512-byte units)     +0x0C 4 sectors
constexpr std::size_t MBR_PARTITIONS = 0x1BE;
constexpr std::size_t MBR_ENTRY_BYTES = 16;
constexpr std::size_t MBR_TYPE = 0x04;
constexpr std::size_t MBR_FIRST_SECTOR = 0x08;
constexpr std::size_t MBR_SECTOR_COUNT = 0x0C;
constexpr std::size_t MBR_SIGNATURE = 0x1FE;
constexpr uint64_t MBR_SECTOR_BYTES = 512;

// Directory entry, 32 bytes:
//   0x00  8  name (first byte 0x00: end of directory; 0xE5: deleted; 0x05 stands for 0xE5)
//   0x08  3  extension            0x0B  1  attributes (0x0F in bits 0-5: a long-name piece)
//   0x14  2  first cluster, high word (FAT32 only)
//   0x16  2  time of last write   0x18  2  date of last write
//   0x1A  2  first cluster, low word                  0x1C  4  size
constexpr std::size_t DIR_ENTRY_BYTES = 32;
constexpr std::size_t DIR_NAME_BYTES = 11;
constexpr std::size_t DIR_ATTRIBUTES = 0x0B;
constexpr std::size_t DIR_CLUSTER_HIGH = 0x14;
constexpr std::size_t DIR_TIME = 0x16;
constexpr std::size_t DIR_DATE = 0x18;
constexpr std::size_t DIR_CLUSTER_LOW = 0x1A;
constexpr std::size_t DIR_SIZE = 0x1C;
constexpr uint8_t DIR_END = 0x00;
constexpr uint8_t DIR_DELETED = 0xE5;
constexpr uint8_t DIR_E5_STANDIN = 0x05;
constexpr uint8_t ATTR_LONG_NAME = 0x0F;
constexpr uint8_t ATTR_LONG_NAME_MASK = 0x3F;

// FAT allows no directory of more than 65536 entries; a longer chain is a damaged one.
constexpr uint64_t MAX_DIRECTORY_BYTES = 65536 * DIR_ENTRY_BYTES;

// Below these cluster counts a FAT with 16-bit size field is FAT12, else FAT16. FAT32 is told
// by its zero 16-bit FAT size, as Linux and mtools do, so small FAT32 volumes read too.
constexpr uint64_t FAT12_CLUSTER_LIMIT = 4085;
constexpr uint64_t FAT16_CLUSTER_LIMIT = 65525;
constexpr uint64_t FAT32_MAX_CLUSTERS = 0x0FFFFFF5;  // keeps cluster numbers below "bad"

bool is_power_of_two(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

bool is_fat_partition_type(uint8_t type) {
    switch (type) {
        case 0x01:  // FAT12
        case 0x04:  // FAT16 below 32 MB
        case 0x06:  // FAT16
        case 0x0B:  // FAT32
        case 0x0C:  // FAT32, LBA
        case 0x0E:  // FAT16, LBA
            return true;
        default:
            return false;
    }
}

// Checks a boot sector's parameter block and works out the layout; false when any field is
// impossible, so that garbage never becomes a volume.
bool parse_boot_sector(const uint8_t* s, FatGeometry& g) {
    const uint32_t bytes_per_sector = common::le16(s + BPB_BYTES_PER_SECTOR);
    const uint32_t sectors_per_cluster = s[BPB_SECTORS_PER_CLUSTER];
    const uint32_t reserved = common::le16(s + BPB_RESERVED_SECTORS);
    const uint32_t fat_count = s[BPB_FAT_COUNT];
    const uint32_t root_entries = common::le16(s + BPB_ROOT_ENTRIES);
    const uint8_t media = s[BPB_MEDIA];
    const uint32_t fat_sectors_16 = common::le16(s + BPB_FAT_SECTORS_16);
    uint32_t total = common::le16(s + BPB_TOTAL_SECTORS_16);
    if (total == 0) total = common::le32(s + BPB_TOTAL_SECTORS_32);

    if (bytes_per_sector < 512 || bytes_per_sector > 4096 || !is_power_of_two(bytes_per_sector))
        return false;
    if (!is_power_of_two(sectors_per_cluster)) return false;
    if (reserved == 0 || fat_count == 0 || total == 0) return false;
    if (media != 0xF0 && media < 0xF8) return false;

    const bool fat32 = fat_sectors_16 == 0;
    const uint32_t fat_sectors = fat32 ? common::le32(s + BPB_FAT_SECTORS_32) : fat_sectors_16;
    if (fat_sectors == 0) return false;
    if (fat32 ? root_entries != 0 : root_entries == 0) return false;

    const uint64_t root_sectors =
        (uint64_t{root_entries} * DIR_ENTRY_BYTES + bytes_per_sector - 1) / bytes_per_sector;
    const uint64_t first_data =
        uint64_t{reserved} + uint64_t{fat_count} * fat_sectors + root_sectors;
    if (first_data >= total) return false;
    const uint64_t clusters = (total - first_data) / sectors_per_cluster;
    if (clusters == 0) return false;

    FatType type;
    if (fat32)
        type = FatType::fat32;
    else if (clusters < FAT12_CLUSTER_LIMIT)
        type = FatType::fat12;
    else if (clusters < FAT16_CLUSTER_LIMIT)
        type = FatType::fat16;
    else
        return false;
    if (clusters > FAT32_MAX_CLUSTERS) return false;

    // Every cluster needs its entry inside the FAT.
    const uint64_t entries = clusters + 2;
    const uint64_t needed = type == FatType::fat12   ? (entries * 3 + 1) / 2
                            : type == FatType::fat16 ? entries * 2
                                                     : entries * 4;
    if (needed > uint64_t{fat_sectors} * bytes_per_sector) return false;

    uint32_t active_fat = 0;
    uint32_t root_cluster = 0;
    if (fat32) {
        const uint16_t flags = common::le16(s + BPB_FLAGS_32);
        if (flags & 0x80) active_fat = flags & 0x0F;
        if (active_fat >= fat_count) return false;
        root_cluster = common::le32(s + BPB_ROOT_CLUSTER_32);
        if (root_cluster < 2 || root_cluster > clusters + 1) return false;
    }

    g.type = type;
    g.bytes_per_sector = bytes_per_sector;
    g.sectors_per_cluster = sectors_per_cluster;
    g.reserved_sectors = reserved;
    g.fat_count = fat_count;
    g.fat_sectors = fat_sectors;
    g.active_fat = active_fat;
    g.root_entries = root_entries;
    g.root_sectors = static_cast<uint32_t>(root_sectors);
    g.root_cluster = root_cluster;
    g.total_sectors = total;
    g.first_data_sector = static_cast<uint32_t>(first_data);
    g.cluster_count = static_cast<uint32_t>(clusters);
    return true;
}

// "NAME.EXT" from the blank-padded 8 + 3 bytes, put together in place (a walk makes one for
// every entry). DOS hands names over NUL-terminated, so a NUL inside ends the name there.
void entry_name(const uint8_t* e, std::string& name) {
    const char* raw = reinterpret_cast<const char*>(e);
    std::size_t base = 8, ext = 3;
    while (base > 0 && raw[base - 1] == ' ') --base;
    while (ext > 0 && raw[8 + ext - 1] == ' ') --ext;
    // Whole fields are copied (fixed sizes cost a move each), then the size cut.
    char made[DIR_NAME_BYTES + 1];
    std::memcpy(made, raw, 8);
    std::size_t size = base;
    if (ext > 0) {
        made[size++] = '.';
        std::memcpy(made + size, raw + 8, 3);
        size += ext;
    }
    if (base > 0 && static_cast<uint8_t>(made[0]) == DIR_E5_STANDIN)
        made[0] = static_cast<char>(DIR_DELETED);
    if (const void* nul = std::memchr(made, '\0', size))
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - made);
    name.assign(made, size);
}

bool is_long_name_piece(const uint8_t* e) {
    return (e[DIR_ATTRIBUTES] & ATTR_LONG_NAME_MASK) == ATTR_LONG_NAME;
}

// The entry as a directory search returns it; false for what a search never shows.
bool decode_entry(const uint8_t* e, FatType type, DosDirEntry& out) {
    if (e[0] == DIR_END || e[0] == DIR_DELETED) return false;
    if (is_long_name_piece(e) || (e[DIR_ATTRIBUTES] & DOS_ATTR_LABEL)) return false;
    entry_name(e, out.name);
    out.attributes = e[DIR_ATTRIBUTES];
    out.time = common::le16(e + DIR_TIME);
    out.date = common::le16(e + DIR_DATE);
    out.size = common::le32(e + DIR_SIZE);
    out.first_cluster = common::le16(e + DIR_CLUSTER_LOW);
    // On FAT12/16 the high word belongs to other systems (OS/2 keeps extended attributes there).
    if (type == FatType::fat32)
        out.first_cluster |= static_cast<uint32_t>(common::le16(e + DIR_CLUSTER_HIGH)) << 16;
    return true;
}

// Splits "\A\B" (either separator) into its non-empty components.
std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

// A file of the volume for the drive layer. It reaches the volume through the volume's own
// pointer to itself, so that it follows a move and answers "not ready" after a close.
class FatVolume::OpenFile : public VolumeFile {
public:
    OpenFile(const std::shared_ptr<FatVolume*>& volume, const FatFile& file)
        : volume_(volume), file_(file) {}
    uint64_t size() const override { return file_.size; }
    int read_at(uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got) override {
        got = 0;
        const std::shared_ptr<FatVolume*> volume = volume_.lock();
        if (!volume) return DOS_NOT_READY;
        return (*volume)->read_at(file_, offset, out, n, got);
    }

private:
    std::weak_ptr<FatVolume*> volume_;
    FatFile file_;
};

FatVolume::~FatVolume() {
    close();
}

FatVolume::FatVolume(FatVolume&& other) noexcept {
    *this = std::move(other);
}

FatVolume& FatVolume::operator=(FatVolume&& other) noexcept {
    if (this == &other) return *this;
    close();
    source_ = std::move(other.source_);
    memory_ = std::exchange(other.memory_, nullptr);
    self_ = std::move(other.self_);
    if (self_) *self_ = this;
    geo_ = other.geo_;
    free_known_ = other.free_known_;
    free_bytes_ = other.free_bytes_;
    subdirectories_ = std::move(other.subdirectories_);
    other.close();
    return *this;
}

void FatVolume::close() {
    source_.reset();
    memory_ = nullptr;
    self_.reset();
    geo_ = FatGeometry{};
    free_known_ = false;
    free_bytes_ = 0;
    subdirectories_.clear();
}

std::size_t FatVolume::ChildNameHash::operator()(const ChildName& c) const {
    return std::hash<std::string>{}(c.key) ^ (std::size_t{c.parent} * 0x9E3779B97F4A7C15ull);
}

const std::vector<uint8_t>& FatVolume::image() const {
    static const std::vector<uint8_t> none;
    return memory_ ? memory_->bytes() : none;
}

int FatVolume::open(const std::string& path, bool want_write) {
    close();
    std::unique_ptr<SectorSource> source;
    const int status = open_image_file(path, want_write, source);
    if (status != DOS_OK) return status;
    return open_source(source);
}

int FatVolume::open_memory(std::vector<uint8_t> image, bool want_write) {
    close();
    auto memory = std::make_unique<MemorySource>(std::move(image), want_write);
    const MemorySource* buffer = memory.get();
    std::unique_ptr<SectorSource> source = std::move(memory);
    const int status = open_source(source);
    if (status == DOS_OK) memory_ = buffer;
    return status;
}

// Nothing read while finding the volume is kept: the first listing reads the image as it is
// then.
int FatVolume::open_source(std::unique_ptr<SectorSource>& source) {
    close();
    const int status = find_volume(source);
    if (source) source->forget();
    if (status != DOS_OK) {
        close();
        return status;
    }
    source_->forget();
    self_ = std::make_shared<FatVolume*>(this);
    return DOS_OK;
}

// Finds the volume: sector 0 when it is a FAT boot sector, else the first FAT partition of
// a partition table there. The image becomes the volume's source only when it holds one.
int FatVolume::find_volume(std::unique_ptr<SectorSource>& image) {
    uint8_t sector[BOOT_SECTOR_BYTES];
    int status = image->read(0, sector, sizeof sector);
    if (status != DOS_OK) return status;

    FatGeometry g;
    if (parse_boot_sector(sector, g)) {
        geo_ = g;
        source_ = std::move(image);
        return DOS_OK;
    }
    if (sector[MBR_SIGNATURE] != 0x55 || sector[MBR_SIGNATURE + 1] != 0xAA)
        return DOS_UNKNOWN_MEDIA;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* entry = sector + MBR_PARTITIONS + i * MBR_ENTRY_BYTES;
        const uint64_t first = common::le32(entry + MBR_FIRST_SECTOR);
        if (!is_fat_partition_type(entry[MBR_TYPE]) || first == 0) continue;
        const uint64_t offset = first * MBR_SECTOR_BYTES;
        const uint64_t count = common::le32(entry + MBR_SECTOR_COUNT);
        uint8_t boot[BOOT_SECTOR_BYTES];
        status = image->read(offset, boot, sizeof boot);
        if (status != DOS_OK) return status;
        if (!parse_boot_sector(boot, g)) return DOS_UNKNOWN_MEDIA;
        g.volume_offset = offset;
        geo_ = g;
        // A sector count of 0 leaves the partition running to the end of the image.
        source_ = std::make_unique<PartitionSource>(std::move(image), offset,
                                                    count == 0 ? UINT64_MAX
                                                               : count * MBR_SECTOR_BYTES);
        return DOS_OK;
    }
    return DOS_UNKNOWN_MEDIA;
}

int FatVolume::read_sectors(uint64_t sector, uint32_t count, uint8_t* out) {
    const uint64_t bps = geo_.bytes_per_sector;
    return source_->read(sector * bps, out, std::size_t{count} * bps);
}

int FatVolume::write_sector(uint64_t sector, const uint8_t* data) {
    const uint64_t bps = geo_.bytes_per_sector;
    return source_->write(sector * bps, data, bps);
}

// FAT12 entries are 12 bits, two to three bytes, little-endian: an even cluster takes the
// low 12 bits of its two bytes, an odd one the high 12; they may straddle a sector.
int FatVolume::fat_entry(uint32_t cluster, uint32_t& value) {
    const uint32_t bps = geo_.bytes_per_sector;
    uint64_t offset;
    std::size_t width;
    switch (geo_.type) {
        case FatType::fat12:
            offset = uint64_t{cluster} + cluster / 2;
            width = 2;
            break;
        case FatType::fat16:
            offset = uint64_t{cluster} * 2;
            width = 2;
            break;
        default:
            offset = uint64_t{cluster} * 4;
            width = 4;
            break;
    }
    if (offset + width > uint64_t{geo_.fat_sectors} * bps) return DOS_SECTOR_NOT_FOUND;

    const uint64_t fat_start =
        uint64_t{geo_.reserved_sectors} + uint64_t{geo_.active_fat} * geo_.fat_sectors;
    uint8_t raw[4] = {};
    // An entry may straddle two sectors; the FAT's sectors lie one after the other.
    const int status = source_->read(fat_start * bps + offset, raw, width);
    if (status != DOS_OK) return status;
    switch (geo_.type) {
        case FatType::fat12:
            value = common::le16(raw);
            value = (cluster & 1) ? value >> 4 : value & 0x0FFF;
            break;
        case FatType::fat16:
            value = common::le16(raw);
            break;
        default:
            value = common::le32(raw) & 0x0FFFFFFF;
            break;
    }
    return DOS_OK;
}

// The cluster after `cluster`, or `end` at an end-of-chain mark. Free, reserved and bad
// marks, and numbers past the last cluster, are a broken chain.
int FatVolume::next_cluster(uint32_t cluster, uint32_t& next, bool& end) {
    uint32_t value = 0;
    const int status = fat_entry(cluster, value);
    if (status != DOS_OK) return status;
    const uint32_t end_mark = geo_.type == FatType::fat12   ? 0x0FF8
                              : geo_.type == FatType::fat16 ? 0xFFF8
                                                            : 0x0FFFFFF8;
    end = value >= end_mark;
    if (end) return DOS_OK;
    if (value < 2 || value > geo_.cluster_count + 1) return DOS_SECTOR_NOT_FOUND;
    next = value;
    return DOS_OK;
}

// Calls visit(entry, sector, offset in sector) for each 32-byte slot of a directory in order
// (cluster 0: the root), until visit returns false or after the end mark (0x00) is visited.
// Sectors are read one at a time, so a damaged tail does not hide the entries before it.
template <typename Visit>
int FatVolume::scan_directory(uint32_t first_cluster, Visit&& visit) {
    const uint32_t bps = geo_.bytes_per_sector;
    std::vector<uint8_t> buffer(bps);
    bool stop = false;
    auto scan_sector = [&](uint64_t sector) {
        const int status = read_sectors(sector, 1, buffer.data());
        if (status != DOS_OK) return status;
        for (uint32_t off = 0; off + DIR_ENTRY_BYTES <= bps && !stop; off += DIR_ENTRY_BYTES) {
            const uint8_t* entry = buffer.data() + off;
            if (!visit(entry, sector, off) || entry[0] == DIR_END) stop = true;
        }
        return DOS_OK;
    };

    if (first_cluster == 0 && geo_.type != FatType::fat32) {
        const uint64_t root =
            uint64_t{geo_.reserved_sectors} + uint64_t{geo_.fat_count} * geo_.fat_sectors;
        for (uint32_t i = 0; i < geo_.root_sectors && !stop; ++i) {
            const int status = scan_sector(root + i);
            if (status != DOS_OK) return status;
        }
        return DOS_OK;
    }

    uint32_t cluster = first_cluster == 0 ? geo_.root_cluster : first_cluster;
    if (cluster < 2 || cluster > geo_.cluster_count + 1) return DOS_SECTOR_NOT_FOUND;
    const uint64_t cluster_bytes = geo_.cluster_bytes();
    const uint64_t limit = std::min<uint64_t>(
        geo_.cluster_count, (MAX_DIRECTORY_BYTES + cluster_bytes - 1) / cluster_bytes);
    for (uint64_t visited = 0;; ++visited) {
        if (visited >= limit) return DOS_READ_FAULT;  // a loop, or longer than FAT allows
        const uint64_t first =
            geo_.first_data_sector + uint64_t{cluster - 2} * geo_.sectors_per_cluster;
        for (uint32_t i = 0; i < geo_.sectors_per_cluster && !stop; ++i) {
            const int status = scan_sector(first + i);
            if (status != DOS_OK) return status;
        }
        if (stop) return DOS_OK;
        bool end = false;
        const int status = next_cluster(cluster, cluster, end);
        if (status != DOS_OK) return status;
        if (end) return DOS_OK;
    }
}

int FatVolume::find_entry(uint32_t dir_cluster, std::string_view name, DosDirEntry& found) {
    bool matched = false;
    const int status = scan_directory(dir_cluster, [&](const uint8_t* e, uint64_t, uint32_t) {
        DosDirEntry entry;
        if (decode_entry(e, geo_.type, entry) && common::same_in_dos_case(entry.name, name)) {
            found = std::move(entry);
            matched = true;
            return false;
        }
        return true;
    });
    if (status != DOS_OK) return status;
    return matched ? DOS_OK : DOS_NOT_FOUND;
}

int FatVolume::find_directory(std::string_view dos_path, uint32_t& cluster) {
    cluster = 0;
    for (std::string_view part : path_components(dos_path)) {
        if (auto known = subdirectories_.find(ChildName{cluster, common::dos_case_key(part)});
            known != subdirectories_.end()) {
            cluster = known->second;
            continue;
        }
        DosDirEntry entry;
        const int status = find_entry(cluster, part, entry);
        if (status != DOS_OK) return status;
        if (!(entry.attributes & DOS_ATTR_DIRECTORY)) return DOS_NOT_FOUND;
        // Only ".." may name the root by cluster 0; any other directory there is damage that
        // would make the tree contain itself.
        if (entry.first_cluster == 0 && entry.name != "..") return DOS_SECTOR_NOT_FOUND;
        cluster = entry.first_cluster;
    }
    return DOS_OK;
}

int FatVolume::list_directory(std::string_view dos_path, std::vector<DosDirEntry>& entries) {
    entries.clear();
    if (!is_open()) return DOS_NOT_READY;
    uint32_t cluster = 0;
    const int status = find_directory(dos_path, cluster);
    if (status != DOS_OK) return status;
    VfatNameCollector long_names;
    entries.reserve(last_listing_size_);
    const int scanned = scan_directory(cluster, [&](const uint8_t* e, uint64_t, uint32_t) {
        if (e[0] != DIR_END && e[0] != DIR_DELETED && is_long_name_piece(e)) {
            long_names.piece(e);
            return true;
        }
        DosDirEntry entry;
        if (!decode_entry(e, geo_.type, entry)) {
            long_names.reset();
            return true;
        }
        // Kept where the short name loses more of it than its case, as on host directories.
        const std::optional<std::string> long_name = long_names.name_of(e);
        if (long_name) entry.long_name = long_name_lost(*long_name, entry.name);
        // Remembered only when no earlier entry has its name: a lookup of the name finds that.
        if ((entry.attributes & DOS_ATTR_DIRECTORY) && entry.first_cluster != 0 &&
            entry.name != "." && entry.name != ".." &&
            std::none_of(entries.begin(), entries.end(), [&](const DosDirEntry& earlier) {
                return common::same_in_dos_case(earlier.name, entry.name);
            }))
            subdirectories_.try_emplace(ChildName{cluster, common::dos_case_key(entry.name)},
                                        entry.first_cluster);
        entries.push_back(std::move(entry));
        return true;
    });
    last_listing_size_ = entries.size();
    return scanned;
}

int FatVolume::read_label(VolumeLabelInfo& label) {
    label = VolumeLabelInfo{};
    if (!is_open()) return DOS_NOT_READY;
    return scan_directory(0, [&](const uint8_t* e, uint64_t, uint32_t) {
        if (e[0] == DIR_END || e[0] == DIR_DELETED || is_long_name_piece(e)) return true;
        if (!(e[DIR_ATTRIBUTES] & DOS_ATTR_LABEL)) return true;
        label.present = true;
        label.name.assign(reinterpret_cast<const char*>(e), DIR_NAME_BYTES);
        if (e[0] == DIR_E5_STANDIN) label.name[0] = static_cast<char>(DIR_DELETED);
        label.date = common::le16(e + DIR_DATE);
        label.time = common::le16(e + DIR_TIME);
        return false;
    });
}

// The FAT is read in large pieces rather than entry by entry (a walk of the whole table is
// most of the cost of a big volume's free space). Entries past the end of the table's
// sectors are an error, as reading them one by one finds.
int FatVolume::count_free_clusters(uint64_t& free_clusters) {
    constexpr uint32_t PIECE_ENTRIES = 8192;  // even, so a FAT12 piece starts on a byte
    const uint64_t fat_bytes = uint64_t{geo_.fat_sectors} * geo_.bytes_per_sector;
    const uint64_t fat_start =
        (uint64_t{geo_.reserved_sectors} + uint64_t{geo_.active_fat} * geo_.fat_sectors) *
        geo_.bytes_per_sector;
    // The bytes that entries [first, first + n) lie in.
    auto byte_span = [&](uint64_t first, uint64_t n, uint64_t& offset, uint64_t& length) {
        switch (geo_.type) {
            case FatType::fat12:
                offset = first * 3 / 2;
                length = (first + n) * 3 / 2 + ((first + n) & 1 ? 1 : 0) - offset;
                break;
            case FatType::fat16:
                offset = first * 2;
                length = n * 2;
                break;
            default:
                offset = first * 4;
                length = n * 4;
                break;
        }
    };
    std::vector<uint8_t> piece;
    const uint64_t last = uint64_t{geo_.cluster_count} + 1;
    for (uint64_t first = 2; first <= last;) {
        uint64_t n = std::min<uint64_t>(PIECE_ENTRIES - first % PIECE_ENTRIES, last + 1 - first);
        uint64_t offset = 0, length = 0;
        byte_span(first, n, offset, length);
        // Past the table's end: count the entries that fit, then fail at the first that does not.
        while (n > 0 && offset + length > fat_bytes) byte_span(first, --n, offset, length);
        if (n == 0) return DOS_SECTOR_NOT_FOUND;
        piece.resize(length);
        const int status = source_->read(fat_start + offset, piece.data(), length);
        if (status != DOS_OK) return status;
        // One loop for each width, so that the wide ones count many entries at a time.
        const uint8_t* bytes = piece.data();
        switch (geo_.type) {
            case FatType::fat12:
                for (uint64_t i = 0; i < n; ++i) {
                    const uint64_t cluster = first + i;
                    const uint32_t pair = common::le16(bytes + (cluster * 3 / 2 - offset));
                    free_clusters += ((cluster & 1) ? pair >> 4 : pair & 0x0FFF) == 0;
                }
                break;
            case FatType::fat16: {
                // Four entries at a time: an entry is free when both its bytes are 0, whichever
                // order they are in. Each entry's low 15 bits plus 0x7FFF reach bit 15 unless
                // they are all 0, and no sum carries into the next entry.
                uint64_t i = 0;
                for (; i + 4 <= n; i += 4) {
                    uint64_t four;
                    std::memcpy(&four, bytes + i * 2, sizeof four);
                    constexpr uint64_t LOW = 0x7FFF7FFF7FFF7FFFull;
                    const uint64_t used = ((four & LOW) + LOW) | four;
                    // The four flags (bits 15, 31, 47, 63) summed into the top 16 bits.
                    free_clusters += (((~used & ~LOW) >> 15) * 0x0001000100010001ull) >> 48;
                }
                for (; i < n; ++i) free_clusters += common::le16(bytes + i * 2) == 0;
                break;
            }
            default:
                for (uint64_t i = 0; i < n; ++i)
                    free_clusters += (common::le32(bytes + i * 4) & 0x0FFFFFFF) == 0;
                break;
        }
        first += n;
    }
    return DOS_OK;
}

int FatVolume::free_bytes(uint64_t& bytes) {
    bytes = 0;
    if (!is_open()) return DOS_NOT_READY;
    if (!free_known_) {
        uint64_t free_clusters = 0;
        const int status = count_free_clusters(free_clusters);
        if (status != DOS_OK) return status;
        free_bytes_ = free_clusters * geo_.cluster_bytes();
        free_known_ = true;
    }
    bytes = free_bytes_;
    return DOS_OK;
}

uint64_t FatVolume::total_bytes() const {
    return uint64_t{geo_.cluster_count} * geo_.cluster_bytes();
}

int FatVolume::space(DriveSpace& space) {
    space.total_bytes = total_bytes();
    return free_bytes(space.free_bytes);
}

int FatVolume::read_file(std::string_view dos_path, std::vector<uint8_t>& data,
                         std::size_t max_bytes) {
    data.clear();
    FatFile file;
    int status = find_file(dos_path, file);
    if (status != DOS_OK) return status;
    data.resize(std::min<std::size_t>(file.size, max_bytes));
    std::size_t got = 0;
    status = read_at(file, 0, data.data(), data.size(), got);
    data.resize(got);
    return status;
}

int FatVolume::open_file(std::string_view dos_path, std::unique_ptr<VolumeFile>& file) {
    file.reset();
    FatFile found;
    const int status = find_file(dos_path, found);
    if (status == DOS_OK) file = std::make_unique<OpenFile>(self_, found);
    return status;
}

int FatVolume::find_file(std::string_view dos_path, FatFile& file) {
    file = FatFile{};
    if (!is_open()) return DOS_NOT_READY;
    std::vector<std::string_view> parts = path_components(dos_path);
    if (parts.empty()) return DOS_NOT_FOUND;
    const std::string_view name = parts.back();
    const std::string_view directory = dos_path.substr(0, name.data() - dos_path.data());

    uint32_t dir_cluster = 0;
    int status = find_directory(directory, dir_cluster);
    if (status != DOS_OK) return status;
    DosDirEntry entry;
    status = find_entry(dir_cluster, name, entry);
    if (status != DOS_OK) return status;
    if (entry.attributes & DOS_ATTR_DIRECTORY) return DOS_NOT_FOUND;
    file.first_cluster = entry.first_cluster;
    file.size = entry.size;
    return DOS_OK;
}

int FatVolume::read_at(FatFile& file, uint64_t offset, uint8_t* out, std::size_t n,
                       std::size_t& got) {
    got = 0;
    if (!is_open()) return DOS_NOT_READY;
    if (offset >= file.size || n == 0) return DOS_OK;
    n = static_cast<std::size_t>(std::min<uint64_t>(n, file.size - offset));
    if (file.first_cluster < 2 || file.first_cluster > geo_.cluster_count + 1)
        return DOS_SECTOR_NOT_FOUND;
    const uint64_t cluster_bytes = geo_.cluster_bytes();
    const uint64_t wanted = offset / cluster_bytes;
    if (file.cluster == 0 || wanted < file.cluster_index) {
        file.cluster = file.first_cluster;
        file.cluster_index = 0;
    }
    // Steps on to the next cluster of the chain; false when there is none (or a failure).
    int status = DOS_OK;
    auto step = [&]() {
        if (file.cluster_index + 1 >= geo_.cluster_count) {  // longer than the disk: a loop
            status = DOS_READ_FAULT;
            return false;
        }
        bool end = false;
        uint32_t next = 0;
        status = next_cluster(file.cluster, next, end);
        if (status != DOS_OK || end) return false;
        file.cluster = next;
        ++file.cluster_index;
        return true;
    };
    while (file.cluster_index < wanted)
        if (!step()) return status;
    for (;;) {
        const uint64_t within = (offset + got) % cluster_bytes;
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<uint64_t>(n - got, cluster_bytes - within));
        const uint64_t sector =
            geo_.first_data_sector + uint64_t{file.cluster - 2} * geo_.sectors_per_cluster;
        status = source_->read(sector * geo_.bytes_per_sector + within, out + got, chunk);
        if (status != DOS_OK) return status;
        got += chunk;
        if (got == n || !step()) return status;
    }
}

int FatVolume::write_label(std::string_view name, uint16_t date, uint16_t time) {
    if (!is_open()) return DOS_NOT_READY;
    if (!writable()) return DOS_WRITE_PROTECT;
    if (name.size() > DIR_NAME_BYTES) return DOS_CANNOT_CREATE;
    subdirectories_.clear();  // the root is rewritten: look everything up afresh
    uint8_t label[DIR_NAME_BYTES];
    std::memset(label, ' ', sizeof label);
    std::memcpy(label, name.data(), name.size());
    if (label[0] == 0 ||
        std::all_of(label, label + sizeof label, [](uint8_t c) { return c == ' '; }))
        return DOS_CANNOT_CREATE;

    // The label entry, else the first free slot.
    bool have_label = false;
    bool have_free = false;
    uint64_t slot_sector = 0;
    uint32_t slot_offset = 0;
    int status = scan_directory(0, [&](const uint8_t* e, uint64_t sector, uint32_t offset) {
        const bool free_slot = e[0] == DIR_END || e[0] == DIR_DELETED;
        if (!free_slot && !is_long_name_piece(e) && (e[DIR_ATTRIBUTES] & DOS_ATTR_LABEL)) {
            have_label = true;
            slot_sector = sector;
            slot_offset = offset;
            return false;
        }
        if (free_slot && !have_free) {
            have_free = true;
            slot_sector = sector;
            slot_offset = offset;
        }
        return true;
    });
    if (status != DOS_OK) return status;
    if (!have_label && !have_free) return DOS_CANNOT_CREATE;

    const uint32_t bps = geo_.bytes_per_sector;
    std::vector<uint8_t> sector(bps);
    status = read_sectors(slot_sector, 1, sector.data());
    if (status != DOS_OK) return status;
    uint8_t* e = sector.data() + slot_offset;
    if (!have_label) {
        std::memset(e, 0, DIR_ENTRY_BYTES);
        e[DIR_ATTRIBUTES] = DOS_ATTR_LABEL;
    }
    std::memcpy(e, label, sizeof label);
    if (e[0] == DIR_DELETED) e[0] = DIR_E5_STANDIN;
    common::put_le16(e + DIR_TIME, time);
    common::put_le16(e + DIR_DATE, date);
    status = write_sector(slot_sector, sector.data());
    if (status != DOS_OK) return status;

    // The boot sector's copy of the name, where it has the field.
    std::vector<uint8_t> boot(bps);
    status = read_sectors(0, 1, boot.data());
    if (status != DOS_OK) return status;
    const bool fat32 = geo_.type == FatType::fat32;
    const std::size_t signature_at = fat32 ? BS_BOOT_SIGNATURE_32 : BS_BOOT_SIGNATURE_16;
    const std::size_t label_at = fat32 ? BS_LABEL_32 : BS_LABEL_16;
    if (boot[signature_at] != EXTENDED_BOOT_SIGNATURE) return DOS_OK;

    std::vector<uint8_t> backup;
    const uint32_t backup_sector = fat32 ? common::le16(boot.data() + BPB_BACKUP_BOOT_32) : 0;
    if (backup_sector != 0 && backup_sector < geo_.reserved_sectors) {
        backup.resize(bps);
        status = read_sectors(backup_sector, 1, backup.data());
        // Only a true copy is kept in step; anything else there is left alone.
        if (status != DOS_OK ||
            !std::equal(boot.begin() + BPB_BYTES_PER_SECTOR, boot.begin() + BPB_END_32,
                        backup.begin() + BPB_BYTES_PER_SECTOR))
            backup.clear();
    }
    std::memcpy(boot.data() + label_at, label, sizeof label);
    status = write_sector(0, boot.data());
    if (status != DOS_OK) return status;
    if (!backup.empty()) {
        std::memcpy(backup.data() + label_at, label, sizeof label);
        status = write_sector(backup_sector, backup.data());
    }
    return status;
}

int mount_fat_volume(std::unique_ptr<SectorSource>& source, std::unique_ptr<Volume>& volume) {
    auto fat = std::make_unique<FatVolume>();
    const int status = fat->open_source(source);
    if (status == DOS_OK) volume = std::move(fat);
    return status;
}

}  // namespace platform
