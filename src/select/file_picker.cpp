#include "select/file_picker.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "common/file_names.h"
#include "common/text.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "indexing/disk_access.h"
#include "platform/drives.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/critical_error.h"
#include "platform/memory.h"

namespace selection {

namespace {

using console::DEST_SCREEN;
using console::screen;

constexpr int COLUMN_WIDTH = 15;
constexpr int HIGHLIGHT_CELLS = 12;
// "[" an 8.3 name "]" is 14 cells; a longer name from a damaged disk must not run into the
// next column.
constexpr int ITEM_CELLS = COLUMN_WIDTH - 1;

constexpr std::string_view OUT_OF_MEMORY = "Out of memory in selwin";
constexpr std::string_view HELP = "Space/enter - select, arrows or PgUp/PgDn - move cursor";

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && is_separator(path[i])) ++i;
        std::size_t j = i;
        while (j < path.size() && !is_separator(path[j])) ++j;
        if (j > i) out.emplace_back(path.substr(i, j - i));
        i = j;
    }
    return out;
}

// The current directory as components: the host's for host paths; the root for a drive
// letter, since a drive's source has no current directory of its own.
std::vector<std::string> current_components(bool host) {
    if (!host) return {};
    return components(platform::current_directory().value_or("/"));
}

// `dir` (a directory part ending in a separator, or empty) one level up.
std::string parent_directory(std::string_view dir, bool host, char sep) {
    bool absolute = !dir.empty() && is_separator(dir.front());
    std::vector<std::string> parts = components(dir);
    auto plain = [](const std::string& s) { return s != "." && s != ".."; };
    if (!parts.empty() && plain(parts.back())) {
        parts.pop_back();
        if (parts.empty() && !absolute) {
            parts = current_components(host);
            absolute = true;
        }
    } else {
        // Nothing plain to drop ("", ".\", "..\"): go up from where the name really points.
        if (!absolute) {
            std::vector<std::string> full = current_components(host);
            full.insert(full.end(), parts.begin(), parts.end());
            parts = std::move(full);
            absolute = true;
        }
        std::vector<std::string> resolved;
        for (const std::string& p : parts) {
            if (p == "..") {
                if (!resolved.empty()) resolved.pop_back();
            } else if (p != ".") {
                resolved.push_back(p);
            }
        }
        parts = std::move(resolved);
        if (!parts.empty()) parts.pop_back();
    }
    std::string out = absolute ? std::string(1, sep) : std::string();
    for (const std::string& p : parts) out += p + sep;
    return out;
}

// A host directory shows names as DOS would, with short aliases for long names; an alias does
// not open the host file, so a pick there gives the host's own name instead.
std::string host_spelling(const std::string& dir, const std::string& dos_name) {
    std::vector<platform::HostEntry> entries;
    if (platform::list_host_directory(platform::host_path(dir), entries) != platform::DOS_OK)
        return dos_name;
    for (const platform::HostEntry& e : entries) {
        if (e.entry.name != dos_name) continue;
        return common::same_ignoring_case(e.host_name, dos_name) ? dos_name : e.host_name;
    }
    return dos_name;
}

// The subdirectories, ".." included, then the files matching the pattern.
struct Listing {
    std::vector<std::string> items;
    int dirs = 0;
};

// 0, or 1 after the out-of-memory message.
int read_lists(const PickerSpec& spec, Listing& out) {
    // A drive that is not ready or a directory that cannot be read lists nothing. Installing
    // the trap clears a critical error left by an earlier disk, which would otherwise end
    // these searches before their first entry.
    std::optional<platform::CriticalErrorTrap> trap;
    if (!platform::critical_handler_installed()) trap.emplace();
    std::optional<indexing::DirList> dirs =
        indexing::filedirx(spec.search, indexing::SEARCH_SUBDIRS, indexing::MODE_NAMES);
    std::optional<indexing::DirList> files;
    if (dirs)
        files = indexing::filedirx(spec.pattern, indexing::SEARCH_FILES, indexing::MODE_NAMES);
    trap.reset();

    // Both lists live in one buffer of NUL-ended names.
    std::size_t bytes = 1;
    if (dirs && files)
        for (const auto* list : {&dirs->names, &files->names})
            for (const std::string& n : *list) bytes += n.size() + 1;
    if (!dirs || !files || !platform::memory_for(bytes)) {
        console::hit_any_key(OUT_OF_MEMORY, 0);
        return 1;
    }
    out.items = std::move(dirs->names);
    out.dirs = static_cast<int>(out.items.size());
    out.items.insert(out.items.end(), std::make_move_iterator(files->names.begin()),
                     std::make_move_iterator(files->names.end()));
    return 0;
}

// The page shown from `top` and the cursor on it, as a column and a row.
struct Grid {
    int rows = 1;
    int columns = 1;
    int total = 0;
    int top = 0;
    int col = 0;
    int row = 0;

    int page() const { return rows * columns; }
    int on_page() const { return std::clamp(total - top, 0, page()); }
    int index() const { return top + rows * col + row; }
    bool on_item() const { return index() < total; }
    int rows_in(int c) const { return std::clamp(on_page() - rows * c, 0, rows); }
    // The last column that holds an item in row `r`.
    int last_column(int r) const {
        return r < on_page() ? std::min(columns - 1, (on_page() - 1 - r) / rows) : 0;
    }
    void place(int k) {
        k = std::max(k, 0);
        col = k / rows;
        row = k % rows;
    }
};

void draw_page(const Listing& list, const Grid& g, const std::string& pattern) {
    console::clear_screen(DEST_SCREEN);
    for (int k = 0; k < g.on_page(); ++k) {
        const int i = g.top + k;
        const std::string& name = list.items[static_cast<std::size_t>(i)];
        const std::string text = i < list.dirs ? "[" + name + "]" : name;
        console::go_to(k / g.rows * COLUMN_WIDTH, k % g.rows, DEST_SCREEN);
        console::put_field(std::min(static_cast<int>(text.size()), ITEM_CELLS), text, DEST_SCREEN);
    }
    // Written cell by cell and kept off the last cell, so a long pattern cannot scroll the
    // page away.
    const int width = screen.screen_width - 1;
    const std::string title = "Files matching " + pattern;
    console::go_to(0, screen.screen_height - 2, DEST_SCREEN);
    console::put_field(std::min(static_cast<int>(title.size()), width), title, DEST_SCREEN);
    console::go_to(0, screen.screen_height - 1, DEST_SCREEN);
    console::put_field(std::min(static_cast<int>(HELP.size()), width), HELP, DEST_SCREEN);
}

// A fresh page for the list: on the first file when there are files (the page that holds it,
// when the directories fill more than one), else on the first item.
void start_page(const Listing& list, Grid& g) {
    g.total = static_cast<int>(list.items.size());
    const int first = list.dirs < g.total ? list.dirs : 0;
    g.top = first / g.page() * g.page();
    g.place(first - g.top);
}

// Moves the cursor for a movement key; false for a key that is not one. `redraw` is set when
// the page changed.
bool move_cursor(Grid& g, uint16_t key, bool& redraw) {
    using namespace console;
    switch (key) {
        case KEY_HOME:
            g.col = g.row = 0;
            return true;
        case KEY_UP:
            g.row = g.row > 0 ? g.row - 1 : std::max(g.rows_in(g.col) - 1, 0);
            return true;
        case KEY_DOWN:
            g.row = (g.row + 1 >= g.rows || g.index() + 1 >= g.total) ? 0 : g.row + 1;
            return true;
        case KEY_LEFT:
            g.col = g.col > 0 ? g.col - 1 : g.last_column(g.row);
            return true;
        case KEY_RIGHT:
            g.col = (g.col + 1 < g.columns && g.rows * (g.col + 1) + g.row < g.on_page())
                        ? g.col + 1
                        : 0;
            return true;
        case KEY_CTRL_LEFT:
            g.col = 0;
            return true;
        case KEY_END:
            g.row = std::max(g.rows_in(g.col) - 1, 0);
            return true;
        case KEY_CTRL_RIGHT:
            g.col = g.last_column(g.row);
            return true;
        case KEY_CTRL_END:
            g.place(g.on_page() - 1);
            return true;
        case KEY_PGUP:
            if (g.top > 0) {
                g.top = std::max(g.top - g.page(), 0);
                redraw = true;
            }
            g.col = g.row = 0;
            return true;
        case KEY_PGDN:
            if (g.top + g.page() < g.total) {
                g.top += g.page();
                g.col = g.row = 0;
                redraw = true;
            } else {
                g.place(g.on_page() - 1);
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

PickerSpec picker_spec(std::string_view name) {
    const common::FileNameParts p = common::split_file_name(name);
    const std::string where = p.drive + p.directory;
    return {where + "*" + p.extension, where + "*.*"};
}

std::string enter_directory(std::string_view pattern, std::string_view dir_name) {
    const common::FileNameParts p = common::split_file_name(pattern);
    const bool host = p.drive.empty();
    // Host paths keep the slashes they were typed with; "\" otherwise, as DOS writes them.
    const std::size_t last = p.directory.find_last_of("\\/");
    const char sep = last != std::string::npos ? p.directory[last] : host ? '/' : '\\';
    const std::string name_part = p.name + p.extension;
    if (dir_name != "..") return p.drive + p.directory + std::string(dir_name) + sep + name_part;
    return p.drive + parent_directory(p.directory, host, sep) + name_part;
}

int selwin(std::string& buffer, int capacity) {
    console::edit_escaped = false;
    std::string pattern = picker_spec(buffer).pattern;
    Listing list;
    if (read_lists(picker_spec(pattern), list) != 0) return 1;

    Grid g;
    // The last two rows hold the title and the help line.
    g.rows = std::max(screen.screen_height - 2, 1);
    g.columns = std::max(screen.screen_width / COLUMN_WIDTH, 1);
    start_page(list, g);
    draw_page(list, g, pattern);

    for (;;) {
        const bool on_item = g.on_item();
        console::go_to(g.col * COLUMN_WIDTH, g.row, DEST_SCREEN);
        if (on_item) console::paint_selector(HIGHLIGHT_CELLS);
        const uint16_t key = console::get_key();
        if (on_item) console::paint_normal(HIGHLIGHT_CELLS);

        bool redraw = false;
        if (move_cursor(g, key, redraw)) {
            if (redraw) draw_page(list, g, pattern);
            continue;
        }
        if (key == console::KEY_ESC) {
            console::edit_escaped = true;
            return 1;
        }
        if ((key != ' ' && key != console::KEY_ENTER) || !on_item) {
            console::beep();
            continue;
        }

        const int i = g.index();
        const common::FileNameParts where = common::split_file_name(picker_spec(pattern).search);
        const std::string dir = where.drive + where.directory;
        std::string name = list.items[static_cast<std::size_t>(i)];
        if (where.drive.empty() && name != "..") name = host_spelling(dir, name);

        if (i >= list.dirs) {
            const std::string chosen = dir + name;
            // A name the prompt cannot hold whole would open another file.
            if (static_cast<int>(chosen.size()) > capacity) {
                console::beep();
                continue;
            }
            if (!platform::memory_for(chosen.size() + 1)) {
                console::hit_any_key(OUT_OF_MEMORY, 0);
                return 1;
            }
            buffer = chosen;
            return 0;
        }

        pattern = enter_directory(pattern, name);
        list = Listing{};
        if (read_lists(picker_spec(pattern), list) != 0) return 1;
        start_page(list, g);
        draw_page(list, g, pattern);
    }
}

}  // namespace selection
