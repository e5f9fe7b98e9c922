/*
 * Writes unsigned numbers in decimal, padded with leading blanks to a width and grouped by the
 * separator the settings hold at the time of the call. Digits are written backwards from a known
 * end. The column functions also put one blank before an unpadded number that would otherwise
 * touch the text before it.
 */
#include "config/format_number.h"

#include "config/settings.h"

namespace config {

char thousands_separator_char() {
    static constexpr char SEPARATORS[] = {0, ',', '.', ' '};
    const uint16_t index = settings.thousands_separator;
    // An index past the table means no separator, like index 0.
    return index < sizeof SEPARATORS ? SEPARATORS[index] : 0;
}

namespace {

// The grouped digits of `value`, written backwards from `end`; returns where they start.
char* grouped_digits(uint32_t value, char* end) {
    const char separator = thousands_separator_char();
    char* at = end;
    int digits = 0;
    do {
        // The loop goes on only while digits remain, so a separator never leads: 123 stays whole,
        // 1234 becomes 1,234.
        if (separator && digits > 0 && digits % 3 == 0) *--at = separator;
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    } while (value != 0);
    return at;
}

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
    constexpr int WIDEST = static_cast<int>(GROUPED_MAX);
    if (width > WIDEST) {  // blanks beyond any number's width lead it
        line.append(static_cast<std::size_t>(width - WIDEST), ' ');
        width = WIDEST;
    }
    char text[NUMBER_COLUMN_MAX];
    const char* const end =
        put_number_column(text, line.empty() || line.back() == ' ', value, width);
    line.append(text, static_cast<std::size_t>(end - text));
}

char* put_number_column(char* at, bool after_blank, uint32_t value, int width) {
    int digits = 1;
    for (uint32_t rest = value; rest >= 10; rest /= 10) ++digits;
    // Must equal what grouped_digits writes, or the number would not start right after the
    // padding: 1234567 has 7 digits and 2 separators, so 9.
    const int length = digits + (thousands_separator_char() ? (digits - 1) / 3 : 0);
    // The number fills its column exactly when it is not padded.
    for (int pad = width > length ? width - length : (after_blank ? 0 : 1); pad > 0; --pad)
        *at++ = ' ';
    char* const end = at + length;
    grouped_digits(value, end);  // written backwards from the end, so in place
    return end;
}

}  // namespace config
