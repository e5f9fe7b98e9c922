#include "extract/hyper.h"

#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "console/keyboard.h"
#include "extract/archive_members.h"
#include "extract/extractor.h"

namespace extract {

namespace {

using common::le16;
using common::le32;

// A member header, repeated up to the end of the file:
//
//   +0  u8               0x1A
//   +1  "HP" or "ST"     signature
//   +3  u8               version
//   +4  u32              compressed size
//   +8  u32              uncompressed size
//   +12 u16 DOS time     +14 u16 DOS date
//   +16 ...              checksum and attribute (not used)
//   +21 u8               name length n
//   +22 n bytes          path and name, '\' between
//   then the compressed data
constexpr std::size_t HEADER = 22;
constexpr std::size_t SIGNATURE = 1;
constexpr std::size_t COMPRESSED_SIZE = 4;
constexpr std::size_t UNCOMPRESSED_SIZE = 8;
constexpr std::size_t TIME = 12;
constexpr std::size_t DATE = 14;
constexpr std::size_t NAME_LENGTH = 21;

int list_hyper(MemberFile& file) {
    uint16_t archive = 0;
    if (!archive_record(archive)) return EXTRACT_NOT_MINE;
    for (;;) {
        uint8_t header[HEADER];
        const std::size_t got = read_bytes(file, header, sizeof header);
        uint64_t length = 0;
        if (got == 0 && file_length(file, length) && file.position >= length) return EXTRACT_DONE;
        if (got != sizeof header) return EXTRACT_CORRUPTED;
        const uint8_t* s = header + SIGNATURE;
        if (!((s[0] == 'H' && s[1] == 'P') || (s[0] == 'S' && s[1] == 'T')))
            return EXTRACT_CORRUPTED;
        std::string name(header[NAME_LENGTH], '\0');
        if (read_bytes(file, reinterpret_cast<uint8_t*>(name.data()), name.size()) != name.size())
            return EXTRACT_CORRUPTED;
        const std::size_t backslash = name.rfind('\\');
        const std::string_view bare = backslash == std::string::npos
                                          ? std::string_view(name)
                                          : std::string_view(name).substr(backslash + 1);
        if (!new_member(archive, bare, le16(header + DATE), le16(header + TIME),
                        le32(header + UNCOMPRESSED_SIZE))) {
            console::indexing_stopped = 1;  // no room left in the arrays
            return EXTRACT_STOPPED;
        }
        if (commit_member() != 0) return EXTRACT_STOPPED;
        if (!skip_bytes(file, le32(header + COMPRESSED_SIZE))) return EXTRACT_CORRUPTED;
    }
}

}  // namespace

int hypadd(std::string_view search_spec, std::string_view file_name, uint16_t) {
    if (const int status = ask_extract(file_name); status != 0) return status;
    MemberFile file;
    if (const int status = open_member_file(search_spec, file_name, file); status != 0)
        return status;
    const int status = list_hyper(file);
    close_member_file(file);
    if (status == EXTRACT_CORRUPTED)
        return report_corrupted(search_spec, file_name, HYPER_CORRUPTED);
    return status;
}

}  // namespace extract
