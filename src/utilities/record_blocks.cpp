#include "utilities/record_blocks.h"

#include <cstring>

#include "config/program.h"

namespace utilities {

namespace {

// What one read asks for: two of the stream's buffers, so that the records of a block cost
// one call for thousands of them.
constexpr std::size_t READ_BYTES = 2 * STREAM_BUFFER_BYTES;

}  // namespace

BlockReader::BlockReader(std::FILE* in)
    : in_(in), bytes_(std::make_unique_for_overwrite<uint8_t[]>(RECORD_ROOM + READ_BYTES)) {}

void BlockReader::read_more() {
    // What is left (less than a record) moves to the front; the block is read after it.
    std::memmove(bytes_.get(), bytes_.get() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
    while (end_ < RECORD_ROOM && !ended_) {
        const std::size_t got = fread_unlocked(bytes_.get() + end_, 1, READ_BYTES, in_);
        end_ += got;
        ended_ = got < READ_BYTES;
    }
}

int BlockReader::disk(dbfile::Variant variant, dbfile::DiskEntry& disk) {
    fill();
    const std::size_t n = dbfile::disk_record_bytes(variant);
    if (end_ - at_ < n) return 1;
    dbfile::decode_disk(bytes_.get() + at_, variant, disk);
    at_ += n;
    return 0;
}

int BlockReader::subdir(dbfile::Variant variant, uint32_t& disk, std::string_view& path) {
    fill();
    std::size_t used = 0;
    if (dbfile::decode_subdir(bytes_.get() + at_, end_ - at_, variant, disk, path, used)) return 1;
    at_ += used;
    return 0;
}

BlockWriter::BlockWriter(std::FILE* out)
    : out_(out), bytes_(std::make_unique_for_overwrite<uint8_t[]>(WRITE_BYTES + RECORD_ROOM)) {}

int BlockWriter::header(dbfile::Variant variant, uint32_t disks, uint32_t subdirs, uint32_t files) {
    const dbfile::Header h{variant, config::VERSION_TEXT, disks, subdirs, files};
    uint8_t* bytes = room();
    size_ += dbfile::encode_header(bytes, h);
    return failed_ ? 1 : 0;
}

int BlockWriter::disk(dbfile::Variant variant, const dbfile::DiskEntry& disk) {
    uint8_t* bytes = room();
    dbfile::encode_disk(bytes, variant, disk);
    size_ += dbfile::disk_record_bytes(variant);
    return failed_ ? 1 : 0;
}

int BlockWriter::subdir(dbfile::Variant variant, uint32_t disk, std::string_view path) {
    uint8_t* bytes = room();
    size_ += dbfile::encode_subdir(bytes, variant, disk, path);
    return failed_ ? 1 : 0;
}

int BlockWriter::finish() {
    // Nothing more goes to a stream that has failed: the run ends at its write error.
    if (size_ > 0 && !failed_ && fwrite_unlocked(bytes_.get(), 1, size_, out_) != size_)
        failed_ = true;
    size_ = 0;
    return failed_ ? 1 : 0;
}

}  // namespace utilities
