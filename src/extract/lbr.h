// The LBR reader (Novosielski libraries of CP/M): lists the members from the directory at the
// start of the file, with dates either as CP/M day numbers or, in the "********DIR" variant,
// as text.
#pragma once

#include <cstdint>
#include <string_view>

namespace extract {

// On or off only. Returns an ExtractResult.
int lbradd(std::string_view search_spec, std::string_view file_name, uint16_t setting);

constexpr std::string_view LBR_NOT_VALID = " is not a valid Novosielski .LBR file\n";

// "mm/dd/yyhh:mm:ss" as a DOS date and time. The two-digit year counts from 1900, and from
// 2000 below 80.
void lbr_text_stamp(const uint8_t* text16, uint16_t& date, uint16_t& time);

}  // namespace extract
