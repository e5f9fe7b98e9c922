// Any bytes as a database file of either variant, read and written record by record as the
// utilities stream them. The first byte picks the run:
//   bit 0     the magic put in front of the rest: "ZUDAVAZE" (extended) or "DISKLORE"
//   bit 1     any marker but the blank is followed by a text (as the utilities read), else
//             only 'C' (as the cataloguer reads)
//   bits 2-3  the longest comment taken: 1023, 64, 5 or 0
// The records are read until the counts are met or the file ends or is damaged; each one must
// come out within its bounds, and writing what was read, reading that back and writing it
// again must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/program.h"
#include "dbfile/database_codec.h"
#include "support/target_support.h"

namespace {

using dbfile::Variant;

struct Records {
    bool has_header = false;
    dbfile::Header header;
    std::vector<dbfile::DiskEntry> disks;
    std::vector<dbfile::SubdirEntry> subdirs;
    std::vector<dbfile::FileEntry> files;
};

bool terminated(const char* field, std::size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

// What can be read of the stream; a short or damaged record ends the reading.
Records read_records(std::FILE* in, const dbfile::TextLimits& limits) {
    Records r;
    if (dbfile::read_header(in, r.header) != 0) return r;
    r.has_header = true;
    check(r.header.version.size() <= dbfile::VERSION_LENGTH);
    const Variant v = r.header.variant;
    for (uint32_t d = 0; d < r.header.disks; ++d) {
        dbfile::DiskEntry disk;
        if (dbfile::read_disk(in, v, disk) != 0) return r;
        r.disks.push_back(disk);
    }
    for (uint32_t j = 0; j < r.header.subdirs; ++j) {
        dbfile::SubdirEntry subdir;
        if (dbfile::read_subdir(in, v, subdir) != 0) return r;
        check(subdir.path.size() <= dbfile::PATH_LENGTH);
        r.subdirs.push_back(std::move(subdir));
    }
    for (uint32_t i = 0; i < r.header.files; ++i) {
        dbfile::FileEntry file;
        if (dbfile::read_file(in, r.header, file, limits) != 0) return r;
        check(terminated(file.fixed.name, sizeof file.fixed.name));
        check(terminated(file.fixed.ext, sizeof file.fixed.ext));
        check(file.fixed.disk <= dbfile::disk_number_limit(v));
        check(!file.comment || file.comment->size() <= limits.comment);
        check(!file.category || file.category->size() <= limits.category);
        if (r.header.release1()) check(!file.category);
        r.files.push_back(std::move(file));
    }
    return r;
}

// The records written again, with the counts of what was read. Records are always written in
// the current form (with a category marker), so a release-1 file is written under the current
// version, as the cataloguer saves it.
std::string written(const Records& r, const dbfile::TextLimits& limits) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    check(out != nullptr);
    dbfile::Header header = r.header;
    header.disks = static_cast<uint32_t>(r.disks.size());
    header.subdirs = static_cast<uint32_t>(r.subdirs.size());
    header.files = static_cast<uint32_t>(r.files.size());
    if (header.release1()) header.version = config::VERSION_TEXT;
    const Variant v = header.variant;
    check(dbfile::write_header(out, header) == 0);
    for (const auto& disk : r.disks) check(dbfile::write_disk(out, v, disk) == 0);
    for (const auto& subdir : r.subdirs)
        check(dbfile::write_subdir(out, v, subdir.disk, subdir.path) == 0);
    for (const auto& file : r.files) check(dbfile::write_file(out, v, file, limits) == 0);
    std::fclose(out);
    std::string bytes(data, size);
    std::free(data);
    return bytes;
}

Records read_bytes(const std::string& bytes, const dbfile::TextLimits& limits) {
    // A memory stream needs at least one byte of room; an empty file is that byte, unread.
    static char nothing = 0;
    std::FILE* in = fmemopen(bytes.empty() ? &nothing : const_cast<char*>(bytes.data()),
                             bytes.empty() ? 1 : bytes.size(), "rb");
    check(in != nullptr);
    if (bytes.empty()) std::fseek(in, 0, SEEK_END);
    Records r = read_records(in, limits);
    std::fclose(in);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t options = data[0];
    dbfile::TextLimits limits;
    limits.any_marker_has_text = options & 2;
    static constexpr std::size_t COMMENT_LIMITS[4] = {1023, 64, 5, 0};
    limits.comment = COMMENT_LIMITS[(options >> 2) & 3];

    std::string file = options & 1 ? "ZUDAVAZE\n" : "DISKLORE\n";
    file.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Records first = read_bytes(file, limits);
    if (!first.has_header) return 0;
    const std::string once = written(first, limits);
    const Records second = read_bytes(once, limits);
    check(second.has_header && second.header.variant == first.header.variant);
    check(!second.header.release1());
    check(second.disks.size() == first.disks.size());
    check(second.subdirs.size() == first.subdirs.size());
    check(second.files.size() == first.files.size());
    check(written(second, limits) == once);
    return 0;
}
