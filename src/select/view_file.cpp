#include "select/view_file.h"

#include <cstdio>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "common/line_io.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "extract/archive_members.h"
#include "console/drive_ready.h"
#include "indexing/disk_access.h"
#include "platform/critical_error.h"
#include "platform/drive_files.h"
#include "select/file_match.h"

namespace selection {

namespace {

using config::settings;
using console::screen;

constexpr int WINDOW_TOP = 14;
constexpr std::size_t LINE_BUFFER = 80;  // 79 characters and the terminator
constexpr int STATUS_COLUMN = 10;
constexpr int MESSAGE_FLAGS = console::HIT_LAST_LINE | console::HIT_NO_BEEP;

int status_row() {
    return screen.screen_height - 1;
}

void show_status(const char* text) {
    console::go_to(STATUS_COLUMN, status_row(), console::DEST_SCREEN);
    console::put_text(text, console::DEST_SCREEN);
    console::clear_eol(console::DEST_SCREEN);
}

// The drive text, the subdirectory path when the file is not in the root, name and extension.
std::string path_of(const catalog::FileRecord& f, catalog::FileNumber file) {
    std::string path = settings.first_index_drive.path.substr(0, 2);
    if (f.parent != 0) {
        path += subdir_path_of(file).value_or("");
        path += '\\';
    }
    path += catalog::name_of(f);
    if (!catalog::ext_of(f).empty()) {
        path += '.';
        path += catalog::ext_of(f);
    }
    return path;
}

// One screen line of the file; nothing at its end.
std::optional<std::string> next_line(std::FILE* stream) {
    std::string piece;
    if (common::read_line_piece(piece, LINE_BUFFER, stream) != 0) return std::nullopt;
    // The mask must come before the line-end tests and the collapsing: 0x8D and 0x8A turn into CR
    // and LF here, and other bytes from 0x80 to 0x9F turn into control bytes that still have to
    // become blanks.
    if (settings.strip_high_bit)
        for (char& c : piece) c = static_cast<char>(c & 0x7F);
    if (!piece.empty() && piece.back() == '\n') piece.pop_back();
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    // Collapsing turns every control byte into blanks, so nothing in the file drives the
    // terminal.
    return extract::collapse_blanks(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
}

// Pages through the open file until F10.
void page(std::FILE* stream) {
    const int lines = screen.screen_height - 16;
    show_status("HOME for top-of-file, F10 to return, any other to continue");
    bool at_end = false;
    for (;;) {
        console::clear_rows(WINDOW_TOP, screen.screen_height - 2);
        for (int i = 0; i < lines; ++i) {
            std::optional<std::string> line = at_end ? std::nullopt : next_line(stream);
            if (!at_end && std::ferror(stream)) {
                // Mend: a read that fails is no end of the file; it is said, as the disk's
                // critical errors are named, and nothing after it is shown (what was read of
                // the line it cut still is).
                console::hit_any_key(
                    std::string(platform::critical_error_name(platform::DOS_READ_FAULT)) +
                        " error reading disk",
                    MESSAGE_FLAGS);
                at_end = true;
            }
            if (!line) at_end = true;
            console::go_to(0, WINDOW_TOP + i, console::DEST_SCREEN);
            console::put_field(screen.screen_width - 1, line.value_or(""), console::DEST_SCREEN);
        }
        if (at_end) show_status("At end-of-file, HOME for top-of-file or F10 to return");
        for (;;) {
            const uint16_t key = console::get_key();
            if (key == console::KEY_F10) return;
            if (key == console::KEY_HOME) {
                std::rewind(stream);
                at_end = false;
                show_status("HOME for top-of-file, F10 to return, any other to continue");
                break;
            }
            if (!at_end) break;
        }
    }
}

}  // namespace

void view_file(catalog::FileNumber file) {
    if (file >= catalog::catalog.nf || file >= catalog::catalog.files.size()) return;
    const catalog::FileRecord& f = catalog::catalog.files[file];
    if (catalog::is_member(f)) {
        console::hit_any_key("Sorry, viewing member of archive members not implemented",
                             MESSAGE_FLAGS);
        return;
    }
    const std::string& spec = settings.first_index_drive.file_spec;
    if (console::Readychk(spec) != 0) return;
    const std::optional<std::string> label = indexing::read_label(spec);
    if (platform::critical_error != 0) return;
    if (label && *label != disk_name_of(file)) {
        console::hit_any_key("Wrong disk, label is " + *label, MESSAGE_FLAGS);
        return;
    }
    const std::string path = path_of(f, file);
    const platform::ReadStream stream = platform::open_named_file(path);
    if (!stream) {
        console::hit_any_key("File " + path + " not found", MESSAGE_FLAGS);
        return;
    }
    page(stream.get());
}

}  // namespace selection
