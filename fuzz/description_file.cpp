// Any bytes as a 4DOS/NDOS DESCRIPT.ION file, applied to the records of one directory just
// indexed. The first byte picks the run: bit 0 set, the file is looked up for the ".ID" entry
// of the subdirectory SUB (the uncounted record past the last); bits 1-2 "Longest allowed
// Comment": 64, 1, 1023 or 10. The reader must end, read nothing outside the bytes, and give
// only the described records of its own directory a comment: one line, not empty, within
// the limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "indexing/descriptions.h"
#include "platform/terminal.h"
#include "support/target_support.h"

namespace {

fuzz_support::AnsweringTerminal terminal(' ');

struct Name {
    const char* name;
    const char* ext;
    bool member;
};
// Record 0 is in another directory (before `first`); record 3 is an archive member.
constexpr Name NAMES[] = {
    {"OTHER", "TXT", false}, {"README", "TXT", false}, {"NOEXT", "", false},
    {"MEMBER", "DOC", true}, {"A.B", "C", false},      {"README", "TXT", false},
};
constexpr catalog::FileNumber FIRST = 1;
constexpr catalog::FileNumber COUNT = sizeof NAMES / sizeof NAMES[0];

void prepare() {
    platform::set_terminal(&terminal);
    config::settings.max_files_setting = 16;
    config::settings.max_subdirs_setting = 4;
    config::settings.max_disks_setting = 2;
    check(catalog::allocate_catalog() == 0);
}

bool one_line(std::string_view text) {
    for (char c : text)
        if (c == '\r' || c == '\n' || c == 0x1A || c == 0x04) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = (prepare(), true);
    (void)ready;
    if (size == 0) return 0;
    const bool for_id = data[0] & 1;
    static constexpr uint16_t LIMITS[4] = {64, 1, 1023, 10};
    config::settings.longest_comment = LIMITS[(data[0] >> 1) & 3];
    config::settings.extract_description_files = 1;

    catalog::Catalog& c = catalog::catalog;
    for (catalog::FileNumber i = 0; i <= COUNT; ++i) {
        catalog::FileRecord& f = c.files[i];
        f = catalog::FileRecord{};
        if (i < COUNT) {
            std::strcpy(f.name, NAMES[i].name);
            std::strcpy(f.ext, NAMES[i].ext);
            f.member = NAMES[i].member;
        } else {
            std::strcpy(f.name, "SUB");  // the ".ID" entry
        }
    }
    c.nf = COUNT;

    const std::vector<uint8_t> file(data + 1, data + size);
    const int status = for_id ? indexing::apply_description_lines(file, COUNT, "SUB")
                              : indexing::apply_description_lines(file, FIRST, "");
    check(status == 0);
    for (catalog::FileNumber i = 0; i <= COUNT; ++i) {
        const catalog::FileRecord& f = c.files[i];
        if (!f.comment) continue;
        check(for_id ? i == COUNT : (i >= FIRST && i < COUNT));
        check(!f.member);
        check(!f.comment->empty() && f.comment->size() <= config::settings.longest_comment);
        check(one_line(*f.comment));
    }
    return 0;
}
