// Any bytes (up to the first NUL) as the value of DKLDRIVES. Every mapping must be an upper-
// case letter named once, with sources that are non-empty parts of the value, none holding a
// separator; a value without '=' maps nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "platform/drive_map.h"
#include "support/target_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const std::string value(text, strnlen(text, size));
    const auto map = platform::parse_drive_map(value);
    if (value.find('=') == std::string::npos) check(map.empty());
    std::set<char> letters;
    for (const platform::DriveMapping& m : map) {
        check(m.letter >= 'A' && m.letter <= 'Z');
        check(letters.insert(m.letter).second);
        check(m.listed || m.sources.size() <= 1);
        for (const std::string& source : m.sources) {
            check(!source.empty());
            check(source.find(',') == std::string::npos && source.find(';') == std::string::npos);
            check(value.find(source) != std::string::npos);
        }
    }
    return 0;
}
