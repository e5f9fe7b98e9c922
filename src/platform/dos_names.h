// The names DOS shows for the entries of a host directory: a host name that is already a valid
// 8.3 name (after upper-casing into the PC code page) keeps it; any other gets a short alias
// "BASIS~N.EXT" made from its own characters.
#pragma once

#include <string>
#include <vector>

namespace platform {

// One DOS name per host name, in the same order; `host_names` sorted, so that the names do
// not depend on the order in which the directory lists its entries. The names are distinct.
std::vector<std::string> dos_names_for(const std::vector<std::string>& host_names);

}  // namespace platform
