// The fixed character fields of catalog records as text. A field read from a damaged file
// may lack its NUL, so the text never runs past the field.
#pragma once

#include <cstring>
#include <string_view>

#include "catalog/catalog.h"

namespace report {

template <std::size_t N>
std::string_view fixed_field(const char (&text)[N]) {
    return std::string_view(text, strnlen(text, N));
}

inline std::string_view name_of(const catalog::FileRecord& f) {
    return fixed_field(f.name);
}
inline std::string_view ext_of(const catalog::FileRecord& f) {
    return fixed_field(f.ext);
}
inline bool is_member(const catalog::FileRecord& f) {
    return (f.disk & catalog::MEMBER_BIT) != 0;
}
// A ".ID" entry: it stands for a disk or a subdirectory, not for a file.
inline bool is_id_entry(const catalog::FileRecord& f) {
    return f.name[0] == '\0' && !is_member(f);
}

}  // namespace report
