// Text from outside (labels, names, comments, file contents) never reaches the terminal as a
// control byte, under every screen method and with DOS calls for prompts: what the terminal
// gets holds no ESC but those of the program's own sequences, and the bytes show as their
// CP437 glyphs.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "config/settings.h"
#include "console/screen.h"
#include "platform/cp437.h"
#include "testing/scripted_terminal.h"

namespace console {
namespace {

// A label that would retitle the window, a comment that would turn on mouse reporting, a
// member name that would switch the character set, and the rest of the control range.
const std::string HOSTILE[] = {
    std::string("\033]2;owned\a", 10),
    "\033[?1000h",
    std::string("A\033(0B\x7f\x9b", 7),
    std::string("\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x11\x1a\x1b\x1c\x1d\x1e\x1f", 16),
};

// The escape sequences the program itself writes start with ESC [ and a digit, '=' or 'H',
// or are ESC [ K; none opens an operating-system command, a private mode or a charset switch.
bool only_own_sequences(const std::string& out) {
    for (std::size_t at = out.find('\033'); at != std::string::npos; at = out.find('\033', at + 1)) {
        if (at + 2 >= out.size() || out[at + 1] != '[') return false;
        const char next = out[at + 2];
        if (!(next >= '0' && next <= '9') && next != '=' && next != 'H' && next != 'K') return false;
    }
    return true;
}

struct Method {
    int method;
    bool dos_prompts;
};

TEST(ControlBytes, TextNeverDrivesTheTerminal) {
    const Method methods[] = {{config::METHOD_DOS, false}, {config::METHOD_MDA, false},
                              {config::METHOD_CGA, false}, {config::METHOD_EGA, false},
                              {config::METHOD_VGA, false}, {config::METHOD_VGA, true},
                              {config::METHOD_DOS, true}};
    for (const Method& m : methods) {
        SCOPED_TRACE(std::to_string(m.method) + (m.dos_prompts ? " with DOS prompts" : ""));
        testing_support::ScriptedConsole c(m.method);
        config::settings.dos_calls_for_prompts = m.dos_prompts;
        for (const std::string& text : HOSTILE) {
            put_text(text, DEST_SCREEN);
            put_field(20, text, DEST_SCREEN);
            put_highlighted(text);
            put_field_highlighted(20, text);
            put_prompt(text);
            put_strings(m.dos_prompts, {text, "\n"});
            new_line(DEST_SCREEN);
        }
        present_screen();
        const std::string& out = c.term.output();
        EXPECT_TRUE(only_own_sequences(out)) << out;
        EXPECT_EQ(out.find("\033]"), std::string::npos);
        EXPECT_EQ(out.find("\033[?"), std::string::npos);
        EXPECT_EQ(out.find("\033("), std::string::npos);
        EXPECT_EQ(out.find('\x9b'), std::string::npos);
        EXPECT_EQ(out.find('\x0e'), std::string::npos);
        // ESC and SO show as the glyphs of their code points.
        EXPECT_NE(out.find("\u2190]2;owned"), std::string::npos);
        EXPECT_NE(out.find("\u266B"), std::string::npos);
        config::settings.dos_calls_for_prompts = 0;
    }
}

// Every byte but NUL, as a comment, label or name from a disk may hold it: the control codes
// of put_text (1, 9, 10, 11, 12), CR, BS and BEL, the C1 CSI 0x9B.
std::string every_byte() {
    std::string s;
    for (int b = 1; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

// Each byte as the PC shows it in a cell, in UTF-8.
std::string glyphs_of(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) platform::append_utf8(out, platform::cp437_glyph(b));
    return out;
}

// Data put on the screen, alone and among the program's own texts, is one cell a byte under
// the direct methods and one glyph a byte under the DOS method: nothing acts, nothing is lost.
TEST(ControlBytes, DataShowsEveryByteAsItsGlyph) {
    const std::string data = every_byte();
    const Method methods[] = {{config::METHOD_DOS, false},
                              {config::METHOD_DOS, true},
                              {config::METHOD_MDA, false},
                              {config::METHOD_VGA, false},
                              {config::METHOD_VGA, true}};
    const std::function<void()> shows[] = {
        [&] { put_glyphs(data, DEST_SCREEN); },
        [&] { put_strings(false, {glyphs(data)}); },
        [&] { put_strings(true, {glyphs(data)}); },
    };
    for (const Method& m : methods) {
        for (std::size_t i = 0; i < std::size(shows); ++i) {
            SCOPED_TRACE(std::to_string(m.method) + (m.dos_prompts ? " with DOS prompts" : "") +
                         ", way " + std::to_string(i));
            testing_support::ScriptedConsole c(m.method);
            config::settings.dos_calls_for_prompts = m.dos_prompts;
            go_to(0, 2, DEST_SCREEN);
            c.term.clear_output();
            shows[i]();
            EXPECT_EQ(screen.cursor_offset / 2, 2 * 80 + 255);
            if (m.method == config::METHOD_DOS) {
                EXPECT_EQ(c.term.output(), glyphs_of(data));
            } else {
                std::string cells;
                for (int at = 0; at < 255; ++at)
                    cells += static_cast<char>(
                        testing_support::char_at((2 * 80 + at) % 80, (2 * 80 + at) / 80));
                EXPECT_EQ(cells, data);
            }
            EXPECT_EQ(screen.current_role, ROLE_NORMAL);
            config::settings.dos_calls_for_prompts = 0;
        }
    }
}

// The report stream takes data bytes as they stand.
TEST(ControlBytes, DataGoesToTheReportStreamAsItStands) {
    testing_support::ScriptedConsole c;
    static std::string written;
    written.clear();
    report_stream.write = [](std::string_view bytes) { written.append(bytes); };
    put_glyphs(std::string("a\x0b\x0c\x09\r\x9b", 6), DEST_REPORT);
    EXPECT_EQ(written, std::string("a\x0b\x0c\x09\r\x9b", 6));
}

// The program's own sequences still go out as they stand under the DOS method.
TEST(ControlBytes, OwnSequencesStay) {
    testing_support::ScriptedConsole c(config::METHOD_DOS);
    go_to(4, 2, DEST_SCREEN);
    clear_eol(DEST_SCREEN);
    EXPECT_NE(c.term.output().find("\033[3;5H\033[K"), std::string::npos) << c.term.output();
}

}  // namespace
}  // namespace console
