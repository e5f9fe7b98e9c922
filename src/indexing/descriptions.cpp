#include "indexing/descriptions.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "indexing/directory_walk.h"
#include "platform/drives.h"
#include "platform/memory.h"

namespace indexing {

namespace {

// Bytes of one line that are looked at; the name with its blank lies within the first 13.
constexpr std::size_t LINE_BUFFER = 134;
constexpr std::size_t NAME_FIELD = 13;
// No directory holds enough files to describe more; a larger file is read this far.
constexpr std::size_t MAX_FILE_BYTES = 4u << 20;

constexpr char CTRL_D = 0x04;
constexpr char CTRL_Z = 0x1A;

bool line_end(char c) {
    return c == '\r' || c == '\n';
}

bool description_end(char c) {
    return line_end(c) || c == CTRL_D || c == CTRL_Z;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = common::dos_upper(c);
    return out;
}

struct Line {
    bool named = false;  // a blank ends a name within the first bytes
    std::string name;    // upper case, before the first "."
    std::string ext;     // upper case, after the last "."
    std::string_view description;
};

// Reads the line at `pos` and moves `pos` to the next one; `last` when the file ends here.
Line read_line(const std::vector<uint8_t>& data, std::size_t& pos, bool& last) {
    const char* buf = reinterpret_cast<const char*>(data.data()) + pos;
    const std::size_t n = std::min(LINE_BUFFER, data.size() - pos);
    Line line;
    std::size_t i = 0, first_dot = std::string::npos, last_dot = std::string::npos;
    // A line end before the blank is a line without a name: the next line is not taken for
    // this one's rest.
    for (; i < std::min(NAME_FIELD, n) && !description_end(buf[i]); ++i) {
        if (buf[i] == ' ') {
            line.named = true;
            break;
        }
        if (buf[i] == '.') {
            if (first_dot == std::string::npos) first_dot = i;
            last_dot = i;
        }
    }
    std::size_t end = i;
    if (line.named) {
        line.name = upper(std::string_view(buf, std::min(first_dot, i)));
        if (last_dot != std::string::npos)
            line.ext = upper(std::string_view(buf + last_dot + 1, i - last_dot - 1));
        end = i + 1;
        while (end < n && !description_end(buf[end])) ++end;
        line.description = std::string_view(buf + i + 1, end - i - 1);
    }
    std::size_t p = pos + end;
    while (p < data.size() && !line_end(static_cast<char>(data[p]))) {
        if (data[p] == CTRL_Z) break;
        ++p;
    }
    if (p >= data.size() || data[p] == CTRL_Z) {
        last = true;
    } else {
        ++p;
        if (p < data.size() && line_end(static_cast<char>(data[p]))) ++p;
    }
    pos = p;
    return line;
}

int out_of_memory() {
    console::indexing_stopped = 1;
    console::hit_any_key("Out of memory while processing 4/NDOS descriptions", 0);
    return 1;
}

}  // namespace

int apply_descriptions(std::string_view directory, catalog::FileNumber first,
                       std::string_view subdir_name) {
    if (!config::settings.extract_description_files) return 0;
    const std::string path = std::string(directory) + "DESCRIPT.ION";
    // 4DOS keeps the file hidden; its size bounds what is read.
    std::vector<platform::DosDirEntry> found;
    if (platform::drive_find(path, platform::DOS_ATTR_HIDDEN | platform::DOS_ATTR_SYSTEM, found) !=
            platform::DOS_OK ||
        found.empty())
        return 0;
    std::vector<uint8_t> data;
    platform::drive_read_file(path, data, std::min<std::size_t>(found[0].size, MAX_FILE_BYTES));
    return apply_description_lines(data, first, subdir_name);
}

int apply_description_lines(const std::vector<uint8_t>& data, catalog::FileNumber first,
                            std::string_view subdir_name) {
    catalog::Catalog& c = catalog::catalog;
    const bool for_id = first == c.nf;
    const std::size_t end = std::min<std::size_t>(c.nf, c.files.size());
    if (first >= c.files.size()) return 0;
    std::size_t pos = 0;
    bool last = false;
    while (!last && pos < data.size()) {
        const Line line = read_line(data, pos, last);
        if (!line.named) continue;
        std::string_view text = line.description.substr(
            0, std::min<std::size_t>(line.description.size(), config::settings.longest_comment));
        // A record holds no empty comment: an empty description leaves the record as it is.
        if (text.empty()) continue;
        if (for_id) {
            if (line.name != subdir_name) continue;
            if (!platform::memory_for(text.size() + 1)) return out_of_memory();
            c.files[first].comment = std::string(text);
            return 0;
        }
        for (std::size_t k = first; k < end; ++k) {
            catalog::FileRecord& file = c.files[k];
            if (file.member || line.name != file.name || line.ext != file.ext) continue;
            if (!platform::memory_for(text.size() + 1)) return out_of_memory();
            file.comment = std::string(text);
            break;
        }
    }
    return 0;
}

}  // namespace indexing
