// The PCX reader: the size and colour count of a PC Paintbrush picture, and whether it is grey,
// from its 128-byte header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/archive_members.h"

namespace extract {

// The extractor of "PCX" files: the text as the file's category (image_category.h).
int pcxadd(std::string_view search_spec, std::string_view file_name, uint16_t setting);

// The text ("640x480x16", "640x480x256, grayscale", "640x480x2, monochrome") of the picture
// whose bytes `image` holds: 0, or 1 when it is corrupted or not a PCX picture.
int pcx_text(MemberFile& image, std::string& text);

constexpr std::string_view PCX_CORRUPTED = " is corrupted or not a PCX image\n";

}  // namespace extract
