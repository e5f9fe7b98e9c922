/*
 * Streams the database through in a single pass: disks and subdirectories are copied with their
 * contents unchanged, then the file loop compares each record's disk and parent with the last ones
 * seen to find where a group begins. The running count of inserted entries both renumbers archive
 * members and becomes part of the outcome.
 */
#include "utilities/stamp/id_entries.h"

#include <cstring>

#include "utilities/record_blocks.h"
#include "utilities/utility_run.h"

namespace utilities {

namespace {

bool named(const dbfile::FileFixed& f, const char* name, const char* ext) {
    return std::strcmp(f.name, name) == 0 && std::strcmp(f.ext, ext) == 0;
}

void make_id_entry(dbfile::FileFixed& f) {
    std::memset(f.name, 0, sizeof f.name);
    std::memset(f.ext, 0, sizeof f.ext);
    std::memcpy(f.ext, "ID", 2);
}

int write_id_entry(BlockWriter& out, dbfile::Variant variant, uint32_t disk, uint32_t parent) {
    dbfile::FileView entry;
    make_id_entry(entry.fixed);
    entry.fixed.disk = disk;
    entry.fixed.parent = parent;
    return out.file(variant, entry);
}

}  // namespace

StampOutcome add_id_entries(std::FILE* in, const dbfile::Header& header, std::FILE* out,
                            dbfile::Variant written) {
    const dbfile::Variant v = header.variant;
    const dbfile::Variant w = written;
    StampOutcome outcome;
    auto fail = [&](StampResult r) {
        outcome.result = r;
        return outcome;
    };

    BlockReader reader(in);
    BlockWriter writer(out);
    if (writer.header(w, header.disks, header.subdirs, header.files))
        return fail(StampResult::WRITE_ERROR);
    dbfile::DiskEntry disk;
    for (uint32_t d = 0; d < header.disks; ++d) {
        if (reader.disk(v, disk)) return fail(StampResult::READ_ERROR);
        if (writer.disk(w, disk)) return fail(StampResult::WRITE_ERROR);
    }
    dbfile::SubdirEntry subdir;
    std::string_view path;
    for (uint32_t s = 0; s < header.subdirs; ++s) {
        if (reader.subdir(v, subdir.disk, path) || !subdir_in_file(s, subdir, header))
            return fail(StampResult::READ_ERROR);
        if (writer.subdir(w, subdir.disk, path)) return fail(StampResult::WRITE_ERROR);
    }

    // No disk or parent that passes file_in_file equals -1, so the first file record starts a new
    // disk.
    int64_t last_disk = -1;
    int64_t last_subdir = -1;
    dbfile::FileView file;
    for (uint32_t i = 0; i < header.files; ++i) {
        if (reader.file(header, file) || !file_in_file(file.fixed, header))
            return fail(StampResult::READ_ERROR);
        dbfile::FileFixed& f = file.fixed;
        if (f.disk != last_disk) {
            last_disk = f.disk;
            last_subdir = -1;
            // Clearing the name makes the next test see an entry already in place, so a converted
            // record gets no second one beside it.
            if (named(f, "DUMMY_EN", "TRY")) make_id_entry(f);
            if (f.name[0] != '\0') {
                if (write_id_entry(writer, w, f.disk, 0)) return fail(StampResult::WRITE_ERROR);
                ++outcome.inserted;
            }
        }
        // A member's parent is a file number, so it must not be compared with subdirectories. A
        // disk whose first file is named and lies in subdirectory 2 gets two entries, for parents
        // 0 and 2.
        if (!f.member && f.parent != 0 && f.parent != last_subdir) {
            last_subdir = f.parent;
            if (f.name[0] != '\0') {
                if (write_id_entry(writer, w, f.disk, f.parent))
                    return fail(StampResult::WRITE_ERROR);
                ++outcome.inserted;
            }
        }
        // The bounds check came before this shift, against the input's count. With two entries
        // inserted ahead of an archive that was file 0, its member's parent goes from 0 to 2.
        if (f.member) f.parent += outcome.inserted;
        if (writer.file(w, file)) return fail(StampResult::WRITE_ERROR);
    }
    if (writer.finish()) return fail(StampResult::WRITE_ERROR);
    return outcome;
}

}  // namespace utilities
