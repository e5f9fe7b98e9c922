/*
 * Converts the fixed-size parts of disk and file records between the structs in memory and the
 * little-endian bytes of the database file. Encoder and decoder of a record share the same offset
 * constants, so a layout change must be made to both. Lines of text and file access are left to
 * the caller.
 */
#include "dbfile/database_format.h"

#include <algorithm>

#include "common/le_bytes.h"

namespace dbfile {

using common::le16;
using common::le32;
using common::put_le16;
using common::put_le32;

namespace {

// A field whose terminator is missing gets one in its last byte; otherwise every byte is
// kept, those after the terminator included.
template <std::size_t N>
void copy_terminated(const uint8_t* in, char (&field)[N]) {
    std::copy_n(in, N, field);
    // Only the first N - 1 bytes are searched: a four-byte field holding TXTX becomes TXT and a
    // NUL, while a field with an earlier NUL keeps its last byte.
    if (std::find(field, field + N - 1, '\0') == field + N - 1) field[N - 1] = '\0';
}

}  // namespace

void encode_disk(const catalog::DiskRecord& disk, uint8_t (&out)[DISK_RECORD_BYTES]) {
    // Nothing is padded here, so the volume must already be blank-padded in memory. The fields
    // together fill all 26 bytes of out, which therefore needs no clearing first.
    std::copy_n(disk.volume, catalog::VOLUME_LENGTH, out + DISK_VOLUME);
    put_le32(out + DISK_TOTAL_BYTES, disk.total_bytes);
    put_le32(out + DISK_FREE_BYTES, disk.free_bytes);
    put_le16(out + DISK_FILE_COUNT, disk.file_count);
    put_le16(out + DISK_SUBDIR_COUNT, disk.subdir_count);
    put_le16(out + DISK_DATE_INDEXED, disk.date_indexed);
    out[DISK_BOOTABLE] = static_cast<uint8_t>(disk.bootable);
}

void decode_disk(const uint8_t (&in)[DISK_RECORD_BYTES], catalog::DiskRecord& disk) {
    std::copy_n(in + DISK_VOLUME, catalog::VOLUME_LENGTH, disk.volume);
    // The stored name has no terminator, so the array in memory is one byte longer than the field.
    disk.volume[catalog::VOLUME_LENGTH] = '\0';
    disk.total_bytes = le32(in + DISK_TOTAL_BYTES);
    disk.free_bytes = le32(in + DISK_FREE_BYTES);
    disk.file_count = le16(in + DISK_FILE_COUNT);
    disk.subdir_count = le16(in + DISK_SUBDIR_COUNT);
    disk.date_indexed = le16(in + DISK_DATE_INDEXED);
    disk.bootable = static_cast<char>(in[DISK_BOOTABLE]);
}

void encode_file_fixed(const catalog::FileRecord& file, uint8_t (&out)[FILE_FIXED_BYTES]) {
    std::copy_n(file.name, sizeof file.name, out + FILE_NAME);
    std::copy_n(file.ext, sizeof file.ext, out + FILE_EXT);
    put_le16(out + FILE_DATE, file.date);
    put_le16(out + FILE_TIME, file.time);
    put_le32(out + FILE_SIZE, file.size);
    put_le16(out + FILE_DISK, file.disk);
    put_le16(out + FILE_PARENT, file.parent);
}

void decode_file_fixed(const uint8_t (&in)[FILE_FIXED_BYTES], catalog::FileRecord& file) {
    copy_terminated(in + FILE_NAME, file.name);
    copy_terminated(in + FILE_EXT, file.ext);
    file.date = le16(in + FILE_DATE);
    file.time = le16(in + FILE_TIME);
    file.size = le32(in + FILE_SIZE);
    file.disk = le16(in + FILE_DISK);
    file.parent = le16(in + FILE_PARENT);
}

}  // namespace dbfile
