// The long names Windows keeps beside FAT short names (VFAT): entries of attribute 0x0F just
// before the short entry they belong to, last piece first. Each piece, 32 bytes:
//   0 ordinal (1-20; 0x40 marks the last piece)   1 characters 1-5 (UCS-2, little-endian)
//  11 attributes 0x0F   12 type 0   13 checksum of the short name   14 characters 6-11
//  26 cluster 0   28 characters 12-13
// A name ends at a NUL character or with its last piece. Pieces out of order, of another
// checksum, or broken off by another entry give no name, as DOS would have left them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class VfatNameCollector {
  public:
    // A long-name entry of the directory, in directory order.
    void piece(const uint8_t* entry);
    // The long name (UTF-8) of the short entry that follows the pieces, when they make one;
    // the pieces are used up either way.
    std::optional<std::string> name_of(const uint8_t* short_entry);
    // Anything else in the directory (a deleted entry, a label) breaks off the pieces.
    void reset() { count_ = expected_ = 0; }

  private:
    static constexpr int MOST_PIECES = 20;
    char16_t chars_[MOST_PIECES * 13] = {};
    int count_ = 0;     // the pieces of the name
    int expected_ = 0;  // the ordinal the next piece must have; 0 when none is being read
    uint8_t checksum_ = 0;
};

}  // namespace platform
