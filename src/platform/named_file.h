// Opening a file the user named for reading, wherever its name leads: a host path, a file in
// a directory behind a drive letter, or a file on a FAT image or device drive, read through
// the FAT reader.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

// The most a file on an image is read into memory for; larger files are not read.
constexpr std::size_t NAMED_FILE_LIMIT = 64u << 20;

// The regular file under the name, open for binary reading; nullptr when there is none (or
// the name is a directory, device or FIFO, or the drive cannot be read). A file on an image
// comes as a stream over its bytes.
std::FILE* open_named_file(std::string_view name);

}  // namespace platform
