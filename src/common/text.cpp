#include "common/text.h"

#include <algorithm>

namespace common {

void append_bounded(std::string& text, std::size_t limit,
                    std::initializer_list<std::string_view> further) {
    for (std::string_view piece : further) {
        if (text.size() >= limit) return;
        text.append(piece.substr(0, limit - text.size()));
    }
}

std::vector<std::string> split_list(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = text.find_first_not_of(", ", at);
        if (start == std::string_view::npos) return pieces;
        at = std::min(text.find_first_of(", ", start), text.size());
        pieces.emplace_back(text.substr(start, at - start));
    }
}

std::size_t trim_blanks(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text.size();
}

}  // namespace common
