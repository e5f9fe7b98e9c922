#include "platform/named_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/host_path.h"
#include "platform/regular_file.h"

namespace platform {

std::FILE* open_named_file(std::string_view name) {
    const std::string host = host_path(name);
    if (!has_drive_letter(host)) return open_regular_file(host);
    std::vector<uint8_t> data;
    if (drive_read_file(host, data, NAMED_FILE_LIMIT) != DOS_OK || data.size() >= NAMED_FILE_LIMIT)
        return nullptr;
    // A stream of its own memory, so that the bytes live as long as it does.
    std::FILE* f = fmemopen(nullptr, data.empty() ? 1 : data.size(), "w+b");
    if (!f) return nullptr;
    if (std::fwrite(data.data(), 1, data.size(), f) != data.size()) {
        std::fclose(f);
        return nullptr;
    }
    std::rewind(f);
    return f;
}

}  // namespace platform
