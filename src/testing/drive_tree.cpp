/*
 * Lists a drive depth first into one DriveTree that all levels of the recursion share. drive_tree
 * starts walk at the root with empty paths, and walk appends each entry before descending into it.
 * drive_tree_text turns the result into text for comparison.
 */
#include "testing/drive_tree.h"

#include <cstdio>

#include "common/text.h"
#include "platform/drives.h"

namespace testing_support {
namespace {

std::string upper(std::string s) {
    for (char& c : s) c = common::dos_upper(c);
    return s;
}

void walk(char letter, const std::string& dos_dir, const std::string& upper_dir, std::size_t most,
          DriveTree& tree) {
    std::vector<platform::DosDirEntry> found;
    const std::string spec = std::string(1, letter) + ":" + dos_dir + "\\*.*";
    const int status = platform::drive_find(
        spec, platform::DOS_ATTR_HIDDEN | platform::DOS_ATTR_SYSTEM | platform::DOS_ATTR_DIRECTORY,
        found);
    // DOS_NOT_FOUND counts as an empty directory. Any other failure ends this directory only: the
    // callers' loops go on, and later failures do not replace the first one recorded.
    if (status != platform::DOS_OK && status != platform::DOS_NOT_FOUND) {
        if (tree.status == platform::DOS_OK) {
            tree.status = status;
            tree.failed_dir = dos_dir;
        }
        return;
    }
    for (const platform::DosDirEntry& e : found) {
        if (e.name == "." || e.name == "..") continue;
        // The size is that of the whole tree, so once the limit is reached every level stops at
        // its next entry. It also bounds the depth, since each descent has added an entry first.
        if (tree.entries.size() >= most) return;
        TreeEntry t{dos_dir + "\\" + e.name,
                    upper_dir + "/" + (e.long_name ? upper(*e.long_name) : e.name), e};
        tree.entries.push_back(t);
        // The paths come from the local t, not from the stored copy, because the nested walk grows
        // tree.entries and a reallocation would leave references into it dangling.
        if (e.attributes & platform::DOS_ATTR_DIRECTORY)
            walk(letter, t.dos_path, t.upper_long_path, most, tree);
    }
}

}  // namespace

DriveTree drive_tree(char letter, std::size_t most) {
    DriveTree tree;
    walk(letter, "", "", most, tree);
    return tree;
}

std::string drive_tree_text(char letter, bool with_contents) {
    const DriveTree tree = drive_tree(letter);
    std::string out = "status " + std::to_string(tree.status) + "\n";
    for (const auto& t : tree.entries) {
        std::vector<uint8_t> data;
        if (with_contents && !(t.entry.attributes & platform::DOS_ATTR_DIRECTORY))
            platform::drive_read_file(std::string(1, letter) + ":" + t.dos_path, data, 1 << 16);
        out += t.dos_path + " " + std::to_string(t.entry.attributes) + " " +
               std::to_string(t.entry.date) + " " + std::to_string(t.entry.time) + " " +
               std::to_string(t.entry.size) + " " + std::string(data.begin(), data.end()) + "\n";
    }
    return out;
}

// The day is in bits 0 to 4, the month in bits 5 to 8 and the years since 1980 above them: 0x1467
// gives "Mar  7 1990". The month mask allows 0 to 15, so the table needs all sixteen names.
std::string ls_date(uint16_t dos_date) {
    static const char* const months[] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                         "Aug", "Sep", "Oct", "Nov", "Dec", "???", "???", "???"};
    char text[16];
    std::snprintf(text, sizeof text, "%s %2d %d", months[dos_date >> 5 & 15], dos_date & 31,
                  1980 + (dos_date >> 9));
    return text;
}

}  // namespace testing_support
