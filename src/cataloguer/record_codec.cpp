/*
 * Converts disk and file records between the in-memory catalog and the database form, with one
 * function for each direction. A field copied in only one direction would not survive a save and
 * load.
 */
#include "cataloguer/record_codec.h"

#include <algorithm>
#include <cstring>

namespace cataloguer {

// The memcpy calls below take their lengths from FileRecord, so equal sizes keep them inside the
// FileFixed arrays.
static_assert(sizeof(catalog::FileRecord::name) == sizeof(dbfile::FileFixed::name) &&
              sizeof(catalog::FileRecord::ext) == sizeof(dbfile::FileFixed::ext));

dbfile::DiskEntry disk_entry(const catalog::DiskRecord& disk) {
    dbfile::DiskEntry e;
    // Only the VOLUME_LENGTH characters are copied, not the terminator after them.
    std::copy_n(disk.volume, catalog::VOLUME_LENGTH, e.volume);
    e.total_bytes = disk.total_bytes;
    e.free_bytes = disk.free_bytes;
    e.file_count = disk.file_count;
    e.subdir_count = disk.subdir_count;
    e.date_indexed = disk.date_indexed;
    e.bootable = disk.bootable;
    return e;
}

void from_disk_entry(const dbfile::DiskEntry& e, catalog::DiskRecord& disk) {
    std::copy_n(e.volume, catalog::VOLUME_LENGTH, disk.volume);
    // The entry's copied characters bring no terminator, so it is set here, one past them.
    disk.volume[catalog::VOLUME_LENGTH] = '\0';
    disk.total_bytes = e.total_bytes;
    disk.free_bytes = e.free_bytes;
    disk.file_count = e.file_count;
    disk.subdir_count = e.subdir_count;
    disk.date_indexed = e.date_indexed;
    disk.bootable = e.bootable;
}

// file.comment is not copied, so a caller must handle it separately.
dbfile::FileFixed file_fixed(const catalog::FileRecord& file) {
    dbfile::FileFixed f;
    std::memcpy(f.name, file.name, sizeof file.name);
    std::memcpy(f.ext, file.ext, sizeof file.ext);
    f.date = file.date;
    f.time = file.time;
    f.size = file.size;
    f.disk = file.disk;
    f.member = file.member;
    f.parent = file.parent;
    return f;
}

void from_file_fixed(const dbfile::FileFixed& f, catalog::FileRecord& file) {
    std::memcpy(file.name, f.name, sizeof file.name);
    std::memcpy(file.ext, f.ext, sizeof file.ext);
    file.date = f.date;
    file.time = f.time;
    file.size = f.size;
    file.disk = f.disk;
    file.member = f.member;
    file.parent = f.parent;
}

}  // namespace cataloguer
