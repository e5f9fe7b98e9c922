// Any bytes as the long names of one directory (split at NUL and '/', which no host name
// holds). Every short name must be a valid upper-case 8.3 name, distinct from the others, the
// same whatever the order of the names; an ASCII name that is a valid 8.3 name keeps it unless
// another name claims it too; and with the first name removed, or the last one removed and
// added again, no name that stays loses its short name to another one.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/short_names.h"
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

// Short name -> long name.
std::map<std::string, std::string> owners(const std::vector<std::string>& longs,
                                          const std::vector<std::string>& shorts) {
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < longs.size(); ++i) out[shorts[i]] = longs[i];
    return out;
}

// No short name that a name kept in both had goes to another long name.
void check_kept(const std::map<std::string, std::string>& before,
                const std::map<std::string, std::string>& after,
                const std::set<std::string>& both) {
    for (const auto& [short_name, long_name] : before) {
        if (!both.count(long_name)) continue;
        const auto it = after.find(short_name);
        check(it == after.end() || it->second == long_name);
    }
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

    const std::vector<std::string> dos = platform::dos_short_names(hosts);
    check(dos.size() == hosts.size());
    check(std::set<std::string>(dos.begin(), dos.end()).size() == dos.size());
    for (std::size_t i = 0; i < dos.size(); ++i) {
        check(valid_83(dos[i]));
        // An ASCII host name that is a valid 8.3 name in upper case is shown as it is, unless
        // another name differs from it only in case or has it among its aliases.
        const std::string& host = hosts[i];
        std::string upper = host;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool ascii = std::all_of(host.begin(), host.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 128; });
        const bool twin = std::any_of(hosts.begin(), hosts.end(), [&](const std::string& other) {
            std::string u = other;
            for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return other != host && u == upper;
        });
        if (ascii && valid_83(upper) && !twin)
            check(dos[i] == upper || dos[i].find('~') != std::string::npos);
    }
    std::vector<std::string> reversed(hosts.rbegin(), hosts.rend());
    std::vector<std::string> dos_reversed = platform::dos_short_names(reversed);
    std::reverse(dos_reversed.begin(), dos_reversed.end());
    check(dos_reversed == dos);

    if (hosts.empty()) return 0;
    const auto all = owners(hosts, dos);
    const std::vector<std::string> without_first(hosts.begin() + 1, hosts.end());
    const auto fewer = owners(without_first, platform::dos_short_names(without_first));
    const std::set<std::string> kept(without_first.begin(), without_first.end());
    check_kept(all, fewer, kept);
    check_kept(fewer, all, kept);
    const std::vector<std::string> without_last(hosts.begin(), hosts.end() - 1);
    const auto before_last = owners(without_last, platform::dos_short_names(without_last));
    const std::set<std::string> stay(without_last.begin(), without_last.end());
    check_kept(before_last, all, stay);
    return 0;
}
