#include "platform/drive_files.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/dos_errors.h"
#include "platform/drives.h"
#include "platform/host_path.h"
#include "platform/regular_file.h"

namespace platform {

namespace {

// A file of a drive behind a stdio stream: each refill of the stream's buffer is one
// positioned read, so a reader streams the file as it streams a host file.
struct DriveStream {
    DriveFile file;
    uint64_t position = 0;
};

ssize_t read_drive_stream(void* cookie, char* out, size_t n) {
    DriveStream& s = *static_cast<DriveStream*>(cookie);
    // The directory entry's size bounds the read, whatever the chain of clusters holds.
    if (s.position >= s.file.size) return 0;
    if (n > s.file.size - s.position) n = static_cast<size_t>(s.file.size - s.position);
    std::size_t got = 0;
    // A failure leaves in `got` what was read before it; the next refill meets the failure.
    drive_read_at(s.file, s.position, reinterpret_cast<uint8_t*>(out), n, got);
    s.position += got;
    // Nothing where the directory entry says there is more: a failed read, or a file cut
    // short under its reader.
    if (got == 0 && n > 0) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(got);
}

int seek_drive_stream(void* cookie, off64_t* offset, int whence) {
    DriveStream& s = *static_cast<DriveStream*>(cookie);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(s.position)
                         : whence == SEEK_END ? static_cast<int64_t>(s.file.size)
                                              : -1;
    if (base < 0 || *offset < -base) {
        errno = EINVAL;
        return -1;
    }
    s.position = static_cast<uint64_t>(base + *offset);
    *offset = static_cast<off64_t>(s.position);
    return 0;
}

int close_drive_stream(void* cookie) {
    delete static_cast<DriveStream*>(cookie);
    return 0;
}

ReadStream open_drive_file(std::string_view name, int& status) {
    auto drive_stream = std::make_unique<DriveStream>();
    status = drive_open_file(name, drive_stream->file);
    if (status != DOS_OK) return nullptr;
    const cookie_io_functions_t functions = {read_drive_stream, nullptr, seek_drive_stream,
                                             close_drive_stream};
    ReadStream stream(fopencookie(drive_stream.get(), "rb", functions));
    if (!stream) {
        status = DOS_READ_FAULT;
        return nullptr;
    }
    drive_stream.release();  // the stream's close deletes it
    return stream;
}

}  // namespace

ReadStream open_named_file(std::string_view name, int& status) {
    if (has_drive_letter(name)) return open_drive_file(name, status);
    // Only a regular file: a FIFO would block the open, a device could act on it.
    ReadStream stream(open_regular_file(host_path(name)));
    status = stream                                ? DOS_OK
             : errno == ENOENT || errno == ENOTDIR ? DOS_NOT_FOUND
                                                   : DOS_ACCESS_DENIED;
    return stream;
}

ReadStream open_named_file(std::string_view name) {
    int status = DOS_OK;
    return open_named_file(name, status);
}

}  // namespace platform
