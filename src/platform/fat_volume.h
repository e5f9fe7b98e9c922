// Our own reader of FAT12, FAT16 and FAT32 volumes on a sector source (an image file, a block
// device, a buffer, or what a container unpacks), and the volume label writer: the volume of
// a drive that is a FAT disk image.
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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/sector_source.h"
#include "platform/volume.h"

namespace platform {

enum class FatType { fat12, fat16, fat32 };

// The layout the boot sector describes, in sectors of `bytes_per_sector` from the start of
// the volume (which is `volume_offset` bytes into the image: the partition's start).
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

// Where a file of the volume is, and where the last read of it got to: reads in order follow
// the chain once instead of from its start each time.
struct FatFile {
    uint32_t first_cluster = 0;
    uint32_t size = 0;
    uint32_t cluster = 0;
    uint64_t cluster_index = 0;
};

// An open volume. Owns its sector source; moving hands it over, with the files opened on it.
class FatVolume : public Volume {
public:
    FatVolume() = default;
    ~FatVolume() override;
    FatVolume(FatVolume&& other) noexcept;
    FatVolume& operator=(FatVolume&& other) noexcept;
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    // Opens an image file or block device (open_image_file: writable when asked for and the
    // host allows it, else label writes fail with DOS_WRITE_PROTECT).
    int open(const std::string& path, bool want_write);
    // Opens a volume held in memory; writes change the buffer (see image()).
    int open_memory(std::vector<uint8_t> image, bool want_write);
    // Opens the volume on a source: at its sector 0, else in the first FAT partition of a
    // partition table there. Takes the source only when it holds a volume.
    int open_source(std::unique_ptr<SectorSource>& source);
    void close();

    bool is_open() const { return source_ != nullptr; }
    bool writable() const { return source_ && source_->writable(); }
    const FatGeometry& geometry() const { return geo_; }
    // The buffer of a volume opened with open_memory.
    const std::vector<uint8_t>& image() const;

    // The entries of one directory ("" or "\" for the root, "\DOCS\OLD" below it; "/" also
    // separates, names match without regard to ASCII case), in directory order. Deleted and
    // long-name entries and volume labels are left out; "." and ".." are kept, as DOS returns
    // them. On a failure `entries` holds what was read before it.
    int list_directory(std::string_view dos_path, std::vector<DosDirEntry>& entries) override;

    // The label entry of the root directory (DOS looks nowhere else).
    int read_label(VolumeLabelInfo& label) override;

    // Free clusters counted in the FAT (never taken from the FAT32 FSInfo hint), and all data
    // clusters, times the cluster size.
    int free_bytes(uint64_t& bytes);
    uint64_t total_bytes() const;
    int space(DriveSpace& space) override;

    // At most `max_bytes` of a file's contents. A chain that ends before the file's size gives
    // what it holds, as DOS reads would; on a failure `data` holds what was read before it.
    int read_file(std::string_view dos_path, std::vector<uint8_t>& data, std::size_t max_bytes);

    // A file (not a directory) for reads at any position: less than asked at the file's size
    // or where its chain ends early (as DOS reads would). Its reads answer DOS_NOT_READY once
    // the volume is closed.
    int open_file(std::string_view dos_path, std::unique_ptr<VolumeFile>& file) override;

    // Renames the root's label entry, or creates one in the first free root slot (the FAT32
    // root is not extended: DOS_CANNOT_CREATE when it is full, as for a full FAT12/16 root),
    // stamped with `date` and `time`; then puts the name into the boot sector's label field
    // when the boot sector has one (extended boot signature 0x29), and into the FAT32 backup
    // boot sector when that is a copy. `name` is blank-padded to 11 bytes; a longer name, an
    // all-blank one or one starting with a NUL byte is refused with DOS_CANNOT_CREATE.
    int write_label(std::string_view name, uint16_t date, uint16_t time) override;

    bool dos_names() const override { return true; }

  private:
    class OpenFile;
    int find_volume(std::unique_ptr<SectorSource>& image);
    int read_sectors(uint64_t sector, uint32_t count, uint8_t* out);
    int write_sector(uint64_t sector, const uint8_t* data);
    int fat_entry(uint32_t cluster, uint32_t& value);
    int count_free_clusters(uint64_t& free_clusters);
    int next_cluster(uint32_t cluster, uint32_t& next, bool& end);
    template <typename Visit>
    int scan_directory(uint32_t first_cluster, Visit&& visit);
    int find_directory(std::string_view dos_path, uint32_t& cluster);
    int find_entry(uint32_t dir_cluster, std::string_view name, DosDirEntry& found);
    int find_file(std::string_view dos_path, FatFile& file);
    int read_at(FatFile& file, uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got);

    // The volume's own bytes: the image, or the partition of it that holds the volume.
    std::unique_ptr<SectorSource> source_;
    const MemorySource* memory_ = nullptr;  // the whole buffer of open_memory
    // Where the files opened on the volume find it; dropped when it closes.
    std::shared_ptr<FatVolume*> self_;
    FatGeometry geo_;
    bool free_known_ = false;
    uint64_t free_bytes_ = 0;

    // The subdirectories met while listing, by parent cluster and dos_case_key of the name, so a
    // walk finds each directory it lists without scanning its parents again. Only a name's
    // first entry in its parent is kept, and only when it is a directory with a cluster: a
    // lookup then finds exactly what the scan would, and anything else is scanned for.
    struct ChildName {
        uint32_t parent;
        std::string key;
        bool operator==(const ChildName&) const = default;
    };
    struct ChildNameHash {
        std::size_t operator()(const ChildName& c) const;
    };
    std::unordered_map<ChildName, uint32_t, ChildNameHash> subdirectories_;
    // The size of the last directory listed: room made for the next one at once, as the
    // directories of one disk tend to be alike.
    std::size_t last_listing_size_ = 0;
};

// The FAT kind of volume_kinds.h: open_source, the volume handed out as a Volume.
int mount_fat_volume(std::unique_ptr<SectorSource>& source, std::unique_ptr<Volume>& volume);

}  // namespace platform
