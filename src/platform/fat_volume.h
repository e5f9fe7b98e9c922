// Our own reader of FAT12, FAT16 and FAT32 volumes in an image file, a block device or a
// buffer, and the volume label writer: the lowest piece of a drive that is a disk image.
//
// Every operation returns a status from dos_errors.h: DOS_OK, a DOS critical-error code, or
// DOS_NOT_FOUND / DOS_CANNOT_CREATE for refusals DOS gives without a critical error:
//   DOS_NOT_READY         the image cannot be opened (missing, not a file or block device)
//   DOS_UNKNOWN_MEDIA     no valid boot sector (at sector 0 nor in the first FAT partition)
//   DOS_SECTOR_NOT_FOUND  a read outside the image or partition, or a cluster number outside
//                         the volume (a broken FAT chain or directory entry)
//   DOS_READ_FAULT        the host read failed, or a chain never ends (a loop in the FAT, a
//                         directory longer than FAT allows)
//   DOS_WRITE_PROTECT     a write to a volume not opened for writing or not writable
//   DOS_WRITE_FAULT       the host write failed
// Images are hostile: every read is bounded by the image, every chain by the volume's size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"

namespace platform {

// DOS attribute bits of a directory entry.
constexpr uint8_t DOS_ATTR_READ_ONLY = 0x01;
constexpr uint8_t DOS_ATTR_HIDDEN = 0x02;
constexpr uint8_t DOS_ATTR_SYSTEM = 0x04;
constexpr uint8_t DOS_ATTR_LABEL = 0x08;
constexpr uint8_t DOS_ATTR_DIRECTORY = 0x10;
constexpr uint8_t DOS_ATTR_ARCHIVE = 0x20;

// One entry as a DOS directory search returns it.
struct DosDirEntry {
    std::string name;  // "NAME.EXT" or "NAME" as stored (CP437 bytes), "." and ".." kept
    uint8_t attributes = 0;
    uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
    uint16_t time = 0;  // packed: hour << 11 | minute << 5 | second / 2
    uint32_t size = 0;
    uint32_t first_cluster = 0;  // 0 for an empty file; a ".." entry of 0 means the root
};

// The volume label entry of the root directory, as the FCB label search finds it.
struct VolumeLabelInfo {
    bool present = false;
    std::string name;  // the 11 stored bytes, blank-padded (a leading 0x05 read as 0xE5)
    uint16_t date = 0;
    uint16_t time = 0;
};

enum class FatType { fat12, fat16, fat32 };

// The layout the boot sector describes, in sectors of `bytes_per_sector` from the start of
// the volume (which is `volume_offset` bytes into the image).
struct FatGeometry {
    FatType type = FatType::fat12;
    uint64_t volume_offset = 0;
    uint32_t bytes_per_sector = 0;
    uint32_t sectors_per_cluster = 0;
    uint32_t reserved_sectors = 0;
    uint32_t fat_count = 0;
    uint32_t fat_sectors = 0;   // sectors of one FAT
    uint32_t active_fat = 0;    // the copy that is read (FAT32 may mirror none)
    uint32_t root_entries = 0;  // FAT12/16 fixed root directory
    uint32_t root_sectors = 0;  // FAT12/16
    uint32_t root_cluster = 0;  // FAT32
    uint32_t total_sectors = 0;
    uint32_t first_data_sector = 0;
    uint32_t cluster_count = 0;  // data clusters, numbered 2 .. cluster_count + 1
    uint32_t cluster_bytes() const { return bytes_per_sector * sectors_per_cluster; }
};

// A file of a volume, opened for reads at any position.
struct FatFile {
    uint32_t first_cluster = 0;
    uint32_t size = 0;
    // The cluster the last read reached and its place in the chain: reads in order follow
    // the chain once instead of from its start each time.
    uint32_t cluster = 0;
    uint64_t cluster_index = 0;
};

// An open volume. Owns its file descriptor (or buffer); moving hands it over.
class FatVolume {
public:
    FatVolume() = default;
    ~FatVolume();
    FatVolume(FatVolume&& other) noexcept;
    FatVolume& operator=(FatVolume&& other) noexcept;
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    // Opens an image file or block device. With `want_write` it is opened for writing when the
    // host allows it; otherwise (or when the host refuses) it is opened read-only and label
    // writes fail with DOS_WRITE_PROTECT.
    int open(const std::string& path, bool want_write);
    // Opens a volume held in memory; writes change the buffer (see image()).
    int open_memory(std::vector<uint8_t> image, bool want_write);
    void close();

    bool is_open() const { return fd_ >= 0 || in_memory_; }
    bool writable() const { return writable_; }
    const FatGeometry& geometry() const { return geo_; }
    // The buffer of a volume opened with open_memory.
    const std::vector<uint8_t>& image() const { return memory_; }

    // The entries of one directory ("" or "\" for the root, "\DOCS\OLD" below it; "/" also
    // separates, names match without regard to ASCII case), in directory order. Deleted and
    // long-name entries and volume labels are left out; "." and ".." are kept, as DOS returns
    // them. On a failure `entries` holds what was read before it.
    int list_directory(std::string_view dos_path, std::vector<DosDirEntry>& entries);

    // The label entry of the root directory (DOS looks nowhere else).
    int read_label(VolumeLabelInfo& label);

    // Free clusters counted in the FAT (never taken from the FAT32 FSInfo hint), and all data
    // clusters, times the cluster size.
    int free_bytes(uint64_t& bytes);
    uint64_t total_bytes() const;

    // At most `max_bytes` of a file's contents. A chain that ends before the file's size gives
    // what it holds, as DOS reads would; on a failure `data` holds what was read before it.
    int read_file(std::string_view dos_path, std::vector<uint8_t>& data, std::size_t max_bytes);

    // Finds a file (not a directory) for read_at.
    int open_file(std::string_view dos_path, FatFile& file);
    // Up to `n` bytes of the file from `offset` into `out`; `got` says how many. Less than
    // asked at the file's size or where its chain ends early (as DOS reads would); on a
    // failure `got` counts what was read before it.
    int read_at(FatFile& file, uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got);

    // Renames the root's label entry, or creates one in the first free root slot (the FAT32
    // root is not extended: DOS_CANNOT_CREATE when it is full, as for a full FAT12/16 root),
    // stamped with `date` and `time`; then puts the name into the boot sector's label field
    // when the boot sector has one (extended boot signature 0x29), and into the FAT32 backup
    // boot sector when that is a copy. `name` is blank-padded to 11 bytes; a longer name, an
    // all-blank one or one starting with a NUL byte is refused with DOS_CANNOT_CREATE.
    int write_label(std::string_view name, uint16_t date, uint16_t time);

private:
    int mount();
    int find_volume();
    int read_bytes(uint64_t offset, uint8_t* out, std::size_t n);
    int read_host(uint64_t offset, uint8_t* out, std::size_t n);
    bool read_through_block(uint64_t offset, uint8_t* out, std::size_t n);
    int write_bytes(uint64_t offset, const uint8_t* data, std::size_t n);
    int read_sectors(uint64_t sector, uint32_t count, uint8_t* out);
    int write_sector(uint64_t sector, const uint8_t* data);
    int fat_entry(uint32_t cluster, uint32_t& value);
    int next_cluster(uint32_t cluster, uint32_t& next, bool& end);
    template <typename Visit>
    int scan_directory(uint32_t first_cluster, Visit&& visit);
    int find_directory(std::string_view dos_path, uint32_t& cluster);
    int find_entry(uint32_t dir_cluster, std::string_view name, DosDirEntry& found);

    int fd_ = -1;
    bool in_memory_ = false;
    bool writable_ = false;
    std::vector<uint8_t> memory_;
    uint64_t image_size_ = 0;
    uint64_t volume_end_ = 0;  // reads and writes stop here: the image or partition end
    FatGeometry geo_;
    // The aligned blocks of the image that the last small reads fell in, the least recently
    // used replaced. Directories and the FAT are read a sector at a time, in turn, and the
    // root again for every path looked up; a host read per block instead of per sector makes
    // a walk several times faster.
    struct CachedBlock {
        uint64_t offset = UINT64_MAX;
        uint64_t last_use = 0;
        bool unreadable = false;  // not read whole: its sectors are read alone
        std::vector<uint8_t> bytes;
    };
    std::array<CachedBlock, 8> blocks_;
    uint64_t block_uses_ = 0;
    void forget_blocks();
    bool free_known_ = false;
    uint64_t free_bytes_ = 0;
};

}  // namespace platform
