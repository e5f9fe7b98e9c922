// DOS drives on Linux. DKLDRIVES maps drive letters to sources, for example
//   DKLDRIVES='A=~/floppies/*.img,B=/dev/sdb,D=/srv/archive,E=one.img;two.img'
// A source is an image file or block device (its volume found by its contents,
// volume_kinds.h: a FAT volume, read by our FAT reader), a host directory (host_volume.h:
// shown as DOS would show it, no label), or a queue of images (a glob pattern or a
// ';'-separated list), which moves on to its next image at every "insert the next disk"
// moment but the first and is empty (not ready) past its last. A path that exists is taken
// as it stands before it is tried as a pattern, so "/srv/dir [x]" names itself.
//
// An unmapped letter is a drive that does not exist, except the current drive C:, which is
// the current directory. Names without a drive letter are host paths.
//
// Every call returns a status of dos_errors.h; DRIVE_ABSENT for a letter that names nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/host_directory.h"
#include "platform/volume.h"

namespace platform {

constexpr int DRIVE_ABSENT = -10;  // DOS answers 0xFFFF from the free-space query
constexpr char CURRENT_DRIVE = 'C';

// The host paths a glob pattern matches, sorted; none when it matches nothing.
std::vector<std::string> glob_paths(const std::string& pattern);

// Reads DKLDRIVES again and forgets every open volume and queue position.
void reset_drives();

// Maps `letter` to one source taken literally (a FAT image, a block device or a host
// directory, whatever characters its path holds), in place of what DKLDRIVES says for it,
// until the next reset_drives.
void map_drive(char letter, const std::string& path);

// The drive a DOS path names: its letter when it starts with "X:", else the current drive.
char drive_of(std::string_view dos_path);

// The host directory behind a drive letter: a drive mapped to a directory, or the current
// directory for the unmapped current drive. None for an image, a device, a queue or a letter
// that names nothing.
std::optional<std::string> drive_host_directory(char letter);

// Disk reset: the next call reads the medium afresh. A queue with no image left expands its
// patterns again, so that an image copied there since is found.
void drive_reset(char letter);

// The "insert the next disk" moment: a queue stays on the disk in it at its first such
// moment and moves on to its next image at every later one, so a damaged image is passed at
// the next moment whatever happened to it; other drives just reset. A queue's patterns are
// expanded again at each such moment: images copied in since are queued in name order among
// those not yet passed.
void drive_next_disk(char letter);

// What went wrong with a drive's mapping, such as a pattern that matches nothing; empty when
// nothing did.
std::string drive_mapping_problem(char letter);

int drive_space(char letter, DriveSpace& space);

// A DOS directory search: the entries of the directory of `spec` (such as "A:\DOCS\*.*")
// whose names match its last part with DOS wildcards. Hidden, system and directory entries
// come only when `attributes` asks for them, the label only when it is exactly the label bit.
int drive_find(std::string_view spec, uint8_t attributes, std::vector<DosDirEntry>& found);

// drive_find with the entries left where the drive keeps them: `found.entries` point into what
// `found.holder` keeps alive, so that a walk reads a directory without a copy of each entry.
int drive_search(std::string_view spec, uint8_t attributes, SharedListing& found);

// Open for the length of one walk of a tree: the drive layer keeps the listing of the
// directory searched last, so that the searches a walk makes in one directory (its files, then
// its subdirectories) read it once, and host directories are listed once for the whole walk
// (HostListingScope). A search with a plain name (no wildcards) still looks it up. Scopes nest;
// a drive's reset drops what is kept.
struct DriveListingScope {
    DriveListingScope();
    ~DriveListingScope();
    DriveListingScope(const DriveListingScope&) = delete;
    DriveListingScope& operator=(const DriveListingScope&) = delete;

  private:
    HostListingScope host_listings_;
};

int drive_read_label(char letter, VolumeLabelInfo& label);
// Whether the names on the disk in a drive are DOS's own (Volume::dos_names); false when the
// drive cannot be read.
bool drive_dos_names(char letter);
int drive_write_label(char letter, std::string_view name, uint16_t date, uint16_t time);

// At most `max_bytes` of a file named by a DOS path on a drive.
int drive_read_file(std::string_view dos_path, std::vector<uint8_t>& data, std::size_t max_bytes);

// A file of a drive opened for reads at any position, so that a reader takes the bytes it
// needs and never the whole file. Closes itself.
class DriveFile {
public:
    DriveFile() = default;
    DriveFile(DriveFile&& other) noexcept { *this = std::move(other); }
    DriveFile& operator=(DriveFile&& other) noexcept;
    void close();
    bool is_open() const { return file_ != nullptr; }
    uint64_t size = 0;  // as the file's directory entry gives it

private:
    friend int drive_open_file(std::string_view dos_path, DriveFile& file);
    friend int drive_read_at(DriveFile& file, uint64_t offset, uint8_t* out, std::size_t n,
                             std::size_t& got);
    std::unique_ptr<VolumeFile> file_;
};
int drive_open_file(std::string_view dos_path, DriveFile& file);
// Up to `n` bytes from `offset`; `got` says how many (fewer at the end of the file, or where a
// FAT chain ends early; on a failure, what was read before it). A file of an image answers
// DOS_NOT_READY once its drive has been reset or moved on to its next disk.
int drive_read_at(DriveFile& file, uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got);

}  // namespace platform
