// Any bytes as the host names of one directory (split at NUL and '/', which no host name
// holds; sorted and without repeats, as the directory listing hands them over). Every name
// DOS is shown must be a valid upper-case 8.3 name, distinct from the others; a name that is
// already one keeps it; and the same directory must give the same names again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_directory.h"
#include "support/target_support.h"

namespace {

bool name_char(unsigned char c) {
    return c >= 128 || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool valid_83(const std::string& name) {
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    for (char c : base + ext)
        if (!name_char(static_cast<unsigned char>(c))) return false;
    return true;
}

std::vector<std::string> dos_names_of(const std::vector<std::string>& hosts) {
    std::vector<platform::HostEntry> entries(hosts.size());
    for (std::size_t i = 0; i < hosts.size(); ++i) entries[i].host_name = hosts[i];
    platform::assign_dos_names(entries);
    std::vector<std::string> names;
    for (const platform::HostEntry& e : entries) names.push_back(e.entry.name);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> hosts;
    std::string name;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0 || data[i] == '/') {
            if (!name.empty() && name != "." && name != "..") hosts.push_back(name);
            name.clear();
        } else {
            name.push_back(static_cast<char>(data[i]));
        }
    }
    std::sort(hosts.begin(), hosts.end());
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());

    const std::vector<std::string> dos = dos_names_of(hosts);
    check(dos.size() == hosts.size());
    check(std::set<std::string>(dos.begin(), dos.end()).size() == dos.size());
    for (std::size_t i = 0; i < dos.size(); ++i) {
        check(valid_83(dos[i]));
        // An ASCII host name that is a valid 8.3 name in upper case is shown as it is, unless
        // another host name differing only in case took it first.
        const std::string& host = hosts[i];
        if (valid_83(host) && std::all_of(host.begin(), host.end(), [](char c) {
                return static_cast<unsigned char>(c) < 128;
            }))
            check(dos[i] == host);
    }
    check(dos_names_of(hosts) == dos);
    return 0;
}
