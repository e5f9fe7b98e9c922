#include "extract/hyper.h"

#include <string>
#include <string_view>

#include "common/le_bytes.h"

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

}  // namespace

ParseResult parse_hyper(MemberFile& file, MemberSink& sink, const ParseOptions&) {
    for (;;) {
        uint8_t header[HEADER];
        const std::size_t got = read_bytes(file, header, sizeof header);
        uint64_t length = 0;
        if (got == 0 && file_length(file, length) && file.position >= length)
            return ParseResult::done;
        if (got != sizeof header) return ParseResult::corrupted;
        const uint8_t* s = header + SIGNATURE;
        if (!((s[0] == 'H' && s[1] == 'P') || (s[0] == 'S' && s[1] == 'T')))
            return ParseResult::corrupted;
        std::string name(header[NAME_LENGTH], '\0');
        if (read_bytes(file, reinterpret_cast<uint8_t*>(name.data()), name.size()) != name.size())
            return ParseResult::corrupted;
        const std::size_t backslash = name.rfind('\\');
        const std::string_view bare = backslash == std::string::npos
                                          ? std::string_view(name)
                                          : std::string_view(name).substr(backslash + 1);
        Member member;
        member.name = bare;
        member.date = le16(header + DATE);
        member.time = le16(header + TIME);
        member.size = le32(header + UNCOMPRESSED_SIZE);
        if (sink.add_member(member) == Flow::stop) return ParseResult::stopped;
        if (!skip_bytes(file, le32(header + COMPRESSED_SIZE))) return ParseResult::corrupted;
    }
}

const ArchiveFormat HYPER_FORMAT{"hypadd", HYPER_CORRUPTED, parse_hyper};

}  // namespace extract
