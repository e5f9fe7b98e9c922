#include "catalog/catalog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "catalog/selection_list.h"
#include "common/program_state.h"
#include "config/settings.h"
#include "platform/memory.h"

namespace catalog {

Catalog catalog;
const common::StateReset reset_catalog{[] { catalog = Catalog{}; }};

namespace {

using selection::selection;

// A limit past CAPACITY_LIMIT becomes it; 0 would leave no room for the root entry and would
// read as "no arrays", so it becomes 1. The setting is written back so that the menus show
// what was allocated.
uint32_t capped_limit(uint32_t& setting) {
    setting = std::clamp<uint32_t>(setting, 1, CAPACITY_LIMIT);
    return setting;
}

void release_arrays() {
    selection::release_selection_list();
    catalog.subdirs.release();
    catalog.files.release();
    catalog.disks.release();
    catalog.max_files = catalog.max_subdirs = catalog.max_disks = 0;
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

std::size_t array_bytes(FileNumber files, SubdirNumber subdirs, DiskNumber disks) {
    const auto standard = [](uint32_t limit) -> std::size_t {
        return std::min(limit, STANDARD_LIMIT);
    };
    return standard(files) * (FILE_RECORD_BYTES + SELECTION_ENTRY_BYTES) +
           standard(subdirs) * SUBDIR_RECORD_BYTES + standard(disks) * DISK_RECORD_BYTES;
}

int allocate_catalog() {
    const FileNumber files = capped_limit(config::settings.max_files_setting);
    const SubdirNumber subdirs = capped_limit(config::settings.max_subdirs_setting);
    const DiskNumber disks = capped_limit(config::settings.max_disks_setting);

    if (catalog.max_files > 0) {
        clear_catalog();
        release_arrays();
    }

    // With virtual memory a failed allocation is out of reach, so the free-memory figure
    // decides: arrays needing more than it reports fail.
    const long available = platform::free_memory();
    if (available < 0 || array_bytes(files, subdirs, disks) > static_cast<std::size_t>(available)) {
        release_arrays();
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
    if (catalog.nf + 1 >= catalog.max_files) return 1;
    ++catalog.nf;
    return 0;
}

int count_subdir() {
    if (catalog.ns + 1 >= catalog.max_subdirs) return 1;
    ++catalog.ns;
    return 0;
}

int check_disk_limit() {
    return catalog.nv >= catalog.max_disks ? 1 : 0;
}

uint32_t capacity_of(Limit limit) {
    switch (limit) {
        case Limit::FILES:
            return catalog.max_files;
        case Limit::SUBDIRS:
            return catalog.max_subdirs;
        case Limit::DISKS:
            return catalog.max_disks;
    }
    return 0;
}

void clear_catalog() {
    const std::size_t subdirs = std::min<std::size_t>(catalog.ns, catalog.subdirs.size());
    for (std::size_t j = 0; j < subdirs; ++j) catalog.subdirs[j] = SubdirRecord{};
    const std::size_t files = std::min<std::size_t>(catalog.nf, catalog.files.size());
    for (std::size_t i = 0; i < files; ++i) catalog.files[i] = FileRecord{};
    const std::size_t disks = std::min<std::size_t>(catalog.nv, catalog.disks.size());
    for (std::size_t d = 0; d < disks; ++d) catalog.disks[d] = DiskRecord{};
    catalog.nf = catalog.nv = catalog.ns = 0;
    // The selection names files that are gone.
    selection.subset_valid = false;
}

void init_root_subdir() {
    if (catalog.subdirs.empty()) return;  // no arrays: nothing to make it in
    catalog.subdirs[0] = SubdirRecord{0, std::string("Root")};
    catalog.ns = 1;
}

int remove_disk(std::string_view volume, DiskNumber first_disk) {
    DiskRecord wanted;
    set_volume(wanted, volume);
    const DiskNumber disks =
        std::min<DiskNumber>(catalog.nv, static_cast<DiskNumber>(catalog.disks.size()));
    DiskNumber b = first_disk;
    while (b < disks && volume_of(catalog.disks[b]) != volume_of(wanted)) ++b;
    if (b >= disks) return 1;

    --catalog.nv;
    selection.subset_valid = false;
    for (DiskNumber d = b; d + 1 < disks; ++d) catalog.disks[d] = std::move(catalog.disks[d + 1]);
    catalog.disks[catalog.nv] = DiskRecord{};

    // One pass over the files with the running count r of removed records; members' parents
    // are file numbers and shift with them.
    const FileNumber nf =
        std::min<FileNumber>(catalog.nf, static_cast<FileNumber>(catalog.files.size()));
    FileNumber r = 0;
    for (FileNumber i = 0; i < nf; ++i) {
        FileRecord& file = catalog.files[i];
        if (file.disk == b) {
            file.comment.reset();
            file.category.reset();
            ++r;
            continue;
        }
        if (file.disk > b) {
            --file.disk;
            if (file.member) file.parent -= r;
        }
        if (r > 0) catalog.files[i - r] = std::move(file);
    }
    for (FileNumber i = nf - r; i < nf; ++i) catalog.files[i] = FileRecord{};
    catalog.nf = nf - r;

    // Subdirectories from 1 on, with the running count g of removed entries and the number f
    // of the first one; entry 0 is shared and stays.
    const SubdirNumber ns =
        std::min<SubdirNumber>(catalog.ns, static_cast<SubdirNumber>(catalog.subdirs.size()));
    SubdirNumber g = 0;
    SubdirNumber f = 0;
    for (SubdirNumber j = 1; j < ns; ++j) {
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
        for (SubdirNumber j = ns - g; j < ns; ++j) catalog.subdirs[j] = SubdirRecord{};
        // The removed entries were one contiguous run (invariant 2), so every later number
        // drops by the same amount.
        for (FileNumber i = 0; i < catalog.nf; ++i) {
            FileRecord& file = catalog.files[i];
            if (!file.member && file.parent >= f) file.parent -= g;
        }
        catalog.ns = ns - g;
    }

    catalog.modified = true;
    return 0;
}

}  // namespace catalog
