// Text lines of the database, configuration and other text files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace common {

// Reads one line into `out` (replacing its contents). Reading stops at a line feed, which
// is not kept, or once `limit` characters have been read: the last of them gives way to
// the end of the text, so at most `limit` - 1 are kept and the rest of the line stays in
// the stream for the next read. A carriage return directly before the line feed is part
// of the line end, so files with DOS line ends read the same as host ones. With
// `strip_high_bit` bit 7 of every kept character is cleared (line ends are recognised on
// the bytes as read). Returns 0, or 1 when the stream ends or fails before a line feed
// (`out` then holds what was read) or when `limit` is 0.
int read_text_line(std::string& out, std::size_t limit, std::FILE* stream, bool strip_high_bit);

// Reads one piece of a text line, as C's fgets does on a DOS text-mode stream: characters
// up to and including a line feed, but at most `limit` - 1 of them, so that a longer line
// comes in several pieces and nothing is lost between them. A carriage return directly
// before a line feed reads as that line feed alone. Returns 0, or 1 when the stream ended
// (or failed) before anything was read.
int read_line_piece(std::string& out, std::size_t limit, std::FILE* stream);

// Writes the text and one line feed. Returns 0, or 1 when a write fails. Buffered data
// may fail only later, at flush or close, which the caller must check too.
int write_line(std::string_view text, std::FILE* stream);

}  // namespace common
