/*
 * Supplies the answers a volume kind inherits when it overrides only the pure virtual calls:
 * searching and sharing are both built on list_directory, and writing a label is refused. The
 * matcher below lays pattern and name out as eleven characters each, so that a search compares
 * them position by position.
 */
#include "platform/volume.h"

#include <memory>
#include <utility>

#include "common/text.h"

namespace platform {

int Volume::find(std::string_view dos_dir, std::string_view pattern,
                 std::vector<DosDirEntry>& found) {
    const int status = list_directory(dos_dir, found);
    // The entries read before the failure stay in found, not yet filtered by the pattern.
    if (status != DOS_OK) return status;
    std::erase_if(found,
                  [&](const DosDirEntry& e) { return !dos_wildcard_match(pattern, e.name); });
    return DOS_OK;
}

int Volume::share_directory(std::string_view dos_dir, SharedListing& listing) {
    auto entries = std::make_shared<std::vector<DosDirEntry>>();
    const int status = list_directory(dos_dir, *entries);
    listing.entries.clear();
    listing.entries.reserve(entries->size());
    // These point at the vector's own elements, so it must not grow from here on; moving the
    // shared_ptr below leaves the elements where they are.
    for (const DosDirEntry& e : *entries) listing.entries.push_back(&e);
    listing.holder = std::move(entries);
    return status;
}

int Volume::write_label(std::string_view, uint16_t, uint16_t) {
    return DOS_WRITE_PROTECT;
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    // Both are compared as 8 + 3 fields padded with blanks; '*' turns the rest of its field
    // into '?', and '?' matches anything, the padding included.
    auto fields = [](std::string_view s, bool is_pattern) {
        std::string out(11, ' ');
        size_t dot = s == "." || s == ".." ? std::string_view::npos : s.find('.');
        std::string_view base = s.substr(0, dot);
        std::string_view ext = dot == std::string_view::npos ? "" : s.substr(dot + 1);
        auto fill = [&](std::string_view part, size_t at, size_t width) {
            for (size_t i = 0; i < width && i < part.size(); ++i) {
                if (is_pattern && part[i] == '*') {
                    for (size_t k = i; k < width; ++k) out[at + k] = '?';
                    return;
                }
                out[at + i] = common::dos_upper(part[i]);
            }
        };
        fill(base, 0, 8);
        fill(ext, 8, 3);
        return out;
    };
    if (pattern == "*.*") return true;  // what every walk asks for: all '?'
    if (name == "." || name == "..") return pattern == "*" || pattern == name;
    std::string p = fields(pattern, true), n = fields(name, false);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

}  // namespace platform
