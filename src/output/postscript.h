// Reports for a PostScript printer: the text goes out as a small PostScript program instead
// of plain lines. A prolog defines the line and page procedures and sets a fixed-pitch font;
// every printed line is then a string shown by those procedures; a trailer ejects the last
// page. Listings keep their layout; only the stream writer changes (state.h).
//
// Procedures of the prolog: n shows the current string, moves down one line pitch and, below
// the bottom of the page, calls p; p, when anything was printed on the page, shifts the
// horizontal offset, copies and erases the page and moves to its top; L shows the string
// without moving; r shows it and returns to the left edge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace output {

// The line pitch in points: "Font Size (points)" plus "Extra line spacing (points)".
int line_pitch();

// The prolog for the current settings (font size, line pitch, "Landscape output"). It ends
// with the open parenthesis of the first text string.
std::string postscript_prolog();

// The trailer: shows the last string, ejects the page unless it is empty, ends the job.
std::string postscript_trailer();

// Appends the PostScript form of one character of report text to `out`: the wrapped-line mark
// (code 1) and new line end the string and move down (the mark then indents), form feed
// also ejects the page, the string delimiters and the backslash are escaped, other printable
// ASCII stands as it is and everything else becomes "?".
void encode_char(uint8_t c, std::string& out);

// Write to the open report stream (state.h).
void write_prolog();
void write_trailer();

// A box string of the printer definition. On a PostScript stream it is a path fragment that
// finds the line pitch on the operand stack: the current string is ended and the fragment is
// stroked between gsave and grestore. On other streams its bytes go out unchanged.
void write_box_string(std::string_view s);

}  // namespace output
