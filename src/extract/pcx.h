// The PCX reader: the size and colour count of a PC Paintbrush picture, and whether it is grey,
// from its 128-byte header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_file.h"

namespace extract {

// The text ("640x480x16", "640x480x256, grayscale", "640x480x2, monochrome") of the picture
// whose bytes `image` holds: 0, or 1 when it is corrupted or not a PCX picture.
int pcx_text(MemberFile& image, std::string& text);

constexpr std::string_view PCX_CORRUPTED = " is corrupted or not a PCX image\n";

// The extractor of "PCX" files: the text as the file's category.
extern const ArchiveFormat PCX_FORMAT;
inline constexpr auto& pcxadd = extract_with<PCX_FORMAT>;

}  // namespace extract
