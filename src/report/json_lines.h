// The catalogue as JSON Lines for other tools: one object a line, each file with every field
// of its export record, each disk with the fields of the volume listing. Texts are the CP437
// bytes as UTF-8 (bytes below 128 as themselves, escaped where JSON asks), so every byte a
// database holds gives valid JSON; DOS dates and times are ISO 8601, with the packed numbers
// beside them, since a damaged record's date may be no date at all.
//
// A file: {"kind":"file"|"member"|"id","disk":"ONE","path":"\\DOCS","name":"GUIDE",
//   "ext":"TXT","member_of":null|"TOOLS.ZIP","duplicate":false,"size":3000,
//   "date":"1994-03-05T12:00:00"|null,"dos_date":7269,"dos_time":24576,
//   "comment":null|"...","category":null|"..."}
// A disk: {"disk":"ONE","total_bytes":1457664,"free_bytes":1450496,"files":2,
//   "subdirectories":1,"indexed":"2026-12-31"|null,"dos_date":23967,"bootable":"N",
//   "comment":null|"...","category":null|"..."}
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/record_numbers.h"

namespace report {

// `bytes` (CP437) as a JSON string, quotes included.
std::string json_string(std::string_view bytes);

// "1994-03-05", with "T10:30:00" when a time is given; none for a date (or time) that is not one.
std::optional<std::string> iso_date(uint16_t dos_date, std::optional<uint16_t> dos_time);

// The object of `file`; `previous` is the file written before it, for the duplicate flag.
std::string file_json(catalog::FileNumber file, std::optional<catalog::FileNumber> previous);

// Every file in database order, then a line end each, to `out`; 0, or 1 when writing failed.
int write_files_json(std::FILE* out);

// Every disk in volume-name order, as the volume listing orders them; 0, or 1.
int write_volumes_json(std::FILE* out);

}  // namespace report
