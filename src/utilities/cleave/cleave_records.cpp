/*
 * Splits the records in a single pass over disks, subdirectories and files, where each stage
 * leaves what the next needs: the disks give new_disk, the subdirectories give runs. The counts in
 * outputs number the records as they go and end as the totals that the caller patches into the
 * headers, so they must come in at their initial values. An error returns at once with the outputs
 * partly written, and the caller must not put them in place.
 */
#include "utilities/cleave/cleave_records.h"

#include "utilities/record_blocks.h"
#include "utilities/utility_run.h"

namespace utilities {

namespace {

// Where a disk's subdirectories lie in the input, and how many subdirectories of the other
// output came before them.
struct SubdirRun {
    uint32_t first = 0;
    uint32_t end = 0;  // first == end: none
    uint32_t other_before = 0;
};

}  // namespace

CleaveResult cleave_records(std::FILE* in, const dbfile::Header& header,
                            const std::vector<dbfile::DiskEntry>& disks,
                            const std::vector<uint8_t>& marks, CleaveOutput (&outputs)[2]) {
    const dbfile::Variant v = header.variant;
    BlockWriter writers[2] = {BlockWriter(outputs[0].stream), BlockWriter(outputs[1].stream)};
    for (BlockWriter& w : writers)
        if (w.header(v, 0, 1, 0)) return CleaveResult::WRITE_ERROR;

    // A disk's new number is how many disks before it went to the same output.
    std::vector<uint32_t> new_disk(disks.size());
    // Marks 1, 0, 1, 0 give the new numbers 0, 0, 1, 1.
    for (std::size_t d = 0; d < disks.size(); ++d) {
        CleaveOutput& out = outputs[marks[d]];
        new_disk[d] = out.disks++;
        if (writers[marks[d]].disk(v, disks[d])) return CleaveResult::WRITE_ERROR;
    }

    BlockReader reader(in);
    std::vector<SubdirRun> runs(disks.size());
    dbfile::SubdirEntry subdir;
    std::string_view path;
    uint32_t previous_disk = 0;
    for (uint32_t s = 0; s < header.subdirs; ++s) {
        if (reader.subdir(v, subdir.disk, path) || !subdir_in_file(s, subdir, header))
            return CleaveResult::READ_ERROR;
        if (s == 0) {
            // The shared root entry: its disk's number in that disk's output, 0 in the other.
            const bool has_disk = subdir.disk < disks.size();
            for (int m = 0; m < 2; ++m) {
                const bool own = has_disk && marks[subdir.disk] == m;
                if (writers[m].subdir(v, own ? new_disk[subdir.disk] : 0, path))
                    return CleaveResult::WRITE_ERROR;
            }
            // Not counted here, since subdirs starts at 1 for this entry.
            continue;
        }
        const uint32_t d = subdir.disk;
        if (d < previous_disk) return CleaveResult::READ_ERROR;  // a disk's records apart
        SubdirRun& run = runs[d];
        const int m = marks[d];
        if (run.first == run.end) {
            run.first = s;
            // Less the root, which both outputs hold. If disk 0 has one subdirectory and goes to
            // the other output, disk 1's first is number 2 in the input, other_before is 1, and
            // its new number is 1.
            run.other_before = outputs[1 - m].subdirs - 1;
        }
        run.end = s + 1;
        previous_disk = d;
        if (writers[m].subdir(v, new_disk[d], path)) return CleaveResult::WRITE_ERROR;
        ++outputs[m].subdirs;
    }

    dbfile::FileView file;
    // Below every disk number, so that the first file starts a run even on disk 0.
    int64_t current_disk = -1;
    uint32_t disk_first_file = 0;
    uint32_t other_files_before = 0;
    for (uint32_t i = 0; i < header.files; ++i) {
        if (reader.file(header, file) || !file_in_file(file.fixed, header))
            return CleaveResult::READ_ERROR;
        dbfile::FileFixed& f = file.fixed;
        if (f.disk < current_disk) return CleaveResult::READ_ERROR;
        const int m = marks[f.disk];
        if (f.disk != current_disk) {
            current_disk = f.disk;
            disk_first_file = i;
            // Stays right for the whole run, as only this disk's output grows until the disk
            // changes.
            other_files_before = outputs[1 - m].files;
        }
        if (f.member) {
            // Its archive: an earlier record of the same disk.
            if (f.parent < disk_first_file || f.parent >= i) return CleaveResult::READ_ERROR;
            // Archive number 3, with two earlier files gone to the other output, becomes 1.
            f.parent -= other_files_before;
        } else if (f.parent != 0) {
            // Parent 0 is the root, numbered 0 in both outputs, and needs no change. A disk
            // without subdirectories has an empty run, so every other parent is refused.
            const SubdirRun& run = runs[f.disk];
            if (f.parent < run.first || f.parent >= run.end) return CleaveResult::READ_ERROR;
            f.parent -= run.other_before;
        }
        // Changed last, because the lookups above need the input's number.
        f.disk = new_disk[f.disk];
        if (writers[m].file(v, file)) return CleaveResult::WRITE_ERROR;
        ++outputs[m].files;
    }
    // Kept in a variable so that both writers are finished even when one fails.
    const bool failed = writers[0].finish() != 0;
    return writers[1].finish() != 0 || failed ? CleaveResult::WRITE_ERROR : CleaveResult::OK;
}

}  // namespace utilities
