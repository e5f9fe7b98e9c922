// Any bytes as a typed (or stored) option line. The first byte picks the line: bit 0 clear, a
// selection-option line; set, a sort-key line, after the fixed prefix "5,-1" when bit 1 is
// set too. The rest is the line. A line either reads, within the limits of its kind, or is
// refused with one of its messages; and a sort-key line that reads then sorts a small
// catalog's selection by those keys, which must end with every entry still there once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "config/settings.h"
#include "platform/terminal.h"
#include "select/file_match.h"
#include "select/file_selection.h"
#include "select/sorting.h"
#include "support/target_support.h"

namespace {

fuzz_support::AnsweringTerminal terminal(' ');

bool starts_with(const std::string& text, std::string_view start) {
    return text.compare(0, start.size(), start) == 0;
}

// Two disks, a subdirectory, an archive with two members, files with and without texts, and
// a ".ID" entry: something for every key to tell apart.
void prepare() {
    platform::set_terminal(&terminal);
    config::settings.max_files_setting = 16;
    config::settings.max_subdirs_setting = 4;
    config::settings.max_disks_setting = 4;
    check(catalog::allocate_catalog() == 0);
    catalog::Catalog& c = catalog::catalog;
    catalog::set_volume(c.disks[0], "DISK 10");
    catalog::set_volume(c.disks[1], "DISK 9");
    c.nv = 2;
    c.subdirs[1] = catalog::SubdirRecord{1, "\\SRC"};
    c.ns = 2;
    struct File {
        const char* name;
        const char* ext;
        catalog::DiskNumber disk;
        bool member;
        uint32_t parent;
        uint32_t size;
        const char* comment;
    };
    const File files[] = {
        {"", "", 0, false, 0, 0, "the disk"}, {"ZIP", "ZIP", 0, false, 0, 900, nullptr},
        {"B", "TXT", 1, true, 1, 5, "b"},     {"A", "C", 1, true, 1, 5, nullptr},
        {"A", "TXT", 1, false, 1, 7, "A"},    {"a", "txt", 0, false, 0, 7, "a"},
        {"ZIP", "ZIP", 1, false, 0, 3, "z"},
    };
    for (const File& f : files) {
        catalog::FileRecord& r = c.files[c.nf++];
        std::strcpy(r.name, f.name);
        std::strcpy(r.ext, f.ext);
        r.disk = f.disk;
        r.member = f.member;
        r.parent = f.parent;
        r.size = f.size;
        r.date = static_cast<uint16_t>(f.size * 3);
        if (f.comment) r.comment = f.comment;
        if (f.size == 5) r.category = "cat";
    }
    selection::allocate_selection_list(c.max_files);
}

void sort_keys_line(const std::string& line, bool prefixed, bool stable) {
    selection::SortKeys keys;
    if (prefixed) check(selection::parse_sort_keys("5,-1", keys).empty());
    const selection::SortKeys before = keys;
    const std::string refusal = selection::parse_sort_keys(line, keys);
    if (!refusal.empty()) {
        check(starts_with(refusal, "Too many sort keys") ||
              starts_with(refusal, "Error, bad sort option ") ||
              starts_with(refusal, "Duplicate sort option ") ||
              starts_with(refusal, "Illegal sort option "));
        check(std::memcmp(&keys, &before, sizeof keys) == 0);
        return;
    }
    check(keys.count >= 1 && keys.count <= selection::MAX_SORT_KEYS);
    if (prefixed) check(keys.count >= 2 && keys.key[0] == 5 && keys.direction[1] == -1);
    for (int i = 0; i < keys.count; ++i) {
        check(keys.key[i] <= selection::HIGHEST_TYPED_KEY);
        check(keys.direction[i] == 1 || keys.direction[i] == -1);
        for (int j = 0; j < i; ++j) check(keys.key[i] != keys.key[j]);
    }

    config::settings.stable_sorts = stable ? 1 : 0;
    selection::sort_keys = keys;
    selection::SelectionList& s = selection::selection;
    s.count = catalog::catalog.nf;
    for (catalog::FileNumber i = 0; i < s.count; ++i) s.entries[i] = i;
    selection::sort_entries(s.entries.data(), s.count, selection::compare_files);
    std::vector<selection::Entry> sorted(s.entries.begin(), s.entries.begin() + s.count);
    std::sort(sorted.begin(), sorted.end());
    for (catalog::FileNumber i = 0; i < s.count; ++i) check(sorted[i] == i);
}

void option_line(const std::string& line) {
    std::vector<int> options;
    const std::string refusal = selection::parse_option_list(line, options);
    if (!refusal.empty()) {
        check(refusal == "Too many selection options\n" ||
              starts_with(refusal, "Error, bad selection option "));
        return;
    }
    check(!options.empty() && options.size() <= selection::MAX_SELECTION_OPTIONS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = (prepare(), true);
    (void)ready;
    if (size == 0) return 0;
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        sort_keys_line(line, data[0] & 2, data[0] & 4);
    else
        option_line(line);
    return 0;
}
