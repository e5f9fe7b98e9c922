// Where the texts of file records live: blocks of 1 MiB that the program owns, each text in a
// slot of its own addressed by a 32-bit reference, so that a record holds 4 bytes for a text
// instead of a pointer to a heap string of its own (at a million commented files that was
// about 80 bytes a text). A slot holds the text's length and its bytes, rounded up to 8
// bytes; a slot given back is kept on a list of its size and taken again by the next text of
// that size. Blocks never move, so the bytes of a text stay where they are while it lives.
// Once no text lives, the blocks go back to the system.
//
//   Slot:  length  u16, or u16 with bit 15 set and a second u16 (the high half): 17 bits
//                  and more, for texts of 32 KiB and longer
//          bytes   the text
//
// Texts longer than a quarter of a block get a block of their own, given back with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace catalog {

// 0 is no text.
using TextReference = uint32_t;

// A new slot holding `text`. Throws std::bad_alloc when no block can be had.
TextReference store_text(std::string_view text);
// The text of a live reference; its bytes stay put until the reference is given back.
std::string_view stored_text(TextReference reference);
// Gives the slot back for another text.
void release_text(TextReference reference);

// Bytes the blocks take from the system, for tests and measurements.
std::size_t text_store_bytes();

}  // namespace catalog
