// The GIF reader: the first image's size and the colour count of the colour table it is drawn
// with, from the file's header and the blocks before that image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_file.h"

namespace extract {

// The text ("640x480x256", "640x480x256, monochrome", "16x16x0" without any colour table) of
// the GIF whose bytes `image` holds: 0, or 1 when it is corrupted or not a GIF.
int gif_text(MemberFile& image, std::string& text);

constexpr std::string_view GIF_CORRUPTED = " is corrupted or not a GIF image\n";

// The extractor of "GIF" files: the text as the file's category.
extern const ArchiveFormat GIF_FORMAT;
inline constexpr auto& gifadd = extract_with<GIF_FORMAT>;

}  // namespace extract
