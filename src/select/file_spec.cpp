/*
 * Builds file specs by copying a name and an extension into fixed-size character arrays, and
 * collects them in a list capped at MAX_SPEC_ENTRIES.
 */
#include "select/file_spec.h"

#include <algorithm>

namespace selection {

namespace {

template <std::size_t N>
void copy_pattern(char (&out)[N], std::string_view text) {
    // Without a NUL in the text find gives npos, so N - 1 is then the limit and leaves room for
    // the terminator.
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
    list.entries.clear();
    list.entries.shrink_to_fit();
}

}  // namespace selection
