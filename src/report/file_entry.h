// The report line of one file in the file listings: the fixed columns (name, duplicate flag,
// size, date, time, disk), then the wrapped text fields, and the column-header line that
// stands above them. The fields shown follow the "Which fields to print" and "Output Format"
// settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/record_numbers.h"

namespace report {

// "File name style" 0 ("FN  EXT"): the name left-justified in 9 columns, then the extension;
// 1 ("FN.EXT"): name, dot, extension. A style outside the list counts as 0.
std::string format_file_name(std::string_view name, std::string_view ext, uint16_t style);

// Fills `line` with the report line of `file` (continuation lines separated by the
// wrapped-line mark), at most `line_width` columns a line. `previous` is the file listed just
// before it, for the duplicate flag. Returns the printed lines it needs: 1 + continuation
// lines.
int format_entry(std::string& line, catalog::FileNumber file,
                 std::optional<catalog::FileNumber> previous, int line_width);

// The column-header line for the fields shown (without its line end).
std::string column_headers_text();

}  // namespace report
