/*
 * Reads and writes database records on a stdio stream, one call a record or part of one.
 * Fixed-size parts pass through a small stack array between read_exact() or write_exact() and the
 * decode and encode functions; records with text are read by read_line() and written through a
 * BlockWriter that lives for one call. Nothing is kept between calls but the stream's position, so
 * callers must ask for the parts in file order and with the variant the header gave.
 */
#include "dbfile/database_codec.h"

#include <cstring>

#include "common/line_io.h"
#include "dbfile/block_writer.h"
#include "dbfile/record_bytes.h"

namespace dbfile {

namespace {

// The extended file record's fixed part, 21 + 2 * 4 bytes; the extended disk record needs 28. A
// longer fixed record must raise this, as the arrays below are sized by it.
constexpr std::size_t LARGEST_RECORD = 29;

// Each stream is read or written by one thread, so the unlocked calls are safe; the utilities
// stream millions of records through these.
int read_exact(std::FILE* in, uint8_t* bytes, std::size_t n) {
#ifdef __GLIBC__
    // A record the stream's buffer holds whole is taken from it directly, as read_text_line
    // takes its lines.
    const char* p = in->_IO_read_ptr;
    // A record that runs past the buffered bytes takes the call below, which joins the two pieces
    // and refills the buffer.
    if (p < in->_IO_read_end && static_cast<std::size_t>(in->_IO_read_end - p) >= n) {
        std::memcpy(bytes, p, n);
        in->_IO_read_ptr += n;
        return 0;
    }
#endif
    // A short read has still consumed the bytes it got, so the stream does not stand at the
    // record's start after a 1.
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

int read_number(std::FILE* in, Variant v, uint32_t& value) {
    uint8_t bytes[4];
    if (read_exact(in, bytes, number_bytes(v))) return 1;
    value = decode_number(bytes, v);
    return 0;
}

// A record encoded into memory and written with one call (or a few, for texts longer than
// any the programs use).
template <typename Encode>
int write_encoded(std::FILE* out, std::size_t room, Encode encode) {
    // Each call has its own block, emptied by finish() before returning, so these records keep
    // their order with those sent by write_exact(). Only finish() tells of a failed write, since
    // put_encoded() returns nothing.
    uint8_t block[4096];
    BlockWriter w(out, block, sizeof block);
    put_encoded(w, room, encode);
    return w.finish();
}

int write_number(std::FILE* out, Variant v, uint32_t value) {
    uint8_t bytes[4];
    encode_number(bytes, v, value);
    return write_exact(out, bytes, number_bytes(v));
}

int read_line(std::FILE* in, std::string& text, std::size_t longest) {
    // The bound passed is one more than the characters wanted: a path of at most 254 is asked for
    // with 255.
    return common::read_text_line(text, longest + 1, in, false);
}

}  // namespace

// For "DISKLORE" and "5.33" this is 8 + 1 + 4 + 1 = 14, each 1 being a line feed. The version must
// be the text as it stands in the file, since its length moves the result.
std::size_t counts_offset(Variant variant, std::string_view version) {
    const std::string_view magic = variant == Variant::EXTENDED ? EXTENDED_MAGIC : MAGIC;
    return magic.size() + 1 + version.size() + 1;
}

int read_magic(std::FILE* in, std::string& magic, std::optional<Variant>& variant) {
    // Cleared first, so an unknown magic returns 0 with no variant; read_header() turns that into
    // 2.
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
    // The variant must be set before this call, because it decides whether the counts take 6 or 12
    // bytes together.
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
    // The || stops at the first failure, which leaves the later fields of the header as they were.
    return read_version(in, header.version) || read_counts(in, header) ? 1 : 0;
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

int read_file_fixed(std::FILE* in, Variant variant, FileFixed& fixed) {
    uint8_t r[LARGEST_RECORD];
    if (read_exact(in, r, file_fixed_bytes(variant))) return 1;
    decode_file_fixed(r, variant, fixed);
    return 0;
}

int read_marker(std::FILE* in, int& marker) {
    // The byte comes back as 0 to 255, so 0xFF and EOF stay distinct values; the marker is set
    // even when 1 is returned.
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
    // After a marker such as 'X', any_marker_has_text decides: when false there is no text and the
    // next byte is left for the next field, when true a line is read. A blank never has a line.
    if (marker == NO_TEXT_MARKER || (marker != TEXT_MARKER && !any_marker_has_text)) {
        text.reset();
        return 0;
    }
    if (!text) text.emplace();  // a text already there lends its buffer to the next
    if (read_text(in, *text, longest)) {
        // A line cut off by the end of the file is not kept, so a failed read never leaves a
        // partial text.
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
        // The caller may reuse one entry for many records, so a category left from an earlier one
        // is cleared here; no marker byte is read for it.
        file.category.reset();
        return 0;
    }
    return read_marked(in, file.category, limits.category, limits.any_marker_has_text);
}

int write_header(std::FILE* out, const Header& header) {
    return write_encoded(out, header_bytes(header),
                         [&](uint8_t* bytes) { return encode_header(bytes, header); });
}

int write_counts(std::FILE* out, Variant variant, uint32_t disks, uint32_t subdirs,
                 uint32_t files) {
    // Written wherever the stream stands, which must be counts_offset() when the counts of an
    // existing file are replaced. The order matches read_counts().
    return write_number(out, variant, disks) || write_number(out, variant, subdirs) ||
                   write_number(out, variant, files)
               ? 1
               : 0;
}

int write_disk(std::FILE* out, Variant variant, const DiskEntry& disk) {
    uint8_t r[LARGEST_RECORD];
    encode_disk(r, variant, disk);
    // The array has room for either variant; only 26 or 28 bytes of it are written.
    return write_exact(out, r, disk_record_bytes(variant));
}

int write_subdir(std::FILE* out, Variant variant, uint32_t disk, std::string_view path) {
    return write_encoded(out, subdir_record_room(variant),
                         [&](uint8_t* bytes) { return encode_subdir(bytes, variant, disk, path); });
}

int write_file_fixed(std::FILE* out, Variant variant, const FileFixed& fixed) {
    uint8_t r[LARGEST_RECORD];
    encode_file_fixed(r, variant, fixed);
    return write_exact(out, r, file_fixed_bytes(variant));
}

int write_marked_text(std::FILE* out, std::optional<std::string_view> text, std::size_t longest) {
    return write_encoded(out, line_room(longest),
                         [&](uint8_t* bytes) { return encode_marked_text(bytes, text, longest); });
}

int write_file(std::FILE* out, Variant variant, const FileEntry& file, TextLimits limits) {
    // The view borrows the entry's strings without copying them, which holds because encoding ends
    // before this call returns. An absent text stays nullopt and so remains distinct from an empty
    // one.
    const FileView view{
        file.fixed, file.comment ? std::optional<std::string_view>(*file.comment) : std::nullopt,
        file.category ? std::optional<std::string_view>(*file.category) : std::nullopt};
    return write_encoded(out, file_record_room(variant, limits),
                         [&](uint8_t* bytes) { return encode_file(bytes, variant, view, limits); });
}

}  // namespace dbfile
