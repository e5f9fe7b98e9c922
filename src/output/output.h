// The one output service of every report: where the output goes (printer, screen, disk file
// or export file), the page geometry, page headers with page numbers, paging of screen
// output, aborting a running printout, and closing the stream.
//
// Reports write their text through the screen primitives with dest 0 (which end in
// out_char/out_text here) and follow the page-overflow protocol: before an entry they know
// its line count; when it would overflow the page they mark the entry (PAGE_START) and call
// page_header on a stream or screen_pager on the screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace output {

enum Destination : char {
    DEST_PRINTER = 'P',
    DEST_SCREEN = 'S',
    DEST_DISK = 'D',
    DEST_EXPORT = 'E',
};

struct OutputState {
    char destination = DEST_SCREEN;
    bool headers = true;      // page and column headers
    bool postscript = false;  // text goes through the PostScript encoder
    bool export_file = false; // delimited records instead of report lines
    char separator = ',';     // export field separator
    std::string quote;        // "\"" or empty
    int lines_per_page = 0;
    int line_width = 0;
    int left_margin = 0;
};

// The one instance; set by choose_output, back to the console by finish_output.
extern OutputState state;

// Asks where the output goes (unless screen_only) and opens it; 0 when ready, 1 when the
// user cancelled or the open failed (the message has been shown).
int choose_output(bool screen_only, bool screen_geometry, bool export_allowed);

// The report goes to `f`, which the caller owns, as it would go to a disk file without headers
// (or to an export file with the given separator and quotes): for runs from the command line
// that write to standard output. finish_output flushes `f` and leaves it open.
void output_to_stream(std::FILE* f, bool export_file, char separator, bool quotes);

// Write to the open stream, plain or PostScript-encoded; code 1 is the wrapped-line mark.
void out_char(uint8_t c);
void out_text(std::string_view s);
// Bytes to the open stream as they stand, bypassing the encoder: the PostScript frame around
// the text. Nothing happens while no stream is open (the screen destination).
void write_raw(std::string_view bytes);

// True once a write to the stream has failed (the report shows "Output error (full disk?)"
// and stops).
bool output_failed();

// The top of a new sheet on the stream: "Ready printer" before every sheet when the printer
// pauses at page breaks, else nothing on the first sheet, a form feed, or `filler` new lines
// to finish the sheet before; then the top margin.
void start_sheet(int page, int filler);

// The page header line: the database file's name, the title and today's date, then "page"
// and the number ending `width` columns after its start.
std::string header_line(std::string_view title, int page, int width);

// The page header with its surrounding blank lines; lines_used and page are the report's
// own counters.
void page_header(int& lines_used, int& page, std::string_view title, bool screen);
// Counts the column-header line and writes the blank lines that follow it.
void after_column_headers(int& lines_used, bool screen);

// The mark in the top bit of an entry of a paged list: the first entry of a new page.
constexpr uint32_t PAGE_START = 0x8000'0000;

// Screen paging between pages and at the end. `position` is the index in `entries` of the
// entry that did not fit (or the count at the end); on return 0 it is the index where output
// resumes (-1 for "before the first entry"). 1 when the user quits.
int screen_pager(int& position, int& page, bool at_end, std::span<uint32_t> entries);

// When the user-break flag is set, asks "Abort printing (Y/N)? "; true when the report must
// stop (the stream is then already closed without trailer or final form feed).
bool ask_abort();

// End of report on the stream: final form feed, PostScript trailer, close. 1 after an output
// error, else 0; a failure met here (the final flush or close) is reported with "Output error
// (full disk?)", one that output_failed already told the report about is not reported again.
// A disk or export file replaces an older file of that name only when it was written whole.
// The stream is the console again afterwards.
// The labels and the column pages end with the printer's deinit string instead of the form
// feed: `form_feed` false leaves it out.
int finish_output(bool form_feed = true);

// Drops the stream of a report that printed nothing: no trailer, and a disk file is not
// written. The stream is the console again afterwards.
void abandon_output();

// 0 to go on writing `name`, 1 when the user refuses or the name is unusable.
int ask_overwrite(std::string_view name);

}  // namespace output
