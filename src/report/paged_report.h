// The page loop that the listings share: the page header with the column headers below it,
// the page-overflow protocol on a stream (a new page) and on the screen (the pager, which may
// move the report to another entry), and what follows every printed entry.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "catalog/selection_list.h"

namespace report {

// Takes the page marks of a screen listing off the selection list's entries.
void clear_page_marks();

struct PagedReport {
    // Uses the destination that choose_output opened.
    PagedReport(std::string title, std::string column_headers, std::span<selection::Entry> entries);

    enum class Step {
        PRINT,  // go on with the entry
        MOVED,  // the pager moved the report: go on from the entry index it set
        DONE,   // the user quit, or the report is over
    };

    void headers();
    // Before the entry at `index` that needs `lines`: when it does not fit, it is marked as a
    // page start and a new page begins (on the screen after the pager's prompt).
    Step make_room(std::size_t& index, int lines);
    // After the last entry: on the screen the pager's end prompt, which may go back.
    Step at_end(std::size_t& index);
    // A report line after the left margin, without its trailing blanks, counted as `lines`;
    // on a stream a line without continuation lines goes out with finish_entry's line end.
    void print_line(std::string_view line, int lines);
    // The new line after an entry, a look at the keyboard for Ctrl-C and Esc, and the stream
    // check; false after an output error, which has been reported.
    bool finish_entry();
    // Reports a failed write.
    void output_error();

    std::string title;
    std::string column_headers;
    std::span<selection::Entry> entries;
    bool screen = false;
    int dest = 0;
    int lines_used = 0;
    int page = 1;
    bool after_header = true;
    // A line print_line left for finish_entry to write with its line end, and whether there is
    // one; kept from entry to entry so that its buffer is reused.
    std::string pending;
    bool line_pending = false;
};

}  // namespace report
