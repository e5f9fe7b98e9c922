// The JPEG reader: the size and depth of a baseline JPEG picture, from its frame header, found
// by stepping over the segments before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_file.h"

namespace extract {

// The text ("640x480x24 bits", "100x200x8 bits, monochrome") of the picture whose bytes
// `image` holds: 0, or 1 when it is corrupted or not a baseline JPEG (a progressive one has
// no baseline frame header).
int jpg_text(MemberFile& image, std::string& text);

constexpr std::string_view JPG_CORRUPTED = " is corrupted or not a JPG image\n";

// The extractor of "JPG" files: the text as the file's category.
extern const ArchiveFormat JPG_FORMAT;
inline constexpr auto& jpgadd = extract_with<JPG_FORMAT>;

}  // namespace extract
