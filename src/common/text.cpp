#include "common/text.h"

namespace common {

void append_bounded(std::string& text, std::size_t limit,
                    std::initializer_list<std::string_view> further) {
    for (std::string_view piece : further) {
        if (text.size() >= limit) return;
        text.append(piece.substr(0, limit - text.size()));
    }
}

std::size_t trim_blanks(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text.size();
}

}  // namespace common
