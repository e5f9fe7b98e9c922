// Screen output: one logical text cursor over a screen of screen_width x screen_height cells,
// written either into the video cell buffer (the direct methods MDA, CGA, EGA, VGA) or as DOS
// console output with ANSI sequences (the DOS method). The same calls route text to the
// report stream of listings when `dest` is 0.
//
// The state below is written only by this module (and the menu loop, which maintains the
// message-area fields).
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace console {

enum Dest : int { DEST_REPORT = 0, DEST_SCREEN = 1, DEST_DOS = 2 };

enum Role : int { ROLE_NORMAL = 0, ROLE_HIGHLIGHT = 1, ROLE_STATUS = 2, ROLE_SELECTOR = 3 };

// Control codes that put_text interprets.
constexpr char CTL_WRAP = 1;       // new line and wrap indent
constexpr char CTL_NORMAL = 9;     // back to the attribute the string started with
constexpr char CTL_NEWLINE = 10;
constexpr char CTL_FRESH = 11;     // new line unless at column 0
constexpr char CTL_HIGHLIGHT = 12;

struct ScreenState {
    uint16_t cursor_offset = 0;  // (row x screen_width + column) x 2
    uint16_t screen_width = 80;
    uint16_t screen_height = 25;
    uint16_t centre_column = 40;
    uint16_t screen_method = 0;  // 0 DOS, 1 MDA, 2 CGA, 3 EGA, 4 VGA
    uint16_t detected_method = 0;
    uint16_t video_segment = 0;
    uint16_t detected_segment = 0;
    uint8_t text_attr = 0x07;
    uint16_t blank_cell = 0x0720;
    uint8_t normal_attr = 0x07;
    uint8_t highlight_attr = 0x0F;
    uint8_t status_attr = 0x70;
    uint8_t selector_attr = 0x50;
    uint16_t current_role = 0;
    uint16_t scroll_top = 0;
    bool menu_intact = false;
    uint16_t message_top = 0;
    uint16_t message_row = 0;
    bool work_area_used = false;
    uint16_t cursor_row = 0;
    uint16_t cursor_col = 0;
    uint8_t cga_off_value = 1;
    uint8_t cga_on_value = 0x2D;
};

extern ScreenState screen;

// Where dest-0 text goes: the listing code points `write` at its destination. Until then it
// is the standard output.
struct ReportStream {
    void (*write)(std::string_view bytes) = nullptr;
    uint16_t left_margin = 0;
};
extern ReportStream report_stream;

bool direct_method();

// The fewest terminal rows the programs run in; a terminal with fewer rows than the
// configured screen height but at least these runs with its own rows.
constexpr int MIN_TERMINAL_ROWS = 24;

void select_screen_method(int method);
char detect_video();
void restore_screen();

void clear_screen(int dest);
void clear_eol(int dest);
void blank_cells(int n, int dest);
void sync_cursor(int flag);
void make_room(int n);
void move_by(int n, int dest);
void put_char(uint8_t c, int dest);
// The program's own text: the control codes above act.
void put_text(std::string_view s, int dest);
// Text from outside the program (names, labels, comments, file contents): every byte is a cell
// showing its glyph, none acts; to the report stream the bytes as they stand.
void put_glyphs(std::string_view s, int dest);
void put_highlighted(std::string_view s);
void put_field(int n, std::string_view s, int dest);
void put_field_highlighted(int n, std::string_view s);
void paint_selector(int n);
void paint_shadow(int n);
void paint_normal(int n);
void new_line(int dest);
void fresh_line();
void carriage_return();
void where();
void go_to(int col, int row, int dest);
void cursor_right(int n);
void clear_rows(int first, int last);
void message_line();
void set_role(int role);
void apply_colors(int set_mode);
uint8_t role_attribute(int role);
void put_line(std::string_view s, int dest);
void put_prompt(std::string_view s);
void put_prompt_char(char c);
// One text of put_strings: the program's own (its control codes act) or, made by `glyphs`, one
// from outside, shown as put_glyphs shows it.
struct Piece {
    template <class T>
    requires std::convertible_to<const T&, std::string_view> Piece(const T& t) : text(t) {}
    std::string_view text;
    bool glyphs = false;
};
Piece glyphs(std::string_view s);
// Each text through put_prompt (`via_dos`, so that screen readers hear it) or to the screen.
void put_strings(bool via_dos, std::initializer_list<Piece> pieces);
int put_int(int value, int width, int dest);
int put_long(long value, int width, int dest);
void beep();
void set_cga_registers(uint8_t mode_value, uint8_t colour_value);

// Brings the terminal up to date with the screen (direct methods draw the cell buffer) and
// flushes it. The key reader calls it before it waits.
void present_screen();

}  // namespace console
