// The ARC family reader (ARC, ARK, PAK, PKA and SDN files): lists the members from the entry
// headers, which follow one another with each member's compressed data between them, and
// takes the comments that PAK (extended records) and PKPAK (32-byte comment blocks) put
// after the end marker.
#pragma once

#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_sink.h"

namespace extract {

// With only_comments no member records; the archive comment still.
ParseResult parse_arc(MemberFile& file, MemberSink& sink, const ParseOptions& options);

constexpr std::string_view ARC_CORRUPTED = " is corrupted or not an ARC archive\n";

extern const ArchiveFormat ARC_FORMAT;
inline constexpr auto& arcadd = extract_with<ARC_FORMAT>;

}  // namespace extract
