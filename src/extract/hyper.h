// The HYPER reader (HYP files): member headers one after another, each followed by its name
// and its compressed data, up to the end of the file.
#pragma once

#include <cstdint>
#include <string_view>

namespace extract {

// On or off only. Returns an ExtractResult.
int hypadd(std::string_view search_spec, std::string_view file_name, uint16_t setting);

constexpr std::string_view HYPER_CORRUPTED = " is corrupted or not a HYPER archive\n";

}  // namespace extract
