// The printer definitions that disk labels, disk covers and multi-column listings need and
// the configuration menus do not hold: control strings sent around those printouts, the label
// and cover geometry and the frame drawn around covers. They come from a text file the user
// edits (DKLPRINT.DEF unless DKLPRINT says otherwise).
//
// The file: free comment lines up to one starting with "----"; then a title line and the
// printer name, a title line and the label id; then for each of the 20 fields of
// DEFINITION_FIELDS a title line and the value. A value is a list of tokens separated by
// blanks and commas: decimal numbers (first digit 1-9), 0x hexadecimal and 0 octal numbers
// (each at most 255), the escapes \N \R \S \T \B \C \E \F (10, 13, 32, 9, 8, 44, 27, 12, any
// case), \\ and a backslash before a digit (that digit as a character); any other character
// stands for itself. A value line ending in a backslash continues on the next line, whose
// first character completes the escape.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace report {

struct PrinterDefinition {
    bool loaded = false;  // a file has been read completely
    std::string printer_name;
    std::string label_id;  // printed at the foot of every label; empty for none

    std::string columns_init;  // before a multi-column listing
    std::string label_init;
    std::string cover_init;
    std::string deinit;  // after labels, covers and multi-column listings
    uint8_t label_margin = 0;
    uint8_t label_columns = 0;
    uint8_t label_width = 0;
    uint8_t label_separation = 0;
    uint8_t label_length = 0;            // lines from one row of labels to the next
    uint8_t label_printable_length = 0;  // lines printed on each label
    uint8_t cover_margin = 0;
    uint8_t cover_width = 0;
    uint8_t cover_length = 0;
    std::string cover_page_advance;  // after each cover
    std::string box_side;
    std::string box_top;
    std::string box_upper_left;
    std::string box_upper_right;
    std::string box_lower_left;
    std::string box_lower_right;
};

// The one instance. Nothing is defined until a file has been read.
extern PrinterDefinition printer_definition;

// One value field of the file, in file order: its name as the messages give it, and either a
// byte string with its length limit or a one-byte field (of which only the first token
// counts).
struct DefinitionField {
    std::string_view name;
    std::string PrinterDefinition::*text;
    uint8_t PrinterDefinition::*byte;
    std::size_t limit;
};
extern const DefinitionField DEFINITION_FIELDS[20];

struct DefinitionRead {
    int status = 0;         // 0 read completely, 1 failed
    bool named = false;     // the printer name was read ("Configured for" is due)
    std::string problem;    // the message for the user when it failed
};

// Reads an open definition file into `def`. The fields read before a failure keep their new
// values; the loaded flag is left to the caller. With `strip_high_bit` bit 7 of every value
// character is cleared.
DefinitionRead parse_printer_definition(std::FILE* file, PrinterDefinition& def,
                                        bool strip_high_bit);

// Asks for the file name (Tab opens the file picker) and reads the file. With `force` off it
// returns 0 at once when definitions are loaded already. 0 when loaded, 1 otherwise (the
// messages have been shown).
int read_printer_definition(bool force);

// The bytes of a control string of the definition to the report stream (dest 0; through the
// PostScript encoder on a PostScript stream, unchanged otherwise) or to the screen.
void write_byte_string(std::string_view bytes, int dest);

}  // namespace report
