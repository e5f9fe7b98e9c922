// Numbers as the listings print them: decimal, right-aligned, grouped in thousands with the
// configured "Thousands separator".
#pragma once

#include <cstdint>
#include <string>

namespace config {

// The character of the "Thousands separator" setting (index 0 none, 1 comma, 2 period,
// 3 space); 0 when none is set or the index is out of range.
char thousands_separator_char();

// `value` right-aligned in `width` columns (no padding when the number is wider), with a
// separator after every third digit from the right when one is set. 16-bit values widen
// losslessly, so one routine serves both sizes.
std::string format_number(uint32_t value, int width);

// Appends `value` as format_number gives it, led by one blank when it fills its column and
// the text before it does not end in a blank, so that no number ever runs into its neighbour.
void append_number_column(std::string& line, uint32_t value, int width);

// Digits and separators of the widest number.
constexpr std::size_t GROUPED_MAX = 13;
// The most bytes put_number_column writes: the widest number set off by its blank.
constexpr std::size_t NUMBER_COLUMN_MAX = GROUPED_MAX + 1;

// The same column written at `at` for formatting straight into a buffer, `after_blank` telling
// whether the text before it ends in a blank (or is empty); returns the end of what it wrote,
// for a `width` of at most GROUPED_MAX, at most NUMBER_COLUMN_MAX bytes.
char* put_number_column(char* at, bool after_blank, uint32_t value, int width);

}  // namespace config
