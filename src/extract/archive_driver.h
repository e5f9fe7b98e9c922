// The one driver of every format reader: it asks whether to read the file, opens it, finds
// the archive inside a program, hands the file to the format's parser with the catalogue's
// sink, shows the format's message for a corrupted file and keeps the stop flags. The sink
// makes the member records under the archive's own record, puts comments and image
// categories on records, checks memory and asks for the other disks of a spanned archive.
//
// A format is its parser (member_sink.h) and one ArchiveFormat record; extract_with turns
// the record into the Extractor that its table line in extractor.cpp names.
#pragma once

#include <cstdint>
#include <string_view>

#include "extract/extractor.h"
#include "extract/member_sink.h"

namespace extract {

// What a format's records hang on: members under the archive's own record, which must exist
// before the file is opened for it to be read; or the image file's own category.
enum class Makes { members, category };

// Whether low memory while a format is read stops the indexing, or only the reader, leaving
// the walk to stop by its own check.
enum class LowMemory { stops_indexing, stops_reader };

// Where an archive of the format begins inside a program, or false when none is found.
using ArchiveFinder = bool (*)(MemberFile& file, uint64_t& start);

struct ArchiveFormat {
    const char* routine;         // "zooadd", as the out-of-memory message names it
    std::string_view corrupted;  // after the path and name: " is corrupted or not a ZOO archive\n"
    ArchiveParser parse;
    Makes makes = Makes::members;
    // After the path and name, on the line as it stands, for ParseResult::unknown_header.
    std::string_view unknown_header = {};
    // Whether a file of this name is the format's at all: asked before the question.
    bool (*takes_name)(std::string_view file_name) = nullptr;
    // Set for the readers of programs: the archive searched for after the file is opened.
    ArchiveFinder find = nullptr;
    LowMemory low_memory = LowMemory::stops_indexing;
};

// One run of a format on the directory's file (the Extractor contract of extractor.h).
ExtractResult extract_archive(std::string_view search_spec, std::string_view file_name,
                              uint16_t setting, const ArchiveFormat& format);

template <const ArchiveFormat& FORMAT>
ExtractResult extract_with(std::string_view search_spec, std::string_view file_name,
                           uint16_t setting) {
    return extract_archive(search_spec, file_name, setting, FORMAT);
}

}  // namespace extract
