/*
 * Gathers encoded records in the caller's buffer and hands it to the stream when a put overflows
 * it. finish() must come last, since it passes on the remainder and reports a failure of any
 * write. It does not flush the stream itself.
 */
#include "dbfile/block_writer.h"

namespace dbfile {

void BlockWriter::put_split(const uint8_t* bytes, std::size_t n) {
    // With a capacity of 4096, size_ 4090 and 10 bytes to put, 6 complete the block and 4 start
    // the next.
    while (n > capacity_ - size_) {
        const std::size_t room = capacity_ - size_;
        std::memcpy(bytes_ + size_, bytes, room);
        size_ = capacity_;
        flush();
        bytes += room;
        n -= room;
    }
    std::memcpy(bytes_ + size_, bytes, n);
    size_ += n;
}

void BlockWriter::flush() {
    if (size_ > 0 && !failed_ && fwrite_unlocked(bytes_, 1, size_, out_) != size_) failed_ = true;
    // Emptied after a failure too, so that put_split() finds room again and its loop ends.
    size_ = 0;
}

int BlockWriter::finish() {
    flush();
    return failed_ ? 1 : 0;
}

void put_header(BlockWriter& w, const Header& header) {
    put_encoded(w, header_bytes(header),
                [&](uint8_t* bytes) { return encode_header(bytes, header); });
}

void put_disk(BlockWriter& w, Variant variant, const DiskEntry& disk) {
    uint8_t r[disk_record_bytes(Variant::EXTENDED)];
    encode_disk(r, variant, disk);
    w.put(r, disk_record_bytes(variant));
}

void put_subdir(BlockWriter& w, Variant variant, uint32_t disk, std::string_view path) {
    uint8_t r[subdir_record_room(Variant::EXTENDED)];
    w.put(r, encode_subdir(r, variant, disk, path));
}

}  // namespace dbfile
