// For the tests of the reader and the writer: database files built byte by byte from the
// layout tables, and a fixture that runs each test in a directory of its own on the scripted
// console. Nothing here uses the program's own encoders, so the tests check them against the
// layout rather than against themselves.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/program.h"
#include "config/settings.h"
#include "console/screen.h"
#include "select/selection_list.h"
#include "testing/scripted_terminal.h"

namespace dbfile::test_support {

// Each record's start (and a subdirectory record's end) is noted, for tests that cut a file
// inside a given record.

struct DatabaseBytes {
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
    // A fixed field: the text, then NULs (or the given filler) up to its width.
    DatabaseBytes& field(std::string_view text, std::size_t width, std::string_view after = "") {
        std::string f(text.substr(0, width));
        f.push_back('\0');
        f.append(after);
        f.resize(width, '\0');
        return raw(f);
    }

    DatabaseBytes& header(uint16_t disks, uint16_t subdirs, uint16_t files,
                          std::string_view version = "5.33", std::string_view magic = "DISKLORE") {
        line(magic).line(version).u16(disks).u16(subdirs).u16(files);
        header_end = bytes.size();
        return *this;
    }
    // volume 11 blank-padded, total u32, free u32, file_count u16, subdir_count u16,
    // date_indexed u16, bootable 1 byte: 26 bytes.
    DatabaseBytes& disk(std::string_view volume, uint32_t total, uint32_t free, uint16_t files,
                        uint16_t subdirs, uint16_t date, char bootable) {
        disk_starts.push_back(bytes.size());
        std::string v(volume.substr(0, 11));
        v.resize(11, ' ');
        raw(v).u32(total).u32(free).u16(files).u16(subdirs).u16(date);
        bytes.push_back(bootable);
        return *this;
    }
    DatabaseBytes& subdir(uint16_t disk, std::string_view path) {
        subdir_starts.push_back(bytes.size());
        u16(disk).line(path);
        subdir_ends.push_back(bytes.size());
        return *this;
    }
    // name 9, ext 4, date u16, time u16, size u32, disk u16, parent u16: 25 bytes, then the
    // comment marker and line, and the category marker and line unless `release1`.
    DatabaseBytes& file(std::string_view name, std::string_view ext, uint16_t date, uint16_t time,
                        uint32_t size, uint16_t disk, uint16_t parent,
                        std::optional<std::string_view> comment = std::nullopt,
                        std::optional<std::string_view> category = std::nullopt,
                        bool release1 = false, std::string_view name_tail = "") {
        file_starts.push_back(bytes.size());
        field(name, 9, name_tail).field(ext, 4).u16(date).u16(time).u32(size).u16(disk).u16(parent);
        marked(comment);
        if (!release1) marked(category);
        return *this;
    }
    DatabaseBytes& marked(std::optional<std::string_view> text) {
        if (!text) return raw(" ");
        return raw("C").line(*text);
    }
};

inline std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The screen rows down to the last one with text, joined by line feeds.
inline std::string screen_text() {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(testing_support::screen_row(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) text += (r ? "\n" : "") + rows[r];
    return text;
}

inline int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

template <std::size_t N>
void set_field(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A fresh catalog, program state and directory for every test; the working directory, the
// catalog and the settings are put back afterwards.
class DatabaseFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset();
        saved_cwd_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "dkldbXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        catalog::program.database_name = "DISKLORE.DIR";
        allocate(100, 50, 20);
    }
    void TearDown() override {
        std::filesystem::current_path(saved_cwd_);
        std::filesystem::remove_all(dir_);
        reset();
        config::settings = config::Settings{};
    }
    static void reset() {
        catalog::catalog = catalog::Catalog{};
        selection::selection = selection::SelectionList{};
        catalog::program = catalog::ProgramState{};
    }
    static void allocate(uint16_t files, uint16_t subdirs, uint16_t disks) {
        config::settings.max_files_setting = files;
        config::settings.max_subdirs_setting = subdirs;
        config::settings.max_disks_setting = disks;
        ASSERT_EQ(catalog::allocate_catalog(), 0);
    }
    // The names in the test's directory, sorted.
    std::vector<std::string> files_here() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void clear() { console::clear_screen(console::DEST_SCREEN); }

    testing_support::ScriptedConsole c;
    std::filesystem::path dir_;

  private:
    std::filesystem::path saved_cwd_;
};

}  // namespace dbfile::test_support
