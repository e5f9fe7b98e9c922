#include "dbfile/database_codec.h"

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

constexpr uint32_t STANDARD_MEMBER_BIT = 0x8000;
constexpr uint32_t EXTENDED_MEMBER_BIT = 0x80000000;

// Offsets shared by both variants.
constexpr std::size_t DISK_TOTAL_BYTES = 11;
constexpr std::size_t DISK_FREE_BYTES = 15;
constexpr std::size_t DISK_FILE_COUNT = 19;
constexpr std::size_t FILE_EXT = 9;
constexpr std::size_t FILE_DATE = 13;
constexpr std::size_t FILE_TIME = 15;
constexpr std::size_t FILE_SIZE = 17;
constexpr std::size_t FILE_DISK = 21;

constexpr std::size_t LARGEST_RECORD = 29;

// Each stream is read or written by one thread, so the unlocked calls are safe; the utilities
// stream millions of records through these.
int read_exact(std::FILE* in, uint8_t* bytes, std::size_t n) {
#ifdef __GLIBC__
    // A record the stream's buffer holds whole is taken from it directly, as read_text_line
    // takes its lines.
    const char* p = in->_IO_read_ptr;
    if (p < in->_IO_read_end && static_cast<std::size_t>(in->_IO_read_end - p) >= n) {
        std::memcpy(bytes, p, n);
        in->_IO_read_ptr += n;
        return 0;
    }
#endif
    return fread_unlocked(bytes, 1, n, in) == n ? 0 : 1;
}

int write_exact(std::FILE* out, const uint8_t* bytes, std::size_t n) {
#ifdef __GLIBC__
    // Bytes that fit the room the stream's buffer has left go straight into it, as putc puts
    // its byte (a line-buffered or unbuffered stream shows no room, so it takes the call).
    char* p = out->_IO_write_ptr;
    if (p < out->_IO_write_end && static_cast<std::size_t>(out->_IO_write_end - p) >= n) {
        std::memcpy(p, bytes, n);
        out->_IO_write_ptr += n;
        return 0;
    }
#endif
    return fwrite_unlocked(bytes, 1, n, out) == n ? 0 : 1;
}

uint32_t get_number(const uint8_t* p, Variant v) {
    return v == Variant::EXTENDED ? le32(p) : le16(p);
}

void put_number(uint8_t* p, Variant v, uint32_t value) {
    if (v == Variant::EXTENDED)
        put_le32(p, value);
    else
        put_le16(p, static_cast<uint16_t>(value));
}

int read_number(std::FILE* in, Variant v, uint32_t& value) {
    uint8_t bytes[4];
    if (read_exact(in, bytes, number_bytes(v))) return 1;
    value = get_number(bytes, v);
    return 0;
}

// The bytes of one record are gathered for one write: a record of fields is one call to the
// stream, not one a field.
constexpr std::size_t RECORD_GATHER = 512;

int write_number(std::FILE* out, Variant v, uint32_t value) {
    uint8_t bytes[4];
    put_number(bytes, v, value);
    return write_exact(out, bytes, number_bytes(v));
}

int read_line(std::FILE* in, std::string& text, std::size_t longest) {
    return common::read_text_line(text, longest + 1, in, false);
}

// A reader takes a carriage return just before the line feed for part of a DOS line end, and
// a line longer than its bound would run into the next record.
void put_text_line(BlockWriter& w, std::string_view text, std::size_t longest) {
    text = text.substr(0, std::min(text.size(), longest));
    if (text.find('\n') == std::string_view::npos && (text.empty() || text.back() != '\r')) {
        w.put(text);
    } else {
        std::string line(text);
        std::replace(line.begin(), line.end(), '\n', ' ');
        w.put(common::without_final_returns(line));
    }
    w.put('\n');
}

int write_text_line(std::FILE* out, std::string_view text, std::size_t longest) {
    uint8_t gathered[RECORD_GATHER];
    BlockWriter w(out, gathered, sizeof gathered);
    put_text_line(w, text, longest);
    return w.finish();
}

// A field whose terminator is missing gets one in its last byte; otherwise every byte is
// kept, those after the terminator included.
template <std::size_t N>
void copy_terminated(const uint8_t* in, char (&field)[N]) {
    std::memcpy(field, in, N);
    // Not memchr: a call for 8 bytes cost more than the rest of the record. The name's first 8
    // bytes are tested at once, as one word with a zero byte or without.
    if constexpr (N == 9) {
        uint64_t word = 0;
        std::memcpy(&word, field, 8);
        if (((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0) return;
    } else {
        for (std::size_t i = 0; i + 1 < N; ++i)
            if (field[i] == '\0') return;
    }
    field[N - 1] = '\0';
}

void encode_disk(uint8_t* r, Variant variant, const DiskEntry& disk) {
    std::copy_n(disk.volume, VOLUME_BYTES, r);
    put_le32(r + DISK_TOTAL_BYTES, disk.total_bytes);
    put_le32(r + DISK_FREE_BYTES, disk.free_bytes);
    put_number(r + DISK_FILE_COUNT, variant, disk.file_count);
    uint8_t* rest = r + DISK_FILE_COUNT + number_bytes(variant);
    put_le16(rest, disk.subdir_count);
    put_le16(rest + 2, disk.date_indexed);
    rest[4] = static_cast<uint8_t>(disk.bootable);
}

}  // namespace

std::size_t counts_offset(Variant variant, std::string_view version) {
    const std::string_view magic = variant == Variant::EXTENDED ? EXTENDED_MAGIC : MAGIC;
    return magic.size() + 1 + version.size() + 1;
}

int read_magic(std::FILE* in, std::string& magic, std::optional<Variant>& variant) {
    variant.reset();
    if (read_line(in, magic, MAGIC_LENGTH)) return 1;
    if (magic == MAGIC) variant = Variant::STANDARD;
    if (magic == EXTENDED_MAGIC) variant = Variant::EXTENDED;
    return 0;
}

int read_version(std::FILE* in, std::string& version) {
    return read_line(in, version, VERSION_LENGTH);
}

int read_counts(std::FILE* in, Header& header) {
    const Variant v = header.variant;
    return read_number(in, v, header.disks) || read_number(in, v, header.subdirs) ||
                   read_number(in, v, header.files)
               ? 1
               : 0;
}

int read_header(std::FILE* in, Header& header) {
    std::string magic;
    std::optional<Variant> variant;
    if (read_magic(in, magic, variant)) return 1;
    if (!variant) return 2;
    header.variant = *variant;
    return read_version(in, header.version) || read_counts(in, header) ? 1 : 0;
}

void decode_disk(const uint8_t* r, Variant variant, DiskEntry& disk) {
    std::copy_n(r, VOLUME_BYTES, disk.volume);
    disk.total_bytes = le32(r + DISK_TOTAL_BYTES);
    disk.free_bytes = le32(r + DISK_FREE_BYTES);
    disk.file_count = get_number(r + DISK_FILE_COUNT, variant);
    const uint8_t* rest = r + DISK_FILE_COUNT + number_bytes(variant);
    disk.subdir_count = le16(rest);
    disk.date_indexed = le16(rest + 2);
    disk.bootable = static_cast<char>(rest[4]);
}

int read_disk(std::FILE* in, Variant variant, DiskEntry& disk) {
    uint8_t r[LARGEST_RECORD];
    if (read_exact(in, r, disk_record_bytes(variant))) return 1;
    decode_disk(r, variant, disk);
    return 0;
}

int read_subdir(std::FILE* in, Variant variant, SubdirEntry& subdir) {
    return read_number(in, variant, subdir.disk) || read_line(in, subdir.path, PATH_LENGTH) ? 1
                                                                                            : 0;
}

uint32_t decode_number(const uint8_t* bytes, Variant variant) {
    return get_number(bytes, variant);
}

void decode_file_fixed(const uint8_t* r, Variant variant, FileFixed& fixed) {
    copy_terminated(r, fixed.name);
    copy_terminated(r + FILE_EXT, fixed.ext);
    fixed.date = le16(r + FILE_DATE);
    fixed.time = le16(r + FILE_TIME);
    fixed.size = le32(r + FILE_SIZE);
    const uint32_t disk = get_number(r + FILE_DISK, variant);
    const uint32_t member_bit =
        variant == Variant::EXTENDED ? EXTENDED_MEMBER_BIT : STANDARD_MEMBER_BIT;
    fixed.member = (disk & member_bit) != 0;
    fixed.disk = disk & ~member_bit;
    fixed.parent = get_number(r + FILE_DISK + number_bytes(variant), variant);
}

int read_file_fixed(std::FILE* in, Variant variant, FileFixed& fixed) {
    uint8_t r[LARGEST_RECORD];
    if (read_exact(in, r, file_fixed_bytes(variant))) return 1;
    decode_file_fixed(r, variant, fixed);
    return 0;
}

int read_marker(std::FILE* in, int& marker) {
    marker = getc_unlocked(in);
    return marker == EOF || marker == DAMAGED_MARKER ? 1 : 0;
}

int read_text(std::FILE* in, std::string& text, std::size_t longest) {
    return read_line(in, text, longest);
}

namespace {

int read_marked(std::FILE* in, std::optional<std::string>& text, std::size_t longest,
                bool any_marker_has_text) {
    int marker = 0;
    if (read_marker(in, marker)) {
        text.reset();
        return 1;
    }
    if (marker == NO_TEXT_MARKER || (marker != TEXT_MARKER && !any_marker_has_text)) {
        text.reset();
        return 0;
    }
    if (!text) text.emplace();  // a text already there lends its buffer to the next
    if (read_text(in, *text, longest)) {
        text.reset();
        return 1;
    }
    return 0;
}

}  // namespace

int read_file(std::FILE* in, const Header& header, FileEntry& file, TextLimits limits) {
    if (read_file_fixed(in, header.variant, file.fixed)) return 1;
    if (read_marked(in, file.comment, limits.comment, limits.any_marker_has_text)) return 1;
    if (header.release1()) {
        file.category.reset();
        return 0;
    }
    return read_marked(in, file.category, limits.category, limits.any_marker_has_text);
}

int write_header(std::FILE* out, const Header& header) {
    const std::string_view magic = header.variant == Variant::EXTENDED ? EXTENDED_MAGIC : MAGIC;
    // The version is a line like the texts: its carriage returns at the end would not read back.
    if (common::write_line(magic, out) ||
        common::write_line(common::without_final_returns(header.version), out))
        return 1;
    return write_counts(out, header.variant, header.disks, header.subdirs, header.files);
}

int write_counts(std::FILE* out, Variant variant, uint32_t disks, uint32_t subdirs,
                 uint32_t files) {
    return write_number(out, variant, disks) || write_number(out, variant, subdirs) ||
                   write_number(out, variant, files)
               ? 1
               : 0;
}

int write_disk(std::FILE* out, Variant variant, const DiskEntry& disk) {
    uint8_t r[LARGEST_RECORD];
    encode_disk(r, variant, disk);
    return write_exact(out, r, disk_record_bytes(variant));
}

int write_subdir(std::FILE* out, Variant variant, uint32_t disk, std::string_view path) {
    return write_number(out, variant, disk) || write_text_line(out, path, PATH_LENGTH) ? 1 : 0;
}

namespace {

// The fixed part into `r`; its size.
std::size_t encode_file_fixed(uint8_t* r, Variant variant, const FileFixed& fixed) {
    std::memcpy(r, fixed.name, NAME_BYTES);
    std::memcpy(r + FILE_EXT, fixed.ext, EXT_BYTES);
    put_le16(r + FILE_DATE, fixed.date);
    put_le16(r + FILE_TIME, fixed.time);
    put_le32(r + FILE_SIZE, fixed.size);
    const uint32_t member_bit =
        variant == Variant::EXTENDED ? EXTENDED_MEMBER_BIT : STANDARD_MEMBER_BIT;
    const uint32_t disk = (fixed.disk & disk_number_limit(variant)) | (fixed.member ? member_bit : 0);
    put_number(r + FILE_DISK, variant, disk);
    put_number(r + FILE_DISK + number_bytes(variant), variant, fixed.parent);
    return file_fixed_bytes(variant);
}

void put_file_fixed(BlockWriter& w, Variant variant, const FileFixed& fixed) {
    uint8_t r[LARGEST_RECORD];
    w.put(r, encode_file_fixed(r, variant, fixed));
}

void put_marked_text(BlockWriter& w, std::optional<std::string_view> text, std::size_t longest) {
    // A text of nothing but carriage returns reads back as none: written so at once, a file
    // saved again after a load is the same file.
    const bool only_returns =
        text && !text->empty() && text->find_first_not_of('\r') == std::string_view::npos;
    if (!text || only_returns) {
        w.put(static_cast<char>(NO_TEXT_MARKER));
        return;
    }
    w.put(static_cast<char>(TEXT_MARKER));
    put_text_line(w, *text, longest);
}

}  // namespace

int write_file_fixed(std::FILE* out, Variant variant, const FileFixed& fixed) {
    uint8_t gathered[RECORD_GATHER];
    BlockWriter w(out, gathered, sizeof gathered);
    put_file_fixed(w, variant, fixed);
    return w.finish();
}

int write_marked_text(std::FILE* out, std::optional<std::string_view> text, std::size_t longest) {
    uint8_t gathered[RECORD_GATHER];
    BlockWriter w(out, gathered, sizeof gathered);
    put_marked_text(w, text, longest);
    return w.finish();
}

int write_file(std::FILE* out, Variant variant, const FileEntry& file, TextLimits limits) {
    uint8_t gathered[RECORD_GATHER];
    BlockWriter w(out, gathered, sizeof gathered);
    put_file(w, variant, file.fixed, file.comment, file.category, limits);
    return w.finish();
}

void BlockWriter::put_split(const uint8_t* bytes, std::size_t n) {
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
    if (size_ > 0 && !failed_ && write_exact(out_, bytes_, size_)) failed_ = true;
    size_ = 0;
}

int BlockWriter::finish() {
    flush();
    return failed_ ? 1 : 0;
}

void put_header(BlockWriter& w, const Header& header) {
    w.put(header.variant == Variant::EXTENDED ? EXTENDED_MAGIC : MAGIC);
    w.put('\n');
    w.put(common::without_final_returns(header.version));
    w.put('\n');
    uint8_t counts[12];
    const std::size_t n = number_bytes(header.variant);
    put_number(counts, header.variant, header.disks);
    put_number(counts + n, header.variant, header.subdirs);
    put_number(counts + 2 * n, header.variant, header.files);
    w.put(counts, 3 * n);
}

void put_disk(BlockWriter& w, Variant variant, const DiskEntry& disk) {
    uint8_t r[LARGEST_RECORD];
    encode_disk(r, variant, disk);
    w.put(r, disk_record_bytes(variant));
}

void put_subdir(BlockWriter& w, Variant variant, uint32_t disk, std::string_view path) {
    uint8_t number[4];
    put_number(number, variant, disk);
    w.put(number, number_bytes(variant));
    put_text_line(w, path, PATH_LENGTH);
}

void put_file(BlockWriter& w, Variant variant, const FileFixed& fixed,
              std::optional<std::string_view> comment, std::optional<std::string_view> category,
              TextLimits limits) {
    // Most records have no texts: the record is then one piece.
    uint8_t r[LARGEST_RECORD + 2];
    const std::size_t n = encode_file_fixed(r, variant, fixed);
    if (!comment && !category) {
        r[n] = r[n + 1] = NO_TEXT_MARKER;
        w.put(r, n + 2);
        return;
    }
    w.put(r, n);
    put_marked_text(w, comment, limits.comment);
    put_marked_text(w, category, limits.category);
}

}  // namespace dbfile
