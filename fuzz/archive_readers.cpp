// Any bytes as an archive of the formats other than ZIP, or as a program holding an ARJ or
// LZH archive. The first byte picks how the file is read:
//   bits 0-2  the reader: arcadd, arjadd, lzhadd, zooadd, lbradd, hypadd, the ARJ search of a
//             program (arjsfx), the LZH search of a program (lzhsfx)
//   bit 3     "Only comments" (setting 2) instead of 1
//   bit 4     "Extract comments from archive files"
//   bits 6-7  "Longest allowed Comment": 64, 1, 1023 or 0
// The bytes reach the reader through member_file_reader, the same seam the tests use. Nothing
// may crash, hang or read outside the bytes, and the catalog must keep its invariants.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/arc.h"
#include "extract/archive_members.h"
#include "extract/arj.h"
#include "extract/extractor.h"
#include "extract/hyper.h"
#include "extract/lbr.h"
#include "extract/lzh.h"
#include "extract/zoo.h"
#include "platform/dos_errors.h"
#include "platform/terminal.h"
#include "support/archive_target.h"

namespace {

// Answers every wait for a key with the space bar.
fuzz_support::AnsweringTerminal terminal(' ');
struct Reader {
    extract::Extractor extractor;
    const char* name;
    char ext0;
};
const Reader readers[] = {
    {extract::arcadd, "A.PAK", 'P'}, {extract::arjadd, "A.A01", 'A'},
    {extract::lzhadd, "A.LZH", 'L'}, {extract::zooadd, "A.ZOO", 'Z'},
    {extract::lbradd, "A.LBR", 'L'}, {extract::hypadd, "A.HYP", 'H'},
    {extract::arjsfx, "A.EXE", 'E'}, {extract::lzhsfx, "A.EXE", 'E'},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_support::prepare_archive_target(terminal, fuzz_support::read_run_file);
    if (size < 1) return 0;
    const uint8_t options = data[0];
    std::vector<uint8_t>& file = fuzz_support::run_file;
    file.assign(data + 1, data + size);
    fuzz_support::run_file_opens = 0;

    static const uint16_t longest[] = {64, 1, 1023, 0};
    config::settings.longest_comment = longest[options >> 6];
    config::settings.extract_archive_comments = (options & 0x10) ? 1 : 0;
    const Reader& reader = readers[options & 7];
    fuzz_support::begin_archive_run(std::string_view(&reader.ext0, 1), file.size());
    const catalog::Catalog& cat = catalog::catalog;

    const uint16_t setting = (options & 0x08) ? 2 : 1;
    const int status = reader.extractor("A:\\*.*", reader.name, setting);

    check(status == 0 || status == 3 || status == 5 || status == 6);
    check(fuzz_support::run_file_opens == 1);
    check(cat.nf < cat.max_files);
    for (catalog::FileNumber i = 0; i < cat.nf; ++i) {
        const catalog::FileRecord& f = cat.files[i];
        if (i > 0) {
            check(f.member && f.disk == 0);
            check(f.parent == 0);
            check(!f.category);
            check(!f.comment || config::settings.extract_archive_comments);
        }
        if (f.comment) {
            check(!f.comment->empty());
            check(f.comment->size() <= config::settings.longest_comment);
            check(f.comment->back() != ' ');
        }
    }
    return 0;
}
