// What a drive holds, whatever it is made of: a FAT volume in an image or a device, a host
// directory, or any kind added later. The drive layer (drives.h) keeps the letters, queues and
// DOS attribute rules; a volume only answers for its own tree. Each kind is one class behind
// this interface, mounted through volume_kinds.h.
//
// Every call returns a status of dos_errors.h, as the drive layer passes them on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
    uint32_t first_cluster = 0;  // FAT: 0 for an empty file; a ".." entry of 0 means the root
    // The name the volume holds (in the PC code page) when `name` is an alias that loses more
    // of it than its case: a long host, Joliet or Rock Ridge name.
    std::optional<std::string> long_name;
};

// The volume label entry of the root directory, as the FCB label search finds it.
struct VolumeLabelInfo {
    bool present = false;
    std::string name;  // the 11 stored bytes, blank-padded (a leading 0x05 read as 0xE5)
    uint16_t date = 0;
    uint16_t time = 0;
    // The volume's whole name when the label shows only its start (a CD's identifier).
    std::optional<std::string> comment;
};

// A directory's entries where the volume keeps them: `entries` points into what `holder` keeps
// alive, so that a walk reads them without a copy of each.
struct SharedListing {
    std::shared_ptr<const void> holder;
    std::vector<const DosDirEntry*> entries;
};

struct DriveSpace {
    uint64_t free_bytes = 0;
    uint64_t total_bytes = 0;
};

// A file of a volume opened for reads at any position, so that a reader takes the bytes it
// needs and never the whole file.
class VolumeFile {
  public:
    virtual ~VolumeFile() = default;
    // As the file's directory entry gives it.
    virtual uint64_t size() const = 0;
    // Up to `n` bytes from `offset`; `got` says how many (fewer at the end of the file, or
    // where the volume holds less than the entry says; on a failure, what was read before it).
    virtual int read_at(uint64_t offset, uint8_t* out, std::size_t n, std::size_t& got) = 0;
};

class Volume {
  public:
    virtual ~Volume() = default;

    // The entries of one directory ("" or "\" for the root, "\DOCS\OLD" below it; "/" also
    // separates), in the volume's order, "." and ".." as DOS shows them, no label. On a
    // failure `entries` holds what was read before it.
    virtual int list_directory(std::string_view dos_dir, std::vector<DosDirEntry>& entries) = 0;

    // What list_directory gives, shared. This one lists into a buffer of its own; a kind that
    // keeps its listings lends them.
    virtual int share_directory(std::string_view dos_dir, SharedListing& listing);

    // The entries of a directory whose names match `pattern` by DOS wildcards, in directory
    // order. This one filters the whole listing; a kind that can look a plain name up
    // without listing its directory does so.
    virtual int find(std::string_view dos_dir, std::string_view pattern,
                     std::vector<DosDirEntry>& found);

    // The label and its date; `present` false for a volume without one.
    virtual int read_label(VolumeLabelInfo& label) = 0;

    virtual int space(DriveSpace& space) = 0;

    // A file (not a directory) for reads at any position.
    virtual int open_file(std::string_view dos_path, std::unique_ptr<VolumeFile>& file) = 0;

    // Creates or renames the label, stamped with `date` and `time`. Refused as a
    // write-protected disk unless the kind writes labels and the volume was opened for
    // writing.
    virtual int write_label(std::string_view name, uint16_t date, uint16_t time);

    // Whether the names are DOS's own (a FAT disk), not aliases the volume makes of others.
    virtual bool dos_names() const { return false; }
};

// DOS wildcard matching of an 8.3 name against an 8.3 pattern ('*' fills its part, '?' is any
// character or none), without regard to case.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform
