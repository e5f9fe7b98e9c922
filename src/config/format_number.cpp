#include "config/format_number.h"

#include "config/settings.h"

namespace config {

char thousands_separator_char() {
    static constexpr char SEPARATORS[] = {0, ',', '.', ' '};
    const uint16_t index = settings.thousands_separator;
    return index < sizeof SEPARATORS ? SEPARATORS[index] : 0;
}

std::string format_number(uint32_t value, int width) {
    const std::string digits = std::to_string(value);
    const char separator = thousands_separator_char();
    std::string grouped;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (separator && i > 0 && (n - i) % 3 == 0) grouped += separator;
        grouped += digits[i];
    }
    if (width > static_cast<int>(grouped.size()))
        grouped.insert(0, static_cast<size_t>(width) - grouped.size(), ' ');
    return grouped;
}

void append_number_column(std::string& line, uint32_t value, int width) {
    const std::string text = format_number(value, width);
    if (!line.empty() && line.back() != ' ' && text.front() != ' ') line += ' ';
    line += text;
}

}  // namespace config
