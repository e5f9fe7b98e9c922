// A host directory as a volume: its tree shown as DOS would show it (host_directory.h), free
// space from the host's file system, no label, and none can be written.
//
// A drive's directory keeps its tree to itself: a symbolic link to a directory is walked as a
// subdirectory only when its target lies outside the drive's directory, does not hold that
// directory, and is none of the directories the path has passed through, so a `current -> .`
// or `up -> ..` link gives no endless tree. A directory that cannot be read is a read fault,
// never an empty directory.
//
// With no directory, names are host paths (host_path.h), relative to the current directory:
// what names without a drive letter are.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/volume.h"

namespace platform {

class HostVolume : public Volume {
  public:
    explicit HostVolume(std::string directory) : root_(std::move(directory)) {}

    int list_directory(std::string_view dos_dir, std::vector<DosDirEntry>& entries) override;
    // Lends the entries of the listing it keeps (host_directory.h).
    int share_directory(std::string_view dos_dir, SharedListing& listing) override;
    // A name without wildcards is looked up, not searched for: the readers look up every
    // file of a directory in turn.
    int find(std::string_view dos_dir, std::string_view pattern,
             std::vector<DosDirEntry>& found) override;
    int read_label(VolumeLabelInfo& label) override;
    int space(DriveSpace& space) override;
    int open_file(std::string_view dos_path, std::unique_ptr<VolumeFile>& file) override;
    int write_label(std::string_view name, uint16_t date, uint16_t time) override;

  private:
    std::string root_;
};

}  // namespace platform
