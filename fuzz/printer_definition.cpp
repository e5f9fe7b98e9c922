// Any bytes as a printer definition file (DKLPRINT.DEF). The first byte picks the reading:
// bit 0 set, bit 7 of every value character is cleared (a number token still gives any
// byte). The reader must end, read nothing outside the file, and either take the file or
// refuse it with a message; every value it sets stays within its field's limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "report/printer_definition.h"
#include "support/target_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool strip = data[0] & 1;
    // A memory stream needs at least one byte of room; an empty file is that byte, unread.
    static uint8_t nothing = 0;
    std::FILE* file = fmemopen(size > 1 ? const_cast<uint8_t*>(data + 1) : &nothing,
                               size > 1 ? size - 1 : 1, "rb");
    check(file != nullptr);
    if (size == 1) std::fseek(file, 0, SEEK_END);
    report::PrinterDefinition def;
    const report::DefinitionRead read = report::parse_printer_definition(file, def, strip);
    std::fclose(file);

    check(read.status == 0 || read.status == 1);
    check(read.status == 0 || !read.problem.empty());
    check(!def.loaded);  // the caller's to set
    for (const report::DefinitionField& field : report::DEFINITION_FIELDS) {
        if (!field.text) continue;
        check((def.*field.text).size() <= field.limit);
    }
    return 0;
}
