// Any bytes as a ZIP archive or a self-extracting program. The first byte picks how the file
// is read:
//   bits 0-1  the reader: zipadd on a ".ZIP", zipadd on an ".EXE", the ARJ or the LZH search
//             of a program (handing what it finds to a reader that only looks at the position)
//   bit 2     "Only comments" (setting 2) instead of 1
//   bit 3     "Extract comments from archive files"
//   bit 4     the spanning prompts are answered with the space bar, else with N
//   bit 5     the rest is two disks' files, cut where the next two bytes say (the second disk
//             is the one in the drive first, then the first, then the second again)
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
#include "extract/archive_driver.h"
#include "extract/archive_members.h"
#include "extract/arj.h"
#include "extract/extractor.h"
#include "extract/lzh.h"
#include "extract/sfx.h"
#include "extract/zip.h"
#include "platform/dos_errors.h"
#include "platform/terminal.h"
#include "support/archive_target.h"

namespace {

// Answers every wait for a key with the chosen key.
fuzz_support::AnsweringTerminal terminal(' ');

std::vector<std::vector<uint8_t>> disks;
std::size_t opens = 0;

int read_disk(std::string_view, std::vector<uint8_t>& data, bool& complete) {
    complete = true;
    if (disks.empty()) return platform::DOS_NOT_FOUND;
    data = disks[opens % disks.size()];
    ++opens;
    return platform::DOS_OK;
}

extract::ParseResult position_only(extract::MemberFile& file, extract::MemberSink&,
                                   const extract::ParseOptions&) {
    uint64_t length = 0;
    extract::file_length(file, length);
    check(file.position < length);
    return extract::ParseResult::done;
}

// The searches of programs, with a parser that only looks at where they left the file.
const extract::ArchiveFormat ARJ_SEARCH{
    "arjadd", extract::ARJ_CORRUPTED,      position_only, extract::Makes::members, {},
    nullptr,  extract::find_arj_in_program};
const extract::ArchiveFormat LZH_SEARCH{
    "lzhadd", extract::LZH_CORRUPTED,      position_only, extract::Makes::members, {},
    nullptr,  extract::find_lzh_in_program};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_support::prepare_archive_target(terminal, read_disk);
    if (size < 1) return 0;
    const uint8_t options = data[0];
    ++data, --size;

    disks.clear();
    opens = 0;
    if ((options & 0x20) && size >= 2) {
        const std::size_t cut = (data[0] | (data[1] << 8)) % (size - 1);
        disks.emplace_back(data + 2 + cut, data + size);  // the disk in the drive first
        disks.emplace_back(data + 2, data + 2 + cut);
    } else {
        disks.emplace_back(data, data + size);
    }

    static const uint16_t longest[] = {64, 1, 1023, 0};
    config::settings.longest_comment = longest[options >> 6];
    config::settings.extract_archive_comments = (options & 0x08) ? 1 : 0;
    terminal.key = (options & 0x10) ? ' ' : 'n';
    const int reader = options & 3;
    fuzz_support::begin_archive_run(reader == 0 ? "Z" : "E", size);
    const catalog::Catalog& cat = catalog::catalog;

    const uint16_t setting = (options & 0x04) ? 2 : 1;
    extract::ExtractResult status = extract::EXTRACT_DONE;
    switch (reader) {
        case 0:
        case 1:
            status = extract::zipadd("A:\\*.*", reader == 0 ? "A.ZIP" : "A.EXE", setting);
            break;
        case 2:
            status = extract::extract_archive("A:\\*.*", "A.EXE", setting, ARJ_SEARCH);
            break;
        default:
            status = extract::extract_archive("A:\\*.*", "A.EXE", setting, LZH_SEARCH);
    }

    check(status == 0 || (status >= 2 && status <= 6));
    check(opens <= 3);  // the file, and at most the two disk changes
    check(cat.nf < cat.max_files);
    if (setting == 2 || reader >= 2) check(cat.nf == 1);
    for (catalog::FileNumber i = 0; i < cat.nf; ++i) {
        const catalog::FileRecord& f = cat.files[i];
        if (i > 0) {
            check(f.member && f.disk == 0);
            check(f.parent == 0);
            check(!f.category);
        }
        if (f.comment) {
            check(!f.comment->empty());
            check(f.comment->size() <= config::settings.longest_comment);
            check(f.comment->back() != ' ');
        }
    }
    return 0;
}
