// The host reads of files and images, in one place so that tests can make any of them fail
// (a bad sector, a file cut short under its reader, a device that answers zeros), as
// replace_calls (safe_replace.h) does for writes. Every read of an image or device, of a host
// file at a position and of a named host file's stream goes through it.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform {

struct ReadCalls {
    ssize_t (*pread)(int fd, void* out, std::size_t n, off_t offset);
};
extern ReadCalls read_calls;
// The real system call, for putting back what a test replaced.
ReadCalls system_read_calls();

}  // namespace platform
