#include "config/format_number.h"

#include "config/settings.h"

namespace config {

char thousands_separator_char() {
    static constexpr char SEPARATORS[] = {0, ',', '.', ' '};
    const uint16_t index = settings.thousands_separator;
    return index < sizeof SEPARATORS ? SEPARATORS[index] : 0;
}

namespace {

// The grouped digits of `value`, written backwards from `end`; returns where they start.
char* grouped_digits(uint32_t value, char* end) {
    const char separator = thousands_separator_char();
    char* at = end;
    int digits = 0;
    do {
        if (separator && digits > 0 && digits % 3 == 0) *--at = separator;
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    } while (value != 0);
    return at;
}

// 10 digits and 3 separators at most.
constexpr std::size_t GROUPED_MAX = 13;

void append_number(std::string& line, uint32_t value, int width) {
    char buffer[GROUPED_MAX];
    char* const end = buffer + GROUPED_MAX;
    const char* const start = grouped_digits(value, end);
    const auto length = static_cast<int>(end - start);
    if (width > length) line.append(static_cast<std::size_t>(width - length), ' ');
    line.append(start, static_cast<std::size_t>(length));
}

}  // namespace

std::string format_number(uint32_t value, int width) {
    std::string text;
    append_number(text, value, width);
    return text;
}

void append_number_column(std::string& line, uint32_t value, int width) {
    // The number fills its column exactly when it is not padded.
    const std::size_t before = line.size();
    const bool after_text = !line.empty() && line.back() != ' ';
    append_number(line, value, width);
    if (after_text && line[before] != ' ') line.insert(before, 1, ' ');
}

}  // namespace config
