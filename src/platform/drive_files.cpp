#include "platform/drive_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/host_path.h"
#include "platform/regular_file.h"

namespace platform {

ReadStream open_named_file(std::string_view name) {
    const bool on_drive = name.size() >= 2 && name[1] == ':';
    // Only a regular file: a FIFO would block the open, a device could act on it.
    if (!on_drive) return ReadStream(open_regular_file(host_path(name)));

    // The directory entry's size bounds what the drive layer reads.
    std::vector<DosDirEntry> found;
    if (drive_find(name, DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM, found) != DOS_OK || found.empty())
        return nullptr;
    std::vector<uint8_t> data;
    const std::size_t wanted = std::min<std::size_t>(found[0].size, MAX_DRIVE_FILE_BYTES);
    if (drive_read_file(name, data, wanted) != DOS_OK) return nullptr;
    ReadStream stream(std::tmpfile());
    if (!stream) return nullptr;
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), stream.get()) != data.size())
        return nullptr;
    std::rewind(stream.get());
    return stream;
}

}  // namespace platform
