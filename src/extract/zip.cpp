#include "extract/zip.h"

#include <string>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "extract/archive_members.h"
#include "extract/extractor.h"
#include "platform/drives.h"

namespace extract {

namespace {

using catalog::catalog;
using common::le16;
using common::le32;
using config::settings;

constexpr const char* ROUTINE = "zipadd";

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
    std::string_view search_spec;
    std::string_view file_name;
    MemberFile file;
    bool spanning = false;
};

// Waits for the user after a spanning prompt: true for the space bar, after which the disk
// in the drive is the one wanted (an image queue moves on to its next image).
bool disk_changed(ZipReader& z, std::string_view where, std::string_view otherwise) {
    show_on_message_line("ZIP file directory for " + std::string(z.file_name) +
                         " spans disks, insert " + std::string(where) + " disk\n");
    console::put_prompt(otherwise);
    if (console::get_key() != ' ') return false;
    platform::drive_next_disk(platform::drive_of(z.file.full_name));
    return true;
}

// The one change to the next disk of a spanning archive: true when the same file on the next
// disk is open at its start. Declining, or a file that cannot be read there, stops indexing.
bool next_disk(ZipReader& z) {
    close_member_file(z.file);
    z.spanning = false;
    if (!disk_changed(z, "next", "Hit space when ready, any other to stop indexing: ") ||
        reopen_member_file(z.file, false) != 0) {
        console::indexing_stopped = 1;
        return false;
    }
    return true;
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

// The comment of a member or of the archive: at most MAX_COMMENT_TEXT of its `length` bytes
// are read; `left` is what remains of it to skip. 0, EXTRACT_CORRUPTED for a short read, or
// EXTRACT_STOPPED after running out of memory.
int read_comment(ZipReader& z, uint16_t length, catalog::FileRecord& record, uint32_t& left) {
    uint8_t text[MAX_COMMENT_TEXT];
    const std::size_t n = length < MAX_COMMENT_TEXT ? length : MAX_COMMENT_TEXT;
    left = length - static_cast<uint32_t>(n);
    if (read_spanning(z, text, n) != n) return EXTRACT_CORRUPTED;
    return set_comment_from_text(record, text, n, ROUTINE) == 0 ? 0 : EXTRACT_STOPPED;
}

// One central-directory file header, whose first 46 bytes are in `header`.
int read_file_header(ZipReader& z, const uint8_t* header, uint16_t setting, uint16_t archive) {
    const std::size_t name_length = le16(header + CENTRAL_NAME_LENGTH);
    if (name_length > MAX_NAME) return EXTRACT_CORRUPTED;
    uint8_t name[MAX_NAME];
    if (read_spanning(z, name, name_length) != name_length) return EXTRACT_CORRUPTED;
    if (!skip_spanning(z, le16(header + CENTRAL_EXTRA_LENGTH))) return EXTRACT_CORRUPTED;

    const uint16_t comment_length = le16(header + CENTRAL_COMMENT_LENGTH);
    uint32_t comment_left = comment_length;
    if (setting != ONLY_COMMENTS) {
        std::string_view stored(reinterpret_cast<const char*>(name), name_length);
        const std::size_t slash = stored.rfind('/');
        const std::string_view bare =
            slash == std::string_view::npos ? stored : stored.substr(slash + 1);
        if (!bare.empty()) {  // a directory entry makes no record
            if (!new_member(archive, bare, le16(header + CENTRAL_DATE), le16(header + CENTRAL_TIME),
                            le32(header + CENTRAL_UNCOMPRESSED_SIZE))) {
                console::indexing_stopped = 1;  // no room left in the arrays
                return EXTRACT_STOPPED;
            }
            if (settings.extract_archive_comments && comment_length != 0) {
                const int status =
                    read_comment(z, comment_length, catalog.files[catalog.nf], comment_left);
                if (status != 0) {
                    catalog.files[catalog.nf] = catalog::FileRecord{};  // not committed
                    return status;
                }
            }
            if (commit_member() != 0) return EXTRACT_STOPPED;
        }
    }
    if (!skip_spanning(z, comment_left)) return EXTRACT_CORRUPTED;
    return memory_check();
}

// The central directory from the reader's position on, up to the end record.
int read_directory(ZipReader& z, uint16_t setting, uint16_t archive, uint16_t comment_length) {
    for (;;) {
        uint8_t header[CENTRAL_HEADER_SIZE];
        const std::size_t got = read_spanning(z, header, sizeof header);
        if (got < 4 || header[0] != 'P' || header[1] != 'K') return EXTRACT_CORRUPTED;
        if (signature_at(header, 1, 2)) {
            if (got < CENTRAL_HEADER_SIZE) return EXTRACT_CORRUPTED;
            const int status = read_file_header(z, header, setting, archive);
            if (status != 0) return status;
            continue;
        }
        if (!signature_at(header, 5, 6)) return EXTRACT_CORRUPTED;
        if (settings.extract_archive_comments && comment_length != 0) {
            // Counted from where this read began, which after a change of disk lies on the
            // disk before: its comment is then as far into this disk as it reaches past.
            const int64_t record =
                static_cast<int64_t>(z.file.position) - static_cast<int64_t>(got);
            if (!seek_to(z.file, record + static_cast<int64_t>(END_COMMENT)))
                return EXTRACT_CORRUPTED;
            uint32_t left = 0;
            return read_comment(z, comment_length, catalog.files[archive], left);
        }
        return EXTRACT_DONE;
    }
}

int list_zip(ZipReader& z, uint16_t setting) {
    uint16_t archive = 0;
    if (!archive_record(archive)) return EXTRACT_NOT_MINE;  // nothing to hang members on
    const bool named_zip = (catalog.files[archive].ext[0] & ~0x20) == 'Z';

    uint64_t at = 0;
    uint8_t end[END_RECORD_SIZE];
    if (!find_end_record(z.file, at) || !seek_to(z.file, static_cast<int64_t>(at)) ||
        read_bytes(z.file, end, sizeof end) != sizeof end) {
        if (named_zip) return EXTRACT_CORRUPTED;
        return EXTRACT_NOT_MINE;
    }
    const uint16_t comment_length = le16(end + END_COMMENT_LENGTH);
    const uint32_t directory_size = le32(end + END_DIRECTORY_SIZE);

    if (le16(end + END_THIS_DISK) == le16(end + END_DIRECTORY_DISK)) {
        if (!seek_to(z.file, static_cast<int64_t>(at) - static_cast<int64_t>(directory_size)))
            return EXTRACT_CORRUPTED;
    } else {
        close_member_file(z.file);
        if (!disk_changed(z, "previous", "Hit space when ready, any other to skip this ZIP file: "))
            return EXTRACT_SKIPPED;
        if (reopen_member_file(z.file, true) != 0) return EXTRACT_CANNOT_OPEN;
        if (!seek_to(z.file, le32(end + END_DIRECTORY_OFFSET))) return EXTRACT_CORRUPTED;
        z.spanning = true;
    }
    return read_directory(z, setting, archive, comment_length);
}

}  // namespace

int zipadd(std::string_view search_spec, std::string_view file_name, uint16_t setting) {
    if (const int status = ask_extract(file_name); status != 0) return status;
    ZipReader z{search_spec, file_name, {}, false};
    if (const int status = open_member_file(search_spec, file_name, z.file); status != 0)
        return status;
    const int status = list_zip(z, setting);
    close_member_file(z.file);
    if (status == EXTRACT_CORRUPTED) return report_corrupted(search_spec, file_name, ZIP_CORRUPTED);
    return status;
}

}  // namespace extract
