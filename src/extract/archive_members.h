// The catalogue's and the console's side of reading a file (archive_driver.cpp is built from
// these): the question before a file is read, opening the file as a bounded cursor over its
// bytes (member_file.h), member records under the archive's own record, comments taken from
// archive text, image categories, the corrupted-file report and the memory checks.
//
// The archive's own record is the one the walk committed last (catalog.nf - 1) just before it
// called the extractor; members are made at catalog.nf and committed with count_file, so they
// follow their archive directly and carry its record number as their parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/record_numbers.h"
#include "console/screen.h"
#include "extract/member_file.h"

namespace extract {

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

// Starts a new line in the message area and shows the text there.
void show_on_message_line(std::initializer_list<console::Piece> pieces);

// On a new message line: the directory path, the file's name and the format's message (" is
// corrupted or not a ZOO archive\n"). Returns EXTRACT_CORRUPTED.
int report_corrupted(std::string_view search_spec, std::string_view file_name,
                     std::string_view message);

// The record number of the archive's own record; false when there is none (no arrays, or
// nothing committed), so that a reader has nothing to hang members on.
bool archive_record(catalog::FileNumber& number);

// Fills a fresh member record at catalog.nf (not yet counted): `bare_name` is the member's
// name with its path already removed; upper-cased and split at its first '.' into at most 8
// name and 3 extension characters. disk is the archive's disk, marked as a member, parent the
// archive's record number. False when the array is full (nothing to fill).
bool new_member(catalog::FileNumber archive, std::string_view bare_name, uint16_t date,
                uint16_t time, uint32_t size);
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

// The text as the record's category, replacing whatever it had (such as the auto-category):
// cut to "Longest allowed category" with the blanks and commas the cut leaves at its end
// dropped; nothing left gives none. 0, or 1 after "Out of memory in <routine>" with indexing
// stopped when the copy does not fit in free memory (the old category then stays).
int set_image_category(catalog::FileRecord& record, std::string_view text, const char* routine);

// The collapsing and cutting of set_comment_from_text alone: what the comment would be.
std::string comment_from_text(const uint8_t* text, std::size_t length);

// The collapsing alone, without the cut to the comment length (the file viewer shows text
// lines this way): a NUL ends the text, runs of blanks and control bytes become at most two
// blanks, leading and trailing ones go.
std::string collapse_blanks(const uint8_t* text, std::size_t length);

}  // namespace extract
