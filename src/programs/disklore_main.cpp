// disklore: until the cataloguer's menus exist, a small console showcase that exercises the
// screen, the colours, the box characters and the key reader on a real terminal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/tty_terminal.h"

using namespace console;

namespace {

constexpr uint8_t BOX_TL = 201, BOX_TR = 187, BOX_BL = 200, BOX_BR = 188, BOX_H = 205,
                  BOX_V = 186;

void draw_box(int left, int top, int right, int bottom) {
    go_to(left, top, DEST_SCREEN);
    put_char(BOX_TL, DEST_SCREEN);
    for (int c = left + 1; c < right; ++c) put_char(BOX_H, DEST_SCREEN);
    put_char(BOX_TR, DEST_SCREEN);
    for (int r = top + 1; r < bottom; ++r) {
        go_to(left, r, DEST_SCREEN);
        put_char(BOX_V, DEST_SCREEN);
        go_to(right, r, DEST_SCREEN);
        put_char(BOX_V, DEST_SCREEN);
    }
    go_to(left, bottom, DEST_SCREEN);
    put_char(BOX_BL, DEST_SCREEN);
    for (int c = left + 1; c < right; ++c) put_char(BOX_H, DEST_SCREEN);
    put_char(BOX_BR, DEST_SCREEN);
}

std::string key_name(uint16_t key) {
    char buf[64];
    int alt = alt_letter_index(key);
    if (alt >= 0)
        std::snprintf(buf, sizeof buf, "Alt+%c", 'A' + alt);
    else if (key >= KEY_F1 && key <= KEY_F10)
        std::snprintf(buf, sizeof buf, "F%d", ((key - KEY_F1) >> 8) + 1);
    else if (key & 0xFF)
        std::snprintf(buf, sizeof buf, key < 32 ? "Ctrl-%c" : "'%c'", key < 32 ? key + 64 : key);
    else
        std::snprintf(buf, sizeof buf, "extended key");
    return buf;
}

void show_frame() {
    clear_screen(DEST_SCREEN);
    set_role(ROLE_STATUS);
    go_to(0, 0, DEST_SCREEN);
    put_field(screen.screen_width, " Disklore console check", DEST_SCREEN);
    set_role(ROLE_NORMAL);
    draw_box(10, 3, 71, 12);
    go_to(12, 5, DEST_SCREEN);
    put_text("Press any key to see its code: F-keys, \fAlt+letters\t, arrows.", DEST_SCREEN);
    go_to(12, 6, DEST_SCREEN);
    put_text("Q quits.", DEST_SCREEN);
    go_to(12, 8, DEST_SCREEN);
    set_role(ROLE_SELECTOR);
    put_field(20, " Selector bar", DEST_SCREEN);
    set_role(ROLE_NORMAL);
}

}  // namespace

int main() {
    platform::TtyTerminal tty;
    if (!tty.ok()) {
        std::fprintf(stderr, "disklore: standard input and output must be a terminal\n");
        return 1;
    }
    platform::set_terminal(&tty);
    platform::install_break_handler(ctrl_break_handler);
    dos_break_checking(0);
    select_screen_method(-1);
    show_frame();
    for (;;) {
        uint16_t key = get_key();
        if (key == 'q' || key == 'Q') break;
        go_to(12, 10, DEST_SCREEN);
        clear_eol(DEST_SCREEN);
        char buf[80];
        std::snprintf(buf, sizeof buf, "Key 0x%04X  %s", key, key_name(key).c_str());
        put_text(buf, DEST_SCREEN);
        go_to(71, 10, DEST_SCREEN);
        put_char(BOX_V, DEST_SCREEN);
    }
    restore_screen();
    dos_break_checking(2);
    return 0;
}
