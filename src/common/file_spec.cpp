/*
 * Builds name and extension patterns of fixed size and keeps them in lists. Text typed as one
 * pattern goes through split_file_spec, and every entry built here passes through make_file_spec,
 * which does the cutting and termination.
 */
#include "common/file_spec.h"

#include <algorithm>
#include <string>

namespace common {

namespace {

template <std::size_t N>
void copy_pattern(char (&out)[N], std::string_view text) {
    // N - 1 leaves room for the terminator; when there is no NUL, find gives npos and the capacity
    // decides.
    text = text.substr(0, std::min(text.find('\0'), N - 1));
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = '\0';
}

}  // namespace

FileSpec make_file_spec(std::string_view name, std::string_view ext) {
    FileSpec spec;
    copy_pattern(spec.name, name);
    copy_pattern(spec.ext, ext);
    return spec;
}

int append_spec(FileSpecList& list, std::string_view name, std::string_view ext) {
    if (list.entries.size() >= MAX_SPEC_ENTRIES) return 1;
    list.entries.push_back(make_file_spec(name, ext));
    return 0;
}

void clear_spec_list(FileSpecList& list) {
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back.
    list.entries.clear();
    list.entries.shrink_to_fit();
}

FileSpec split_file_spec(std::string_view spec) {
    std::size_t at = 0;
    std::string name;
    while (at < spec.size() && spec[at] != '.' && name.size() < SPEC_NAME_LENGTH)
        name += spec[at++];
    bool had_star = name.find('*') != std::string::npos;
    if (at < spec.size() && spec[at] == '*') {
        had_star = true;
        ++at;
    }
    std::string ext;
    const std::size_t dot = spec.find('.', at);
    if (dot != std::string_view::npos)
        ext = spec.substr(dot + 1, SPEC_EXT_LENGTH);
    else if (had_star)
        ext = "*";
    return make_file_spec(name, ext);
}

}  // namespace common
