/*
 * Sorts the disk numbers so that disks of one name lie together with the one to keep in front,
 * then removes each later disk of that name. A removal renumbers the disks behind it, so the
 * sorted list is corrected as the walk goes on. The first failed removal ends the walk, and
 * nothing here puts back the disks already removed.
 */
#include "report/purge_dups.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "config/settings.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/disk_order.h"
#include "select/sorting.h"

namespace report {

int purge_dups() {
    catalog::Catalog& c = catalog::catalog;
    if (catalog::no_disks()) return 0;
    const bool via_dos = config::settings.dos_calls_for_prompts != 0;
    const catalog::DiskNumber nv =
        std::min<catalog::DiskNumber>(c.nv, static_cast<catalog::DiskNumber>(c.disks.size()));
    std::vector<selection::Entry> work(nv);
    std::iota(work.begin(), work.end(), selection::Entry{0});

    console::put_strings(via_dos, {"\nSorting volume names\n"});
    disk_order = ORDER_PURGE;
    selection::sort_entries(work.data(), work.size(), compare_disks);

    std::size_t kept = 0;  // position of the disk that stays for the current name
    unsigned removed = 0;
    for (std::size_t i = 1; i < work.size(); ++i) {
        // A copy, since the name is still shown after the removal has changed the disk records.
        const std::string name(catalog::volume_of(c.disks[work[i]]));
        if (name != catalog::volume_of(c.disks[work[kept]])) {
            kept = i;
            continue;
        }
        // With work {2, 0, 3} and kept 0, removing disk 0 gives {1, 0, 2}: the disk that stays is
        // now number 1.
        const catalog::DiskNumber gone = work[i];
        if (catalog::remove_disk(name, gone) != 0) {
            console::hit_any_key("Error: unable to remove duplicates", 0);
            return 1;
        }
        catalog::show_volume_removed(name, "- duplicate deleted\n");
        // The disks behind the removed one moved down a number; the entries before `kept`
        // are done with.
        for (std::size_t k = kept; k < work.size(); ++k)
            if (work[k] > gone) --work[k];
        ++removed;
    }
    console::put_strings(via_dos, {std::to_string(removed), " duplicates removed"});
    return 0;
}

}  // namespace report
