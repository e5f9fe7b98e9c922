/*
 * Puts text, colours and the cursor on the screen by one of two routes, chosen through
 * direct_method(): character cells in platform::video, or bytes and escape sequences sent with
 * platform::dos_write. Both routes share `screen`, whose cursor_offset moves along as text goes
 * out, so callers place the cursor first and then write or paint. Text for DEST_REPORT leaves the
 * cursor alone and goes to report_write. select_screen_method comes first, as it sizes the cell
 * buffer and computes the colours. Here changes to the cells go to the terminal through
 * present_screen, while put_prompt_as uses both routes for the same text.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "platform/dos.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace console {

using config::settings;
using platform::video;

ScreenState screen;
ReportStream report_stream;
// scroll_count is left out because it is only compared with a value read a moment earlier in
// put_prompt_as.
const common::StateReset reset_screen{[] {
    screen = ScreenState{};
    report_stream = ReportStream{};
}};

namespace {

// Colour index (ANSI order) to the PC's colour bits.
constexpr uint8_t PC_BITS[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Counts scrolls, so that the screen-reader path can tell whether the terminal and the cell
// buffer still agree after it wrote the same text both ways.
unsigned scroll_count = 0;

int cells_total() { return screen.screen_width * screen.screen_height; }
// cursor_offset counts bytes, two to a cell as in PC text memory: offset 330 is cell 165, which at
// width 80 is row 2, column 5.
int cursor_cell() { return screen.cursor_offset / 2; }
int row_bytes() { return screen.screen_width * 2; }

uint16_t segment_for(int method) {
    if (method == config::METHOD_DOS) return 0;
    return method == config::METHOD_MDA ? 0xB000 : 0xB800;
}

// Without an installed writer the report goes to standard output.
void report_write(std::string_view bytes) {
    if (report_stream.write)
        report_stream.write(bytes);
    else
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Views may cover more than the text, so output ends at the first NUL, as it would for a C string.
std::string_view until_nul(std::string_view s) {
    size_t z = s.find('\0');
    return z == std::string_view::npos ? s : s.substr(0, z);
}

// Rows and columns count from 0 here but from 1 in the escape sequence, so row 0, column 0 is sent
// as 1;1.
void dos_printf_goto(int row, int col) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\033[%u;%uH", static_cast<unsigned>(row + 1),
                  static_cast<unsigned>(col + 1));
    platform::dos_write(buf);
}

// Moves the scrolling region up one row and keeps the cursor on the same text.
void scroll_region() {
    ++scroll_count;
    int w = screen.screen_width;
    if (direct_method()) {
        // Rows above scroll_top stay in place. With scroll_top on the last row or beyond, the copy
        // below has an empty range and just the last row is blanked.
        int first = std::min<int>(screen.scroll_top, screen.screen_height - 1);
        auto begin = video.cells.begin();
        std::copy(begin + (first + 1) * w, begin + cells_total(), begin + first * w);
        std::fill(begin + (screen.screen_height - 1) * w, begin + cells_total(),
                  screen.blank_cell);
    } else {
        screen.menu_intact = false;  // the console scrolls everything, the menu included
    }
    // The offset is unsigned, so a cursor already in the top row stays there instead of wrapping
    // round.
    if (screen.cursor_offset >= row_bytes()) screen.cursor_offset -= row_bytes();
    // With no rows held back at the top, the menu has scrolled away with the rest.
    if (screen.scroll_top == 0) screen.menu_intact = false;
    sync_cursor(0);
}

// One character cell at the cursor, which then advances.
void write_cell(uint8_t c, uint8_t attr) {
    if (direct_method()) {
        // The scroll waits until a character has no cell left: filling the last cell leaves the
        // cursor one past the end, and the next write scrolls first.
        if (cursor_cell() >= cells_total()) scroll_region();
        video.cells[cursor_cell()] = static_cast<uint16_t>(attr << 8 | c);
    } else {
        platform::dos_write_text(std::string_view(reinterpret_cast<const char*>(&c), 1));
        // Example at 80 x 25: after a write to cell 1999 the offset 3998 drops by 160 to 3838, and
        // the common step of 2 below makes it 3840, the start of the last row.
        if (cursor_cell() + 1 >= cells_total()) {
            // The console wrapped past its last cell and scrolled.
            screen.cursor_offset -= row_bytes();
        }
    }
    screen.cursor_offset += 2;
}

// Both ends are clamped to the buffer, so a start past the end or a negative count fills nothing.
void fill_cells(int from, int n, uint16_t cell) {
    from = std::clamp(from, 0, cells_total());
    int to = std::clamp(from + n, from, cells_total());
    std::fill(video.cells.begin() + from, video.cells.begin() + to, cell);
}

// Recolours cells from the cursor on and keeps their characters; the cursor does not move. A count
// below 1 still paints one cell, and the run is cut at the end of the screen, not of the row. The
// console route has no cells to recolour.
void paint(int n, uint8_t attr) {
    if (!direct_method()) return;
    int from = cursor_cell();
    int to = std::min(from + std::max(n, 1), cells_total());
    for (int i = from; i < to; ++i) video.cells[i] = static_cast<uint16_t>(attr << 8 | (video.cells[i] & 0xFF));
}

void dos_role_sequence(int role) {
    static constexpr unsigned STYLE_PARAMS[4][2] = {{0, 0}, {1, 1}, {5, 5}, {1, 5}};
    // The format has two style slots, so a single style fills both with the same code and style 3
    // gives 1 and 5, bold and blinking. The leading 0 clears what the previous role left on.
    // Colour settings are in ANSI order already, so PC_BITS is not needed here.
    const unsigned* p = STYLE_PARAMS[settings.style[role] & 3];
    char buf[48];
    std::snprintf(buf, sizeof buf, "\033[0;%u;%u;3%u;4%u;5%um", p[0], p[1],
                  settings.foreground[role] & 7u, settings.background[role] & 7u,
                  settings.foreground[config::ROLE_BORDER] & 7u);
    platform::dos_write(buf);
}

}  // namespace

// Tested afresh on each call, which lets put_prompt_as change routes by swapping screen_method for
// a moment.
bool direct_method() { return screen.screen_method != config::METHOD_DOS; }

// The order of the tests decides: a missing or "dumb" TERM gives D even when COLORTERM is set, and
// a non-empty NO_COLOR gives M even on a colour terminal. Only the V result touches use_color.
char detect_video() {
    // No video BIOS to ask: the terminal's own description says what it can show.
    auto term = platform::get_env("TERM").value_or("");
    if (term.empty() || term == "dumb") return 'D';
    auto no_color = platform::get_env("NO_COLOR");
    if (no_color && !no_color->empty()) return 'M';
    static constexpr std::string_view COLOUR_TERMS[] = {
        "color", "xterm", "rxvt", "linux", "screen", "tmux", "kitty", "alacritty",
        "foot", "konsole", "gnome", "putty", "vte", "st-", "wezterm", "ansi"};
    bool colour = platform::get_env("COLORTERM").has_value();
    // The names match anywhere in TERM, so "xterm-256color" counts as colour, while "vt100"
    // matches none and is monochrome unless COLORTERM is set.
    for (auto t : COLOUR_TERMS) colour = colour || term.find(t) != std::string::npos;
    if (!colour) return 'M';
    settings.use_color = 1;
    return 'V';
}

// A negative `method` detects the display again; other values are choices from the settings list,
// where METHOD_AUTO reuses the last detection. Either way the size, the terminal and the colours
// are then set up anew, in that order.
void select_screen_method(int method) {
    int active;
    if (method < 0) {
        screen.cga_off_value = 1;
        screen.cga_on_value = 0x2D;
        screen.detected_method = config::METHOD_DOS;
        char letter;
        // The first letter of a non-empty DKLDISP replaces detection, and method_from_environment
        // records that it did.
        if (auto forced = platform::get_env("DKLDISP"); forced && !forced->empty()) {
            letter = (*forced)[0];
            settings.method_from_environment = 1;
            settings.use_color = letter == 'M' ? 0 : 1;
        } else {
            letter = detect_video();
            settings.screen_method_setting = config::METHOD_AUTO;
        }
        switch (common::upper_ascii(letter)) {
            case 'C': screen.detected_method = config::METHOD_CGA; break;
            case 'E': screen.detected_method = config::METHOD_EGA; break;
            case 'M': screen.detected_method = config::METHOD_MDA; break;
            case 'V': screen.detected_method = config::METHOD_VGA; break;
            default: screen.detected_method = config::METHOD_DOS; break;
        }
        settings.detected_video = screen.detected_method;
        screen.detected_segment = segment_for(screen.detected_method);
        if (settings.screen_method_setting == config::METHOD_AUTO ||
            settings.method_from_environment) {
            settings.screen_method_setting = config::METHOD_AUTO;
            active = screen.detected_method;
        } else {
            active = config::choice_index(settings.screen_method_setting,
                                          config::SCREEN_METHOD_CHOICES);
        }
    } else {
        // A setting past its list is the first choice, as every choice setting is.
        method = config::choice_index(static_cast<uint16_t>(method), config::SCREEN_METHOD_CHOICES);
        active = method == config::METHOD_AUTO ? screen.detected_method : method;
    }
    // Must be read before screen_method changes below; it shows later whether the program is
    // coming over from the console route.
    bool was_direct = direct_method();
    screen.screen_method = static_cast<uint16_t>(active);
    screen.video_segment = segment_for(active);

    // The cursor offset is a 16-bit byte offset, which bounds the screen size.
    uint16_t w = std::clamp<uint16_t>(settings.screen_width, 1, 255);
    // At the upper limits 255 x 127 cells take 64770 bytes, so even the position one past the last
    // cell fits in 16 bits.
    uint16_t h = std::clamp<uint16_t>(settings.screen_height, 1, 127);
    // A terminal with fewer rows than configured (80 x 24 is a common default) runs with its
    // own rows for now; the setting stays. A smaller one gets the size message instead.
    const platform::TermSize term = platform::terminal().size();
    if (term.rows < h && term.rows >= MIN_TERMINAL_ROWS && term.cols >= w)
        h = static_cast<uint16_t>(term.rows);
    // Cells are reallocated only when the size really differs, so choosing a method again at the
    // same size keeps the picture and the cursor.
    if (w != screen.screen_width || h != screen.screen_height ||
        video.cells.size() != static_cast<size_t>(w) * h) {
        screen.screen_width = w;
        screen.screen_height = h;
        platform::video_resize(w, h);
        if (screen.cursor_offset >= cells_total() * 2) screen.cursor_offset = 0;
    }
    screen.centre_column = screen.screen_width / 2;
    video.active = direct_method();
    video.mono = screen.screen_method == config::METHOD_MDA;
    // After console output the terminal holds text that the cell buffer knows nothing of, so the
    // picture has to be drawn in full.
    if (video.active && !was_direct) platform::video_invalidate();

    if (settings.bios_screen_size && settings.bios_ax != 0) {
        video.bios_ax = settings.bios_ax;
        video.bios_bx = settings.bios_bx;
    }
    platform::terminal().resume();
    // Both calls depend on the method chosen above and may send sequences to the console, so they
    // follow resume(). apply_colors leaves text_attr as it was; set_role brings it up to date.
    apply_colors(1);
    set_role(ROLE_NORMAL);
}

void restore_screen() {
    set_console_mode(2);
    uint16_t method = screen.screen_method;
    uint16_t segment = screen.video_segment;
    // The detected method stands in just while apply_colors runs, so the colours are set for the
    // display as detected. The method in use must be back before clear_screen, which picks its
    // route by it.
    screen.screen_method = screen.detected_method;
    screen.video_segment = screen.detected_segment;
    if (settings.bios_screen_size && settings.bios_exit_ax != 0) {
        video.bios_ax = settings.bios_exit_ax;
        video.bios_bx = settings.bios_exit_bx;
    }
    apply_colors(1);
    screen.screen_method = method;
    screen.video_segment = segment;
    clear_screen(DEST_SCREEN);
    present_screen();
    platform::terminal().suspend();
    if (!scripted_run.active) platform::stderr_write("\n");  // a script reads no screen
}

void clear_screen(int dest) {
    if (dest == DEST_REPORT) return;
    // The blank takes the current text colour, and clear_eol, blank_cells and scrolling go on
    // using it until the next clear or apply_colors.
    screen.blank_cell = static_cast<uint16_t>(screen.text_attr << 8 | 0x20);
    if (direct_method())
        fill_cells(0, cells_total(), screen.blank_cell);
    else
        platform::dos_write("\033[H\033[2J");
    screen.cursor_offset = 0;
    screen.message_row = 0;
    screen.message_top = 0;
    screen.scroll_top = 0;
    screen.work_area_used = false;
    screen.menu_intact = false;
}

void clear_eol(int dest) {
    if (dest == DEST_REPORT) return;
    if (direct_method()) {
        int w = screen.screen_width;
        int from = cursor_cell();
        // Fills to the end of the row without moving the cursor: at width 80, cell 165 is column
        // 5, so 75 cells are blanked.
        fill_cells(from, w - from % w, screen.blank_cell);
    } else {
        platform::dos_write("\033[K");
    }
}

void blank_cells(int n, int dest) {
    if (n <= 0) return;
    if (dest == DEST_REPORT) {
        report_write(std::string(static_cast<size_t>(n), ' '));
    } else if (direct_method()) {
        fill_cells(cursor_cell(), n, screen.blank_cell);
    } else {
        platform::dos_write(std::string(static_cast<size_t>(n), ' '));
        // On screen this blanks ahead of the cursor without advancing it; the spaces printed here
        // did advance the console's cursor, so it is put back.
        dos_printf_goto(cursor_cell() / screen.screen_width, cursor_cell() % screen.screen_width);
    }
}

void sync_cursor(int) {
    if (direct_method()) video.cursor = cursor_cell();
}

void make_room(int n) {
    // Scrolls one row at most, however large `n` is; longer text scrolls further as it is written.
    // Just reaching the end counts as not fitting: at 80 x 25, from cell 1920, 79 cells stay put
    // but 80 scroll.
    if (cursor_cell() + n < cells_total()) {
        sync_cursor(0);
        return;
    }
    scroll_region();
}

void move_by(int n, int dest) {
    if (n > 0) {
        if (dest == DEST_REPORT) {
            report_write(std::string(static_cast<size_t>(n), ' '));
            return;
        }
        // Moving right overwrites what is there with blanks, unlike cursor_right. Moving left
        // erases nothing and stops at the first cell, so text just shown can be typed over.
        for (int i = 0; i < n; ++i) write_cell(' ', screen.text_attr);
    } else if (n < 0 && dest != DEST_REPORT) {
        int back = std::min(-n, static_cast<int>(cursor_cell()));
        if (!direct_method()) platform::dos_write(std::string(static_cast<size_t>(back), '\b'));
        screen.cursor_offset -= static_cast<uint16_t>(2 * back);
    }
}

void put_char(uint8_t c, int dest) {
    if (dest == DEST_REPORT) {
        report_write(std::string_view(reinterpret_cast<const char*>(&c), 1));
        return;
    }
    write_cell(c, screen.text_attr);
}

namespace {

// The screen side of put_text (the control codes act) and put_glyphs (every byte is a cell).
void put_screen_text(std::string_view s, bool controls) {
    // Line breaks and wraps inside the text may need more rows than its length suggests; new_line
    // and write_cell scroll for those as they come.
    make_room(static_cast<int>(s.size()));
    uint8_t start_attr = screen.text_attr;
    uint8_t attr = start_attr;
    for (char ch : s) {
        auto c = static_cast<uint8_t>(ch);
        if (!controls) {
            write_cell(c, attr);
            continue;
        }
        switch (c) {
            case CTL_NEWLINE: new_line(DEST_SCREEN); break;
            case CTL_FRESH:
                if (cursor_cell() % screen.screen_width != 0) new_line(DEST_SCREEN);
                break;
            case CTL_WRAP:
                new_line(DEST_SCREEN);
                move_by(settings.wrap_indent, DEST_SCREEN);
                break;
            case CTL_HIGHLIGHT:
                // With cells the highlight lives in `attr` and ends with this string. The console
                // has a current colour instead, so there the role lasts until CTL_NORMAL or
                // another set_role.
                if (direct_method())
                    attr = screen.highlight_attr;
                else
                    set_role(ROLE_HIGHLIGHT);
                break;
            case CTL_NORMAL:
                if (direct_method())
                    attr = start_attr;
                else
                    set_role(ROLE_NORMAL);
                break;
            default: write_cell(c, attr); break;
        }
    }
}

}  // namespace

void put_text(std::string_view s, int dest) {
    s = until_nul(s);
    if (dest == DEST_REPORT) {
        std::string out;
        for (char c : s) {
            // Only the wrap code is translated for a report; with an indent of 4 and a margin of 8
            // it becomes a line break and 12 blanks. Other control bytes pass through as they are.
            if (c == CTL_WRAP) {
                out += '\n';
                out.append(settings.wrap_indent + report_stream.left_margin, ' ');
            } else {
                out += c;
            }
        }
        report_write(out);
        return;
    }
    put_screen_text(s, true);
}

void put_glyphs(std::string_view s, int dest) {
    s = until_nul(s);
    if (dest == DEST_REPORT)
        report_write(s);
    else
        put_screen_text(s, false);
}

void put_highlighted(std::string_view s) {
    s = until_nul(s);
    make_room(static_cast<int>(s.size()));
    // Console colours outlast the text, so the role in force is saved here and set again at the
    // end. Of the control codes only the newline acts.
    int role = screen.current_role;
    if (!direct_method()) set_role(ROLE_HIGHLIGHT);
    for (char ch : s) {
        if (ch == CTL_NEWLINE)
            new_line(DEST_SCREEN);
        else
            write_cell(static_cast<uint8_t>(ch), screen.highlight_attr);
    }
    if (!direct_method()) set_role(role);
}

void put_field(int n, std::string_view s, int dest) {
    if (n <= 0) return;
    // Exactly `n` cells come out, so columns line up: "abc" in 5 is padded with two blanks, and in
    // 2 is cut to "ab".
    s = until_nul(s).substr(0, static_cast<size_t>(n));
    std::string text(s);
    text.append(static_cast<size_t>(n) - s.size(), ' ');
    if (dest == DEST_REPORT) {
        report_write(text);
        return;
    }
    for (char ch : text) write_cell(static_cast<uint8_t>(ch), screen.text_attr);
}

void put_field_highlighted(int n, std::string_view s) {
    if (n <= 0) return;
    s = until_nul(s).substr(0, static_cast<size_t>(n));
    int role = screen.current_role;
    if (!direct_method()) set_role(ROLE_HIGHLIGHT);
    for (char ch : s) write_cell(static_cast<uint8_t>(ch), screen.highlight_attr);
    // The padding is written in plain colours, so the highlight covers the text alone; the
    // caller's role comes back after it.
    if (!direct_method()) set_role(ROLE_NORMAL);
    for (size_t i = s.size(); i < static_cast<size_t>(n); ++i)
        write_cell(' ', static_cast<uint8_t>(screen.blank_cell >> 8));
    if (!direct_method()) set_role(role);
}

void paint_selector(int n) { paint(n, screen.selector_attr); }
void paint_shadow(int n) { paint(n, 0); }
void paint_normal(int n) { paint(n, screen.normal_attr); }

void new_line(int dest) {
    if (dest == DEST_REPORT) {
        report_write("\n");
        return;
    }
    int row = cursor_cell() / screen.screen_width;
    if (!direct_method()) platform::dos_write("\n");
    // One row past the last is where the scroll, which moves the cursor up with the text,
    // needs it to be.
    screen.cursor_offset = static_cast<uint16_t>((row + 1) * row_bytes());
    // The row comes from the cursor cell, so 80 characters written from column 0 of row 3 at width
    // 80 already leave the cursor on row 4, and a new line then goes to row 5.
    if (row + 1 >= screen.screen_height) scroll_region();
}

void fresh_line() { put_text(std::string_view("\x0b", 1), DEST_SCREEN); }

void carriage_return() {
    if (!direct_method()) platform::dos_write("\r");
    screen.cursor_offset -= static_cast<uint16_t>(2 * (cursor_cell() % screen.screen_width));
}

void where() {
    screen.cursor_row = static_cast<uint16_t>(cursor_cell() / screen.screen_width);
    screen.cursor_col = static_cast<uint16_t>(cursor_cell() % screen.screen_width);
}

void go_to(int col, int row, int dest) {
    if (dest == DEST_REPORT) return;
    row = std::clamp(row, 0, screen.screen_height - 1);
    // A column equal to the width is allowed and is the same cell as column 0 of the next row;
    // where() reports it that way.
    col = std::clamp(col, 0, static_cast<int>(screen.screen_width));
    screen.cursor_offset = static_cast<uint16_t>((row * screen.screen_width + col) * 2);
    if (!direct_method()) dos_printf_goto(row, col);
}

void cursor_right(int n) {
    if (n <= 0) return;
    // May stop one past the last cell, where the next write_cell scrolls.
    n = std::min(n, cells_total() - cursor_cell());
    screen.cursor_offset += static_cast<uint16_t>(2 * n);
    if (!direct_method()) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "\033[%uC", static_cast<unsigned>(n));
        platform::dos_write(buf);
    }
}

void clear_rows(int first, int last) {
    // `last` is included and cut to the screen. An empty range clears nothing, but the cursor
    // still goes to the start of `first`.
    int end = std::min(last, screen.screen_height - 1);
    for (int r = first; r <= end; ++r) {
        go_to(0, r, DEST_SCREEN);
        clear_eol(DEST_SCREEN);
    }
    go_to(0, first, DEST_SCREEN);
}

void message_line() {
    where();
    // A message never goes above the cursor's row, and it takes the next row when the cursor's own
    // has text before it. At 80 x 25 with the cursor on row 24, column 5, message_row becomes 25,
    // make_room scrolls, and go_to clamps the row to 24, now blank.
    if (screen.cursor_row >= screen.message_row) {
        screen.message_row = screen.cursor_row + (screen.cursor_col != 0 ? 1 : 0);
    }
    make_room(screen.screen_width);
    go_to(0, screen.message_row, DEST_SCREEN);
}

void set_role(int role) {
    // A negative role changes nothing. On the cell route a role past ROLE_SELECTOR is recorded but
    // leaves text_attr alone.
    if (role < 0) return;
    if (direct_method()) {
        if (role <= ROLE_SELECTOR) screen.text_attr = role_attribute(role);
    } else if (role <= config::ROLE_BORDER) {
        dos_role_sequence(role);
    }
    screen.current_role = static_cast<uint16_t>(role);
}

uint8_t role_attribute(int role) {
    role = std::clamp(role, 0, static_cast<int>(config::ROLE_BORDER));
    static constexpr uint8_t STYLE_BITS[4] = {0x00, 0x08, 0x80, 0x88};
    // Foreground takes the low bits, background is shifted up by four, and style adds brightness
    // (8) or blinking (0x80). Foreground 7, background 4, style 1 gives 7 + 16 + 8 = 0x1F, bright
    // white on blue.
    return static_cast<uint8_t>(PC_BITS[settings.foreground[role] & 7] +
                                16 * PC_BITS[settings.background[role] & 7] +
                                STYLE_BITS[settings.style[role] & 3]);
}

void apply_colors(int set_mode) {
    screen.normal_attr = role_attribute(ROLE_NORMAL);
    screen.highlight_attr = role_attribute(ROLE_HIGHLIGHT);
    screen.status_attr = role_attribute(ROLE_STATUS);
    screen.selector_attr = role_attribute(ROLE_SELECTOR);
    // Blanks return to the normal colour here, whatever the last clear_screen used.
    screen.blank_cell = static_cast<uint16_t>(screen.normal_attr << 8 | 0x20);
    switch (screen.screen_method) {
        case config::METHOD_DOS:
            if (set_mode == 1) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "\033[=%uh", 2u + (settings.use_color ? 1u : 0u));
                platform::dos_write(buf);
            }
            break;
        case config::METHOD_CGA:
            screen.cga_on_value = static_cast<uint8_t>(0x2D - 4 * (settings.use_color ? 1 : 0));
            set_cga_registers(screen.cga_on_value,
                              static_cast<uint8_t>(role_attribute(config::ROLE_BORDER) + 0x30));
            break;
        case config::METHOD_EGA:
        case config::METHOD_VGA:
            video.border = static_cast<uint8_t>(PC_BITS[settings.foreground[4] & 7] +
                                                8 * PC_BITS[settings.background[4] & 7]);
            break;
        default: break;
    }
}

void put_line(std::string_view s, int dest) {
    put_text(s, dest);
    new_line(dest);
}

namespace {

// put_prompt for the program's own text (`glyphs` false) or text from outside.
void put_prompt_as(std::string_view s, bool glyphs) {
    const auto show = [glyphs](std::string_view text) {
        if (glyphs)
            put_glyphs(text, DEST_SCREEN);
        else
            put_text(text, DEST_SCREEN);
    };
    // Writing twice is needed only when DOS output is asked for and cells are in use; on the
    // console route the text goes through DOS anyway.
    if (!(settings.dos_calls_for_prompts && direct_method())) {
        show(s);
        sync_cursor(1);
        return;
    }
    // Screen readers follow the console stream, so the text goes out through DOS; the cell
    // buffer gets the same text so that the picture stays right.
    sync_cursor(1);
    // The terminal must show the current cells and cursor before raw text is sent, or that text
    // would land in the wrong place.
    present_screen();
    // DOS output takes the colours of the cells it writes over; the terminal must show them
    // too, as the cells are taken as shown afterwards.
    platform::terminal().write(platform::sgr_for_attribute(screen.text_attr, video.mono));
    uint16_t start = screen.cursor_offset;
    uint16_t method = screen.screen_method;
    unsigned scrolls = scroll_count;
    // The first pass takes the console branches. Method and cursor are then put back, so that the
    // second pass writes the same text into the cells from the same start.
    screen.screen_method = config::METHOD_DOS;
    show(s);
    screen.screen_method = method;
    screen.cursor_offset = start;
    show(s);
    sync_cursor(1);
    // Without a scroll both copies agree and the cells need no redrawing. A scroll moves the whole
    // console but only the rows from scroll_top down in the buffer, so the picture must be drawn
    // again.
    if (scroll_count == scrolls)
        platform::video_mark_shown();
    else
        platform::video_invalidate();
}

}  // namespace

void put_prompt(std::string_view s) {
    put_prompt_as(s, false);
}

void put_prompt_char(char c) { put_prompt(std::string_view(&c, 1)); }

// Marks one piece of a put_strings call as text whose control codes are to be shown, not obeyed,
// while its neighbours keep theirs.
Piece glyphs(std::string_view s) {
    Piece p(s);
    p.glyphs = true;
    return p;
}

void put_strings(bool via_dos, std::initializer_list<Piece> pieces) {
    for (const Piece& p : pieces) {
        if (via_dos)
            put_prompt_as(p.text, p.glyphs);
        else if (p.glyphs)
            put_glyphs(p.text, DEST_SCREEN);
        else
            put_text(p.text, DEST_SCREEN);
    }
}

int put_long(long value, int width, int dest) {
    std::string digits = std::to_string(value);
    int len = static_cast<int>(digits.size());
    std::string text;
    // A positive width aligns right and a negative one left: 42 gives "   42" for 5 and "42   "
    // for -5. Longer numbers are not cut, and the result counts the digits and sign without the
    // padding.
    if (width > len) text.append(static_cast<size_t>(width - len), ' ');
    text += digits;
    if (-width > len) text.append(static_cast<size_t>(-width - len), ' ');
    if (dest == DEST_DOS)
        put_prompt(text);
    else
        put_text(text, dest);
    return len;
}

int put_int(int value, int width, int dest) { return put_long(value, width, dest); }

void beep() {
    if (!settings.alarm_disabled) platform::terminal().write("\a");
}

void set_cga_registers(uint8_t mode_value, uint8_t colour_value) {
    video.cga_colour = colour_value;
    video.cga_mode = mode_value;
}

void present_screen() {
    if (direct_method()) {
        // Cell writes move only cursor_offset, so the cursor is copied across before the picture
        // is handed over. The console route has no picture and just flushes.
        sync_cursor(1);
        platform::video_present(platform::terminal());
    }
    platform::terminal().flush();
}

}  // namespace console
