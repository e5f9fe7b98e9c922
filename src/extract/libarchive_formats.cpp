#include "extract/libarchive_formats.h"

#include <algorithm>

#include "common/le_bytes.h"
#include "extract/libarchive_reader.h"

namespace extract {

namespace {

template <LibarchiveKind KIND>
ParseResult parse(MemberFile& file, MemberSink& sink, const ParseOptions& options) {
    return parse_with_libarchive(file, sink, options, KIND);
}

// A cabinet's header gives its whole length, +8 u32 after "MSCF" and a reserved u32; its
// file entries all come before the data, so only this tells a cabinet cut short.
constexpr std::size_t CAB_LENGTH = 8;

ParseResult parse_cab(MemberFile& file, MemberSink& sink, const ParseOptions& options) {
    uint8_t header[CAB_LENGTH + 4];
    uint64_t length = 0;
    const uint64_t start = file.position;
    if (read_bytes(file, header, sizeof header) == sizeof header && file_length(file, length) &&
        common::le32(header + CAB_LENGTH) > length - start)
        return ParseResult::corrupted;
    if (!seek_to(file, static_cast<int64_t>(start))) return ParseResult::corrupted;
    return parse_with_libarchive(file, sink, options, LibarchiveKind::cab);
}

// A RAR 5 archive ends with its end-of-archive block (CRC, size 3, type 5, flags 4, and 0, or
// 1 for a volume that is not the last); its reader takes a file cut after any member for a
// whole one, so only this tells one cut short.
constexpr uint8_t RAR5_SIGNATURE[8] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
constexpr uint8_t RAR5_END[3] = {0x03, 0x05, 0x04};

ParseResult parse_rar(MemberFile& file, MemberSink& sink, const ParseOptions& options) {
    const uint64_t start = file.position;
    uint8_t signature[sizeof RAR5_SIGNATURE];
    uint64_t length = 0;
    if (read_bytes(file, signature, sizeof signature) == sizeof signature &&
        std::equal(signature, signature + sizeof signature, RAR5_SIGNATURE) &&
        file_length(file, length) && length >= start + 16) {
        uint8_t end[4];
        if (!seek_to(file, static_cast<int64_t>(length - sizeof end)) ||
            read_bytes(file, end, sizeof end) != sizeof end ||
            !std::equal(RAR5_END, RAR5_END + sizeof RAR5_END, end) || end[3] > 1)
            return ParseResult::corrupted;
    }
    if (!seek_to(file, static_cast<int64_t>(start))) return ParseResult::corrupted;
    return parse_with_libarchive(file, sink, options, LibarchiveKind::rar);
}

}  // namespace

const ArchiveFormat TAR_FORMAT{"taradd", TAR_CORRUPTED, parse<LibarchiveKind::tar>};
const ArchiveFormat COMPRESSED_TAR_FORMAT{"taradd", TAR_CORRUPTED,
                                          parse<LibarchiveKind::compressed_tar>};
const ArchiveFormat SEVEN_ZIP_FORMAT{"sevenzipadd", SEVEN_ZIP_CORRUPTED,
                                     parse<LibarchiveKind::seven_zip>};
const ArchiveFormat RAR_FORMAT{"raradd", RAR_CORRUPTED, parse_rar};
const ArchiveFormat CAB_FORMAT{"cabadd", CAB_CORRUPTED, parse_cab};

}  // namespace extract
