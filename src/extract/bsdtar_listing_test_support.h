// What bsdtar (libarchive's own lister) lists of an archive, as member records would hold it,
// to cross-check a reader (header only: every .cpp under src/ that is not a test goes into
// the library). Its times are converted in the machine's local time, as the readers do: tests
// fix it with UtcLocalTime first.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "extract/archive_test_support.h"
#include "platform/dos.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"

namespace extract::test_support {

// Local time is universal time while it lives, in this process (whose time conversions read TZ
// again only when told) and in the tools it runs.
class UtcLocalTime {
  public:
    UtcLocalTime() : tz_(std::make_unique<testing_support::ScopedEnv>("TZ", "UTC")) { tzset(); }
    ~UtcLocalTime() {
        tz_.reset();
        tzset();
    }
    UtcLocalTime(const UtcLocalTime&) = delete;
    UtcLocalTime& operator=(const UtcLocalTime&) = delete;

  private:
    std::unique_ptr<testing_support::ScopedEnv> tz_;
};

inline std::vector<ListedMember> sorted(std::vector<ListedMember> members) {
    std::sort(members.begin(), members.end(), [](const ListedMember& a, const ListedMember& b) {
        return std::tie(a.name, a.size, a.date, a.time) < std::tie(b.name, b.size, b.date, b.time);
    });
    return members;
}

// Every entry that is not a directory, sorted.
inline std::vector<ListedMember> bsdtar_members(const std::string& path) {
    const std::string mtree = testing_support::run_command(
        "bsdtar -cf - --format=mtree --options='!all,type,size,time' '@" + path + "'");
    std::vector<ListedMember> out;
    std::istringstream lines(mtree);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#' || line.find(" type=dir") != std::string::npos) continue;
        ListedMember m;
        m.name = dos_form(line.substr(0, line.find(' ')));
        const std::size_t size = line.find(" size=");
        if (size != std::string::npos)
            m.size = static_cast<uint32_t>(
                std::min<unsigned long long>(std::stoull(line.substr(size + 6)), UINT32_MAX));
        const std::size_t time = line.find(" time=");
        if (time != std::string::npos)
            platform::dos_stamp_of_host_time(std::stoll(line.substr(time + 6)), m.date, m.time);
        out.push_back(m);
    }
    return sorted(out);
}

// The names bsdtar lists without reading any data (which an encrypted archive hides), in the
// archive's order, directories left out.
inline std::vector<std::string> bsdtar_names(const std::string& path) {
    std::istringstream lines(testing_support::run_command("bsdtar -tf '" + path + "'"));
    std::vector<std::string> out;
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line.back() != '/') out.push_back(dos_form(line));
    return out;
}

}  // namespace extract::test_support
