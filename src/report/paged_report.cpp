/*
 * Breaks a listing into pages and sends its lines either to the screen or to the report stream.
 * After headers, a caller asks make_room before each entry, prints it with print_line and closes
 * it with finish_entry; at_end follows the last one. print_line adds to lines_used, which
 * make_room compares with the page length, while after_header tells whether anything has been
 * finished on the page yet. On the screen the pager can change the index, so the caller must fetch
 * its entry again after MOVED.
 */
#include "report/paged_report.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "catalog/selection_list.h"
#include "common/text.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "output/output.h"
#include "report/wrap_field.h"

namespace report {

// make_room sets this bit in entries that the pager then searches, so the two constants must be
// the same bit.
static_assert(selection::ENTRY_MARK == output::PAGE_START, "listings mark pages as the pager reads them");

using output::output_failed;
using output::page_header;
using output::after_column_headers;
using output::screen_pager;
using output::DEST_SCREEN;

void clear_page_marks() {
    for (catalog::FileNumber i = 0; i < selection::selection.count; ++i)
        selection::selection.entries[i] &= selection::FILE_NUMBER_MASK;
}

// The entries are a view, not a copy: page marks land in the caller's list, which must outlive the
// report.
PagedReport::PagedReport(std::string report_title, std::string headers_text,
                         std::span<selection::Entry> report_entries)
    : title(std::move(report_title)),
      column_headers(std::move(headers_text)),
      entries(report_entries),
      screen(output::state.destination == DEST_SCREEN),
      dest(screen ? console::DEST_SCREEN : console::DEST_REPORT) {}

void PagedReport::headers() {
    page_header(lines_used, page, title, screen);
    if (output::state.headers) {
        console::put_text(column_headers, dest);
        console::new_line(dest);
        after_column_headers(lines_used, screen);
    }
    after_header = true;
}

PagedReport::Step PagedReport::make_room(std::size_t& index, int lines) {
    // An entry longer than a page is printed on its page rather than turned over forever.
    if (lines_used + lines <= output::state.lines_per_page || after_header) return Step::PRINT;
    // With 60 lines per page and 59 used, an entry of 2 lines comes here, while one of 1 line
    // still fits.
    entries[index] |= selection::ENTRY_MARK;
    if (screen) {
        int position = static_cast<int>(index);
        if (screen_pager(position, page, false, entries) != 0) return Step::DONE;
        // A negative position would turn into a huge index in the unsigned type, so it is raised
        // to the first entry.
        index = static_cast<std::size_t>(std::max(position, 0));
        headers();
        return Step::MOVED;
    }
    headers();
    return Step::PRINT;
}

PagedReport::Step PagedReport::at_end(std::size_t& index) {
    if (!screen) return Step::DONE;
    // One past the last entry, as no entry starts here.
    int position = static_cast<int>(entries.size());
    if (screen_pager(position, page, true, entries) != 0) return Step::DONE;
    index = static_cast<std::size_t>(std::max(position, 0));
    headers();
    return Step::MOVED;
}

void PagedReport::print_line(std::string_view line, int lines) {
    const std::size_t last = line.find_last_not_of(' ');
    // A line of blanks only has no last character and becomes empty, yet still counts as printed.
    line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    lines_used += lines;
    if (!screen && line.find(WRAP_MARK) == std::string_view::npos) {
        // A line of one piece goes to the stream with its margin and line end in one write.
        const auto margin = static_cast<std::size_t>(std::max(0, output::state.left_margin));
        pending.resize(margin + line.size() + 1);
        std::fill_n(pending.data(), margin, ' ');
        std::memcpy(pending.data() + margin, line.data(), line.size());
        pending.back() = '\n';
        line_pending = true;
        return;
    }
    console::move_by(output::state.left_margin, dest);
    put_wrapped(line, dest);
}

bool PagedReport::finish_entry() {
    if (line_pending)
        output::out_text(pending);  // where the report stream's text goes; it holds no NUL
    else
        console::new_line(dest);
    line_pending = false;
    // From here on the page holds an entry, so make_room may turn it over again.
    after_header = false;
    console::check_user_break();
    if (!output_failed()) return true;
    output_error();
    return false;
}

void PagedReport::output_error() {
    console::hit_any_key("Output error (full disk?)", 0);
}

}  // namespace report
