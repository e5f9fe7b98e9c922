/*
 * Loads a printer definition file into the program-wide printer_definition and sends its byte
 * strings to the printer. read_printer_definition asks for the file name, opens the file and hands
 * it to parse_printer_definition, which reads two names and then one value for each row of
 * DEFINITION_FIELDS, through ValueScanner. The parser stores values as it goes, so the loaded
 * flag, set only after a complete read, decides whether the definition may be used without asking
 * again.
 */
#include "report/printer_definition.h"

#include <cctype>
#include <memory>

#include "common/file_names.h"
#include "common/line_io.h"
#include "common/program_state.h"
#include "common/text.h"
#include "config/settings.h"
#include "console/line_editor.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "indexing/directory_walk.h"
#include "console/drive_ready.h"
#include "platform/dos.h"
#include "platform/drive_files.h"
#include "output/output.h"
#include "platform/memory.h"

namespace report {

using output::out_text;
using output::write_raw;

PrinterDefinition printer_definition;
// Unloaded, the next read proposes its file name afresh.
const common::StateReset reset_printer_definition{[] { printer_definition = PrinterDefinition{}; }};

using P = PrinterDefinition;
// The rows stand in the order of the file, since the parser matches values to fields by position
// alone. Each row names either a text member or a byte member and leaves the other null; the last
// number is the most bytes the value may have.
const DefinitionField DEFINITION_FIELDS[20] = {
    {"printer 1,2,... init", &P::columns_init, nullptr, 50},
    {"printer label init", &P::label_init, nullptr, 50},
    {"printer cover init", &P::cover_init, nullptr, 50},
    {"printer deinit", &P::deinit, nullptr, 50},
    {"label margin", nullptr, &P::label_margin, 1},
    {"label columns", nullptr, &P::label_columns, 1},
    {"label width", nullptr, &P::label_width, 1},
    {"label separation", nullptr, &P::label_separation, 1},
    {"label length", nullptr, &P::label_length, 1},
    {"label printable length", nullptr, &P::label_printable_length, 1},
    {"cover margin", nullptr, &P::cover_margin, 1},
    {"cover width", nullptr, &P::cover_width, 1},
    {"cover length", nullptr, &P::cover_length, 1},
    {"cover page advance", &P::cover_page_advance, nullptr, 70},
    {"box side", &P::box_side, nullptr, 70},
    {"box top", &P::box_top, nullptr, 70},
    {"box upper left", &P::box_upper_left, nullptr, 70},
    {"box upper right", &P::box_upper_right, nullptr, 70},
    {"box lower left", &P::box_lower_left, nullptr, 70},
    {"box lower right", &P::box_lower_right, nullptr, 70},
};

namespace {

// A line holds at most 254 characters; the rest of a longer one reads as the next line.
constexpr std::size_t LINE_LIMIT = 255;
constexpr int NAME_WIDTH = 60;

// One line of the file. A last line without its line feed still counts when it holds text,
// as editors that leave the final line open are common.
bool read_line(std::FILE* f, std::string& line, bool strip) {
    // A nonzero result with text in the line and no stream error is an unterminated last line; an
    // empty one is the end of the file.
    if (common::read_text_line(line, LINE_LIMIT, f, strip) == 0) return true;
    return !line.empty() && !std::ferror(f);
}

enum class Scan { OK, END_OF_FILE, TOO_LONG, BAD_TOKEN };

// Because these are skipped between tokens, a blank, comma or tab wanted in the value itself has
// to be written as \s, \c or \t.
bool separator(char c) {
    return c == ' ' || c == ',' || c == '\t';
}

// The cast matters for bytes above 127: where char is signed they are negative, which isalpha does
// not accept.
bool letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The byte of the escape \c; -1 for a letter that names no escape.
int escape_byte(char c) {
    switch (common::upper_ascii(c)) {
        case 'N': return 10;
        case 'R': return 13;
        case 'S': return 32;
        case 'T': return 9;
        case 'B': return 8;
        case 'C': return 44;
        case 'E': return 27;
        case 'F': return 12;
        default: return letter(c) ? -1 : static_cast<uint8_t>(c);
    }
}

// The 99 is above every base, so callers reject a character that is no digit with the same
// comparison they use for the range.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char u = common::upper_ascii(c);
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return 99;
}

// Reads one value into `value`, line by line while a line ends inside an escape. On a bad
// token `scanned` holds the line up to and including the offending character.
class ValueScanner {
  public:
    // Keeps references to the field and the value, so both must outlive the scanner.
    ValueScanner(std::FILE* f, bool strip, const DefinitionField& field, std::string& value)
        : f_(f), strip_(strip), field_(field), value_(value) {}

    // Turns tokens into bytes: numbers, escapes, and other characters as themselves. The line "27
    // E\n 0x1B", with \n typed as two characters, gives 27, 69, 10, 27. An empty line is a valid,
    // empty value.
    Scan run(std::string& scanned) {
        value_.clear();
        std::string line;
        if (!read_line(f_, line, strip_)) return Scan::END_OF_FILE;
        bool escape = false;
        for (;;) {
            std::size_t i = 0;
            while (i < line.size()) {
                const char c = line[i];
                // The line's length means no error, as an offending position is always smaller.
                std::size_t bad = line.size();
                Scan s = Scan::OK;
                if (escape) {
                    // Cleared before the character is looked at, so one backslash covers one
                    // character, even a digit or a separator.
                    escape = false;
                    const int b = escape_byte(c);
                    if (b < 0) bad = i;
                    else s = put(static_cast<uint8_t>(b));
                    ++i;
                } else if (separator(c)) {
                    ++i;
                } else if (c == '\\') {
                    escape = true;
                    ++i;
                } else if (c >= '0' && c <= '9') {
                    s = number(line, i, bad);
                } else {
                    s = put(static_cast<uint8_t>(c));
                    ++i;
                }
                if (bad < line.size()) {
                    scanned = line.substr(0, bad + 1);
                    return Scan::BAD_TOKEN;
                }
                if (s != Scan::OK) return s;
            }
            // A line ending in a backslash leaves the escape open, and the first character of the
            // next line completes it. Empty lines in between are passed over, but the end of the
            // file there is an error.
            if (!escape) return Scan::OK;
            if (!read_line(f_, line, strip_)) return Scan::END_OF_FILE;
        }
    }

  private:
    // A text field with a limit of 50 takes 50 bytes, and the next one makes it too long.
    Scan put(uint8_t b) {
        if (value_.size() < field_.limit) {
            value_ += static_cast<char>(b);
            return Scan::OK;
        }
        // A one-byte field takes its first token; the others are only checked.
        return field_.byte ? Scan::OK : Scan::TOO_LONG;
    }

    // A number from line[i]; `bad` is set to the offending position when it is malformed.
    Scan number(const std::string& line, std::size_t& i, std::size_t& bad) {
        // The prefix picks the base as in C: 10 is ten, 010 is eight and 0x10 is sixteen. A lone 0
        // counts as octal and gives a zero byte.
        unsigned base = 10;
        std::size_t j = i;
        if (line[j] == '0') {
            ++j;
            base = 8;
            if (j < line.size() && common::upper_ascii(line[j]) == 'X') {
                base = 16;
                ++j;
                if (j >= line.size() || digit_value(line[j]) >= 16) {
                    bad = j - 1;  // "0x" without digits
                    return Scan::OK;
                }
            }
        }
        unsigned v = 0;
        for (; j < line.size(); ++j) {
            const int d = digit_value(line[j]);
            // In a decimal or octal number the letters A to F end the digits here, and the letter
            // check after the loop then rejects them.
            if (d >= 16 || (base != 16 && d >= 10)) break;
            if (static_cast<unsigned>(d) >= base) {  // 8 or 9 in an octal number
                bad = j;
                return Scan::OK;
            }
            v = v * base + static_cast<unsigned>(d);
            // Checked after each digit, so the value never exceeds 255 * 16 + 15 and cannot
            // overflow however long the number is. 256 is refused at its 6.
            if (v > 255) {
                bad = j;
                return Scan::OK;
            }
        }
        // A letter may not touch a number: 27E is an error, while 27 E and 27\n are two tokens
        // each.
        if (j < line.size() && letter(line[j])) {
            bad = j;
            return Scan::OK;
        }
        // Advances only on success; after an error the caller stops and needs the bad position
        // alone.
        i = j;
        return put(static_cast<uint8_t>(v));
    }

    std::FILE* f_;
    bool strip_;
    const DefinitionField& field_;
    std::string& value_;
};

// Works on a copy of the result so far, so named survives and the caller can still show the
// printer's name.
DefinitionRead failed(DefinitionRead r, std::string problem) {
    r.status = 1;
    r.problem = std::move(problem);
    return r;
}

// The name proposed until a file has been read completely: DKLPRINT over the default name.
std::string proposed_name() {
    return common::merge_file_name(platform::get_env("DKLPRINT").value_or(""), "DKLPRINT.DEF");
}

// 0 with the name to read, 1 after Esc.
int ask_name(std::string& name) {
    const bool via_dos = config::settings.dos_calls_for_prompts != 0;
    // Each round prints the prompt and edits the name; Tab opens the picker, whose choice is then
    // offered for editing in the next round. Another ending key accepts the name.
    for (;;) {
        console::put_strings(via_dos, {"Enter/edit printer configuration file name",
                                       console::file_picker ? ", TAB popup" : "", ":\n"});
        const uint16_t key = console::edit_line(
            console::FILE_NAME_CAPACITY, NAME_WIDTH, -1, 0, name,
            console::EDIT_MACROS | console::EDIT_UPPER | console::EDIT_SWALLOW |
                (console::file_picker ? console::EDIT_TAB_ENDS : 0));
        if (console::edit_escaped) return 1;
        if (key != console::KEY_TAB || !console::file_picker) break;
        console::file_picker(name, console::FILE_NAME_CAPACITY);
        if (console::edit_escaped) return 1;
        console::clear_screen(console::DEST_SCREEN);
    }
    common::trim_blanks(name);
    return 0;
}

}  // namespace

// Writes straight into def, so a failure leaves the earlier fields new and the later ones as they
// were. High-bit stripping applies to the field values, not to the two names.
DefinitionRead parse_printer_definition(std::FILE* f, PrinterDefinition& def, bool strip) {
    DefinitionRead r;
    std::string line;
    for (;;) {
        if (!read_line(f, line, false))
            return failed(r, "Unable to find string ---- marking end of comments");
        // Everything before this marker is free comment text and is skipped.
        if (line.starts_with("----")) break;
    }
    // The first read passes over a line whose text is not checked, and the second gets the value.
    // The label id and the fields below follow the same two-line pattern.
    if (!read_line(f, line, false) || !read_line(f, line, false))
        return failed(r, "Error reading printer name field");
    def.printer_name = line;
    r.named = true;
    if (!read_line(f, line, false) || !read_line(f, line, false))
        return failed(r, "Error reading label id field");
    if (!platform::memory_for(line.size() + 1))
        return failed(r, "Out of memory reading printer configuration");
    def.label_id = line;

    for (const DefinitionField& field : DEFINITION_FIELDS) {
        const std::string name(field.name);
        std::string value;
        std::string scanned;
        Scan s = read_line(f, line, false) ? Scan::OK : Scan::END_OF_FILE;
        if (s == Scan::OK) s = ValueScanner(f, strip, field, value).run(scanned);
        // Stored before the status is looked at, so a failed field keeps the bytes scanned up to
        // the error. An empty value sets a byte field to 0.
        if (field.text) def.*field.text = value;
        else def.*field.byte = value.empty() ? 0 : static_cast<uint8_t>(value[0]);
        switch (s) {
            case Scan::OK: break;
            case Scan::END_OF_FILE:
                return failed(r, "Error reading " + name + " field from printer config file");
            case Scan::TOO_LONG:
                return failed(r, "Field " + name + " in printer configuration file is too long");
            case Scan::BAD_TOKEN:
                return failed(r, scanned + "\nError interpreting " + name +
                                     " field from printer config file" +
                                     "\nError detected after scanning characters shown above");
        }
    }
    return r;
}

int read_printer_definition(bool force) {
    // Kept between calls, so a forced read while a definition is loaded proposes the name used
    // last.
    static std::string name;
    if (printer_definition.loaded && !force) return 0;
    if (!printer_definition.loaded) name = proposed_name();
    if (ask_name(name) != 0) return 1;
    if (console::Readychk(name) != 0) return 1;
    // Nothing has been changed up to here: after Esc, a drive that is not ready or a missing file,
    // a definition loaded earlier stays in use.
    const platform::ReadStream f = platform::open_named_file(name);
    if (!f) {
        console::hit_any_key("File " + name + " not found", console::HIT_NO_WAIT);
        return 1;
    }
    const DefinitionRead r =
        parse_printer_definition(f.get(), printer_definition, config::settings.strip_high_bit);
    // Comes before the status check, so the name also appears when a later field turns out to be
    // bad.
    if (r.named)
        console::put_strings(config::settings.dos_calls_for_prompts != 0,
                             {"Configured for ", printer_definition.printer_name, "\n"});
    if (r.status != 0) {
        // Part old, part new: no longer the definitions of any one file, so the next
        // printout asks for a file again.
        printer_definition.loaded = false;
        console::hit_any_key(r.problem, console::HIT_NO_WAIT);
        return 1;
    }
    printer_definition.loaded = true;
    return 0;
}

// Sends a definition's bytes to the given destination. Only the report stream takes them in one
// piece, as text for PostScript and raw otherwise; elsewhere they go out singly, cast so that
// bytes above 127 do not become negative.
void write_byte_string(std::string_view bytes, int dest) {
    if (dest != console::DEST_REPORT) {
        for (char c : bytes) console::put_char(static_cast<uint8_t>(c), dest);
        return;
    }
    if (output::state.postscript)
        out_text(bytes);
    else
        write_raw(bytes);
}

}  // namespace report
