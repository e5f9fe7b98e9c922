/*
 * Copies the records of two databases into one output in the order the format needs: header,
 * disks, subdirectories, files. merge_header_and_disks comes first and leaves both inputs at their
 * subdirectories and the output after its disks; merge_subdirs_and_files goes on from there. The
 * second input's numbers grow by the first's counts on the way. The volume names gathered in the
 * first step are complete when it returns and can then go to duplicate_volumes.
 */
#include "utilities/merge/merge_records.h"

#include <cstring>

#include "select/sorting.h"
#include "utilities/record_blocks.h"
#include "utilities/utility_run.h"

namespace utilities {

namespace {

MergeResult read_error(int which) {
    return which == 0 ? MergeResult::READ_ERROR_FIRST : MergeResult::READ_ERROR_SECOND;
}

}  // namespace

dbfile::Variant merged_variant(const dbfile::Header& first, const dbfile::Header& second) {
    const uint64_t limit = STANDARD_FILE_LIMIT;
    // The sums are made in 64 bits, so that two large counts cannot wrap round to a small total.
    // The second root is still counted here: 10000 and 6384 subdirectories reach 16384 and give an
    // extended output, though 16383 are written.
    const bool fits = uint64_t{first.disks} + second.disks < limit &&
                      uint64_t{first.subdirs} + second.subdirs < limit &&
                      uint64_t{first.files} + second.files < limit;
    return fits ? dbfile::Variant::STANDARD : dbfile::Variant::EXTENDED;
}

MergeResult merge_header_and_disks(MergeInput (&inputs)[2], dbfile::Variant variant, std::FILE* out,
                                   std::vector<VolumeName>* names) {
    const dbfile::Header& a = inputs[0].header;
    const dbfile::Header& b = inputs[1].header;
    BlockWriter writer(out);
    // The second root entry is dropped.
    if (writer.header(variant, a.disks + b.disks, a.subdirs + b.subdirs - 1, a.files + b.files))
        return MergeResult::WRITE_ERROR;

    dbfile::DiskEntry disk;
    for (int which = 0; which < 2; ++which) {
        MergeInput& in = inputs[which];
        for (uint32_t d = 0; d < in.header.disks; ++d) {
            // Read from the stream itself and not through a BlockReader, which would read ahead
            // and leave the stream somewhere past the first subdirectory, where the next step has
            // to start.
            if (dbfile::read_disk(in.stream, in.header.variant, disk)) return read_error(which);
            if (writer.disk(variant, disk)) return MergeResult::WRITE_ERROR;
            if (names) {
                VolumeName& name = names->emplace_back();
                std::memcpy(name.data(), disk.volume, dbfile::VOLUME_BYTES);
                // duplicate_volumes compares with strcmp, which needs the NUL after the 11 bytes.
                name[dbfile::VOLUME_BYTES] = '\0';
            }
        }
    }
    // The gathered bytes must reach `out` here, because merge_subdirs_and_files writes through a
    // new BlockWriter.
    return writer.finish() ? MergeResult::WRITE_ERROR : MergeResult::OK;
}

MergeResult merge_subdirs_and_files(MergeInput (&inputs)[2], dbfile::Variant variant,
                                    std::FILE* out) {
    const dbfile::Header& a = inputs[0].header;
    // One reader for each input serves both loops: it holds bytes already read ahead, which a new
    // reader for the files would miss.
    BlockReader readers[2] = {BlockReader(inputs[0].stream), BlockReader(inputs[1].stream)};
    BlockWriter writer(out);
    dbfile::SubdirEntry subdir;
    std::string_view path;
    for (int which = 0; which < 2; ++which) {
        MergeInput& in = inputs[which];
        const uint32_t disk_shift = which == 0 ? 0 : a.disks;
        for (uint32_t s = 0; s < in.header.subdirs; ++s) {
            // Checked against the input's own counts before any shift; once shifted, a bad number
            // could fall on a valid record of the merged database.
            if (readers[which].subdir(in.header.variant, subdir.disk, path) ||
                !subdir_in_file(s, subdir, in.header))
                return read_error(which);
            if (which == 1 && s == 0) continue;  // one root entry serves both
            if (writer.subdir(variant, subdir.disk + disk_shift, path))
                return MergeResult::WRITE_ERROR;
        }
    }
    dbfile::FileView file;
    for (int which = 0; which < 2; ++which) {
        MergeInput& in = inputs[which];
        for (uint32_t i = 0; i < in.header.files; ++i) {
            if (readers[which].file(in.header, file) || !file_in_file(file.fixed, in.header))
                return read_error(which);
            dbfile::FileFixed& f = file.fixed;
            if (which == 1) {
                f.disk += a.disks;
                // A member's parent is a file number. Other parents are subdirectories, which move
                // one less than the first's count because the second root is dropped: after 5
                // subdirectories, 1 becomes 5 and 3 becomes 7.
                if (f.member)
                    f.parent += a.files;
                else if (f.parent != 0)
                    f.parent += a.subdirs - 1;
            }
            if (!file.category && in.category) file.category = *in.category;
            if (writer.file(variant, file)) return MergeResult::WRITE_ERROR;
        }
    }
    return writer.finish() ? MergeResult::WRITE_ERROR : MergeResult::OK;
}

std::vector<std::string> duplicate_volumes(std::vector<VolumeName>& names, bool& overflowed) {
    auto compare = [](const VolumeName& x, const VolumeName& y) {
        return std::strcmp(x.data(), y.data());
    };
    selection::sort_any(names.data(), names.size(), compare, overflowed);
    std::vector<std::string> found;
    // Sorting has made equal names neighbours. Three times ABC gives two equal pairs, and the
    // second pair finds ABC already at the end of `found`.
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (compare(names[i - 1], names[i]) != 0) continue;
        if (found.empty() || found.back() != names[i].data()) found.emplace_back(names[i].data());
    }
    return found;
}

}  // namespace utilities
