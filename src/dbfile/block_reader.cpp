/*
 * Hands out bytes, fixed records and lines from one buffer that is refilled from the stream a
 * block at a time. Unread bytes lie between at_ and end_, and the methods turn to fill() when too
 * few are held. Pointers given out lead into that buffer, so a later refill can move or overwrite
 * what they show.
 */
#include "dbfile/block_reader.h"

#include <algorithm>
#include <cstring>

namespace dbfile {

BlockReader::BlockReader(std::FILE* in, std::size_t block, std::size_t most_ahead)
    : in_(in),
      block_(std::max<std::size_t>(block, 1)),
      capacity_(block_ + most_ahead),
      bytes_(new uint8_t[capacity_]) {}

std::size_t BlockReader::fill(std::size_t n) {
    while (end_ - at_ < n && !ended_) {
        if (capacity_ - end_ < block_) {
            // Unread bytes slide to the front only when a whole block no longer fits behind them.
            // With blocks of 10 and a capacity of 40, at_ 28 and end_ 35 become 0 and 7.
            std::memmove(bytes_.get(), bytes_.get() + at_, end_ - at_);
            end_ -= at_;
            at_ = 0;
        }
        const std::size_t want = std::min(block_, capacity_ - end_);
        const std::size_t got = fread_unlocked(bytes_.get() + end_, 1, want, in_);
        end_ += got;
        if (got < want) ended_ = true;
    }
    return end_ - at_;
}

const uint8_t* BlockReader::take_after_fill(std::size_t n) {
    if (fill(n) < n) {
        // The short tail is given up, so a byte() after this returns -1.
        at_ = end_;
        return nullptr;
    }
    const uint8_t* p = bytes_.get() + at_;
    at_ += n;
    return p;
}

int BlockReader::byte_after_fill() {
    if (fill(1) == 0) return -1;
    return bytes_[at_++];
}

int BlockReader::line(std::string_view& text, std::size_t longest) {
    longest = std::min(longest, COMMENT_LENGTH);
    const uint8_t* p = nullptr;
    const std::size_t held = ahead(line_room(longest), p);
    std::size_t used = 0;
    if (decode_line(p, held, longest, text, used) == 0) {
        at_ += used;
        return 0;
    }
    // The file ends within the line: what there is of it.
    text = std::string_view(reinterpret_cast<const char*>(p), held);
    at_ += held;
    return 1;
}

}  // namespace dbfile
