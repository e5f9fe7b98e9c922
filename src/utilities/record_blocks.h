// The records the utilities copy, read and written in large blocks: a read of the input
// fills a block of several stream buffers and whole records are decoded where they lie; the
// records written are encoded into a block handed to the output stream when it is full. Texts
// are views into the input's block, so that copying a record allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "dbfile/block_reader.h"
#include "dbfile/block_writer.h"
#include "dbfile/record_bytes.h"
#include "utilities/utility_run.h"

namespace utilities {

// The gathered bytes go to the stream once they reach this.
constexpr std::size_t WRITE_BYTES = STREAM_BUFFER_BYTES;

// The most any record takes, read or written, with the utilities' text bounds.
constexpr std::size_t RECORD_ROOM =
    std::max({dbfile::file_record_room(dbfile::Variant::EXTENDED, TEXTS),
              dbfile::subdir_record_room(dbfile::Variant::EXTENDED),
              dbfile::disk_record_bytes(dbfile::Variant::EXTENDED)});

// Reads the records that follow wherever `in` stands; the stream is read ahead, so nothing
// else reads it afterwards. Each reader returns 0, or 1 at the end of the file or on a damaged
// record, as the stream readers do; the views it gives stay valid until the next call.
class BlockReader {
  public:
    explicit BlockReader(std::FILE* in);
    int disk(dbfile::Variant variant, dbfile::DiskEntry& disk);
    int subdir(dbfile::Variant variant, uint32_t& disk, std::string_view& path);
    // Inline: the utilities call it for each of millions of records.
    int file(const dbfile::Header& header, dbfile::FileView& file) {
        const uint8_t* bytes = nullptr;
        const std::size_t held = reader_.ahead(RECORD_ROOM, bytes);
        std::size_t used = 0;
        if (dbfile::decode_file(bytes, held, header, TEXTS, file, used)) return 1;
        reader_.skip(used);
        return 0;
    }

  private:
    dbfile::BlockReader reader_;
};

// Writes records after whatever `out` holds; the stream gets nothing more of its own until
// finish(). Each writer returns 0, or 1 once a write has failed. The blocks are what the
// stream is to write: an unbuffered one takes each with one call, copying nothing.
class BlockWriter {
  public:
    explicit BlockWriter(std::FILE* out);
    // A header of this program's version with these counts.
    int header(dbfile::Variant variant, uint32_t disks, uint32_t subdirs, uint32_t files);
    int disk(dbfile::Variant variant, const dbfile::DiskEntry& disk);
    int subdir(dbfile::Variant variant, uint32_t disk, std::string_view path);
    int file(dbfile::Variant variant, const dbfile::FileView& file) {
        dbfile::put_file(writer_, variant, file, TEXTS);
        return writer_.failed() ? 1 : 0;
    }
    // Hands what is gathered to the stream; 0, or 1 when a write failed.
    int finish() { return writer_.finish(); }

  private:
    std::unique_ptr<uint8_t[]> bytes_;
    dbfile::BlockWriter writer_;
};

}  // namespace utilities
