// The extractors that the directory walk hands files to: archive readers that add one record
// per member under the archive's own record, and image readers that put the picture's size
// into the file's category. Two tables decide which file goes where: `extractor_table` by the
// file's extension, searched in its order, and `sfx_table` for programs (extension "EXE"),
// tried in its order until one recognises the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace extract {

// What an extractor reports back. The walk acts only on EXTRACT_NOT_MINE, which moves the
// program search on to the next self-extracting reader.
enum ExtractResult : int {
    EXTRACT_DONE = 0,
    EXTRACT_SKIPPED = 2,      // the user declined, or a spanning prompt was declined
    EXTRACT_NOT_MINE = 3,     // not of this kind
    EXTRACT_CANNOT_OPEN = 4,  // "Unable to open ..." has been shown
    EXTRACT_CORRUPTED = 5,    // the corrupted-file message has been shown
    EXTRACT_STOPPED = 6,      // out of memory, low memory or the file limit
};

// An extractor is called right after the walk committed the file's own record (file count
// less one) with the directory's search specification ("A:\DOCS\*.*"), the file's name as
// the directory gave it ("NOTES.ZIP") and the entry's setting (1 on, 2 "Only comments").
// Each format's is its ArchiveFormat record run by the driver (archive_driver.h).
using Extractor = ExtractResult (*)(std::string_view search_spec, std::string_view file_name,
                                    uint16_t setting);

// The setting value that asks for archive comments only, no members.
constexpr uint16_t ONLY_COMMENTS = 2;

struct ExtractorEntry {
    const char* pattern;      // extension pattern, up to 3 characters, '?' any character
    const uint16_t* enabled;  // the entry's setting: 0 off, 1 on, 2 "Only comments"
    Extractor extractor;      // none until the format's reader exists
    // addition_table: the format's bit of config::ARCHIVE_FORMATS_OFF (a set bit turns it off).
    uint16_t off_bit = 0;
};

constexpr std::size_t EXTRACTOR_TABLE_SIZE = 17;
constexpr std::size_t SFX_TABLE_SIZE = 3;
constexpr std::size_t ADDITION_TABLE_SIZE = 12;

// ARC, ARK, LBR, LZH, LZS, PAK, PKA, ZIP, ZOO, A??, GIF, SDN, BMP, PCX, TIF, HYP, JPG.
// Not const: a test stands in its own reader for an entry and puts the original back.
extern ExtractorEntry extractor_table[EXTRACTOR_TABLE_SIZE];
// ARJ, LZH, ZIP: the readers that look for an archive inside a program.
extern ExtractorEntry sfx_table[SFX_TABLE_SIZE];

// Beyond the DOS program: the formats read through libarchive, by their extensions (TAR, the
// compressed tars, 7Z, RAR, CAB), looked at after extractor_table.
extern ExtractorEntry addition_table[ADDITION_TABLE_SIZE];

// The first entry of extractor_table, then of addition_table, whose pattern matches the
// extension, or none; none too when that entry is turned off.
const ExtractorEntry* find_extractor(std::string_view ext);

// Whether the extension is, letter for letter, one of the table's 17 patterns (so "A??" is
// one of them and "ARJ" is not). Comment carry-over uses this test.
bool is_extractor_extension(std::string_view ext);

}  // namespace extract
