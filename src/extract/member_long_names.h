// The whole names of archive members whose 8.3 names lose them, as the driver met them: the
// walk gives them as comments when the long-name setting says so, as it does files' names.
#pragma once

#include <string>
#include <vector>

#include "catalog/record_numbers.h"

namespace extract {

// A member recorded since the last take whose 8.3 name loses more of its whole name (in the PC
// code page) than its case.
struct MemberLongName {
    catalog::FileNumber file;
    std::string name;
};

// Those recorded since the last call, in record order; none are kept after it.
std::vector<MemberLongName> take_member_long_names();

}  // namespace extract
