/*
 * Turns the catalog's header, disk, subdirectory and file records into bytes and the last three
 * back, purely in the caller's memory and without touching a stream. The variant changes only the
 * header's magic, the width of counts and record numbers, and the member bit, so one set of
 * functions serves both. Decoders given a length return 0 and the bytes consumed in `used`, or 1
 * when the bytes end too early or a marker is damaged. Texts they hand out are views into the
 * input, valid only as long as those bytes stay unchanged. Encoders return the bytes produced but
 * take no size, so the caller must provide the room first.
 */
#include "dbfile/record_bytes.h"

#include <algorithm>
#include <cstring>

#include "common/le_bytes.h"
#include "common/line_io.h"

namespace dbfile {

using common::le16;
using common::le32;
using common::put_le16;
using common::put_le32;

namespace {

// The member flag is the top bit of the disk number field, 16 bits wide here and 32 in the
// extended variant, so it has to be split off before the number is used.
constexpr uint32_t STANDARD_MEMBER_BIT = 0x8000;
constexpr uint32_t EXTENDED_MEMBER_BIT = 0x80000000;

// Offsets shared by both variants.
constexpr std::size_t DISK_TOTAL_BYTES = 11;
constexpr std::size_t DISK_FREE_BYTES = 15;
// The last offset in the disk record that holds for both variants: the count stored here is 2 or 4
// bytes wide, and what follows moves with it. FILE_DISK plays the same part in the file record.
constexpr std::size_t DISK_FILE_COUNT = 19;
constexpr std::size_t FILE_EXT = 9;
constexpr std::size_t FILE_DATE = 13;
constexpr std::size_t FILE_TIME = 15;
constexpr std::size_t FILE_SIZE = 17;
constexpr std::size_t FILE_DISK = 21;

constexpr uint32_t member_bit(Variant v) {
    return v == Variant::EXTENDED ? EXTENDED_MEMBER_BIT : STANDARD_MEMBER_BIT;
}

// A field whose terminator is missing gets one in its last byte; otherwise every byte is
// kept, those after the terminator included.
template <std::size_t N>
void copy_terminated(const uint8_t* in, char (&field)[N]) {
    std::memcpy(field, in, N);
    bool terminated = false;
    // The last byte is left out of the search: if it holds the only zero, writing a zero over it
    // changes nothing.
    if constexpr (N - 1 == sizeof(uint64_t)) {
        // The eight bytes at once: a zero byte among them leaves a borrow in its top bit.
        uint64_t v;
        std::memcpy(&v, in, sizeof v);
        // A zero byte minus 1 becomes 0xFF, and its complement is 0xFF too, so 0x80 survives the
        // mask. `~v` rules out bytes whose top bit was already set, such as 0x90. A borrow can
        // mark a neighbouring 0x01 as well, but only beside a real zero, so the yes or no answer
        // holds in either byte order.
        terminated = ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) != 0;
    } else {
        for (std::size_t i = 0; i + 1 < N; ++i) terminated |= in[i] == 0;
    }
    if (!terminated) field[N - 1] = '\0';
}

// Inlined: most records have neither text, and the blank marker is all there is to them.
[[gnu::always_inline]] inline int decode_marked(const uint8_t* bytes, std::size_t n,
                                                std::size_t longest, bool any_marker_has_text,
                                                std::optional<std::string_view>& text,
                                                std::size_t& used) {
    if (n > 0 && bytes[0] == NO_TEXT_MARKER) {
        text.reset();
        used = 1;
        return 0;
    }
    // Running out of bytes and the damaged marker give the same failure, and `text` and `used` are
    // left as they were.
    if (n == 0 || bytes[0] == DAMAGED_MARKER) return 1;
    const uint8_t marker = bytes[0];
    // Only the marker itself is consumed here; whatever follows it is taken as the start of the
    // next item.
    if ((marker != TEXT_MARKER && !any_marker_has_text)) {
        text.reset();
        used = 1;
        return 0;
    }
    std::string_view line;
    if (decode_line(bytes + 1, n - 1, longest, line, used)) return 1;
    // An empty line still sets `text`, to an empty view, which keeps 'C' with an empty line
    // distinct from a blank marker.
    text = line;
    // decode_line counted from after the marker: for "Cab\n" it reports 3, and the item takes 4.
    ++used;
    return 0;
}

}  // namespace

uint32_t decode_number(const uint8_t* bytes, Variant variant) {
    return variant == Variant::EXTENDED ? le32(bytes) : le16(bytes);
}

// The standard variant keeps the low 16 bits only, so 70000 would be stored as 4464; callers must
// keep values within the variant's range.
void encode_number(uint8_t* bytes, Variant variant, uint32_t value) {
    if (variant == Variant::EXTENDED)
        put_le32(bytes, value);
    else
        put_le16(bytes, static_cast<uint16_t>(value));
}

// Must agree with what encode_header writes, hence the same trimming of the version. A standard
// header with version "5.33" takes 9 + 5 + 6 = 20 bytes.
std::size_t header_bytes(const Header& header) {
    const std::string_view version = common::without_final_returns(header.version);
    return counts_offset(header.variant, version) + 3 * number_bytes(header.variant);
}

std::size_t encode_header(uint8_t* bytes, const Header& header) {
    const std::string_view magic = header.variant == Variant::EXTENDED ? EXTENDED_MAGIC : MAGIC;
    const std::string_view version = common::without_final_returns(header.version);
    uint8_t* p = std::copy(magic.begin(), magic.end(), bytes);
    *p++ = '\n';
    p = std::copy(version.begin(), version.end(), p);
    *p++ = '\n';
    for (uint32_t count : {header.disks, header.subdirs, header.files}) {
        encode_number(p, header.variant, count);
        p += number_bytes(header.variant);
    }
    return static_cast<std::size_t>(p - bytes);
}

void decode_disk(const uint8_t* r, Variant variant, DiskEntry& disk) {
    std::copy_n(r, VOLUME_BYTES, disk.volume);
    disk.total_bytes = le32(r + DISK_TOTAL_BYTES);
    disk.free_bytes = le32(r + DISK_FREE_BYTES);
    disk.file_count = decode_number(r + DISK_FILE_COUNT, variant);
    // From here on the offsets depend on the variant: `rest` is at 21 in the standard record and
    // 23 in the extended one, which puts `bootable` at 25 or 27. The subdirectory count stays 16
    // bits wide in both.
    const uint8_t* rest = r + DISK_FILE_COUNT + number_bytes(variant);
    disk.subdir_count = le16(rest);
    disk.date_indexed = le16(rest + 2);
    disk.bootable = static_cast<char>(rest[4]);
}

void encode_disk(uint8_t* r, Variant variant, const DiskEntry& disk) {
    std::copy_n(disk.volume, VOLUME_BYTES, r);
    put_le32(r + DISK_TOTAL_BYTES, disk.total_bytes);
    put_le32(r + DISK_FREE_BYTES, disk.free_bytes);
    encode_number(r + DISK_FILE_COUNT, variant, disk.file_count);
    uint8_t* rest = r + DISK_FILE_COUNT + number_bytes(variant);
    put_le16(rest, disk.subdir_count);
    put_le16(rest + 2, disk.date_indexed);
    rest[4] = static_cast<uint8_t>(disk.bootable);
}

void decode_file_fixed(const uint8_t* r, Variant variant, FileFixed& fixed) {
    copy_terminated(r, fixed.name);
    copy_terminated(r + FILE_EXT, fixed.ext);
    fixed.date = le16(r + FILE_DATE);
    fixed.time = le16(r + FILE_TIME);
    fixed.size = le32(r + FILE_SIZE);
    // Standard example: 0x9234 has bit 15 set, so it decodes as a member on disk 0x1234.
    const uint32_t disk = decode_number(r + FILE_DISK, variant);
    fixed.member = (disk & member_bit(variant)) != 0;
    fixed.disk = disk & ~member_bit(variant);
    fixed.parent = decode_number(r + FILE_DISK + number_bytes(variant), variant);
}

void encode_file_fixed(uint8_t* r, Variant variant, const FileFixed& fixed) {
    std::memcpy(r, fixed.name, NAME_BYTES);
    std::memcpy(r + FILE_EXT, fixed.ext, EXT_BYTES);
    put_le16(r + FILE_DATE, fixed.date);
    put_le16(r + FILE_TIME, fixed.time);
    put_le32(r + FILE_SIZE, fixed.size);
    // The number is masked before the flag is added, so the flag's bit comes from `member` alone.
    const uint32_t disk =
        (fixed.disk & disk_number_limit(variant)) | (fixed.member ? member_bit(variant) : 0);
    encode_number(r + FILE_DISK, variant, disk);
    encode_number(r + FILE_DISK + number_bytes(variant), variant, fixed.parent);
}

int decode_line(const uint8_t* bytes, std::size_t n, std::size_t longest, std::string_view& text,
                std::size_t& used) {
    const char* p = reinterpret_cast<const char*>(bytes);
    // A line feed within the bound: the line, less a carriage return before it.
    if (const void* lf = std::memchr(p, '\n', std::min(n, longest))) {
        // For "ab\r\n", k is 3: the text is "ab" and 4 bytes are used.
        const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
        text = std::string_view(p, k > 0 && p[k - 1] == '\r' ? k - 1 : k);
        used = k + 1;
        return 0;
    }
    // Otherwise character by character: the (longest + 1)th is read but not kept, and a
    // carriage return counts only when no line feed follows it.
    std::size_t i = 0;
    std::size_t count = 0;
    for (;;) {
        if (i == n) return 1;
        const char c = p[i++];
        if (c == '\n') break;
        if (c == '\r' && i < n && p[i] == '\n') {
            ++i;
            break;
        }
        // With a bound of 3, "abcdef\n" yields "abc" and uses 4 bytes, so the next read starts at
        // "ef\n". A line of exactly 3 characters also comes through this loop, but stops at its
        // line feed and loses nothing.
        if (++count == longest + 1) break;
    }
    text = std::string_view(p, std::min(count, longest));
    used = i;
    return 0;
}

int decode_subdir(const uint8_t* bytes, std::size_t n, Variant variant, uint32_t& disk,
                  std::string_view& path, std::size_t& used) {
    const std::size_t at = number_bytes(variant);
    if (n < at) return 1;
    disk = decode_number(bytes, variant);
    if (decode_line(bytes + at, n - at, PATH_LENGTH, path, used)) return 1;
    // decode_line counted from the path on; the disk number's bytes are added to cover the whole
    // record.
    used += at;
    return 0;
}

int decode_file(const uint8_t* bytes, std::size_t n, const Header& header, TextLimits limits,
                FileView& file, std::size_t& used) {
    std::size_t at = file_fixed_bytes(header.variant);
    if (n < at) return 1;
    decode_file_fixed(bytes, header.variant, file.fixed);
    std::size_t text_bytes = 0;
    if (decode_marked(bytes + at, n - at, limits.comment, limits.any_marker_has_text, file.comment,
                      text_bytes))
        return 1;
    at += text_bytes;
    if (header.release1()) {
        // Cleared explicitly, since a caller may reuse `file` and would otherwise keep the
        // previous record's category.
        file.category.reset();
    } else {
        if (decode_marked(bytes + at, n - at, limits.category, limits.any_marker_has_text,
                          file.category, text_bytes))
            return 1;
        at += text_bytes;
    }
    used = at;
    return 0;
}

// A reader takes a carriage return just before the line feed for part of a DOS line end, and
// a line longer than its bound would run into the next record.
std::size_t encode_text_line(uint8_t* bytes, std::string_view text, std::size_t longest) {
    // Cutting comes before trimming because the cut can expose a carriage return: "ab\rcd" cut to
    // 3 ends in one, and it must not land before the line feed.
    std::size_t n = std::min(text.size(), longest);
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0) std::memcpy(bytes, text.data(), n);
    if (std::memchr(bytes, '\n', n)) std::replace(bytes, bytes + n, uint8_t{'\n'}, uint8_t{' '});
    while (n > 0 && bytes[n - 1] == '\r') --n;
    bytes[n] = '\n';
    return n + 1;
}

namespace {

[[gnu::always_inline]] inline std::size_t put_marked_text(uint8_t* bytes,
                                                          std::optional<std::string_view> text,
                                                          std::size_t longest) {
    // A text of nothing but carriage returns reads back as none: written so at once, a file
    // saved again after a load is the same file.
    if (!text || (!text->empty() && text->find_first_not_of('\r') == std::string_view::npos)) {
        bytes[0] = NO_TEXT_MARKER;
        return 1;
    }
    bytes[0] = TEXT_MARKER;
    // The most this writes is `longest` + 2 bytes: marker, text and line feed.
    return 1 + encode_text_line(bytes + 1, *text, longest);
}

}  // namespace

std::size_t encode_marked_text(uint8_t* bytes, std::optional<std::string_view> text,
                               std::size_t longest) {
    return put_marked_text(bytes, text, longest);
}

std::size_t encode_subdir(uint8_t* bytes, Variant variant, uint32_t disk, std::string_view path) {
    encode_number(bytes, variant, disk);
    const std::size_t at = number_bytes(variant);
    return at + encode_text_line(bytes + at, path, PATH_LENGTH);
}

// Both markers are written whatever the release, while decode_file expects no category under a
// release-1 header, so these records belong under a later version. Without texts a standard record
// takes 25 + 1 + 1 = 27 bytes.
std::size_t encode_file(uint8_t* bytes, Variant variant, const FileView& file, TextLimits limits) {
    encode_file_fixed(bytes, variant, file.fixed);
    std::size_t at = file_fixed_bytes(variant);
    at += put_marked_text(bytes + at, file.comment, limits.comment);
    at += put_marked_text(bytes + at, file.category, limits.category);
    return at;
}

}  // namespace dbfile
