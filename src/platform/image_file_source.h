// A raw image file or a block device as a sector source: the bytes of the file as they stand.
#pragma once

#include <memory>
#include <string>

#include "platform/sector_source.h"

namespace platform {

// Opens an image file or block device. With `want_write` it is opened for writing when the
// host allows it (a read-only device counts as not allowing it); otherwise, or when the host
// refuses, it is opened read-only and writes fail with DOS_WRITE_PROTECT. DOS_NOT_READY when
// the name is missing or is neither a regular file nor a block device.
int open_image_file(const std::string& path, bool want_write,
                    std::unique_ptr<SectorSource>& source);

}  // namespace platform
