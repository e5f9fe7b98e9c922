/*
 * Lists the catalog's disks on the screen, to another output or as export records, or reports just
 * the names that occur more than once. vollist sorts the disk numbers, asks what the mode calls
 * for and opens the output; print_volumes then wraps the list in a PagedReport, and print_disks
 * walks through it. The sort order travels in the shared variable disk_order, which has to be set
 * before sort_entries is called with compare_disks.
 */
#include "report/volume_listing.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_notices.h"
#include "catalog/selection_list.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "output/output.h"
#include "report/disk_order.h"
#include "report/paged_report.h"
#include "report/volume_entry.h"
#include "select/sorting.h"

namespace report {

using output::choose_output;
using output::output_failed;
using output::ask_abort;
using output::finish_output;

namespace {

using selection::ENTRY_MARK;
using selection::FILE_NUMBER_MASK;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

// The sort option of the asked listing; false after Esc.
bool ask_disk_order() {
    console::put_strings(via_dos(),
                         {"\nAvailable sorting options:\n   \f0\t - volume name\n   \f1\t - free "
                          "space\n   \f2\t - date indexed\n   \f3\t - number in label\n   \fU\t - "
                          "unsorted\n"});
    for (;;) {  // each round waits for a key
        console::put_strings(via_dos(), {"Enter sort option 0,1,2,3,U or ", "ESC", ": "});
        const uint16_t key = console::ask_char(console::NO_DEFAULT);
        if (key == console::KEY_ESC) return false;
        if ((key >= '0' && key <= '3') || key == 'U') {
            // The keys 0 to 3 become the values 0 to 3, and U becomes 85 - 48 = 37. The values of
            // DiskOrder have to agree with these differences.
            disk_order = static_cast<DiskOrder>(key - '0');
            return true;
        }
        console::hit_any_key("Invalid sort option", console::HIT_NO_WAIT);
        console::new_line(console::DEST_SCREEN);
    }
}

std::string_view volume_name(selection::Entry entry) {
    // The mask removes ENTRY_MARK, which print_disks sets on the first entry; left in, it would be
    // taken for part of the disk number.
    const catalog::DiskNumber disk = entry & FILE_NUMBER_MASK;
    const catalog::Catalog& cat = catalog::catalog;
    if (disk >= cat.nv || disk >= cat.disks.size()) return {};
    return catalog::volume_of(cat.disks[disk]);
}

// Compares only the neighbours, so the list must be sorted by name. In A, B, B the second entry
// matches the one after it and the third the one before it.
bool name_repeated(std::span<const selection::Entry> disks, std::size_t i) {
    const std::string_view name = volume_name(disks[i]);
    return (i > 0 && volume_name(disks[i - 1]) == name) ||
           (i + 1 < disks.size() && volume_name(disks[i + 1]) == name);
}

// The disks from the open destination on; whether any disk was listed (the duplicate listing
// shows its header only above its first disk).
bool print_disks(PagedReport& report, int mode, bool with_comments) {
    bool listed = false;
    if (mode != VOLUMES_DUPLICATE) {
        report.headers();
        listed = true;
        if (output_failed()) {
            report.output_error();
            return listed;
        }
    }
    std::span<selection::Entry> disks = report.entries;
    // From here on an entry can carry the mark, so a disk number has to be read through
    // FILE_NUMBER_MASK.
    if (!disks.empty()) disks[0] |= ENTRY_MARK;
    std::size_t i = 0;
    for (;;) {
        if (i >= disks.size()) {
            // With nothing listed there is no last page to wait on, so at_end is not called. Its
            // answer MOVED sends the loop round again from i; any other ends the listing.
            if (!listed || report.at_end(i) != PagedReport::Step::MOVED) return listed;
            continue;
        }
        if (ask_abort()) return listed;
        if (mode == VOLUMES_DUPLICATE && !name_repeated(disks, i)) {
            ++i;
            continue;
        }
        // Reached with `listed` still false only in the duplicate listing, at the first repeated
        // name.
        if (!listed) {
            report.headers();
            listed = true;
        }
        const catalog::DiskNumber disk = disks[i] & FILE_NUMBER_MASK;
        std::string line;
        // Export records skip make_room, since they are not laid out on pages.
        if (output::state.export_file) {
            append_volume_export_record(line, disk, with_comments);
            console::put_glyphs(line, report.dest);
        } else {
            // The line is formatted before room is made, because its wrapped comments decide how
            // many lines it needs. After MOVED the text is thrown away and the loop starts again
            // at i.
            const int lines = format_volume_entry(line, disk, with_comments, output::state.line_width);
            const PagedReport::Step step = report.make_room(i, lines);
            if (step == PagedReport::Step::DONE) return listed;
            if (step == PagedReport::Step::MOVED) continue;
            report.print_line(line, lines);
        }
        if (!report.finish_entry()) return listed;
        ++i;
    }
}

}  // namespace

void vollist(int mode) {
    if (catalog::no_disks()) return;
    // The quick and duplicate listings keep this order, and the duplicate check depends on it; the
    // asked listing replaces it with the user's choice.
    disk_order = ORDER_VOLUME_NAME;
    if (mode == VOLUMES_ASKED && !ask_disk_order()) return;
    const catalog::Catalog& cat = catalog::catalog;
    std::vector<selection::Entry> disks(std::min<std::size_t>(cat.nv, cat.disks.size()));
    if (mode == VOLUMES_DUPLICATE)
        console::put_strings(via_dos(), {"\nChecking for duplicate volume names"});
    for (std::size_t d = 0; d < disks.size(); ++d) disks[d] = static_cast<selection::Entry>(d);
    // Unsorted leaves the disks in the order of their numbers, as filled in above.
    if (disk_order != ORDER_UNSORTED)
        selection::sort_entries(disks.data(), disks.size(), compare_disks);

    bool with_comments = false;
    if (mode == VOLUMES_ASKED) {
        // The map lives in the selection list, so an asked listing gives up the current selection
        // here, even if the answer below is no.
        clear_comment_map();
        console::put_strings(via_dos(), {"\nPrint volume comments and categories? "});
        with_comments = console::ask_yes_no(0) == 1;
        if (with_comments) fill_comment_map();
    }
    // Asked after sorting and the comment question, so those prompts are done before the output is
    // opened. A result other than 0 ends the listing with nothing printed.
    if (choose_output(mode != VOLUMES_ASKED, true, true) != 0) return;
    bool listed = false;
    print_volumes(mode, disks, with_comments, listed);
    if (mode == VOLUMES_DUPLICATE && !listed)
        console::put_strings(via_dos(), {"\nNo duplicated volume names found"});
}

int print_volumes(int mode, std::span<const selection::Entry> disks, bool with_comments,
                  bool& listed) {
    // Works on a copy, because print_disks marks entries while the caller's list is read-only.
    std::vector<selection::Entry> entries(disks.begin(), disks.end());
    PagedReport report(mode == VOLUMES_DUPLICATE ? " Duplicate Volume Listing" : " Volume Listing",
                       VOLUME_COLUMN_HEADERS, entries);
    listed = print_disks(report, mode, with_comments);
    // Also after an abort or an output error: the stream goes back to the console.
    return report.screen ? 0 : finish_output();
}

// Also leaves disk_order set to the name order, so a later sort in another order has to set it
// again.
std::vector<selection::Entry> disks_in_name_order() {
    const catalog::Catalog& cat = catalog::catalog;
    std::vector<selection::Entry> disks(std::min<std::size_t>(cat.nv, cat.disks.size()));
    for (std::size_t d = 0; d < disks.size(); ++d) disks[d] = static_cast<selection::Entry>(d);
    disk_order = ORDER_VOLUME_NAME;
    selection::sort_entries(disks.data(), disks.size(), compare_disks);
    return disks;
}

}  // namespace report
