// What every archive reader shares: the question before a file is read, opening the file as a
// bounded cursor over its bytes, member records under the archive's own record, comments
// taken from archive text, the corrupted-file report and the memory checks. The readers of
// the formats (zip.h, sfx.h, ...) are built from these and return the ExtractResult codes of
// extractor.h.
//
// The archive's own record is the one the walk committed last (catalog.nf - 1) just before it
// called the extractor; members are made at catalog.nf and committed with count_file, so they
// follow their archive directly and carry its record number as their parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "platform/drives.h"

namespace extract {

// The bytes of a drive's file a reader holds at once: reads in order are served from them,
// and a read elsewhere fills them afresh. Whatever the file's size, this is what it costs.
constexpr std::size_t MEMBER_READ_BUFFER = 4096;

// Archive comment text handed to set_comment_from_text is never longer than this.
constexpr std::size_t MAX_COMMENT_TEXT = 1023;

// One open archive and a position. Every read is bounded by the file: a reader asks for n
// bytes and is told how many it got. The position may lie past the end, as a DOS seek may;
// reads there get nothing. The bytes come from the drive's file when it is open, read where
// the reader asks; otherwise from `data`, bytes a member_file_reader handed out.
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

// Where open_member_file gets a file's bytes when set: a dos_errors.h status, the bytes and
// whether they are the whole file. Tests and the fuzz targets put in a function that hands
// out bytes they hold, and play a disk change by handing out the next disk's bytes at the
// next call. Unset (the default), the file is opened on its drive.
using MemberFileReader = int (*)(std::string_view dos_path, std::vector<uint8_t>& data,
                                 bool& complete);
extern MemberFileReader member_file_reader;

// The directory part of a search specification: the specification less its last three
// characters ("*.*"), so "A:\DOCS\*.*" gives "A:\DOCS\".
std::string_view directory_of(std::string_view search_spec);

// With "Ask before eXtracting archive info" on: "Extract file/comment info from NAME? ",
// default Y. 0 to go on, EXTRACT_SKIPPED when the user said N.
int ask_extract(std::string_view file_name);

// Opens the directory's file for reading: 0, or EXTRACT_CANNOT_OPEN after "Unable to open
// <full name>" and a new line.
int open_member_file(std::string_view search_spec, std::string_view file_name, MemberFile& file);
// Reads the same full name again, from its start (the user has changed the disk). 0, or
// EXTRACT_CANNOT_OPEN, after the same message when `report` is set.
int reopen_member_file(MemberFile& file, bool report);
// Drops the bytes: reads from now on get nothing.
void close_member_file(MemberFile& file);

// Starts a new line in the message area and shows the text there.
void show_on_message_line(std::string_view text);

// On a new message line: the directory path, the file's name and the format's message (" is
// corrupted or not a ZOO archive\n"). Returns EXTRACT_CORRUPTED.
int report_corrupted(std::string_view search_spec, std::string_view file_name,
                     std::string_view message);

// The record number of the archive's own record; false when there is none (no arrays, or
// nothing committed), so that a reader has nothing to hang members on.
bool archive_record(uint16_t& number);

// Fills a fresh member record at catalog.nf (not yet counted): `bare_name` is the member's
// name with its path already removed; upper-cased and split at its first '.' into at most 8
// name and 3 extension characters. disk is the archive's disk, marked as a member, parent the
// archive's record number. False when the array is full (nothing to fill).
bool new_member(uint16_t archive, std::string_view bare_name, uint16_t date, uint16_t time,
                uint32_t size);
// Commits the member made by new_member: 0, or EXTRACT_STOPPED at the file limit (count_file
// has shown the message and stopped indexing).
int commit_member();
// After a member: 0, or EXTRACT_STOPPED after "Almost out of memory, directory partially
// processed" with indexing stopped.
int memory_check();

// Archive comment text (at most MAX_COMMENT_TEXT bytes are taken; a NUL ends it earlier) as
// the record's comment: runs of blanks and control bytes collapsed to at most two blanks,
// leading ones dropped, cut to "Longest allowed Comment", trailing blanks dropped. Nothing
// left leaves the record as it was. 0, or 1 after "Out of memory in <routine>" with indexing
// stopped when the copy does not fit in free memory.
int set_comment_from_text(catalog::FileRecord& record, const uint8_t* text, std::size_t length,
                          const char* routine);

// The collapsing and cutting of set_comment_from_text alone: what the comment would be.
std::string comment_from_text(const uint8_t* text, std::size_t length);

// The collapsing alone, without the cut to the comment length (the file viewer shows text
// lines this way): a NUL ends the text, runs of blanks and control bytes become at most two
// blanks, leading and trailing ones go.
std::string collapse_blanks(const uint8_t* text, std::size_t length);

}  // namespace extract
