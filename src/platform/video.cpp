#include "platform/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/program_state.h"
#include "platform/cp437.h"

namespace platform {

Video video;

namespace {

// What the terminal shows now; empty means unknown, so the next present draws everything.
std::vector<uint16_t> shown;
TermSize shown_size{0, 0};
bool shown_mono = false;  // the looks the shown cells were drawn with
bool showing_size_message = false;
int shown_cursor = -1;  // where the terminal's cursor was left; -1: unknown
const common::StateReset reset_video{[] {
    video = Video{};
    shown.clear();
    shown_size = {0, 0};
    shown_mono = false;
    showing_size_message = false;
    shown_cursor = -1;
}};

// PC colour bits are blue=1, green=2, red=4; ANSI numbers them red=1, green=2, blue=4.
int ansi_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void move_cursor(std::string& out, int row, int col) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, col + 1);
    out += buf;
}

void draw_size_message(Terminal& t, TermSize sz) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "\033[0m\033[H\033[2JThe terminal is %dx%d; this program needs %dx%d.\r\n"
                  "Please enlarge the window.",
                  sz.cols, sz.rows, video.width, video.height);
    t.write(buf);
    t.flush();
}

}  // namespace

std::string sgr_for_attribute(uint8_t attr, bool mono) {
    std::string s = "\033[0";
    int fg = attr & 0x07;
    int bg = (attr >> 4) & 0x07;
    if (mono) {
        // A monochrome terminal shows reverse video, underline, bold and hidden text. Any
        // background but black is reverse video (0x70 on the monochrome adapter), so that
        // colour pairs chosen for a colour screen, such as the selector bar's black on
        // magenta, stay visible; on black, blue is underline and black is hidden.
        if (bg != 0)
            s += ";7";
        else if (fg == 0)
            s += ";8";
        else if (fg == 1)
            s += ";4";
        if (attr & 0x08) s += ";1";
    } else {
        char buf[32];  // room for two ints as far as the compiler knows
        std::snprintf(buf, sizeof buf, ";%d;%d", (attr & 0x08 ? 90 : 30) + ansi_colour(fg),
                      40 + ansi_colour(bg));
        s += buf;
    }
    if (attr & 0x80) s += ";5";
    s += 'm';
    return s;
}

void video_resize(int width, int height) {
    video.width = width > 0 ? width : 1;
    video.height = height > 0 ? height : 1;
    video.cells.assign(static_cast<size_t>(video.width) * video.height, 0x0720);
    video.cursor = 0;
    video_invalidate();
}

void video_invalidate() {
    shown.clear();
    shown_cursor = -1;
}

void video_mark_shown() {
    shown = video.cells;
    shown_cursor = -1;  // the text written through DOS left the cursor behind it
}

void video_present(Terminal& t) {
    if (!video.active) return;
    TermSize sz = t.size();
    if (sz.cols != shown_size.cols || sz.rows != shown_size.rows) {
        shown_size = sz;
        shown.clear();
    }
    if (video.mono != shown_mono) {
        shown_mono = video.mono;
        shown.clear();
    }
    if (sz.cols < video.width || sz.rows < video.height) {
        if (!showing_size_message || shown.empty()) draw_size_message(t, sz);
        showing_size_message = true;
        shown.assign(video.cells.size(), 0xFFFF);  // nothing of the picture is on the terminal
        return;
    }
    if (showing_size_message || shown.size() != video.cells.size()) {
        showing_size_message = false;
        shown.assign(video.cells.size(), 0xFFFF);
        t.write("\033[0m\033[H\033[2J");
    }

    std::string out;
    int term_row = -1, term_col = -1;
    int cur_attr = -1;
    for (int row = 0; row < video.height; ++row) {
        for (int col = 0; col < video.width; ++col) {
            size_t i = static_cast<size_t>(row) * video.width + col;
            uint16_t cell = video.cells[i];
            if (cell == shown[i]) continue;
            if (row != term_row || col != term_col) move_cursor(out, row, col);
            uint8_t attr = cell >> 8;
            if (attr != cur_attr) {
                out += sgr_for_attribute(attr, video.mono);
                cur_attr = attr;
            }
            append_utf8(out, cp437_glyph(cell & 0xFF));
            shown[i] = cell;
            term_row = row;
            term_col = col + 1;
        }
    }
    int cur = video.cursor;
    if (cur < 0 || cur >= video.width * video.height) cur = video.width * video.height - 1;
    // Nothing changed: the terminal is not bothered (long operations present often).
    if (out.empty() && cur == shown_cursor) return;
    shown_cursor = cur;
    out += "\033[0m";
    move_cursor(out, cur / video.width, cur % video.width);
    t.write(out);
    t.flush();
}

}  // namespace platform
