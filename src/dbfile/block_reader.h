// The records of a database file read from large blocks: one read of the stream a block
// instead of a call a field, so that loading a million records costs about what reading the
// file's bytes costs. The reader takes over from wherever the stream stands (the header may
// have been read through the codec) and reads the rest itself; it bounds every record to the
// bytes read, so a damaged file ends it, never runs it past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "dbfile/database_codec.h"
#include "dbfile/record_bytes.h"

namespace dbfile {

class BlockReader {
  public:
    static constexpr std::size_t BLOCK_BYTES = 256 * 1024;

    // `block` bytes are asked of the stream at a time (tests use small ones); `most_ahead` is
    // the most that ahead() is asked for, a comment's line by default.
    explicit BlockReader(std::FILE* in, std::size_t block = BLOCK_BYTES,
                         std::size_t most_ahead = line_room(COMMENT_LENGTH));

    // The next n bytes, valid until the next call; nullptr when the file ends first (n is at
    // most a record's fixed part).
    const uint8_t* take(std::size_t n) {
        if (end_ - at_ < n) [[unlikely]]
            return take_after_fill(n);
        const uint8_t* p = bytes_.get() + at_;
        at_ += n;
        return p;
    }
    // The next byte, or -1 at the end of the file.
    int byte() {
        if (at_ == end_) [[unlikely]]
            return byte_after_fill();
        return bytes_[at_++];
    }
    // A text line of at most `longest` characters (at most COMMENT_LENGTH), read as read_text_line
    // reads it (a line longer than that is cut, the character at the cut is dropped and the rest
    // stays for the next read). `text` is valid until the next call. 0, or 1 when the file ends
    // before the line's end (`text` then holds what was read).
    int line(std::string_view& text, std::size_t longest);

    // The bytes from the current position, at least n of them (at most most_ahead) unless the
    // file ends first; nothing is taken until skip(). For decoding whole records in place.
    std::size_t ahead(std::size_t n, const uint8_t*& bytes) {
        const std::size_t held = end_ - at_ >= n ? end_ - at_ : fill(n);
        bytes = bytes_.get() + at_;
        return held;
    }
    void skip(std::size_t n) { at_ += n; }

  private:
    // At least n bytes held from the current position, unless the file ends first.
    std::size_t fill(std::size_t n);
    const uint8_t* take_after_fill(std::size_t n);
    int byte_after_fill();

    std::FILE* in_;
    std::size_t block_;
    std::size_t capacity_;
    std::unique_ptr<uint8_t[]> bytes_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

}  // namespace dbfile
