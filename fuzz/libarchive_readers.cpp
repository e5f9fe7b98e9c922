// Any bytes as an archive of the formats read through libarchive. The first byte picks the
// reader (its value modulo 5): TAR (plain or compressed), a compression's own extension (GZ),
// 7Z, RAR, CAB. The bytes reach the reader through member_file_reader, the same seam the
// tests use. Nothing may crash, hang or read outside the bytes, and the catalog must keep its
// invariants.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/archive_members.h"
#include "extract/libarchive_formats.h"
#include "platform/dos_errors.h"
#include "platform/terminal.h"
#include "support/archive_target.h"

// libarchive sizes some buffers by numbers in the archive's headers and checks what malloc
// gives. An impossible size fails there as it does in the programs (the archive is then
// reported as corrupted) instead of ending the run before the reader sees the failure; a huge
// one that a normal allocator would grant lazily is failed past 1 GiB too, rather than the
// sanitizer mapping gigabytes of shadow memory for it.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

namespace {

// Answers every wait for a key with the space bar: no reader may wait for one.
fuzz_support::AnsweringTerminal terminal(' ');
struct Reader {
    extract::Extractor extractor;
    const char* name;
    const char* ext;
};
const Reader readers[] = {
    {extract::taradd, "A.TGZ", "TGZ"},    {extract::compressed_taradd, "A.GZ", "GZ"},
    {extract::sevenzipadd, "A.7Z", "7Z"}, {extract::raradd, "A.RAR", "RAR"},
    {extract::cabadd, "A.CAB", "CAB"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_support::prepare_archive_target(terminal, fuzz_support::read_run_file);
    if (size < 1) return 0;
    std::vector<uint8_t>& file = fuzz_support::run_file;
    file.assign(data + 1, data + size);
    fuzz_support::run_file_opens = 0;
    const Reader& reader = readers[data[0] % 5];
    fuzz_support::begin_archive_run(reader.ext, file.size());
    const catalog::Catalog& cat = catalog::catalog;

    const int status = reader.extractor("A:\\*.*", reader.name, 1);

    check(status == 0 || status == 3 || status == 5 || status == 6);
    check(fuzz_support::run_file_opens == 1);
    check(cat.nf < cat.max_files);
    for (catalog::FileNumber i = 1; i < cat.nf; ++i) {
        const catalog::FileRecord& f = cat.files[i];
        check(f.member && f.disk == 0 && f.parent == 0);
        check(!f.category && !f.comment);
    }
    return 0;
}
