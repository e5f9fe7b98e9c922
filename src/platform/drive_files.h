// Reading a named file wherever its name points: a name with a drive letter is read through
// the drive layer (a FAT image or device, a host directory, the current directory for C:),
// any other name is a host path.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

namespace platform {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using ReadStream = std::unique_ptr<std::FILE, FileCloser>;

// A file on a drive is copied whole into a temporary stream, so it is read no further than
// this; a host file is read in place.
constexpr std::size_t MAX_DRIVE_FILE_BYTES = 16u << 20;

// The file opened for reading in binary, positioned at its start; null when it cannot be
// found or read, or is a directory, device or FIFO.
ReadStream open_named_file(std::string_view name);

}  // namespace platform
