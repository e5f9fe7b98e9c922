#include "dbfile/block_reader.h"

#include <algorithm>
#include <cstring>

#include "dbfile/database_codec.h"

namespace dbfile {

namespace {

// The most one call needs to see at once: the longest line, a carriage return and a line
// feed after it.
constexpr std::size_t LONGEST_NEED = COMMENT_LENGTH + 2;

}  // namespace

BlockReader::BlockReader(std::FILE* in, std::size_t block)
    : in_(in),
      block_(std::max<std::size_t>(block, 1)),
      capacity_(block_ + LONGEST_NEED),
      bytes_(new uint8_t[capacity_]) {}

std::size_t BlockReader::fill(std::size_t n) {
    while (end_ - at_ < n && !ended_) {
        if (capacity_ - end_ < block_) {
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
    // A line feed ends the line, and so does a carriage return just before it; the character
    // after `longest` kept ones is the cut, unless it begins that line end.
    longest = std::min(longest, COMMENT_LENGTH);
    const std::size_t need = longest + 2;
    const std::size_t held = end_ - at_ >= need ? end_ - at_ : fill(need);
    const char* p = reinterpret_cast<const char*>(bytes_.get() + at_);
    const std::size_t window = std::min(held, longest + 2);
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', window));
    if (lf) {
        const std::size_t k = static_cast<std::size_t>(lf - p);
        if (k <= longest || p[longest] == '\r') {
            text = std::string_view(p, k > 0 && p[k - 1] == '\r' ? k - 1 : k);
            at_ += k + 1;
            return 0;
        }
    }
    if (held > longest) {
        text = std::string_view(p, longest);
        at_ += longest + 1;
        return 0;
    }
    text = std::string_view(p, held);
    at_ += held;
    return 1;
}

}  // namespace dbfile
