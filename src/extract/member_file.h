// The bounded cursor every format reader reads through: one open archive or picture and a
// position. Opening and closing it is the driver's (archive_members.h); readers only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace extract {

// The bytes of a drive's file a reader holds at once: reads in order are served from them,
// and a read elsewhere fills them afresh. Whatever the file's size, this is what it costs.
constexpr std::size_t MEMBER_READ_BUFFER = 4096;

// Archive comment text handed to a sink is never longer than this.
constexpr std::size_t MAX_COMMENT_TEXT = 1023;

// One open file and a position. Every read is bounded by the file: a reader asks for n bytes
// and is told how many it got. The position may lie past the end, as a DOS seek may; reads
// there get nothing. The bytes come from the drive's file when it is open, read where the
// reader asks; otherwise from `data`, bytes a member_file_reader handed out.
struct MemberFile {
    std::string full_name;  // the DOS name it was opened by ("A:\DOCS\NOTES.ZIP")
    uint64_t position = 0;
    platform::DriveFile drive;
    std::vector<uint8_t> buffer;  // at most MEMBER_READ_BUFFER bytes of the drive's file
    uint64_t buffer_start = 0;    // from here on
    std::vector<uint8_t> data;
    bool complete = true;  // data holds the whole file
};

// Copies up to n bytes from the position on into `out` and moves on by what it copied.
std::size_t read_bytes(MemberFile& file, uint8_t* out, std::size_t n);
// Moves to an absolute position; false for a negative one, or one past what an incomplete
// file holds.
bool seek_to(MemberFile& file, int64_t position);
// Moves on by n bytes from the position (the same rules).
bool skip_bytes(MemberFile& file, uint64_t n);
// The file's length, or false when the file is incomplete and its end is unknown.
bool file_length(const MemberFile& file, uint64_t& length);
// Drops the bytes: reads from now on get nothing.
void close_member_file(MemberFile& file);

}  // namespace extract
