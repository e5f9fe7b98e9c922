// Any bytes as a comment-import list and its columns. The first five bytes are the answers to
// the column questions: "NAME.EXT" in one column (bit 0 of the first), then the name,
// extension, comment and category columns (1-based, 0 for none; the byte as a signed number,
// so that answers below 1 come too); bit 1 of the first clears bit 7 of every character read.
// The rest is the list, read line by line as the import reads it. Every line must end, and one
// that is looked at gives an upper-case name of at most 8 and extension of at most 3
// characters and texts within the given lengths.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "comments/import_line.h"
#include "support/target_support.h"

namespace {

constexpr std::size_t LONGEST_COMMENT = 64;
constexpr std::size_t LONGEST_CATEGORY = 25;

bool upper(const std::string& text) {
    for (char c : text)
        if (c >= 'a' && c <= 'z') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size <= 5) return 0;
    auto column = [&](int k) { return static_cast<long>(static_cast<int8_t>(data[k])); };
    const comments::ImportLayout layout =
        comments::make_layout(data[0] & 1, column(1), column(2), column(3), column(4));
    const bool strip = data[0] & 2;

    std::FILE* list = fmemopen(const_cast<uint8_t*>(data + 5), size - 5, "rb");
    check(list != nullptr);
    std::size_t lines = 0;
    comments::ImportLine parsed;
    while (const std::optional<std::string> line = comments::read_list_line(list, strip)) {
        check(++lines <= size);
        if (!comments::parse_import_line(*line, layout, LONGEST_COMMENT, LONGEST_CATEGORY, parsed))
            continue;
        check(parsed.name.size() <= 8 && parsed.ext.size() <= 3);
        check(upper(parsed.name) && upper(parsed.ext));
        check(parsed.comment.size() <= LONGEST_COMMENT);
        check(parsed.category.size() <= LONGEST_CATEGORY);
    }
    std::fclose(list);
    return 0;
}
