/*
 * Wraps report text in a PostScript program whose current string stays open between calls. The
 * prolog ends by opening a string, encoded characters go inside it, each line end closes it, calls
 * a procedure and opens the next, and the trailer closes the last one. The prolog therefore has to
 * be written before the text and the trailer after it.
 */
#include "output/postscript.h"

#include <cstdio>

#include "config/settings.h"
#include "output/output.h"

namespace output {

namespace {

constexpr char END_OF_JOB = 4;

// Line procedures, one per line.
constexpr std::string_view PROCEDURES[] = {
    "/p",
    "{\t/y currentpoint exch pop def y pgtop lt",
    " {0.0 coffset sub 0 translate",
    " /temp coffset def",
    " /coffset noffset def",
    " /noffset temp def",
    " coffset 0 translate",
    " copypage erasepage newpath 0 pgtop moveto} if",
    "} def",
    "/n",
    "{ spacing 0 3 -1 roll ashow",
    " 0 linepitch rmoveto",
    " /y currentpoint exch pop def",
    " y 0 lt",
    " { p }",
    " { 0 y moveto } ifelse",
    "} def",
    "/r",
    "{ spacing 0 3 -1 roll ashow",
    " /y currentpoint exch pop def",
    " 0 y moveto",
    "} def",
    "/L { spacing 0 3 -1 roll ashow } def",
};

// The buffer holds 63 characters and snprintf cuts the rest; the longest format used here, the
// font line, stays under 50 with any int.
std::string number_line(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int line_pitch() {
    return config::settings.font_size_points + config::settings.extra_line_spacing_points;
}

std::string postscript_prolog() {
    std::string s;
    s += END_OF_JOB;
    s += '\n';
    for (std::string_view line : PROCEDURES) {
        s += line;
        s += '\n';
    }
    s += number_line("/Courier findfont %d scalefont setfont\n", config::settings.font_size_points);
    s += number_line("/linepitch -%d def\n", line_pitch());
    s += "/spacing 0 def\n/coffset 4 def\n/noffset 4 def\n";
    // The rotation has to come before pathbbox, which measures the printable area in the current
    // axes.
    if (config::settings.landscape_output) s += "90 rotate\n";
    // pathbbox leaves lower x, lower y, upper x and upper y, with the last on top, so they are
    // taken in reverse. linepitch is negative: an area 700 points high with a pitch of 12 puts the
    // first baseline at 688.
    s += "clippath pathbbox\n"
         "/pgtop exch def\n"
         "pop /y exch def y translate\n"
         "/pgtop pgtop y sub linepitch add def\n"
         "coffset 0 translate\n"
         "newpath 0 pgtop moveto\n(";
    return s;
}

std::string postscript_trailer() {
    // On an empty page x is 0 and y is pgtop, so y minus x is not below pgtop and no blank sheet
    // comes out.
    std::string s = ") L currentpoint exch sub pgtop lt {p} if\n";
    s += END_OF_JOB;
    return s;
}

void encode_char(uint8_t c, std::string& out) {
    switch (c) {
        case 1:
            out += ") n\n(";
            // A wrap indent of 3 and a left margin of 2 open the new string with five spaces.
            out.append(static_cast<size_t>(config::settings.wrap_indent + state.left_margin), ' ');
            return;
        case '\n': out += ") n\n("; return;
        case '\f': out += ") n p\n("; return;
        case '(':
        case ')':
        case '\\':
            out += '\\';
            out += static_cast<char>(c);
            return;
        default:
            out += c >= 32 && c <= 127 ? static_cast<char>(c) : '?';
            return;
    }
}

void write_prolog() { write_raw(postscript_prolog()); }

void write_trailer() { write_raw(postscript_trailer()); }

void write_box_string(std::string_view s) {
    if (!state.postscript) {
        write_raw(s);
        return;
    }
    // L ends the string without moving down, and grestore brings back the point that stroke
    // discards, so the text after the box continues on the same line.
    std::string text = number_line(") L\ngsave %d \n", line_pitch());
    for (char c : s) encode_char(static_cast<uint8_t>(c), text);
    text += " stroke grestore\n( ";
    write_raw(text);
}

}  // namespace output
