#include "report/volume_listing.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/disk_order.h"
#include "report/output.h"
#include "report/volume_entry.h"
#include "select/selection_list.h"
#include "select/sorting.h"

namespace report {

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
            disk_order = static_cast<DiskOrder>(key - '0');
            return true;
        }
        console::hit_any_key("Invalid sort option", console::HIT_NO_WAIT);
        console::new_line(console::DEST_SCREEN);
    }
}

std::string_view volume_name(uint16_t entry) {
    const uint16_t disk = entry & FILE_NUMBER_MASK;
    const catalog::Catalog& cat = catalog::catalog;
    if (disk >= cat.nv || disk >= cat.disks.size()) return {};
    return catalog::volume_of(cat.disks[disk]);
}

bool name_repeated(std::span<const uint16_t> disks, std::size_t i) {
    const std::string_view name = volume_name(disks[i]);
    return (i > 0 && volume_name(disks[i - 1]) == name) ||
           (i + 1 < disks.size() && volume_name(disks[i + 1]) == name);
}

void strip_trailing_blanks(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

struct VolumeRun {
    int mode = VOLUMES_ASKED;
    bool with_comments = false;
    bool screen = true;
    int dest = console::DEST_SCREEN;
    std::span<uint16_t> disks;
    int lines_used = 0;
    int page = 1;
    bool header_shown = false;

    void headers() {
        page_header(lines_used, page,
                    mode == VOLUMES_DUPLICATE ? " Duplicate Volume Listing" : " Volume Listing",
                    screen);
        if (output.headers) {
            console::put_text(VOLUME_COLUMN_HEADERS, dest);
            console::new_line(dest);
            after_column_headers(lines_used, screen);
        }
        header_shown = true;
    }

    bool stream_error() {
        console::hit_any_key("Output error (full disk?)", 0);
        return false;
    }

    // Lists the disks; false when it stopped early (quit, abort, output error).
    bool run() {
        if (mode != VOLUMES_DUPLICATE) {
            headers();
            if (output_failed()) return stream_error();
        }
        if (!disks.empty()) disks[0] |= ENTRY_MARK;
        std::size_t i = 0;
        bool after_header = true;
        for (;;) {
            if (i >= disks.size()) {
                if (!screen || !header_shown) return true;
                int position = static_cast<int>(disks.size());
                if (screen_pager(position, page, true, disks) != 0) return true;
                i = static_cast<std::size_t>(std::max(position, 0));
                headers();
                after_header = true;
                continue;
            }
            if (ask_abort()) return false;
            if (mode == VOLUMES_DUPLICATE && !name_repeated(disks, i)) {
                ++i;
                continue;
            }
            if (!header_shown) headers();
            const uint16_t disk = disks[i] & FILE_NUMBER_MASK;
            std::string line;
            if (output.export_file) {
                append_volume_export_record(line, disk, with_comments);
                console::put_text(line, dest);
            } else {
                const int needed = format_volume_entry(line, disk, with_comments, output.line_width);
                if (lines_used + needed > output.lines_per_page && !after_header) {
                    disks[i] |= ENTRY_MARK;
                    if (screen) {
                        int position = static_cast<int>(i);
                        if (screen_pager(position, page, false, disks) != 0) return true;
                        i = static_cast<std::size_t>(std::max(position, 0));
                        headers();
                        after_header = true;
                        continue;
                    }
                    headers();
                }
                strip_trailing_blanks(line);
                console::move_by(output.left_margin, dest);
                console::put_text(line, dest);
                lines_used += needed;
            }
            console::new_line(dest);
            after_header = false;
            console::check_user_break();
            if (output_failed()) return stream_error();
            ++i;
        }
    }
};

}  // namespace

void vollist(int mode) {
    if (catalog::no_disks()) return;
    disk_order = ORDER_VOLUME_NAME;
    if (mode == VOLUMES_ASKED && !ask_disk_order()) return;
    const catalog::Catalog& cat = catalog::catalog;
    std::vector<uint16_t> disks(std::min<std::size_t>(cat.nv, cat.disks.size()));
    if (mode == VOLUMES_DUPLICATE)
        console::put_strings(via_dos(), {"\nChecking for duplicate volume names"});
    for (std::size_t d = 0; d < disks.size(); ++d) disks[d] = static_cast<uint16_t>(d);
    if (disk_order != ORDER_UNSORTED)
        selection::sort_entries(disks.data(), disks.size(), compare_disks);

    VolumeRun run;
    run.mode = mode;
    if (mode == VOLUMES_ASKED) {
        clear_comment_map();
        console::put_strings(via_dos(), {"\nPrint volume comments and categories? "});
        run.with_comments = console::ask_yes_no(0) == 1;
        if (run.with_comments) fill_comment_map();
    }
    if (choose_output(mode != VOLUMES_ASKED, true, true) != 0) return;
    run.screen = output.destination == DEST_SCREEN;
    run.dest = run.screen ? console::DEST_SCREEN : console::DEST_REPORT;
    run.disks = disks;
    run.run();
    // Also after an abort or an output error: the stream goes back to the console.
    if (!run.screen) finish_output();
    if (mode == VOLUMES_DUPLICATE && !run.header_shown)
        console::put_strings(via_dos(), {"\nNo duplicated volume names found"});
}

}  // namespace report
