// Program-wide user settings. Every setting is one field here; the configuration menus edit
// them in place, the configuration file saves and loads them, and the using code reads them
// directly. Fields are 16-bit where the configuration file stores them so.
#pragma once

#include <cstdint>

namespace config {

// Indices into the colour table: the four text roles and the border.
enum ColourRole : int { ROLE_NORMAL = 0, ROLE_HIGHLIGHT, ROLE_STATUS, ROLE_SELECTOR, ROLE_BORDER };

// Screen writing methods, also the values of `screen_method_setting`.
enum ScreenMethod : uint16_t {
    METHOD_DOS = 0,
    METHOD_MDA,
    METHOD_CGA,
    METHOD_EGA,
    METHOD_VGA,
    METHOD_AUTO
};

struct Settings {
    // Screen and display.
    uint16_t screen_width = 80;
    uint16_t screen_height = 25;
    uint16_t use_color = 0;               // set by video detection
    uint16_t screen_method_setting = METHOD_AUTO;
    uint16_t method_from_environment = 0;  // DKLDISP chose the method
    uint16_t detected_video = METHOD_DOS;  // shown as "Video type found by auto-detect"
    uint16_t dos_calls_for_prompts = 0;    // screen-reader path
    uint16_t suppress_snow = 0;
    uint16_t raw_mode_output = 0;
    uint16_t bios_screen_size = 0;
    uint16_t bios_ax = 0;
    uint16_t bios_bx = 0;
    uint16_t bios_exit_ax = 0;
    uint16_t bios_exit_bx = 0;
    uint16_t alarm_disabled = 0;  // stored inverted: 0 means the alarm sounds

    // Colour table: style (0 none, 1 bold, 2 blink, 3 both), foreground and background
    // (ANSI colour order 0-7) of normal, highlight, status, selector and border.
    uint16_t style[5] = {0, 1, 0, 0, 0};
    uint16_t foreground[5] = {7, 7, 0, 0, 0};
    uint16_t background[5] = {0, 0, 7, 5, 0};

    // Keyboard and mouse.
    uint16_t ibm_function_keys = 1;
    uint16_t bios_keyboard = 0;
    uint16_t inverted_page_keys = 0;
    uint16_t use_mouse = 0;
    uint16_t mouse_sensitivity = 50;
    uint16_t manual_menu_cursor = 0;

    // Listing format read by the screen layer (control code 1 indents by it).
    uint16_t wrap_indent = 0;
    uint16_t date_style = 0;  // 0 mm/dd/yy, 1 dd/mm/yy, 2 yy/mm/dd, 3 01-Jan-87
};

// The one instance; tests reset it with `settings = Settings{}`.
extern Settings settings;

}  // namespace config
