// Multi-column printing: the one-line entries of the file listings side by side, several
// columns to a page, to save paper; and disk covers, the same page engine with one framed
// page per disk (sized by the printer definition) headed by the disk's capacity, date,
// counts and comment, its files in columns below.
#pragma once

namespace report {

enum ColumnKind : int {
    COLUMNS_COVERS = 2,
    COLUMNS_FILES = 3,       // selection and sort keys as the sorted file listing
    COLUMNS_UNBACKED = 4,    // as the not-backed-up listing
    COLUMNS_DUPLICATES = 5,  // as the duplicate listing
    COLUMNS_UNIQUE = 6,
};

struct ColumnGeometry {
    int width;  // of one column
    int total;  // of all columns with two blanks between neighbours
};

// The columns `count` of them make of `line_width`: each (line_width + 2) / count - 2 wide.
ColumnGeometry column_geometry(int line_width, int count);

// The command of `kind`: the column question, the output, the selection, the pages.
void print_columns(int kind);

// "MulTi-column dup/unique/no backup": asks which of the three and prints it.
void print_filtered_columns();

}  // namespace report
