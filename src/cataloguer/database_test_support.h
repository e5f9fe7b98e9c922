// For the tests of the catalog's load and save: a fixture that runs each test in a directory
// of its own on the scripted console, and helpers to read files and the screen.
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
#include "config/program.h"
#include "config/settings.h"
#include "console/screen.h"
#include "catalog/selection_list.h"
#include "testing/database_bytes.h"
#include "testing/scripted_terminal.h"

namespace cataloguer::test_support {

using testing_support::DatabaseBytes;
using testing_support::EXTENDED_MEMBER_FLAG;
using testing_support::STANDARD_MEMBER_FLAG;

// An empty file of the standard or the extended variant.
inline DatabaseBytes database_bytes(bool extended) {
    DatabaseBytes b;
    b.extended = extended;
    return b;
}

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
        config::program.database_name = "DISKLORE.DIR";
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
        config::program = config::ProgramState{};
    }
    static void allocate(uint32_t files, uint32_t subdirs, uint32_t disks) {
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

}  // namespace cataloguer::test_support
