// Export records: one line of delimited fields per file, in the separator and quoting chosen
// for the export destination (output::state). The caller writes the text to the stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/record_numbers.h"

namespace report {

// Appends `text` in double quotes, each inner double quote doubled (volume names always go
// out this way).
void append_quoted(std::string& out, std::string_view text);

// Appends the separator and one text field: in double quotes when quoting is on or when the
// text holds the separator or a double quote, each inner double quote doubled. An empty or
// missing text is "" when quoting is on and nothing when it is off.
void write_export_field(std::string& out, std::optional<std::string_view> text);

// Appends the export record of `file` (without its line end); `previous` is the file listed
// just before it, for the duplicate flag.
void append_export_record(std::string& out, catalog::FileNumber file,
                          std::optional<catalog::FileNumber> previous);

}  // namespace report
