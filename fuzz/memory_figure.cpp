// Any bytes as the DKLMEMORY figure: the first six bytes are the three size limits (files,
// subdirectories, disks, each 16 bits), the rest up to a NUL is the variable's text. The
// figure is the text's decimal value when it is nothing but digits and at most 2147483647,
// else the default; whether a copy fits, whether the catalogue's arrays are allocated and the
// statistics the user sees all follow from that one figure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "config/settings.h"
#include "platform/memory.h"
#include "platform/terminal.h"
#include "support/target_support.h"

namespace {

fuzz_support::AnsweringTerminal terminal(' ');

// The figure, worked out apart from the program's own reading of it.
long expected_figure(const std::string& text) {
    if (text.empty()) return platform::DEFAULT_FREE_MEMORY;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return platform::DEFAULT_FREE_MEMORY;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 2147483647ull) return platform::DEFAULT_FREE_MEMORY;
    }
    return static_cast<long>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    platform::set_terminal(&terminal);
    std::string text(reinterpret_cast<const char*>(data) + 6, size - 6);
    text = text.substr(0, text.find('\0'));
    setenv("DKLMEMORY", text.c_str(), 1);
    const long figure = platform::free_memory();
    check(figure == expected_figure(text));

    for (std::size_t bytes : {std::size_t{0}, static_cast<std::size_t>(figure),
                              static_cast<std::size_t>(figure) + 1, std::size_t{1} << 40})
        check(platform::memory_for(bytes) == (bytes <= static_cast<std::size_t>(figure)));

    config::settings.max_files_setting = static_cast<uint16_t>(data[0] | data[1] << 8);
    config::settings.max_subdirs_setting = static_cast<uint16_t>(data[2] | data[3] << 8);
    config::settings.max_disks_setting = static_cast<uint16_t>(data[4] | data[5] << 8);
    if (catalog::allocate_catalog() == 0) {
        const catalog::Catalog& c = catalog::catalog;
        check(c.max_files > 0 && c.max_subdirs > 0 && c.max_disks > 0);
        // What the arrays take, counted as DOS counted them, fits in the figure.
        check(catalog::array_bytes(c.max_files, c.max_subdirs, c.max_disks) <=
              static_cast<std::size_t>(figure));
        catalog::show_statistics();
    }
    return 0;
}
