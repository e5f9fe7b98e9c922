#include "output/output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "common/file_names.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/drive_ready.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "output/date_parts.h"
#include "output/postscript.h"
#include "platform/cp437.h"
#include "platform/critical_error.h"
#include "platform/dos_errors.h"
#include "platform/host_path.h"
#include "platform/printer_port.h"
#include "platform/safe_replace.h"
#include "platform/unattended_terminal.h"

namespace output {

using config::settings;

namespace {

constexpr std::string_view PORT_NAMES[config::PRINTER_PORT_CHOICES] = {"PRN", "LPT1", "LPT2",
                                                                       "LPT3", "EPT"};
constexpr char FORM_FEED = 12;
constexpr int DISK_NAME_WIDTH = 57;
// The export destination never pages.
constexpr int EXPORT_LINES_PER_PAGE = 63000;
// Report text is gathered and handed to the stream in blocks of about this size, one call
// instead of one for every piece of a line: as large as a stream's own buffer for the files and
// printers opened here, so that the writes reaching them stay as they were; larger for the
// caller's stream (the standard output of a command-line run), which the stream library then
// writes as it stands, a few large writes for a long listing.
constexpr std::size_t GATHER_BYTES = 4096;
constexpr std::size_t BORROWED_GATHER_BYTES = std::size_t{1} << 16;

// The open stream. Disk and export files are written beside their target and replace it only
// when complete, so a failed report never leaves half a file where a good one was.
struct Stream {
    std::FILE* printer = nullptr;  // printer file or pipe
    bool pipe = false;
    platform::ReplacementFile file;
    bool borrowed = false;  // `printer` is the caller's stream: flushed at the end, not closed
    bool glyphs = false;    // the caller's stream is a terminal, which is sent glyphs
    bool failed = false;    // a write failed
    std::string gathered;   // written, not yet handed to the stream
    std::size_t gather_bytes = GATHER_BYTES;
};
Stream stream;
const common::StateReset reset_gathered{[] { stream.gathered.clear(); }};

std::FILE* open_file() {
    return stream.file.stream ? stream.file.stream : stream.printer;
}

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

int wrap_blanks() {
    return std::max(0, settings.wrap_indent + state.left_margin);
}

// Hands the gathered text to the stream.
void write_gathered() {
    std::FILE* f = open_file();
    std::string& text = stream.gathered;
    if (f && !stream.failed && !text.empty() &&
        std::fwrite(text.data(), 1, text.size(), f) != text.size())
        stream.failed = true;
    text.clear();
}

// Closes the stream; a disk or export file replaces its target unless a write failed.
// 0, or 1 when a write, the flush or the close failed.
int close_stream() {
    write_gathered();
    bool failed = stream.failed;
    if (stream.file.stream) {
        if (failed)
            platform::abandon_replacement(stream.file);
        else
            failed = platform::commit_replacement(stream.file) != platform::REPLACED;
    }
    if (stream.printer && stream.borrowed) {
        failed = std::fflush(stream.printer) != 0 || std::ferror(stream.printer) != 0 || failed;
    } else if (stream.printer) {
        failed = std::ferror(stream.printer) != 0 || failed;
        if (stream.pipe)
            failed = platform::close_pipe(stream.printer) != 0 || failed;
        else
            failed = std::fclose(stream.printer) != 0 || failed;
    }
    stream.printer = nullptr;
    stream.pipe = false;
    stream.borrowed = false;
    stream.gather_bytes = GATHER_BYTES;
    stream.glyphs = false;
    stream.failed = false;
    return failed ? 1 : 0;
}

// Drops a stream that must not reach its target.
void discard_stream() {
    write_gathered();  // what a printer was sent stays sent
    platform::abandon_replacement(stream.file);
    stream.failed = true;
    close_stream();
}

// Back to the console: the state of a screen report with nothing open.
void to_console() {
    state = OutputState{};
    console::report_stream.left_margin = 0;
}

void set_geometry() {
    // With 66 lines of paper and margins of 3 and 3, a page holds 60 lines. The width is still the
    // whole paper here; choose takes the left margin off later.
    state.lines_per_page = settings.paper_length - settings.top_margin - settings.bottom_margin;
    state.left_margin = settings.left_margin;
    state.line_width = settings.paper_width;
}

void show_message(const std::string& text) {
    console::hit_any_key(text, 0);
}

// The name of a disk or export file: 0 with the name, 1 after Esc.
int ask_disk_file_name(std::string& name) {
    for (;;) {
        console::put_prompt("\vEnter disk file name: ");
        console::where();
        name.clear();
        // The field shows 57 characters as on DOS; longer host paths scroll in it.
        console::edit_line(console::FILE_NAME_CAPACITY, DISK_NAME_WIDTH, console::screen.cursor_col,
                           console::screen.cursor_row, name,
                           console::EDIT_MACROS | console::EDIT_UPPER | console::EDIT_PLACEHOLDER |
                               console::EDIT_SWALLOW);
        if (console::edit_escaped) {
            console::put_prompt("*** Command aborted ***\n");
            return 1;
        }
        // Trimming comes before the empty test, so a name made of blanks is asked for again.
        common::trim_blanks(name);
        if (name.empty()) continue;
        if (ask_overwrite(name) == 0) return 0;
    }
}

// The export questions: 0, or 1 after Esc.
int ask_export_format() {
    console::put_prompt("Enter character to use as field separator (comma, space, tab, etc): ");
    uint16_t key;
    do key = console::get_key();
    while (key > 0xFF);  // an extended key is no character
    if (key == console::KEY_ESC) return 1;
    state.separator = common::dos_upper(static_cast<char>(key));
    if (static_cast<uint8_t>(state.separator) >= 32) console::put_prompt_char(state.separator);
    console::new_line(console::DEST_SCREEN);
    console::put_prompt("Put quotes around all strings? ");
    state.quote = console::ask_yes_no(0) ? "\"" : "";
    return 0;
}

// What every report stream gets first, once it is open.
void begin_stream() {
    // The prolog has to precede all report text. Clearing the break flag keeps a break noted
    // during the questions from stopping the new report.
    if (state.postscript) write_prolog();
    console::user_break = 0;
}

// Opens the printer, disk or export stream named `name`: 0, or 1 after the failure message.
int open_stream(const std::string& name) {
    std::string shown = name;
    platform::CriticalErrorTrap trap;
    bool opened = false;
    if (state.destination == DEST_PRINTER) {
        const platform::PrinterTarget target = platform::printer_target(name);
        if (target.fallback)
            console::hit_any_key(
                "No lpr found: printing to file " + target.where + " in the current directory",
                console::HIT_NO_BEEP);
        if (target.pipe) {
            stream.printer = platform::open_pipe(target.where);
            stream.pipe = true;
        } else {
            shown = target.where;
            stream.printer = platform::open_port_file(target.where);
        }
        opened = stream.printer != nullptr;
        // A printer that cannot take a byte is offline; find out now, not pages later.
        if (opened && (std::fputc('\r', stream.printer) == EOF || std::fflush(stream.printer) != 0))
            platform::trap_critical(platform::DOS_WRITE_FAULT);
    } else {
        const int begun = platform::begin_replacement(stream.file, platform::host_path(name));
        opened = begun == platform::REPLACED;
        // A file on an image drive, or on a read-only file system, meets a write-protected disk.
        if (begun == platform::REPLACE_WRITE_PROTECTED || (!opened && stream.file.error == EROFS))
            platform::trap_critical(platform::DOS_WRITE_PROTECT);
    }
    const bool critical = platform::critical_error != 0;
    trap.end();
    if (!opened || critical) {
        discard_stream();
        if (critical)
            show_message("Can't write, check for disk write protection or printer offline");
        else
            show_message("Unable to open " + shown + " for output");
        return 1;
    }
    return 0;
}

// Returns 0 when the destination is ready, or 1 after Esc or a failure. On 1 the state may be half
// set, and choose_output clears it. Without screen_geometry a screen report keeps the paper's page
// length and width.
int choose(bool screen_only, bool screen_geometry, bool export_allowed) {
    set_geometry();
    char answer = DEST_SCREEN;
    if (!screen_only) {
        const std::string_view offered = export_allowed ? "PSDE" : "PSD";
        for (;;) {
            console::put_prompt(export_allowed
                                    ? "Output to Printer, Screen, Disk or Export (P/S/D/E)? "
                                    : "Output to Printer, Screen or Disk (P/S/D)? ");
            const uint16_t key = console::ask_char(console::NO_DEFAULT);
            if (key == console::KEY_ESC) return 1;
            // The range test keeps an extended key from being cut to a letter: 0x150 would become
            // 0x50, which is 'P'.
            if (key <= 0xFF && key != 0 && offered.find(static_cast<char>(key)) != offered.npos) {
                answer = static_cast<char>(key);
                break;
            }
        }
    }
    state.destination = answer;
    state.postscript = false;
    state.export_file = false;
    state.headers = true;

    std::string name;
    switch (answer) {
        case DEST_PRINTER:
            name = PORT_NAMES[config::choice_index(settings.printer_port,
                                                   config::PRINTER_PORT_CHOICES)];
            state.postscript = settings.use_postscript != 0;
            break;
        case DEST_SCREEN:
            state.left_margin = 0;
            if (screen_geometry) {
                state.lines_per_page = console::screen.screen_height - 1;
                state.line_width = console::screen.screen_width - 1;
            }
            break;
        case DEST_EXPORT:
            state.export_file = true;
            state.headers = false;
            state.left_margin = 0;
            state.lines_per_page = EXPORT_LINES_PER_PAGE;
            if (ask_export_format() != 0) return 1;
            if (ask_disk_file_name(name) != 0) return 1;
            break;
        case DEST_DISK:
            if (ask_disk_file_name(name) != 0) return 1;
            state.postscript = settings.use_postscript && settings.disk_output_postscript;
            console::put_prompt("Do you want headers in disk file? (Y/N) ");
            state.headers = console::ask_yes_no(1) != 0;
            // Asked only when there is a margin to drop. A no clears it before the width is
            // reduced below.
            if (state.left_margin != 0) {
                console::put_prompt("Do you want left margin allowance in disk file? (Y/N) ");
                if (!console::ask_yes_no(state.headers ? 1 : 0)) state.left_margin = 0;
            }
            break;
    }

    console::report_stream.write = out_text;
    // The field has 16 bits: without the clamp a margin of -1 would turn into 65535.
    console::report_stream.left_margin =
        static_cast<uint16_t>(std::clamp(state.left_margin, 0, 0xFFFF));
    if (answer == DEST_SCREEN) {
        console::user_break = 0;
        return 0;
    }
    // Done after the switch, where the margin may have become 0: paper of 80 with margin 8 leaves
    // 72, an export keeps 80.
    state.line_width -= state.left_margin;
    if (answer != DEST_PRINTER && console::Readychk(name) != 0) return 1;
    if (open_stream(name) != 0) return 1;
    begin_stream();
    return 0;
}

// Today's date as the page header shows it.
std::string header_date() {
    const config::Today& t = config::program.today;
    // Built from separate numbers, not from a packed DOS date. The remainder leaves two digits,
    // 1994 giving 94, and `%2u` pads with a blank, so 2005 prints as " 5".
    const DateParts today{static_cast<unsigned>(t.day), static_cast<unsigned>(t.month),
                          static_cast<unsigned>(t.year) % 100};
    char text[40];
    if (month_name_style()) {
        std::snprintf(text, sizeof text, "%3u-%.3s-%2u", today.day,
                      month_abbreviation(today.month).data(), today.year);
    } else {
        const std::array<unsigned, 3> field = in_style_order(today);
        std::snprintf(text, sizeof text, "%3u/%2u/%2u", field[0], field[1], field[2]);
    }
    return text;
}

// The database file's name and extension, without drive or directory, in upper case.
std::string database_base_name() {
    const common::FileNameParts parts = common::split_file_name(config::program.database_name);
    std::string base = parts.name + parts.extension;
    for (char& c : base) c = common::upper_ascii(c);
    return base;
}

// Scans back from `position` for the second entry marked as a page start: the first page
// of the one shown before the current page. The first entry when there is none.
int previous_page_start(int position, std::span<uint32_t> entries) {
    int marks = 0;
    for (int i = std::min(position, static_cast<int>(entries.size())) - 1; i >= 0; --i)
        if ((entries[static_cast<size_t>(i)] & PAGE_START) && ++marks == 2) return i;
    return 0;
}

}  // namespace

int choose_output(bool screen_only, bool screen_geometry, bool export_allowed) {
    // A report that ended without finish_output must not leave its stream to this one.
    if (open_file()) discard_stream();
    const int result = choose(screen_only, screen_geometry, export_allowed);
    if (result != 0) {
        discard_stream();
        to_console();
    }
    return result;
}

void write_raw(std::string_view bytes) {
    std::FILE* f = open_file();
    if (!f || stream.failed || bytes.empty()) return;
    if (stream.glyphs) {
        // A terminal shows each line as it comes, as its own line buffering has it.
        const std::string shown = platform::terminal_glyphs(bytes);
        if (std::fwrite(shown.data(), 1, shown.size(), f) != shown.size()) stream.failed = true;
        return;
    }
    if (stream.gathered.capacity() < stream.gather_bytes)
        stream.gathered.reserve(stream.gather_bytes);
    stream.gathered.append(bytes);
    if (stream.gathered.size() >= stream.gather_bytes) write_gathered();
}

void out_char(uint8_t c) {
    out_text(std::string_view(reinterpret_cast<const char*>(&c), 1));
}

void out_text(std::string_view s) {
    if (!open_file()) return;
    // Most text needs no encoding: it is written as it is.
    if (!state.postscript && (stream.glyphs || s.find('\1') == std::string_view::npos)) {
        write_raw(s);
        return;
    }
    std::string bytes;
    bytes.reserve(s.size() + 16);
    for (char ch : s) {
        const auto c = static_cast<uint8_t>(ch);
        if (state.postscript) {
            encode_char(c, bytes);
        } else if (c == 1 && !stream.glyphs) {  // a terminal is shown the byte's glyph
            bytes += '\n';
            bytes.append(static_cast<size_t>(wrap_blanks()), ' ');
        } else {
            bytes += ch;
        }
    }
    write_raw(bytes);
}

bool output_failed() {
    std::FILE* f = open_file();
    return stream.failed || (f && std::ferror(f));
}

void start_sheet(int page, int filler) {
    if (state.destination == DEST_PRINTER && settings.pause_at_page_breaks) {
        write_gathered();  // the sheet before is sent before the user is asked for the next
        console::ready_printer();
    } else if (page == 1) {
        // The first sheet is already at its top.
    } else if (settings.use_form_feeds) {
        out_char(FORM_FEED);
    } else {
        for (int i = filler; i > 0; --i) console::new_line(console::DEST_REPORT);
    }
    for (int i = 0; i < settings.top_margin; ++i) console::new_line(console::DEST_REPORT);
}

std::string header_line(std::string_view title, int page, int width) {
    std::string text = database_base_name() + std::string(title) + header_date();
    char number[16];
    std::snprintf(number, sizeof number, "page%4d", page);
    // With width 80, 40 characters of text and 8 for the page number, 32 blanks fill the line. If
    // the text is too long, one blank remains and the line runs past the width.
    const int pad =
        width - static_cast<int>(text.size()) - static_cast<int>(std::strlen(number));
    text.append(static_cast<std::size_t>(std::max(pad, 1)), ' ');
    return text + number;
}

void page_header(int& lines_used, int& page, std::string_view title, bool screen) {
    const int dest = screen ? console::DEST_SCREEN : console::DEST_REPORT;
    if (screen) console::clear_screen(console::DEST_SCREEN);
    if (!state.headers) {
        lines_used = 0;
        ++page;
        return;
    }
    // lines_used doesn't count the top margin, so that is subtracted too: 66 lines of paper, a
    // margin of 3 and 60 lines used leave 3 to the next sheet.
    if (!screen) start_sheet(page, settings.paper_length - settings.top_margin - lines_used);
    console::move_by(state.left_margin, dest);
    console::put_text(header_line(title, page, state.line_width), dest);
    console::new_line(dest);
    lines_used = 1;
    if (!screen) {
        for (int i = 0; i < settings.blank_lines_between_headers; ++i) {
            console::new_line(dest);
            ++lines_used;
        }
        console::move_by(state.left_margin, dest);
    }
    // On return `page` is the number of the next page; screen_pager relies on this.
    ++page;
}

void after_column_headers(int& lines_used, bool screen) {
    ++lines_used;
    if (screen) return;
    for (int i = 0; i < settings.blank_lines_after_headers; ++i) {
        console::new_line(console::DEST_REPORT);
        ++lines_used;
    }
}

int screen_pager(int& position, int& page, bool at_end, std::span<uint32_t> entries) {
    if (at_end && page < 3) {
        console::wait_for_menu();
        return 1;
    }
    const bool first_page = page <= 2;
    const std::string back = settings.inverted_page_keys ? "PgDn" : "PgUp";
    const std::string forward = settings.inverted_page_keys ? "PgUp" : "PgDn";
    std::string prompt;
    if (at_end)
        prompt = "---End: " + back + " or Q for menu---";
    else if (first_page)
        prompt = "---Top: " + forward + " or Q for menu---";
    else
        prompt = "---" + back + "/" + forward + " or Q for menu---";
    console::hit_any_key(prompt,
                         console::HIT_LAST_LINE | console::HIT_NO_BEEP | console::HIT_NO_WAIT);
    // Bounded by the user: every round waits for a key.
    for (;;) {
        const uint16_t key = console::get_key();
        switch (key) {
            case console::KEY_ESC:
            case 'Q':
            case 'q':
                return 1;
            case console::KEY_HOME:
                page = 1;
                position = -1;
                return 0;
            case console::KEY_PGUP:
                if (first_page) break;
                page -= 2;
                position = previous_page_start(position, entries);
                return 0;
            case console::KEY_PGDN:
                if (at_end) break;
                return 0;
            default:
                break;
        }
    }
}

bool ask_abort() {
    // Returns at once unless a break was noted. After true the stream is closed and the state is
    // the console's, so the caller has to stop writing its report.
    if (!console::user_break) return false;
    console::where();
    const int row = console::screen.cursor_row;
    console::put_prompt("Abort printing (Y/N)? ");
    if (console::ask_yes_no(2)) {
        close_stream();
        to_console();
        return true;
    }
    console::user_break = 0;
    // The answer took one line (which may have scrolled up); the report goes on over it.
    console::where();
    // On row 10 the cursor ends on 11 and row 10 is the prompt's. On the last row, 24, the answer
    // scrolls the screen and the cursor stays at 24, so the prompt is now on 23.
    const int prompt_row = std::min<int>(row, std::max(0, console::screen.cursor_row - 1));
    console::clear_rows(prompt_row, console::screen.cursor_row);
    return false;
}

void output_to_stream(std::FILE* f, bool export_file, char separator, bool quotes) {
    if (open_file()) discard_stream();
    set_geometry();
    state.destination = export_file ? DEST_EXPORT : DEST_DISK;
    state.export_file = export_file;
    state.headers = false;
    state.left_margin = 0;  // the disk-file question's answer without headers
    state.postscript = !export_file && settings.use_postscript && settings.disk_output_postscript;
    if (export_file) {
        state.lines_per_page = EXPORT_LINES_PER_PAGE;
        state.separator = common::upper_ascii(separator);
        state.quote = quotes ? "\"" : "";
    }
    console::report_stream.write = out_text;
    console::report_stream.left_margin = 0;
    stream.printer = f;
    stream.borrowed = true;
    stream.gather_bytes = BORROWED_GATHER_BYTES;
    stream.glyphs = platform::stream_is_terminal(f);
    begin_stream();
}

int finish_output(bool form_feed) {
    int result = 0;
    if (open_file()) {
        // Taken before the last writes, to tell old failures from new: a stream that had already
        // failed gets no trailer and no message here, while an error in the last writes or the
        // close is reported.
        const bool failed_before = output_failed();
        if (!failed_before) {
            // The form feed goes out before the trailer, which has to end the PostScript text.
            if (form_feed && state.headers && !settings.pause_at_page_breaks &&
                settings.use_form_feeds)
                out_char(FORM_FEED);
            if (state.postscript) write_trailer();
        }
        result = close_stream();
        if (result != 0 && !failed_before) show_message("Output error (full disk?)");
    }
    to_console();
    return result;
}

void abandon_output() {
    // An existing disk or export target stays as it was, since its replacement is never committed.
    discard_stream();
    to_console();
}

// 0 means that the name may be written to, 1 that it may not: a rejected or empty name, a drive
// that isn't ready, a special file or a no to the question. A new file passes without a question.
int ask_overwrite(std::string_view name) {
    std::string n(name);
    if (console::reject_blank_in_name(n) != 0) return 1;
    if (n.empty()) return 1;
    if (console::Readychk(n) != 0) return 1;
    const std::string host = platform::host_path(n);
    // A directory, device or FIFO is never replaced (nor opened to see whether it is there).
    if (platform::is_special_file(host)) {
        show_message("Unable to open " + n + " for output");
        return 1;
    }
    if (platform::file_exists(host)) {
        console::put_strings(via_dos(),
                             {"File ", n, " already exists, OK to overwrite it (Y/N)? "});
        if (!console::ask_yes_no(2)) return 1;
    }
    return 0;
}

}  // namespace output
