/*
 * Reads the first 64 bytes of a file as an ELF header, works out where the table it points to
 * ends, and compares that with the file's length. check_executable returns the fault as a phrase
 * that check_program_file sets after "Program file" and the path, so a new phrase must read on
 * from there.
 */
#include "cataloguer/self_check.h"

#include <cstdio>

#include "common/le_bytes.h"
#include "console/prompts.h"
#include "platform/drive_files.h"
#include "platform/process.h"
#include "platform/regular_file.h"

namespace cataloguer {


namespace {

// ELF header fields (64-bit / 32-bit little-endian layouts).
constexpr int EI_CLASS = 4;
constexpr int EI_DATA = 5;
constexpr int ELFCLASS32 = 1, ELFCLASS64 = 2, ELFDATA2LSB = 1;

}  // namespace

std::string check_executable(const std::string& path) {
    const platform::ReadStream f(platform::open_regular_file(path));
    if (!f) return "cannot be opened";
    uint8_t h[64] = {};
    size_t got = std::fread(h, 1, sizeof h, f.get());
    // 52 bytes is the length of a 32-bit ELF header, the shortest accepted; the 64-bit branch asks
    // for 64 once the class is known.
    if (got < 52 || h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F')
        return "has no program header";
    if (h[EI_DATA] != ELFDATA2LSB) return "has a header of another machine";
    uint64_t table_offset;
    uint32_t entry_size, entries;
    if (h[EI_CLASS] == ELFCLASS64) {
        if (got < 64) return "has a short program header";
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        table_offset = common::le32(h + 0x28) | static_cast<uint64_t>(common::le32(h + 0x2C)) << 32;
        entry_size = common::le16(h + 0x3A);
        entries = common::le16(h + 0x3C);
    } else if (h[EI_CLASS] == ELFCLASS32) {
        table_offset = common::le32(h + 0x20);
        entry_size = common::le16(h + 0x2E);
        entries = common::le16(h + 0x30);
    } else {
        return "has a header of another machine";
    }
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return "cannot be read";
    long size = std::ftell(f.get());
    if (size < 0) return "cannot be read";
    // For 30 entries of 64 bytes at offset 4096, needed is 4096 + 1920 = 6016: a file of 6016
    // bytes passes, one of 6015 fails.
    uint64_t needed = table_offset + static_cast<uint64_t>(entry_size) * entries;
    if (needed > static_cast<uint64_t>(size)) return "is shorter than its header says";
    return {};
}

void check_program_file() {
    auto path = platform::program_file();
    if (!path) return;  // nothing to check where the system cannot name the file
    std::string problem = check_executable(*path);
    if (problem.empty()) return;
    console::hit_any_key("Program file " + *path + " " + problem +
                             ".\nIt may be damaged; reinstall the program.",
                         0);
}

}  // namespace cataloguer
