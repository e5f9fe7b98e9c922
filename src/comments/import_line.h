// The columns of a comment-import list and what one line of it says: the file name and
// extension, the comment text and the category text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace comments {

// Column positions are 0-based; NO_COLUMN for a field that is not in the list.
constexpr std::size_t NO_COLUMN = static_cast<std::size_t>(-1);
// A field that runs to the end of the line.
constexpr std::size_t LINE_END = 9999;

struct ImportLayout {
    bool fn_ext = false;  // "NAME.EXT" in one column, else name and extension columns apart
    std::size_t name_column = 0;
    std::size_t ext_column = 0;
    std::size_t comment_column = NO_COLUMN;
    std::size_t category_column = NO_COLUMN;
    std::size_t comment_end = LINE_END;  // one past the field's last column
    std::size_t category_end = LINE_END;
    std::size_t shortest_line = 999;  // shorter lines are not looked at
};

// The layout from the columns as the user typed them (1-based; 0 for no comment or category
// column; anything below 1 for the name or extension column counts as 1). A field ends
// before the nearer of the other text field's and the file name's columns to its right.
ImportLayout make_layout(bool fn_ext, long name, long ext, long comment, long category);

struct ImportLine {
    std::string name;  // at most 8 characters, upper case
    std::string ext;   // at most 3, upper case
    std::string comment;
    std::string category;
};

// Reads one line (line end removed) by the layout, the texts cut to the given lengths.
// False when the line is too short to be looked at.
bool parse_import_line(std::string_view line, const ImportLayout& layout,
                       std::size_t longest_comment, std::size_t longest_category,
                       ImportLine& out);

}  // namespace comments
