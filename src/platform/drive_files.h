// Reading a named file wherever its name points: a name with a drive letter is read through
// the drive layer (a FAT image or device, a host directory, the current directory for C:),
// any other name is a host path. Every program reads the files the user names through this
// one call, so that a name means the same file to the cataloguer, its batch modes and the
// utilities.
#pragma once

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

// The file opened for reading in binary, positioned at its start; null when it cannot be
// found or read, or is a directory, device or FIFO. A file on a drive is read as the stream
// asks for it, a buffer at a time, never copied whole, and can be repositioned; it is to be
// read before its drive is reset or moves on to another disk.
//
// `status` says why there is no stream: DOS_NOT_FOUND when nothing is under the name (or,
// on a drive, nothing but a directory), DOS_ACCESS_DENIED for a host name that is no regular
// file or may not be read, DRIVE_ABSENT or the drive's critical error otherwise; DOS_OK with
// the stream.
ReadStream open_named_file(std::string_view name, int& status);
ReadStream open_named_file(std::string_view name);

}  // namespace platform
