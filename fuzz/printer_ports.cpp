// Any bytes (up to the first NUL) as the value of DKLPORTS, asked for each printer port. Every
// answer must be a pipe to a command, a file, or the port's own file in the current
// directory; a command or file named in the value is a part of it, never empty.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/printer_port.h"
#include "support/target_support.h"

namespace {

constexpr const char* PORTS[] = {"PRN", "LPT1", "LPT2", "LPT3", "EPT", "lpt2"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    check(setenv("DKLPORTS", value.c_str(), 1) == 0);
    // No lpr to fall back on, so that an unmapped port is told from a mapped one.
    check(setenv("PATH", "/nonexistent", 1) == 0);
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
