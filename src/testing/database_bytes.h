// Database files built byte by byte from the layout tables, for the tests of the codec and of
// the programs that read and write it. Nothing here uses the program's own encoders, so the
// tests check them against the layout rather than against themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Each record's start (and a subdirectory record's end) is noted, for tests that cut a file
// inside a given record.

// The member flag of a file record's disk number in the standard variant, its top bit.
constexpr uint32_t STANDARD_MEMBER_FLAG = 0x8000;
// The same in the extended variant.
constexpr uint32_t EXTENDED_MEMBER_FLAG = 0x8000'0000;

struct DatabaseBytes {
    bool extended = false;  // counts and record numbers in 32 bits, magic "ZUDAVAZE"
    std::string bytes;
    std::size_t header_end = 0;
    std::vector<std::size_t> disk_starts, subdir_starts, subdir_ends, file_starts;

    DatabaseBytes& raw(std::string_view b) {
        bytes.append(b);
        return *this;
    }
    DatabaseBytes& line(std::string_view text) { return raw(text).raw("\n"); }
    DatabaseBytes& u16(uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
        return *this;
    }
    DatabaseBytes& u32(uint32_t v) {
        return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16));
    }
    // A count or record number in the variant's width.
    DatabaseBytes& number(uint32_t v) {
        return extended ? u32(v) : u16(static_cast<uint16_t>(v));
    }
    // A fixed field: the text, then NULs (or the given filler) up to its width.
    DatabaseBytes& field(std::string_view text, std::size_t width, std::string_view after = "") {
        std::string f(text.substr(0, width));
        f.push_back('\0');
        f.append(after);
        f.resize(width, '\0');
        return raw(f);
    }

    DatabaseBytes& header(uint32_t disks, uint32_t subdirs, uint32_t files,
                          std::string_view version = "5.33", std::string_view magic = "") {
        if (magic.empty()) magic = extended ? "ZUDAVAZE" : "DISKLORE";
        line(magic).line(version).number(disks).number(subdirs).number(files);
        header_end = bytes.size();
        return *this;
    }
    // volume 11 blank-padded, total u32, free u32, file_count u16 (u32 extended),
    // subdir_count u16, date_indexed u16, bootable 1 byte: 26 bytes (28 extended).
    DatabaseBytes& disk(std::string_view volume, uint32_t total, uint32_t free, uint32_t files,
                        uint16_t subdirs, uint16_t date, char bootable) {
        disk_starts.push_back(bytes.size());
        std::string v(volume.substr(0, 11));
        v.resize(11, ' ');
        raw(v).u32(total).u32(free).number(files).u16(subdirs).u16(date);
        bytes.push_back(bootable);
        return *this;
    }
    DatabaseBytes& subdir(uint32_t disk, std::string_view path) {
        subdir_starts.push_back(bytes.size());
        number(disk).line(path);
        subdir_ends.push_back(bytes.size());
        return *this;
    }
    // name 9, ext 4, date u16, time u16, size u32, disk u16, parent u16: 25 bytes (disk and
    // parent u32 extended: 29 bytes), then the comment marker and line, and the category
    // marker and line unless `release1`. `disk` carries the member flag in its top bit.
    DatabaseBytes& file(std::string_view name, std::string_view ext, uint16_t date, uint16_t time,
                        uint32_t size, uint32_t disk, uint32_t parent,
                        std::optional<std::string_view> comment = std::nullopt,
                        std::optional<std::string_view> category = std::nullopt,
                        bool release1 = false, std::string_view name_tail = "") {
        file_starts.push_back(bytes.size());
        field(name, 9, name_tail).field(ext, 4).u16(date).u16(time).u32(size).number(disk).number(parent);
        marked(comment);
        if (!release1) marked(category);
        return *this;
    }
    DatabaseBytes& marked(std::optional<std::string_view> text) {
        if (!text) return raw(" ");
        return raw("C").line(*text);
    }
};

}  // namespace testing_support
