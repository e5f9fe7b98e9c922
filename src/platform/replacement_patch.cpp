/*
 * Overwrites part of an uncommitted replacement with pwrite, which leaves the descriptor's offset
 * alone, so later stream output still lands at the end.
 */
#include "platform/replacement_patch.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int patch_replacement(ReplacementFile& file, std::size_t offset, const void* bytes, std::size_t n) {
    // Bytes left unflushed would later be written over the patch.
    if (!file.stream || file.fd < 0 || std::fflush(file.stream) != 0 || file.write_failed) return 1;
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t done = ::pwrite(file.fd, p, n, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return 1;
        p += done;
        offset += static_cast<std::size_t>(done);
        n -= static_cast<std::size_t>(done);
    }
    return 0;
}

}  // namespace platform
