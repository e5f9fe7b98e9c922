#include "extract/zip.h"

#include <cstdint>

#include "common/le_bytes.h"

namespace extract {

namespace {

using common::le16;
using common::le32;
using common::le64;

// End of central directory record, the last record of the archive:
//
//   +0  "PK" 5 6         signature
//   +4  u16              number of this disk
//   +6  u16              disk on which the central directory starts
//   +8  u16              entries on this disk
//   +10 u16              entries in all
//   +12 u32              size of the central directory
//   +16 u32              offset of the central directory from the start of its disk
//   +20 u16              archive comment length
//   +22 ...              archive comment
constexpr std::size_t END_RECORD_SIZE = 22;
constexpr std::size_t END_THIS_DISK = 4;
constexpr std::size_t END_DIRECTORY_DISK = 6;
constexpr std::size_t END_DIRECTORY_SIZE = 12;
constexpr std::size_t END_DIRECTORY_OFFSET = 16;
constexpr std::size_t END_COMMENT_LENGTH = 20;
constexpr std::size_t END_COMMENT = 22;

// An archive too large for the end record (over 65 535 members, or a directory past 4 GiB)
// has a ZIP64 end record, and a locator of it right before the end record:
//
//   ZIP64 end record                      locator (20 bytes)
//   +0  "PK" 6 6    signature             +0  "PK" 6 7   signature
//   +4  u64  size of the rest             +4  u32  disk of the ZIP64 end record
//   +12 u16  version made by              +8  u64  its offset from the start of its disk
//   +14 u16  version needed               +16 u32  number of disks
//   +16 u32  number of this disk
//   +20 u32  disk on which the central directory starts
//   +24 u64  entries on this disk         +32 u64 entries in all
//   +40 u64  size of the central directory
//   +48 u64  offset of the central directory from the start of its disk
//   +56 ...  extensible data
// The end record then holds 0xFFFF or 0xFFFFFFFF where the true value is the ZIP64 one.
constexpr std::size_t LOCATOR_SIZE = 20;
constexpr std::size_t LOCATOR_OFFSET = 8;
constexpr std::size_t ZIP64_END_SIZE = 56;
constexpr std::size_t ZIP64_THIS_DISK = 16;
constexpr std::size_t ZIP64_DIRECTORY_DISK = 20;
constexpr std::size_t ZIP64_DIRECTORY_SIZE = 40;
constexpr std::size_t ZIP64_DIRECTORY_OFFSET = 48;

// A member's extra field is a list of tagged fields (u16 tag, u16 length, data). The ZIP64
// one holds, as 64-bit values and in this order, those of the uncompressed size, compressed
// size, local header offset and disk whose central-header field holds the marker.
constexpr uint16_t ZIP64_EXTRA_TAG = 0x0001;
constexpr uint32_t SIZE_MARKER = 0xFFFFFFFF;

// A signature found closer than this to the end of its search block makes the search read
// again with the block starting at the signature.
constexpr std::size_t SIGNATURE_ROOM = 18;

// Central directory file header, one per member, one after another:
//
//   +0  "PK" 1 2         signature
//   +4  u16  version made by          +6  u16 version needed
//   +8  u16  flags                    +10 u16 compression method
//   +12 u16  last modification time   +14 u16 last modification date   (DOS packed)
//   +16 u32  CRC-32                   +20 u32 compressed size
//   +24 u32  uncompressed size
//   +28 u16  file name length         +30 u16 extra field length
//   +32 u16  file comment length      +34 u16 disk number start
//   +36 u16  internal attributes      +38 u32 external attributes
//   +42 u32  offset of the local header
//   +46 ...  file name, extra field, file comment
constexpr std::size_t CENTRAL_HEADER_SIZE = 46;
constexpr std::size_t CENTRAL_TIME = 12;
constexpr std::size_t CENTRAL_DATE = 14;
constexpr std::size_t CENTRAL_UNCOMPRESSED_SIZE = 24;
constexpr std::size_t CENTRAL_NAME_LENGTH = 28;
constexpr std::size_t CENTRAL_EXTRA_LENGTH = 30;
constexpr std::size_t CENTRAL_COMMENT_LENGTH = 32;

// Longer stored names mark the directory as damaged.
constexpr std::size_t MAX_NAME = 512;

bool signature_at(const uint8_t* p, uint8_t third, uint8_t fourth) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

// The archive being read, and whether its central directory runs on into the next disk.
struct ZipReader {
    MemberFile& file;
    MemberSink& sink;
    const ParseOptions& options;
    bool spanning = false;
};

// The one change to the next disk of a spanning archive: true when the same file on the next
// disk is open at its start.
bool next_disk(ZipReader& z) {
    z.spanning = false;
    return z.sink.change_disk(Disk::next, z.file) == DiskChange::changed;
}

// Every read of a header, name or comment. While the archive spans disks, a short read is the
// end of this disk's part: the rest comes from the start of the same file on the next disk.
// When the change does not happen the read stays short.
std::size_t read_spanning(ZipReader& z, uint8_t* out, std::size_t n) {
    const std::size_t got = read_bytes(z.file, out, n);
    if (got == n || !z.spanning || !next_disk(z)) return got;
    return got + read_bytes(z.file, out + got, n - got);
}

// Skipping an extra field or the rest of a comment goes on to the next disk the same way, so
// that a field cut by the end of a disk is skipped as a whole.
bool skip_spanning(ZipReader& z, uint64_t n) {
    uint64_t size = 0;
    file_length(z.file, size);  // of an incomplete file, what it holds
    const uint64_t left = z.file.position < size ? size - z.file.position : 0;
    if (!z.spanning || n <= left) return skip_bytes(z.file, n);
    if (!next_disk(z)) return false;
    return skip_bytes(z.file, n - left);
}

// The end record, searched for backwards from the end of the file in overlapping blocks.
// Its position, or false when none lies in reach or the end of the file cannot be reached.
bool find_end_record(MemberFile& file, uint64_t& at) {
    uint64_t length = 0;
    if (!file_length(file, length)) return false;
    uint64_t start = length > ZIP_SEARCH_BLOCK ? length - ZIP_SEARCH_BLOCK : 0;
    uint8_t block[ZIP_SEARCH_BLOCK];
    bool reread = false;
    for (int blocks = 0; blocks < ZIP_SEARCH_BLOCKS;) {
        if (!seek_to(file, static_cast<int64_t>(start))) return false;
        const std::size_t n = read_bytes(file, block, sizeof block);
        std::size_t p = n >= 4 ? n - 4 : 0;
        bool found = false;
        for (; n >= 4; --p) {
            if (signature_at(block + p, 5, 6)) {
                found = true;
                break;
            }
            if (p == 0) break;
        }
        if (found) {
            at = start + p;
            if (n - p >= SIGNATURE_ROOM) return true;
            // Too near the block's end: read again from the signature. That read is not
            // counted against the blocks, or a record found near the end of the last block
            // would be lost while records further back are found. A second time the file
            // itself ends inside the record.
            if (reread) return false;
            reread = true;
            start = at;
            continue;
        }
        ++blocks;
        if (start == 0) return false;
        // The earliest block starts at the beginning of the file rather than before it, so
        // that a short archive with a long comment is still searched to its start.
        start = start > ZIP_SEARCH_STEP ? start - ZIP_SEARCH_STEP : 0;
    }
    return false;
}

// Where the central directory is, as the end record or its ZIP64 record tells it.
struct EndRecord {
    uint64_t at = 0;  // the end record's position
    uint32_t this_disk = 0;
    uint32_t directory_disk = 0;
    uint64_t directory_size = 0;
    uint64_t directory_offset = 0;
    uint64_t directory_end = 0;  // where the directory stops: the end or the ZIP64 record
    bool zip64 = false;
};

// The ZIP64 record the locator before the end record points to. Like the plain directory it
// is found back from the end record, so that a program in front of the archive does not
// matter: right before the locator, or else where the locator says.
bool read_zip64_end(MemberFile& file, EndRecord& end) {
    uint8_t locator[LOCATOR_SIZE];
    if (end.at < LOCATOR_SIZE || !seek_to(file, static_cast<int64_t>(end.at - LOCATOR_SIZE)) ||
        read_bytes(file, locator, sizeof locator) != sizeof locator || !signature_at(locator, 6, 7))
        return false;
    const uint64_t before_locator = end.at - LOCATOR_SIZE;
    const uint64_t stated = le64(locator + LOCATOR_OFFSET);
    for (const uint64_t at : {before_locator - ZIP64_END_SIZE, stated}) {
        uint8_t record[ZIP64_END_SIZE];
        if (before_locator < ZIP64_END_SIZE || at > before_locator - ZIP64_END_SIZE ||
            !seek_to(file, static_cast<int64_t>(at)) ||
            read_bytes(file, record, sizeof record) != sizeof record || !signature_at(record, 6, 6))
            continue;
        end.this_disk = le32(record + ZIP64_THIS_DISK);
        end.directory_disk = le32(record + ZIP64_DIRECTORY_DISK);
        end.directory_size = le64(record + ZIP64_DIRECTORY_SIZE);
        end.directory_offset = le64(record + ZIP64_DIRECTORY_OFFSET);
        end.directory_end = at;
        end.zip64 = true;
        return true;
    }
    return false;
}

// The end record at `end.at`, and its ZIP64 record when it has one. False for a short read.
bool read_end_record(MemberFile& file, EndRecord& end, uint16_t& comment_length) {
    uint8_t record[END_RECORD_SIZE];
    if (!seek_to(file, static_cast<int64_t>(end.at)) ||
        read_bytes(file, record, sizeof record) != sizeof record)
        return false;
    comment_length = le16(record + END_COMMENT_LENGTH);
    if (read_zip64_end(file, end)) return true;
    end.this_disk = le16(record + END_THIS_DISK);
    end.directory_disk = le16(record + END_DIRECTORY_DISK);
    end.directory_size = le32(record + END_DIRECTORY_SIZE);
    end.directory_offset = le32(record + END_DIRECTORY_OFFSET);
    end.directory_end = end.at;
    return true;
}

// The uncompressed size from a ZIP64 extra field within the next `length` bytes, read up to
// it and the rest skipped; `size` is left as it is without one. False for a short read.
bool read_zip64_size(ZipReader& z, uint32_t length, uint64_t& size) {
    bool found = false;
    while (length >= 4) {
        uint8_t field[4];
        if (read_spanning(z, field, sizeof field) != sizeof field) return false;
        length -= 4;
        const uint16_t data = le16(field + 2);
        uint32_t skip = data < length ? data : length;
        if (!found && le16(field) == ZIP64_EXTRA_TAG && skip >= 8) {
            uint8_t value[8];
            if (read_spanning(z, value, sizeof value) != sizeof value) return false;
            size = le64(value);
            found = true;
            length -= 8;
            skip -= 8;
        }
        if (!skip_spanning(z, skip)) return false;
        length -= skip;
    }
    return skip_spanning(z, length);
}

// The comment of a member or of the archive: at most MAX_COMMENT_TEXT of its `length` bytes
// are read into `text`; `left` is what remains of it to skip. False for a short read.
bool read_comment(ZipReader& z, uint16_t length, uint8_t (&text)[MAX_COMMENT_TEXT], std::size_t& n,
                  uint32_t& left) {
    n = length < MAX_COMMENT_TEXT ? length : MAX_COMMENT_TEXT;
    left = length - static_cast<uint32_t>(n);
    return read_spanning(z, text, n) == n;
}

// One central-directory file header, whose first 46 bytes are in `header`.
ParseResult read_file_header(ZipReader& z, const uint8_t* header) {
    const std::size_t name_length = le16(header + CENTRAL_NAME_LENGTH);
    if (name_length > MAX_NAME) return ParseResult::corrupted;
    uint8_t name[MAX_NAME];
    if (read_spanning(z, name, name_length) != name_length) return ParseResult::corrupted;
    // Sizes past 4 GiB are kept as the largest 32-bit size, as a host file's are.
    uint64_t size = le32(header + CENTRAL_UNCOMPRESSED_SIZE);
    const uint16_t extra_length = le16(header + CENTRAL_EXTRA_LENGTH);
    if (size == SIZE_MARKER ? !read_zip64_size(z, extra_length, size)
                            : !skip_spanning(z, extra_length))
        return ParseResult::corrupted;

    const uint16_t comment_length = le16(header + CENTRAL_COMMENT_LENGTH);
    uint32_t comment_left = comment_length;
    if (!z.options.only_comments) {
        std::string_view stored(reinterpret_cast<const char*>(name), name_length);
        const std::size_t slash = stored.rfind('/');
        const std::string_view bare =
            slash == std::string_view::npos ? stored : stored.substr(slash + 1);
        if (!bare.empty()) {  // a directory entry makes no record
            Member member;
            member.name = bare;
            member.date = le16(header + CENTRAL_DATE);
            member.time = le16(header + CENTRAL_TIME);
            member.size = size < SIZE_MARKER ? static_cast<uint32_t>(size) : SIZE_MARKER;
            uint8_t text[MAX_COMMENT_TEXT];
            if (z.options.comments && comment_length != 0) {
                std::size_t n = 0;
                if (!read_comment(z, comment_length, text, n, comment_left))
                    return ParseResult::corrupted;
                member.comment = std::span<const uint8_t>(text, n);
            }
            if (z.sink.add_member(member) == Flow::stop) return ParseResult::stopped;
        }
    }
    if (!skip_spanning(z, comment_left)) return ParseResult::corrupted;
    return z.sink.check_memory() == Flow::go_on ? ParseResult::done : ParseResult::stopped;
}

// The central directory from the reader's position on, up to the end record or the ZIP64 end
// record before it (`end` tells which, and where the end record is).
ParseResult read_directory(ZipReader& z, const EndRecord& end, uint16_t comment_length) {
    for (;;) {
        uint8_t header[CENTRAL_HEADER_SIZE];
        const std::size_t got = read_spanning(z, header, sizeof header);
        if (got < 4 || header[0] != 'P' || header[1] != 'K') return ParseResult::corrupted;
        if (signature_at(header, 1, 2)) {
            if (got < CENTRAL_HEADER_SIZE) return ParseResult::corrupted;
            const ParseResult status = read_file_header(z, header);
            if (status != ParseResult::done) return status;
            continue;
        }
        if (!signature_at(header, end.zip64 ? 6 : 5, 6)) return ParseResult::corrupted;
        if (z.options.comments && comment_length != 0) {
            // Counted from where this read began, which after a change of disk lies on the
            // disk before: its comment is then as far into this disk as it reaches past. The
            // end record after a ZIP64 record is on the disk the file was opened from.
            const int64_t record =
                end.zip64 ? static_cast<int64_t>(end.at)
                          : static_cast<int64_t>(z.file.position) - static_cast<int64_t>(got);
            if (!seek_to(z.file, record + static_cast<int64_t>(END_COMMENT)))
                return ParseResult::corrupted;
            uint8_t text[MAX_COMMENT_TEXT];
            std::size_t n = 0;
            uint32_t left = 0;
            if (!read_comment(z, comment_length, text, n, left)) return ParseResult::corrupted;
            if (z.sink.set_archive_comment(std::span<const uint8_t>(text, n)) == Flow::stop)
                return ParseResult::stopped;
        }
        return ParseResult::done;
    }
}

}  // namespace

ParseResult parse_zip(MemberFile& file, MemberSink& sink, const ParseOptions& options) {
    ZipReader z{file, sink, options};
    const bool named_zip = !options.ext.empty() && (options.ext[0] & ~0x20) == 'Z';

    EndRecord end;
    uint16_t comment_length = 0;
    if (!find_end_record(z.file, end.at) || !read_end_record(z.file, end, comment_length)) {
        if (named_zip) return ParseResult::corrupted;
        return ParseResult::not_mine;
    }

    if (end.this_disk == end.directory_disk) {
        if (end.directory_size > end.directory_end ||
            !seek_to(z.file, static_cast<int64_t>(end.directory_end - end.directory_size)))
            return ParseResult::corrupted;
    } else {
        switch (sink.change_disk(Disk::previous, z.file)) {
            case DiskChange::declined:
                return ParseResult::skipped;
            case DiskChange::cannot_open:
                return ParseResult::cannot_open;
            case DiskChange::changed:
                break;
        }
        if (end.directory_offset > INT64_MAX ||
            !seek_to(z.file, static_cast<int64_t>(end.directory_offset)))
            return ParseResult::corrupted;
        z.spanning = true;
    }
    return read_directory(z, end, comment_length);
}

const ArchiveFormat ZIP_FORMAT{"zipadd", ZIP_CORRUPTED, parse_zip};

}  // namespace extract
