// The archive formats beyond the DOS program's table, each an ArchiveFormat record over the
// libarchive reader (libarchive_reader.h) and an entry of addition_table (extractor.h).
#pragma once

#include <string_view>

#include "extract/archive_driver.h"

namespace extract {

constexpr std::string_view TAR_CORRUPTED = " is corrupted or not a TAR archive\n";
constexpr std::string_view SEVEN_ZIP_CORRUPTED = " is corrupted or not a 7Z archive\n";
constexpr std::string_view RAR_CORRUPTED = " is corrupted or not a RAR archive\n";
constexpr std::string_view CAB_CORRUPTED = " is corrupted or not a CAB archive\n";

// TAR files and compressed tars by their own extensions (TGZ, TBZ, TXZ ...); compressed files
// by the compression's extension (GZ, BZ2, XZ), which are not_mine when they hold no tar.
extern const ArchiveFormat TAR_FORMAT;
extern const ArchiveFormat COMPRESSED_TAR_FORMAT;
extern const ArchiveFormat SEVEN_ZIP_FORMAT;
extern const ArchiveFormat RAR_FORMAT;
extern const ArchiveFormat CAB_FORMAT;
inline constexpr auto& taradd = extract_with<TAR_FORMAT>;
inline constexpr auto& compressed_taradd = extract_with<COMPRESSED_TAR_FORMAT>;
inline constexpr auto& sevenzipadd = extract_with<SEVEN_ZIP_FORMAT>;
inline constexpr auto& raradd = extract_with<RAR_FORMAT>;
inline constexpr auto& cabadd = extract_with<CAB_FORMAT>;

}  // namespace extract
