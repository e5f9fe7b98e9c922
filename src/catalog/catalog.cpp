#include "catalog/catalog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "common/program_state.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/memory.h"
#include "config/format_number.h"
#include "catalog/selection_list.h"

namespace catalog {

using config::format_number;

Catalog catalog;
const common::StateReset reset_catalog{[] { catalog = Catalog{}; }};

namespace {

using selection::selection;

// A limit of 16384 or more becomes 16384, the most any array may hold; 0 would leave no room
// for the root entry and would read as "no arrays", so it becomes 1. The setting is written
// back so that the menus show what was allocated.
uint16_t capped_limit(uint16_t& setting) {
    setting = std::clamp<uint16_t>(setting, 1, CAPACITY_LIMIT);
    return setting;
}

void release_arrays() {
    selection::release_selection_list();
    catalog.subdirs.release();
    catalog.files.release();
    catalog.disks.release();
    catalog.max_files = catalog.max_subdirs = catalog.max_disks = 0;
}

int limit_reached(uint16_t limit, const char* what) {
    console::hit_any_key("Reached limit of " + std::to_string(limit) + " " + what, 0);
    console::indexing_stopped = 1;
    return 1;
}

// Writes a text into the message area and counts the rows it takes there.
void show_in_message_area(const std::string& text, int rows) {
    console::message_line();
    console::put_text(text, console::DEST_SCREEN);
    console::screen.message_row = static_cast<uint16_t>(console::screen.message_row + rows);
    console::screen.work_area_used = true;
}

}  // namespace

void set_volume(DiskRecord& disk, std::string_view name) {
    name = name.substr(0, std::min(name.size(), VOLUME_LENGTH));
    std::fill(std::begin(disk.volume), std::end(disk.volume), '\0');
    std::fill_n(disk.volume, VOLUME_LENGTH, ' ');
    std::copy(name.begin(), name.end(), disk.volume);
}

std::string_view volume_of(const DiskRecord& disk) {
    return std::string_view(disk.volume, VOLUME_LENGTH);
}

// The free-memory figure stands in for a 16-bit DOS heap, so the arrays are charged at the
// widths that heap held them in, not at this machine's sizeof: the stored fields plus a
// 16-bit reference per string. The default limits then fit wherever the default rule picks
// them (3000/600/300 take 106500 bytes, below its 119000).
constexpr std::size_t STRING_REFERENCE_BYTES = 2;
constexpr std::size_t FILE_RECORD_BYTES = 1 + 25 + 2 * STRING_REFERENCE_BYTES;
constexpr std::size_t SELECTION_ENTRY_BYTES = 2;
constexpr std::size_t SUBDIR_RECORD_BYTES = 2 + STRING_REFERENCE_BYTES;
constexpr std::size_t DISK_RECORD_BYTES = 12 + 15;

std::size_t array_bytes(uint16_t files, uint16_t subdirs, uint16_t disks) {
    return files * (FILE_RECORD_BYTES + SELECTION_ENTRY_BYTES) + subdirs * SUBDIR_RECORD_BYTES +
           disks * DISK_RECORD_BYTES;
}

int allocate_catalog() {
    const uint16_t files = capped_limit(config::settings.max_files_setting);
    const uint16_t subdirs = capped_limit(config::settings.max_subdirs_setting);
    const uint16_t disks = capped_limit(config::settings.max_disks_setting);

    if (catalog.max_files > 0) {
        free_catalog();
        release_arrays();
    }

    // With virtual memory a failed allocation is out of reach, so the free-memory figure
    // decides: arrays needing more than it reports fail.
    const long available = platform::free_memory();
    if (available < 0 || array_bytes(files, subdirs, disks) > static_cast<std::size_t>(available)) {
        release_arrays();
        console::hit_any_key("Not enough memory.  Do you want to give up and return to DOS? ",
                             console::HIT_NO_WAIT);
        if (console::ask_yes_no(0) == 1) {
            console::restore_screen();
            std::exit(1);
        }
        return 1;
    }

    catalog.files.allocate(files);
    selection::allocate_selection_list(files);
    catalog.subdirs.allocate(subdirs);
    catalog.disks.allocate(disks);
    catalog.max_files = files;
    catalog.max_subdirs = subdirs;
    catalog.max_disks = disks;
    catalog.nf = catalog.nv = 0;
    selection.subset_valid = false;
    init_root_subdir();
    return 0;
}

int count_file() {
    if (catalog.nf + 1 >= catalog.max_files) return limit_reached(catalog.max_files, "files");
    ++catalog.nf;
    return 0;
}

int count_subdir() {
    if (catalog.ns + 1 >= catalog.max_subdirs)
        return limit_reached(catalog.max_subdirs, "subdirectories");
    ++catalog.ns;
    return 0;
}

int check_disk_limit() {
    if (catalog.nv >= catalog.max_disks) return limit_reached(catalog.max_disks, "disks");
    return 0;
}

int no_disks() {
    if (catalog.nv != 0) return 0;
    console::hit_any_key("No disks in database", console::HIT_NO_WAIT);
    return 1;
}

int no_files() {
    if (catalog.nf != 0) return 0;
    console::hit_any_key("No files in database", console::HIT_NO_WAIT);
    return 1;
}

void free_catalog() {
    if (catalog.nv > 0) {
        console::put_text("Freeing previously used space...", console::DEST_SCREEN);
        console::sync_cursor(1);
    }
    const std::size_t subdirs = std::min<std::size_t>(catalog.ns, catalog.subdirs.size());
    for (std::size_t j = 0; j < subdirs; ++j) catalog.subdirs[j] = SubdirRecord{};
    const std::size_t files = std::min<std::size_t>(catalog.nf, catalog.files.size());
    for (std::size_t i = 0; i < files; ++i) catalog.files[i] = FileRecord{};
    const std::size_t disks = std::min<std::size_t>(catalog.nv, catalog.disks.size());
    for (std::size_t d = 0; d < disks; ++d) catalog.disks[d] = DiskRecord{};
    catalog.nf = catalog.nv = catalog.ns = 0;
    // The selection names files that are gone.
    selection.subset_valid = false;
    console::new_line(console::DEST_SCREEN);
}

void init_root_subdir() {
    if (catalog.subdirs.empty()) return;  // no arrays: nothing to make it in
    catalog.subdirs[0] = SubdirRecord{0, std::string("Root")};
    catalog.ns = 1;
}

int remove_disk(std::string_view volume, std::string_view verb, uint16_t first_disk) {
    DiskRecord wanted;
    set_volume(wanted, volume);
    const uint16_t disks =
        std::min<uint16_t>(catalog.nv, static_cast<uint16_t>(catalog.disks.size()));
    uint16_t b = first_disk;
    while (b < disks && volume_of(catalog.disks[b]) != volume_of(wanted)) ++b;
    if (b >= disks) return 1;

    console::put_strings(config::settings.dos_calls_for_prompts != 0,
                         {"Volume ", volume_of(catalog.disks[b]), " ", verb});

    --catalog.nv;
    selection.subset_valid = false;
    const std::span<DiskRecord> in_use = catalog.disks.first(disks);
    std::move(in_use.begin() + b + 1, in_use.end(), in_use.begin() + b);
    catalog.disks[catalog.nv] = DiskRecord{};

    // One pass over the files with the running count r of removed records; members' parents
    // are file numbers and shift with them.
    const uint16_t nf = std::min<uint16_t>(catalog.nf, static_cast<uint16_t>(catalog.files.size()));
    uint16_t r = 0;
    for (uint16_t i = 0; i < nf; ++i) {
        FileRecord& file = catalog.files[i];
        const uint16_t disk = file.disk & DISK_NUMBER_MASK;
        if (disk == b) {
            file.comment.reset();
            file.category.reset();
            ++r;
            continue;
        }
        if (disk > b) {
            file.disk = static_cast<uint16_t>(file.disk - 1);  // MEMBER_BIT is above the borrow
            if (file.disk & MEMBER_BIT) file.parent = static_cast<uint16_t>(file.parent - r);
        }
        if (r > 0) catalog.files[i - r] = std::move(file);
    }
    for (uint16_t i = static_cast<uint16_t>(nf - r); i < nf; ++i) catalog.files[i] = FileRecord{};
    catalog.nf = static_cast<uint16_t>(nf - r);

    // Subdirectories from 1 on, with the running count g of removed entries and the number f
    // of the first one; entry 0 is shared and stays.
    const uint16_t ns =
        std::min<uint16_t>(catalog.ns, static_cast<uint16_t>(catalog.subdirs.size()));
    uint16_t g = 0;
    uint16_t f = 0;
    for (uint16_t j = 1; j < ns; ++j) {
        SubdirRecord& subdir = catalog.subdirs[j];
        if (subdir.disk == b) {
            subdir.path.reset();
            ++g;
            if (f == 0) f = j;
            continue;
        }
        if (subdir.disk > b) --subdir.disk;
        if (g > 0) catalog.subdirs[j - g] = std::move(subdir);
    }
    if (g > 0) {
        for (uint16_t j = static_cast<uint16_t>(ns - g); j < ns; ++j)
            catalog.subdirs[j] = SubdirRecord{};
        // The removed entries were one contiguous run (invariant 2), so every later number
        // drops by the same amount.
        for (uint16_t i = 0; i < catalog.nf; ++i) {
            FileRecord& file = catalog.files[i];
            if (!(file.disk & MEMBER_BIT) && file.parent >= f)
                file.parent = static_cast<uint16_t>(file.parent - g);
        }
        catalog.ns = static_cast<uint16_t>(ns - g);
    }

    catalog.modified = true;
    return 0;
}

void show_statistics() {
    using config::format_number;
    const long memory = platform::free_memory();  // read first, before the text is built
    const uint32_t shown_memory = static_cast<uint32_t>(std::max(0L, memory));
    std::string text;
    text += format_number(catalog.nf, 10) + "  files          (" +
            format_number(catalog.max_files, 0) + " max)\n";
    text += format_number(catalog.ns, 10) + "  subdirectories (" +
            format_number(catalog.max_subdirs, 0) + " max)\n";
    text += format_number(catalog.nv, 10) + "  disks          (" +
            format_number(catalog.max_disks, 0) + " max)\n";
    text += format_number(shown_memory, 10) + "  bytes of (contiguous) memory remaining.";
    text += "\n\nCurrent database name: " + config::program.database_name;
    show_in_message_area(text, 7);
}

void show_selection_statistics() {
    if (!selection.subset_valid) {
        console::hit_any_key("No files selected", console::HIT_NO_BEEP | console::HIT_NO_WAIT);
        return;
    }
    const std::size_t count = std::min<std::size_t>(selection.count, selection.entries.size());
    uint32_t kbytes = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const uint16_t number = selection.entries[k] & selection::FILE_NUMBER_MASK;
        if (number >= catalog.nf || number >= catalog.files.size()) continue;
        const uint32_t size = catalog.files[number].size;
        // Whole kilobytes rounded up, without the wrap (size + 1023) would give near 4 GiB.
        kbytes += size / 1024 + (size % 1024 != 0 ? 1 : 0);
    }
    show_in_message_area(config::format_number(static_cast<uint32_t>(count), 0) +
                             " files totaling " + config::format_number(kbytes, 0) +
                             " KBytes selected",
                         1);
}

}  // namespace catalog
