/*
 * Turns the state of the catalogue and the results of its operations into text on the console.
 * Warnings about a limit or an empty catalogue go through hit_any_key, while the statistics go to
 * the message area, whose row count is advanced to match. The shared catalog and selection objects
 * are read here, and only free_catalog changes the records. The status returned by limit_reached,
 * no_disks and no_files is 1 when a message was shown, so a caller can test it and give up.
 */
#include "catalog/catalog_notices.h"

#include <algorithm>
#include <string>

#include "catalog/selection_list.h"
#include "config/format_number.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/memory.h"

namespace catalog {

namespace {

using selection::selection;

// Writes a text into the message area and counts the rows it takes there.
void show_in_message_area(const std::string& text, int rows) {
    console::message_line();
    console::put_text(text, console::DEST_SCREEN);
    // The row count moves past the text just written, so the next message does not start on top of
    // it.
    console::screen.message_row = static_cast<uint16_t>(console::screen.message_row + rows);
    console::screen.work_area_used = true;
}

}  // namespace

int limit_reached(Limit limit) {
    const char* what = limit == Limit::FILES     ? "files"
                       : limit == Limit::SUBDIRS ? "subdirectories"
                                                 : "disks";
    console::hit_any_key("Reached limit of " + std::to_string(capacity_of(limit)) + " " + what, 0);
    // Nothing here clears the flag again; whoever starts the next indexing run has to.
    console::indexing_stopped = 1;
    return 1;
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

void show_volume_removed(std::string_view volume, std::string_view verb) {
    // A scratch record lets set_volume do the same cutting and padding as for a stored disk, so
    // "ONLY" is shown with seven blanks after it.
    DiskRecord shown;
    set_volume(shown, volume);
    console::put_strings(config::settings.dos_calls_for_prompts != 0,
                         {"Volume ", volume_of(shown), " ", verb});
}

void free_catalog() {
    if (catalog.nv > 0) {
        console::put_text("Freeing previously used space...", console::DEST_SCREEN);
        console::sync_cursor(1);
    }
    // Drops the root entry too, leaving ns at 0; the caller must make or load it before using the
    // catalogue.
    clear_catalog();
    console::new_line(console::DEST_SCREEN);
}

void show_statistics() {
    using config::format_number;
    const long memory = platform::free_memory();  // read first, before the text is built
    // A negative figure is shown as 0 instead of wrapping to a huge unsigned number.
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
    // Keeps the index inside the list even if the count is larger than the entries held.
    const std::size_t count = std::min<std::size_t>(selection.count, selection.entries.size());
    uint32_t kbytes = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // An entry may carry the page mark beside the number, so the mark is masked off before
        // indexing.
        const FileNumber number = selection.entries[k] & selection::FILE_NUMBER_MASK;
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
