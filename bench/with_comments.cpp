// Copies a database file with a comment on every file record, "Notes on NAME.EXT" (about 20
// characters, the length of a typical description line): the data of the memory figure of a
// catalogue whose every file has a comment. Streams the records, so any size works.
//   build/default/with_comments DATABASE COPY
#include <cstdio>
#include <string>

#include "dbfile/database_codec.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: with_comments DATABASE COPY\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!in || !out) return 1;
    dbfile::Header header;
    if (dbfile::read_header(in, header) || dbfile::write_header(out, header)) return 1;
    for (uint32_t d = 0; d < header.disks; ++d) {
        dbfile::DiskEntry disk;
        if (dbfile::read_disk(in, header.variant, disk) ||
            dbfile::write_disk(out, header.variant, disk))
            return 1;
    }
    for (uint32_t j = 0; j < header.subdirs; ++j) {
        dbfile::SubdirEntry subdir;
        if (dbfile::read_subdir(in, header.variant, subdir) ||
            dbfile::write_subdir(out, header.variant, subdir.disk, subdir.path))
            return 1;
    }
    dbfile::FileEntry file;
    for (uint32_t i = 0; i < header.files; ++i) {
        if (dbfile::read_file(in, header, file)) return 1;
        file.comment = "Notes on " + std::string(file.fixed.name) + "." + file.fixed.ext;
        if (dbfile::write_file(out, header.variant, file)) return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
