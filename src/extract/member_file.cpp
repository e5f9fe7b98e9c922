/*
 * Serves reads, seeks and skips over one open archive from either of two sources: the drive's file
 * when it is open, otherwise the bytes held in memory. Both share one position, which reads
 * advance and seeks replace without touching the source. A read that meets the end returns a short
 * count, so callers compare it with what they asked for.
 */
#include "extract/member_file.h"

#include <algorithm>
#include <cstring>

namespace extract {

namespace {

// Reads from the drive's file: through the buffer, or straight into `out` for a read as
// large as the buffer.
std::size_t read_from_drive(MemberFile& file, uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n && file.position < file.drive.size) {
        const uint64_t buffer_end = file.buffer_start + file.buffer.size();
        // With 1000 bytes buffered from 4096, a read of 200 at 5000 takes the 96 up to 5096 here;
        // later passes fetch the other 104.
        if (file.position >= file.buffer_start && file.position < buffer_end) {
            const std::size_t take =
                static_cast<std::size_t>(std::min<uint64_t>(n - got, buffer_end - file.position));
            std::memcpy(out + got, file.buffer.data() + (file.position - file.buffer_start), take);
            got += take;
            file.position += take;
            continue;
        }
        std::size_t read = 0;
        if (n - got >= MEMBER_READ_BUFFER) {
            platform::drive_read_at(file.drive, file.position, out + got, n - got, read);
            got += read;
            file.position += read;
        } else {
            file.buffer.resize(MEMBER_READ_BUFFER);
            platform::drive_read_at(file.drive, file.position, file.buffer.data(),
                                    file.buffer.size(), read);
            // Cut to what arrived, so the range test above never matches stale bytes; the next
            // pass does the copying.
            file.buffer.resize(read);
            file.buffer_start = file.position;
        }
        if (read == 0) break;  // the disk holds less than the directory says, or failed
    }
    return got;
}

}  // namespace

void close_member_file(MemberFile& file) {
    file.drive.close();
    file.buffer.clear();
    file.buffer.shrink_to_fit();
    file.buffer_start = 0;
    file.data.clear();
    file.data.shrink_to_fit();
    // Empty and complete: the length is then known to be 0 and reads return 0.
    file.complete = true;
    file.position = 0;
}

std::size_t read_bytes(MemberFile& file, uint8_t* out, std::size_t n) {
    if (file.drive.is_open()) return read_from_drive(file, out, n);
    if (file.position >= file.data.size()) return 0;
    const std::size_t available = file.data.size() - static_cast<std::size_t>(file.position);
    const std::size_t got = std::min(n, available);
    std::memcpy(out, file.data.data() + file.position, got);
    file.position += got;
    return got;
}

bool seek_to(MemberFile& file, int64_t position) {
    if (position < 0) return false;
    uint64_t length = 0;
    // Only incomplete data bounds a seek: with 100 bytes held, 101 is refused. When the length is
    // known, a position past the end is accepted and the next read gives 0.
    if (!file_length(file, length) && static_cast<uint64_t>(position) > length) return false;
    file.position = static_cast<uint64_t>(position);
    return true;
}

bool skip_bytes(MemberFile& file, uint64_t n) {
    // Positions stay far below the overflow of a signed 64-bit number: n is at most 32 bits.
    if (n > UINT32_MAX || file.position > (uint64_t{1} << 40)) return false;
    return seek_to(file, static_cast<int64_t>(file.position + n));
}

bool file_length(const MemberFile& file, uint64_t& length) {
    if (file.drive.is_open()) {
        length = file.drive.size;
        return true;
    }
    length = file.data.size();
    // False means the length is only that of the part held.
    return file.complete;
}

}  // namespace extract
