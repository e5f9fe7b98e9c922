// The ZOO reader: follows the chain of directory entries from the archive header, leaving
// out deleted entries; takes the archive's and the entries' comments.
#pragma once

#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_sink.h"

namespace extract {

// With only_comments the archive comment only.
ParseResult parse_zoo(MemberFile& file, MemberSink& sink, const ParseOptions& options);

constexpr std::string_view ZOO_CORRUPTED = " is corrupted or not a ZOO archive\n";

extern const ArchiveFormat ZOO_FORMAT;
inline constexpr auto& zooadd = extract_with<ZOO_FORMAT>;

}  // namespace extract
