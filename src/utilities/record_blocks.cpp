/*
 * Joins the codec, which works on bytes in memory, to the block reader and writer. Reading decodes
 * a record where it lies and then moves past it; writing encodes it into the gathered block and
 * reports whether any write has failed so far.
 */
#include "utilities/record_blocks.h"

#include "config/program.h"

namespace utilities {

namespace {

// What one read asks for: two of the stream's buffers, so that the records of a block cost
// one call for thousands of them.
constexpr std::size_t READ_BYTES = 2 * STREAM_BUFFER_BYTES;

}  // namespace

BlockReader::BlockReader(std::FILE* in) : reader_(in, READ_BYTES, RECORD_ROOM) {}

int BlockReader::disk(dbfile::Variant variant, dbfile::DiskEntry& disk) {
    const uint8_t* bytes = reader_.take(dbfile::disk_record_bytes(variant));
    if (!bytes) return 1;
    dbfile::decode_disk(bytes, variant, disk);
    return 0;
}

int BlockReader::subdir(dbfile::Variant variant, uint32_t& disk, std::string_view& path) {
    const uint8_t* bytes = nullptr;
    // The record's length is known only after decoding, so room for the longest is asked for. Near
    // the end of the file fewer bytes may be there, and `held` keeps the decoder within them.
    const std::size_t held = reader_.ahead(RECORD_ROOM, bytes);
    std::size_t used = 0;
    if (dbfile::decode_subdir(bytes, held, variant, disk, path, used)) return 1;
    reader_.skip(used);
    return 0;
}

// The block is declared before the writer, so it exists when the writer is given its address.
BlockWriter::BlockWriter(std::FILE* out)
    : bytes_(std::make_unique_for_overwrite<uint8_t[]>(WRITE_BYTES)),
      writer_(out, bytes_.get(), WRITE_BYTES) {}

int BlockWriter::header(dbfile::Variant variant, uint32_t disks, uint32_t subdirs, uint32_t files) {
    dbfile::put_header(writer_, {variant, config::VERSION_TEXT, disks, subdirs, files});
    return writer_.failed() ? 1 : 0;
}

int BlockWriter::disk(dbfile::Variant variant, const dbfile::DiskEntry& disk) {
    dbfile::put_disk(writer_, variant, disk);
    return writer_.failed() ? 1 : 0;
}

int BlockWriter::subdir(dbfile::Variant variant, uint32_t disk, std::string_view path) {
    dbfile::put_subdir(writer_, variant, disk, path);
    return writer_.failed() ? 1 : 0;
}

}  // namespace utilities
