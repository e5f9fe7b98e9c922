/*
 * Splits the mapping text on commas, then each entry's sources on semicolons, and collects the
 * results in the order in which the surviving entries were written.
 */
#include "platform/drive_map.h"

#include "common/text.h"

namespace platform {

namespace {

bool ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The parts of `text` between the separators, each as written.
std::vector<std::string_view> split(std::string_view text, char separator) {
    // Empty parts are kept, so even an empty text yields one part; the caller filters them out.
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

std::vector<DriveMapping> parse_drive_map(std::string_view value) {
    std::vector<DriveMapping> map;
    for (std::string_view item : split(value, ',')) {
        if (item.size() < 3 || item[1] != '=' || !ascii_letter(item[0])) continue;
        DriveMapping m;
        m.letter = common::upper_ascii(item[0]);
        const std::string_view source = item.substr(2);
        // Taken from the raw text, because "E=one.img;" leaves one source after empty parts are
        // dropped yet still counts as a list.
        m.listed = source.find(';') != std::string_view::npos;
        for (std::string_view one : split(source, ';'))
            if (!one.empty()) m.sources.emplace_back(one);
        // Erasing before appending keeps one entry per letter and moves a remapped letter to the
        // end.
        std::erase_if(map, [&](const DriveMapping& old) { return old.letter == m.letter; });
        map.push_back(std::move(m));
    }
    return map;
}

}  // namespace platform
