// What the tests of the output service share: a fresh temporary current directory, a known
// database name and date for the page headers, reading back what a report wrote, and a small
// report that follows the page-overflow protocol.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "config/program.h"
#include "config/settings.h"
#include "console/screen.h"
#include "platform/drives.h"
#include "output/output.h"
#include "testing/scripted_terminal.h"

namespace output::test {

// Read in one piece: the listings of large catalogues write megabytes.
inline std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// The database name and date that the page headers of these tests show. A ScriptedConsole
// starts the program afresh, so a test that makes one names them again after it.
inline void name_the_headers() {
    config::program.database_name = "C:\\DATA\\mydisks.dir";
    config::program.today = {104, 7, 5};  // 5 July 2004
}

// A fresh temporary directory as the current directory (and drive C:) for as long as it
// lives, with a known database name and date for the page headers.
struct ScratchCurrentDirectory {
    ScratchCurrentDirectory() {
        saved_cwd = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "dkloutXXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::filesystem::current_path(dir);
        platform::reset_drives();  // the current drive is the new current directory
        name_the_headers();
    }
    ~ScratchCurrentDirectory() {
        std::filesystem::current_path(saved_cwd);
        platform::reset_drives();
        std::filesystem::remove_all(dir);
        config::program = config::ProgramState{};
    }
    std::string file(const std::string& name) const { return contents(dir / name); }

    std::filesystem::path saved_cwd;
    std::filesystem::path dir;
};

class OutputTest : public ::testing::Test {
  protected:
    void TearDown() override {
        state = OutputState{};
        config::settings = config::Settings{};
    }
    std::string file(const std::string& name) const { return scratch_.file(name); }

    ScratchCurrentDirectory scratch_;
    const std::filesystem::path& dir_ = scratch_.dir;
};

// Whether any row of the screen holds `text`.
inline bool screen_shows(std::string_view text) {
    for (int row = 0; row < console::screen.screen_height; ++row)
        if (testing_support::screen_row(row).find(text) != std::string::npos) return true;
    return false;
}

// A report of `count` one-line entries "Entry <n>" on the stream, written through the dest-0
// screen primitives as the listings write them, with column headers when headers are on.
inline int stream_report(int count, std::string_view title = " File Listing") {
    int lines = 0;
    int page = 1;
    auto new_page = [&] {
        page_header(lines, page, title, false);
        if (state.headers) {
            console::put_line("Name", console::DEST_REPORT);
            after_column_headers(lines, false);
        }
    };
    new_page();
    for (int i = 0; i < count; ++i) {
        if (lines + 1 > state.lines_per_page) new_page();
        console::put_line("Entry " + std::to_string(i), console::DEST_REPORT);
        ++lines;
        if (output_failed()) break;
    }
    return finish_output();
}

}  // namespace output::test
