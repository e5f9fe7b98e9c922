// Any bytes (up to the first NUL) as the value of DKLPORTS, asked for each printer port. Every
// answer must be a pipe to a command, a file, or the port's own file in the current
// directory; a command or file named in the value is a part of it, never empty.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "support/target_support.h"

namespace {

constexpr const char* PORTS[] = {"PRN", "LPT1", "LPT2", "LPT3", "EPT", "lpt2"};

// setenv keeps every value it was given, which millions of runs would pile up; the entry is
// this buffer instead, handed to putenv again whenever it moves.
std::vector<char> entry;

void set_ports(const std::string& value) {
    const std::string text = "DKLPORTS=" + value;
    entry.assign(text.begin(), text.end());
    entry.push_back('\0');
    check(putenv(entry.data()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // No lpr to fall back on, so that an unmapped port is told from a mapped one.
    static const bool ready = setenv("PATH", "/nonexistent", 1) == 0;
    check(ready);
    const char* text = reinterpret_cast<const char*>(data);
    const std::string value(text, strnlen(text, size));
    set_ports(value);
    for (const char* port : PORTS) {
        const platform::PrinterTarget t = platform::printer_target(port);
        check(!t.where.empty());
        if (t.fallback) {
            check(!t.pipe);
            std::string upper(port);
            for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            check(t.where == upper);
        } else {
            check(value.find(t.where) != std::string::npos);
            check(t.where.find(',') == std::string::npos);
        }
    }
    return 0;
}
