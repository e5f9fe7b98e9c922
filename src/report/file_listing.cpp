/*
 * Runs a file listing from its selection criteria to its last printed line. The criteria and sort
 * keys are shared state that is preset first, then a selection is filled, filtered or sorted, and
 * print_selection walks it in order. print_entries formats each entry for a PagedReport, which may
 * move the position back or forward, or writes it as an export record. The output must be open
 * before printing starts, because page size, destination and export mode are read from
 * output::state. The interactive route and the one writing to a given stream share this printing,
 * and both finish by resetting the shared state.
 */
#include "report/file_listing.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "config/settings.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "report/export_record.h"
#include "report/file_entry.h"
#include "report/listing_filters.h"
#include "output/output.h"
#include "report/paged_report.h"
#include "select/file_match.h"
#include "select/file_selection.h"
#include "catalog/selection_list.h"
#include "select/sorting.h"

namespace report {

using output::choose_output;
using output::output_failed;
using output::ask_abort;
using output::finish_output;
using output::DEST_SCREEN;

namespace {

using selection::FILE_NUMBER_MASK;

bool via_dos() {
    return config::settings.dos_calls_for_prompts != 0;
}

// Returns 0 when the selection is ready and nonzero when a step was cancelled or failed. The
// filters come last because they narrow the selection that select_files has just built.
int select_for(int kind) {
    switch (kind) {
        case LIST_QUICK_FIND:
        case LIST_TEXT_SEARCH:
            return selection::select_files(selection::SELECT_STORED);
        case LIST_UNBACKED:
            if (ask_backup_disk() != 0) return 1;
            if (selection::select_files(selection::SELECT_PROMPT) != 0) return 1;
            return filter_unbacked();
        case LIST_DUPLICATES:
        case LIST_UNIQUE:
            if (selection::select_files(selection::SELECT_PROMPT) != 0) return 1;
            return filter_duplicates(kind);
        default:
            return selection::select_files(selection::SELECT_PROMPT);
    }
}

// Groups are set apart by default where the key is a place or a grouping text.
int default_group_blank_lines(uint8_t key) {
    switch (key) {
        case selection::KEY_EXT:
        case selection::KEY_DISK_NAME:
        case selection::KEY_DISK_NUMBER:
        case selection::KEY_SUBDIR:
        case selection::KEY_CATEGORY:
            return 1;
        default:
            return 0;
    }
}

// With a count of 0, key[0] may hold a leftover value, so it is not read.
uint8_t first_sort_key() {
    return selection::sort_keys.count > 0 ? selection::sort_keys.key[0]
                                          : static_cast<uint8_t>(selection::KEY_NONE);
}

std::string title_of(int kind) {
    switch (kind) {
        case LIST_UNBACKED:
            return unbacked_title();
        case LIST_DUPLICATES:
            return " Duplicate File Listing";
        case LIST_UNIQUE:
            return " Unique File Listing";
        default:
            return " File Listing";
    }
}

// The entries from the open destination on, until the end, a quit, an abort or an output
// error.
void print_entries(PagedReport& report, int blank_lines) {
    // Empty while no entry precedes the current one, which also keeps a gap from being printed
    // above the first entry.
    std::optional<catalog::FileNumber> previous;
    // After a move of the pager, the entry before the new one is what the duplicate flag and
    // the group gap compare with.
    auto moved_to = [&](std::size_t at) {
        previous.reset();
        // Position 0 has no predecessor and leaves previous empty; a move to position 21 takes
        // entries[20].
        if (at > 0 && at <= report.entries.size())
            previous = report.entries[at - 1] & FILE_NUMBER_MASK;
    };
    report.headers();
    if (output_failed()) {
        report.output_error();
        return;
    }
    std::string line;  // kept from entry to entry, so that its buffer is reused
    std::size_t i = 0;
    for (;;) {
        // An empty list comes straight here too. at_end may set i to an earlier entry, and the
        // loop then goes on from there.
        if (i >= report.entries.size()) {
            if (report.at_end(i) != PagedReport::Step::MOVED) return;
            moved_to(i);
            continue;
        }
        const catalog::FileNumber file = report.entries[i] & FILE_NUMBER_MASK;
        // No gap is printed directly below a header, so a group starting on a new page begins at
        // its top.
        if (blank_lines > 0 && !report.after_header && previous &&
            selection::compare_first_key(*previous, file) != 0) {
            // Stops at the page end: with 3 blank lines wanted, 22 lines a page and 21 used, only
            // one is printed.
            for (int n = 0; n < blank_lines && report.lines_used < output::state.lines_per_page;
                 ++n) {
                console::new_line(report.dest);
                ++report.lines_used;
            }
        }
        if (ask_abort()) return;
        line.clear();
        // Export records bypass make_room, so they take no part in paging.
        if (output::state.export_file) {
            append_export_record(line, file, previous);
            console::put_glyphs(line, report.dest);
        } else {
            // Formatting precedes the room check because the wrapped text decides how many lines
            // the entry needs.
            const int lines = format_entry(line, file, previous, output::state.line_width);
            const PagedReport::Step step = report.make_room(i, lines);
            if (step == PagedReport::Step::DONE) return;
            // The formatted line belongs to the old position, so it is dropped and the entry now
            // at i is formatted afresh.
            if (step == PagedReport::Step::MOVED) {
                moved_to(i);
                continue;
            }
            report.print_line(line, lines);
        }
        if (!report.finish_entry()) return;
        previous = file;
        ++i;
    }
}

// The criteria and keys a listing of `kind` starts from.
void begin_listing(int kind) {
    using selection::criteria;
    criteria.options = {static_cast<int16_t>(kind == LIST_TEXT_SEARCH ? 17 : 1)};
    selection::sort_keys.key[0] = selection::KEY_NONE;
    // Raises a count of 0 to 1 so that the KEY_NONE just stored counts as the first key; a larger
    // count stays.
    selection::sort_keys.count = std::max<uint16_t>(selection::sort_keys.count, 1);
    criteria.backup_check_active = false;
    criteria.exclude_id_entries = kind >= LIST_UNBACKED;
}

void end_listing() {
    selection::criteria.backup_check_active = false;
    selection::sort_keys.count = 1;
}

}  // namespace

bool select_listing(int kind) {
    begin_listing(kind);
    // The short circuit keeps an empty or cancelled selection from reaching the sort, and only
    // LIST_SORTED sorts here.
    const bool ready = select_for(kind) == 0 && selection::selection.count > 0 &&
                       !(kind == LIST_SORTED && selection::sort_files(0) != 0);
    // Cleared on failure as well, so the exclusion does not carry over into later selections.
    selection::criteria.exclude_id_entries = false;
    return ready;
}

int group_blank_lines(uint8_t group_key, bool may_ask) {
    int blank = output::state.export_file ? 0 : default_group_blank_lines(group_key);
    if (may_ask && group_key != selection::KEY_NONE && output::state.destination != DEST_SCREEN &&
        !output::state.export_file) {
        const std::string shown = std::to_string(blank);
        console::fresh_line();  // after "Sorting..."
        console::put_strings(
            via_dos(), {"How many blank lines do you want when first sort key changes? ", shown});
        // Steps back over the default just shown, one column for "1", so that the input starts on
        // top of it.
        console::move_by(-static_cast<int>(shown.size()), console::DEST_SCREEN);
        blank = static_cast<int>(std::clamp(console::get_number(blank, 2), 0L, 99L));
    }
    return blank;
}

int print_selection(int kind) {
    // Runs before the report prints its headers, as it may put a question on the console. Kinds
    // from LIST_UNBACKED on take the default gap unasked.
    const int blank_lines = group_blank_lines(first_sort_key(), kind < LIST_UNBACKED);
    PagedReport report(title_of(kind), column_headers_text(),
                       {selection::selection.entries.data(), selection::selection.count});
    clear_page_marks();
    print_entries(report, blank_lines);
    // Also after an abort or an output error: the stream goes back to the console.
    int result = 0;
    if (!report.screen) result = finish_output();
    clear_page_marks();
    return result;
}

void list_files(int kind) {
    // Output is chosen only once something was selected; end_listing runs even when either step
    // fails.
    if (select_listing(kind) && choose_output(kind <= LIST_TEXT_SEARCH, true, true) == 0)
        print_selection(kind);
    end_listing();
}

int list_matching_files(std::FILE* out, const common::FileSpecList& specs, bool export_file,
                        char separator, bool quotes) {
    begin_listing(LIST_QUICK_FIND);
    int result = selection::select_by_specs(specs) == 0 && selection::selection.count > 0 ? 0 : 1;
    selection::criteria.exclude_id_entries = false;
    if (result == 0) {
        output::output_to_stream(out, export_file, separator, quotes);
        // begin_listing set the first key to KEY_NONE, for which group_blank_lines asks nothing
        // and the default gap is 0.
        if (print_selection(LIST_QUICK_FIND) != 0) result = 2;
    }
    end_listing();
    return result;
}

}  // namespace report
