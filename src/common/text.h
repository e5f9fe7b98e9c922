// Bounded text helpers. Text is CP437 bytes held in std::string.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Appends the further texts to `text`, character by character, while its length stays at
// most `limit`; the last text that does not fit goes in only partly. A text already longer
// than `limit` is left as it is. With a text of blanks and the limit 11 it pads a volume
// name to its full field.
void append_bounded(std::string& text, std::size_t limit,
                    std::initializer_list<std::string_view> further);

// The pieces of a typed list such as "3, -5 1": split at commas and blanks, none empty.
std::vector<std::string> split_list(std::string_view text);

// Removes trailing blanks (spaces only) in place; returns the new length.
std::size_t trim_blanks(std::string& text);

}  // namespace common
