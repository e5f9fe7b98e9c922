// The floor under a load: reads a database file in the loader's blocks and walks every record
// (fixed parts decoded, text lines found), storing nothing. What a load costs beyond this is
// the catalogue's records and texts; a peer that reads a text list (grep -c) pays neither.
//   build/default/walk_database DATABASE        (prints the number of file records)
#include <cstdio>

#include "dbfile/block_reader.h"
#include "dbfile/database_codec.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: walk_database DATABASE\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) return 1;
    dbfile::Header header;
    if (dbfile::read_header(in, header)) return 1;
    const dbfile::Variant v = header.variant;
    dbfile::BlockReader reader(in);
    std::string_view text;
    for (uint32_t d = 0; d < header.disks; ++d)
        if (!reader.take(dbfile::disk_record_bytes(v))) return 1;
    for (uint32_t j = 0; j < header.subdirs; ++j)
        if (!reader.take(dbfile::number_bytes(v)) || reader.line(text, dbfile::PATH_LENGTH))
            return 1;
    uint32_t files = 0;
    for (; files < header.files; ++files) {
        const uint8_t* bytes = reader.take(dbfile::file_fixed_bytes(v));
        if (!bytes) return 1;
        dbfile::FileFixed fixed;
        dbfile::decode_file_fixed(bytes, v, fixed);
        for (int k = 0; k < (header.release1() ? 1 : 2); ++k) {
            const int marker = reader.byte();
            if (marker < 0) return 1;
            if (marker == dbfile::TEXT_MARKER &&
                reader.line(text, k == 0 ? dbfile::COMMENT_LENGTH : dbfile::CATEGORY_LENGTH))
                return 1;
        }
    }
    std::printf("%u\n", files);
    return 0;
}
