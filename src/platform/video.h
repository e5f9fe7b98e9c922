// The stand-in for the PC's text video buffer: cells of attribute x 256 + CP437 character,
// written by the direct screen methods, and a renderer that brings a terminal up to date with
// it (only the cells that changed, PC attributes as SGR, glyphs as UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace platform {

struct Video {
    int width = 80;
    int height = 25;
    std::vector<uint16_t> cells = std::vector<uint16_t>(80 * 25, 0x0720);
    int cursor = 0;      // hardware cursor, as a cell index
    bool mono = false;   // monochrome adapter: attributes mean underline, bold, reverse
    bool active = false; // a direct method owns the screen, so presenting draws the cells

    // What the adapter registers were last set to; a terminal has no border to show them on.
    uint8_t cga_mode = 0;
    uint8_t cga_colour = 0;
    uint8_t border = 0;
    uint16_t bios_ax = 0;
    uint16_t bios_bx = 0;
};

extern Video video;

// Sets the size of the cell buffer, filled with blanks (attribute 7).
void video_resize(int width, int height);

// Sends what changed since the last call to the terminal and places its cursor.
void video_present(Terminal& t);

// The terminal no longer shows what was last presented (after a resize, after text went to
// it by another road): the next present redraws every cell.
void video_invalidate();

// Take the cells as they are now as what the terminal shows, when the same text already
// reached the terminal by the DOS road.
void video_mark_shown();

// The SGR sequence for a PC attribute byte (colour or monochrome rules).
std::string sgr_for_attribute(uint8_t attr, bool mono);

}  // namespace platform
