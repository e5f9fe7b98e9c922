// The LBR reader (Novosielski libraries of CP/M): lists the members from the directory at the
// start of the file, with dates either as CP/M day numbers or, in the "********DIR" variant,
// as text.
#pragma once

#include <cstdint>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_sink.h"

namespace extract {

// On or off only: no comments.
ParseResult parse_lbr(MemberFile& file, MemberSink& sink, const ParseOptions& options);

constexpr std::string_view LBR_NOT_VALID = " is not a valid Novosielski .LBR file\n";

extern const ArchiveFormat LBR_FORMAT;
inline constexpr auto& lbradd = extract_with<LBR_FORMAT>;

// "mm/dd/yyhh:mm:ss" as a DOS date and time. The two-digit year counts from 1900, and from
// 2000 below 80.
void lbr_text_stamp(const uint8_t* text16, uint16_t& date, uint16_t& time);

}  // namespace extract
