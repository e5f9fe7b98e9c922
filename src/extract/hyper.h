// The HYPER reader (HYP files): member headers one after another, each followed by its name
// and its compressed data, up to the end of the file.
#pragma once

#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_sink.h"

namespace extract {

// On or off only: no comments.
ParseResult parse_hyper(MemberFile& file, MemberSink& sink, const ParseOptions& options);

constexpr std::string_view HYPER_CORRUPTED = " is corrupted or not a HYPER archive\n";

extern const ArchiveFormat HYPER_FORMAT;
inline constexpr auto& hypadd = extract_with<HYPER_FORMAT>;

}  // namespace extract
