// The PC code page. All stored and displayed text is CP437 bytes; conversion to and from
// Unicode happens only at the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph the PC shows for a byte in a video cell (0 shows as a blank; 1-31 and 127 have
// their own pictures, such as the smiling faces and the house).
char32_t cp437_glyph(uint8_t c);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// CP437 text of the command-line outputs as a terminal is sent it: LF and TAB, which end their
// lines and fields, stand; every other byte is its glyph in UTF-8, so none acts on the
// terminal (0x9B, the C1 CSI, is the cent sign).
std::string terminal_glyphs(std::string_view bytes);

// Text of CP437 bytes as UTF-8. With `controls_as_glyphs` every byte becomes the glyph the PC
// shows for it, so that a control byte from a disk cannot act on a terminal or split a line;
// without it bytes below 128 stay as they are (for formats that escape them, such as JSON).
std::string utf8_of_cp437(std::string_view bytes, bool controls_as_glyphs);

// The CP437 byte that shows a code point, if there is one (control pictures map back to
// their bytes only when `allow_controls`).
std::optional<uint8_t> cp437_from_unicode(char32_t cp, bool allow_controls = false);

// UTF-8 text in the PC code page: ASCII as it stands, '_' for a character the code page
// lacks or a byte that is no UTF-8.
std::string cp437_from_utf8(std::string_view utf8);

// The code point of the UTF-8 sequence at `i` (a byte of 0x80 or more), moving `i` past it:
// U+FFFD for a byte that starts no sequence, or for a sequence cut short, of which only the
// bytes it had are passed.
inline char32_t next_code_point(std::string_view utf8, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char32_t cp = n == 1 ? 0xFFFD : c & (0x3F >> (n - 1));
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char cc = i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0;
        if ((cc & 0xC0) != 0x80) {
            cp = 0xFFFD;
            n = k;
            break;
        }
        cp = cp << 6 | (cc & 0x3F);
    }
    i += n;
    return cp;
}

}  // namespace platform
