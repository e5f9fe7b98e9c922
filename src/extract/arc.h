// The ARC family reader (ARC, ARK, PAK, PKA and SDN files): lists the members from the entry
// headers, which follow one another with each member's compressed data between them, and
// takes the comments that PAK (extended records) and PKPAK (32-byte comment blocks) put
// after the end marker.
#pragma once

#include <cstdint>
#include <string_view>

namespace extract {

// The setting is 1, or 2 for "Only comments" (no member records; the archive comment still).
// Returns an ExtractResult.
int arcadd(std::string_view search_spec, std::string_view file_name, uint16_t setting);

constexpr std::string_view ARC_CORRUPTED = " is corrupted or not an ARC archive\n";

}  // namespace extract
