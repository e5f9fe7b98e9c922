// What the archive readers' fuzz targets share: a small catalogue whose file 0 is the archive
// being read, the terminal answering every wait, and a member reader handing out the bytes of
// the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/archive_members.h"
#include "platform/dos_errors.h"
#include "platform/terminal.h"
#include "target_support.h"

namespace fuzz_support {

// The bytes of a run as the one file on the drive, and how often a reader opened it.
inline std::vector<uint8_t> run_file;
inline std::size_t run_file_opens = 0;
inline int read_run_file(std::string_view, std::vector<uint8_t>& data, bool& complete) {
    complete = true;
    data = run_file;
    ++run_file_opens;
    return platform::DOS_OK;
}

// Room for 64 files, so that a reader reaching the limit is fuzzed too. Only the first call of
// a process prepares; the runs call it each time.
inline void prepare_archive_target(platform::Terminal& terminal,
                                   extract::MemberFileReader reader) {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    platform::set_terminal(&terminal);
    config::settings.max_files_setting = 64;
    config::settings.max_subdirs_setting = 4;
    config::settings.max_disks_setting = 4;
    check(catalog::allocate_catalog() == 0);
    extract::member_file_reader = reader;
}

// Before each run: no stop asked, no question before extracting, and the catalogue holding
// only the archive's own record A.`ext` of `size` bytes.
inline void begin_archive_run(std::string_view ext, std::size_t size) {
    config::settings.ask_before_extracting = 0;
    console::indexing_stopped = 0;
    console::user_break = 0;
    catalog::Catalog& cat = catalog::catalog;
    for (catalog::FileNumber i = 0; i < cat.nf; ++i) cat.files[i] = catalog::FileRecord{};
    cat.nf = 0;
    catalog::FileRecord& own = cat.files[0];
    own.name[0] = 'A';
    for (std::size_t i = 0; i < ext.size() && i < 3; ++i) own.ext[i] = ext[i];
    own.size = static_cast<uint32_t>(size);
    check(catalog::count_file() == 0);
}

}  // namespace fuzz_support
