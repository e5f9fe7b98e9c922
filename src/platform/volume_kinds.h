// The kinds of volume an image or device may hold, and the containers an image may come in,
// each found by its contents. Mounting an image opens it as a sector source, lets the first
// container that knows it unpack it, then tries the volume kinds in order on what is left.
//
// A new kind is one file with its mount function and one line in the table of
// volume_kinds.cpp (a table, not objects that register themselves: the rooms are static
// libraries, which leave out a file that nothing calls). A kind that lives elsewhere, as a
// test's does, is added for a while with a KindRegistration.
#pragma once

#include <memory>
#include <string>

#include "platform/sector_source.h"
#include "platform/volume.h"

namespace platform {

// A file system. `mount` takes the source and gives the volume on it when the source holds
// one of its kind; otherwise it leaves the source and says why: DOS_UNKNOWN_MEDIA when the
// source is not of its kind, another status when reading it failed (a source too short for
// the kind's first sector is DOS_SECTOR_NOT_FOUND, as a FAT image has always said).
struct VolumeKind {
    const char* name;
    int (*mount)(std::unique_ptr<SectorSource>& source, std::unique_ptr<Volume>& volume);
};

// An image format around the sectors. `open` replaces the source by the sectors it holds
// (owning the source it reads) when the source is of its format; DOS_UNKNOWN_MEDIA, leaving
// the source, when it is not (a source too short for its header included); any other status
// when it is of its format but cannot be read.
struct SectorContainer {
    const char* name;
    int (*open)(std::unique_ptr<SectorSource>& source);
};

// Adds a kind or a container after those of the tables for as long as it lives.
class KindRegistration {
  public:
    explicit KindRegistration(VolumeKind kind);
    explicit KindRegistration(SectorContainer container);
    ~KindRegistration();
    KindRegistration(const KindRegistration&) = delete;
    KindRegistration& operator=(const KindRegistration&) = delete;

  private:
    bool is_kind_;
};

// The volume on a source, as described above. When no kind takes it, the first failure other
// than DOS_UNKNOWN_MEDIA, so that a disk that cannot be read says so; else DOS_UNKNOWN_MEDIA.
int mount_volume(std::unique_ptr<SectorSource> source, std::unique_ptr<Volume>& volume);

// The volume of an image file or block device (open_image_file: writable when asked for and
// the host allows it).
int mount_image(const std::string& path, bool want_write, std::unique_ptr<Volume>& volume);

}  // namespace platform
