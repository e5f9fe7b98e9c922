// The records of database_codec.h as bytes in memory: what its stream readers and writers do
// one field at a time, done on a block that holds whole records. The utilities stream files
// of millions of records through these; the stream writers encode through them too, so both
// give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dbfile/database_codec.h"

namespace dbfile {

// A file record whose texts point into the bytes it was read from (or into whatever the
// caller holds), valid while those are.
struct FileView {
    FileFixed fixed;
    std::optional<std::string_view> comment;
    std::optional<std::string_view> category;
};

// Most bytes a text line of at most `longest` characters takes on reading: the characters,
// then a carriage return and a line feed (or one character more, read but not kept).
constexpr std::size_t line_room(std::size_t longest) {
    return longest + 2;
}
// Most bytes a file record takes, read or written, with these limits: a decoder given this
// many bytes (or all that is left of the file) never needs more.
constexpr std::size_t file_record_room(Variant v, TextLimits limits) {
    return file_fixed_bytes(v) + 2 + line_room(limits.comment) + line_room(limits.category);
}
constexpr std::size_t subdir_record_room(Variant v) {
    return number_bytes(v) + line_room(PATH_LENGTH);
}

// A count or record number of the variant's width.
uint32_t decode_number(const uint8_t* bytes, Variant variant);
void encode_number(uint8_t* bytes, Variant variant, uint32_t value);

// The header's bytes: the magic and version lines (the version without carriage returns at
// its end, which would not read back), then the three counts.
std::size_t header_bytes(const Header& header);
std::size_t encode_header(uint8_t* bytes, const Header& header);

void decode_disk(const uint8_t* bytes, Variant variant, DiskEntry& disk);
void encode_disk(uint8_t* bytes, Variant variant, const DiskEntry& disk);
void decode_file_fixed(const uint8_t* bytes, Variant variant, FileFixed& fixed);
void encode_file_fixed(uint8_t* bytes, Variant variant, const FileFixed& fixed);

// A text line at the start of the `n` bytes, read as common::read_text_line reads it from a
// stream with the bound `longest`: `text` is what is kept, `used` the bytes taken. 1 when the
// bytes end before the line does.
int decode_line(const uint8_t* bytes, std::size_t n, std::size_t longest, std::string_view& text,
                std::size_t& used);

// The records read from the `n` bytes at `bytes`; `used` is how many they took. 1 for a record
// the bytes end within, or damaged as the stream readers find it.
int decode_subdir(const uint8_t* bytes, std::size_t n, Variant variant, uint32_t& disk,
                  std::string_view& path, std::size_t& used);
int decode_file(const uint8_t* bytes, std::size_t n, const Header& header, TextLimits limits,
                FileView& file, std::size_t& used);

// The records written into `bytes`, which has room for them (subdir_record_room,
// file_record_room); each returns the number of bytes written. Texts are mended as the stream
// writers mend them.
std::size_t encode_text_line(uint8_t* bytes, std::string_view text, std::size_t longest);
std::size_t encode_marked_text(uint8_t* bytes, std::optional<std::string_view> text,
                               std::size_t longest);
std::size_t encode_subdir(uint8_t* bytes, Variant variant, uint32_t disk, std::string_view path);
std::size_t encode_file(uint8_t* bytes, Variant variant, const FileView& file, TextLimits limits);

}  // namespace dbfile
