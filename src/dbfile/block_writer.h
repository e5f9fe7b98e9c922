// The records of a database file written in large blocks: gathered in a buffer of the
// caller's and given to the stream one full buffer at a time (the last one at finish), so that
// a whole file is a few large writes and when a failing write is met depends on the file's
// size alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "dbfile/database_codec.h"
#include "dbfile/record_bytes.h"

namespace dbfile {

class BlockWriter {
  public:
    BlockWriter(std::FILE* out, uint8_t* bytes, std::size_t capacity)
        : out_(out), bytes_(bytes), capacity_(capacity) {}
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    void put(const void* bytes, std::size_t n) {
        if (n <= capacity_ - size_) [[likely]] {
            std::memcpy(bytes_ + size_, bytes, n);
            size_ += n;
        } else {
            put_split(static_cast<const uint8_t*>(bytes), n);
        }
    }
    // Room for n bytes in one piece where the gathered ones end, or nullptr when the block
    // has less left; bytes encoded there are gathered by advance().
    uint8_t* room(std::size_t n) { return n <= capacity_ - size_ ? bytes_ + size_ : nullptr; }
    void advance(std::size_t n) { size_ += n; }
    // Once a write has failed nothing more reaches the stream: the run ends at its error.
    bool failed() const { return failed_; }
    // Writes what is gathered: 0, or 1 when this or any earlier write failed.
    int finish();

  private:
    void put_split(const uint8_t* bytes, std::size_t n);
    void flush();

    std::FILE* out_;
    uint8_t* bytes_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    bool failed_ = false;
};

// A record encoded by `encode(bytes)` (which returns its size) and gathered: in place when the
// block has `room` left, else apart (put_encoded_apart).
template <typename Encode>
[[gnu::noinline]] void put_encoded_apart(BlockWriter& w, std::size_t room, Encode encode) {
    // On the stack, or on the heap for texts longer than any the programs use.
    uint8_t local[4096];
    std::unique_ptr<uint8_t[]> large;
    uint8_t* bytes = local;
    if (room > sizeof local) {
        large = std::make_unique<uint8_t[]>(room);
        bytes = large.get();
    }
    w.put(bytes, encode(bytes));
}
template <typename Encode>
void put_encoded(BlockWriter& w, std::size_t room, Encode encode) {
    if (uint8_t* bytes = w.room(room)) [[likely]]
        w.advance(encode(bytes));
    else
        put_encoded_apart(w, room, encode);
}

// The records gathered into a writer, byte for byte as the write_ functions of
// database_codec.h write them.
void put_header(BlockWriter& w, const Header& header);
void put_disk(BlockWriter& w, Variant variant, const DiskEntry& disk);
void put_subdir(BlockWriter& w, Variant variant, uint32_t disk, std::string_view path);
// Inline: the utilities put millions of records.
inline void put_file(BlockWriter& w, Variant variant, const FileView& file,
                     TextLimits limits = {}) {
    put_encoded(w, file_record_room(variant, limits),
                [&](uint8_t* bytes) { return encode_file(bytes, variant, file, limits); });
}

}  // namespace dbfile
