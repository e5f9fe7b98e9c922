#include "setup/config_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "config/program.h"
#include "common/le_bytes.h"
#include "common/line_io.h"
#include "config/settings.h"
#include "console/drive_ready.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "platform/drive_files.h"
#include "platform/host_path.h"
#include "platform/regular_file.h"
#include "platform/safe_replace.h"
#include "common/file_spec.h"

namespace setup {

using namespace config;  // the settings these files read, write and edit

// Layout of the file. No carriage returns; a "line" is its characters and one line feed
// (0x0A); flag bytes are 'Y' 1, 'M' 2, anything else 0.
//
//   1  magic line      "DKLCONfig" LF; a reader compares the first 8 characters only
//   2  drive letters   3 bytes: first indexing drive, second indexing drive, labeling drive
//   3  macros          26 lines, A to Z, at most 22 characters each
//   4  flags           one byte per entry of flag_table (45), then NUL
//   5  extensions      one byte per extractor_table entry (17), then NUL
//   6  numbers         per entry of number_table (40): 'V' and the value as LE16; then NUL
//   7  colour table    15 x LE16: style, foreground, background, five each (30 bytes)
//   8  exception list  per entry a name line (<= 8) and an extension line (<= 3); then LF LF
//   9  strings         four lines: auto category (<= 25), start path (<= 66),
//                      selection list (<= 32), sort keys (<= 32)
//  10  sfx switches    3 bytes (ARJ, LZH, ZIP), then NUL; a reader may find the file end here
//
// The list groups (4, 5, 6, 10) end with NUL so that files written with shorter or longer
// tables still read: a short group leaves the rest of the table as it was, a long one is
// skipped to its NUL.

namespace {

constexpr std::string_view MAGIC = "DKLCONfig";
constexpr std::size_t MAGIC_COMPARED = 8;
// Read limits: the characters of the field and its line feed.
constexpr std::size_t MAGIC_LIMIT = 10;
constexpr std::size_t MACRO_LIMIT = console::MACRO_LENGTH + 1;
constexpr std::size_t SPEC_NAME_LIMIT = common::SPEC_NAME_LENGTH + 1;
constexpr std::size_t SPEC_EXT_LIMIT = common::SPEC_EXT_LENGTH + 1;
constexpr std::size_t STRING_LIMITS[4] = {AUTO_CATEGORY_LENGTH + 1, START_PATH_LENGTH + 1,
                                          SELECTION_LIST_LENGTH + 1, SORT_KEYS_LENGTH + 1};
constexpr int FLAG_COUNT = 45;
constexpr int NUMBER_COUNT = 40;
constexpr int COLOUR_COUNT = 15;
constexpr char NUMBER_MARKER = 'V';
constexpr char GROUP_END = '\0';

std::array<uint16_t*, FLAG_COUNT> flag_table(Settings& s) {
    return {
        &s.show_archive_name,           // 0
        &s.auto_category,               // 1
        &s.auto_comment,                // 2
        &s.show_category,               // 3
        &s.change_dos_prompt,           // 4
        &s.comments_before_categories,  // 5
        &s.show_comment,                // 6
        &s.integrity_check,             // 7
        &s.show_date,                   // 8
        &s.dummy_entries_subdir_tree,   // 9
        &s.duplicate_flag,              // 10
        &s.extract_archive_comments,    // 11
        &s.ibm_function_keys,           // 12
        &s.inverted_page_keys,          // 13
        &s.make_id_entries,             // 14
        &s.create_bak_files,            // 15
        &s.comment_on_new_line,         // 16
        &s.pause_at_page_breaks,        // 17
        &s.ask_before_extracting,       // 18
        &s.ask_before_replacing,        // 19
        &s.show_seconds,                // 20
        &s.alarm_disabled,              // 21: "Enable Alarm sound", stored inverted
        &s.show_size,                   // 22
        &s.suppress_snow,               // 23
        &s.strip_high_bit,              // 24
        &s.show_subdirectory,           // 25
        &s.show_time,                   // 26
        &s.reserved_flag,               // 27
        &s.use_form_feeds,              // 28
        &s.use_mouse,                   // 29
        &s.raw_mode_output,             // 30
        &s.use_color,                   // 31
        &s.show_volume,                 // 32
        &s.index_hidden_files,          // 33
        &s.bios_keyboard,               // 34
        &s.bios_screen_size,            // 35
        &s.ignore_backed_up_files,      // 36
        &s.manual_menu_cursor,          // 37
        &s.dos_calls_for_prompts,       // 38
        &s.landscape_output,            // 39
        &s.disk_output_postscript,      // 40
        &s.use_postscript,              // 41
        &s.extract_description_files,   // 42
        &s.ignore_archive_extension,    // 43
        &s.stable_sorts,                // 44
    };
}

// Numbers 16-18 are the video segment and screen size in use, not settings: the writer
// passes the screen's values, the reader lets the size land in the settings (they take
// effect when the screen method is applied) and the segment in a scratch word, since applying
// the method sets it anyway.
// The three size limits as the file holds them, disks, files, subdirectories: the low 16 bits
// in numbers 11-13, where the DOS program reads its limits, the high 16 bits in the reserved
// numbers 24-26, which it keeps without reading. A limit within 16 bits is stored as it
// always was.
struct LimitWords {
    uint16_t low[3] = {};
    uint16_t high[3] = {};

    explicit LimitWords(const Settings& s) {
        const uint32_t limits[3] = {s.max_disks_setting, s.max_files_setting,
                                    s.max_subdirs_setting};
        for (int k = 0; k < 3; ++k) {
            low[k] = static_cast<uint16_t>(limits[k] & 0xFFFF);
            high[k] = static_cast<uint16_t>(limits[k] >> 16);
        }
    }
    void store(Settings& s) const {
        uint32_t* limits[3] = {&s.max_disks_setting, &s.max_files_setting, &s.max_subdirs_setting};
        for (int k = 0; k < 3; ++k) *limits[k] = uint32_t{high[k]} << 16 | low[k];
    }
};

std::array<uint16_t*, NUMBER_COUNT> number_table(Settings& s, LimitWords& limits,
                                                 uint16_t& video_segment, uint16_t& rows,
                                                 uint16_t& columns) {
    return {
        &s.archive_field_width,          // 0
        &s.archive_delimiter,            // 1
        &s.bottom_margin,                // 2
        &s.comment_delimiter,            // 3
        &s.comment_field_width,          // 4
        &s.screen_method_setting,        // 5
        &s.file_name_style,              // 6
        &s.blank_lines_after_headers,    // 7
        &s.blank_lines_between_headers,  // 8
        &s.left_margin,                  // 9
        &s.paper_length,                 // 10
        &limits.low[0],                  // 11
        &limits.low[1],                  // 12
        &limits.low[2],                  // 13
        &s.mouse_sensitivity,            // 14
        &s.paper_width,                  // 15
        &video_segment,                  // 16
        &rows,                           // 17
        &columns,                        // 18
        &s.subdir_field_width,           // 19
        &s.top_margin,                   // 20
        &s.date_style,                   // 21
        &s.bios_ax,                      // 22
        &s.bios_exit_ax,                 // 23
        &limits.high[0],                 // 24
        &limits.high[1],                 // 25
        &limits.high[2],                 // 26
        &s.reserved_numbers[3],          // 27
        &s.reserved_numbers[4],          // 28
        &s.reserved_numbers[5],          // 29
        &s.bios_bx,                      // 30
        &s.bios_exit_bx,                 // 31
        &s.printer_port,                 // 32
        &s.max_wrapped_lines,            // 33
        &s.wrap_indent,                  // 34
        &s.longest_category,             // 35
        &s.longest_comment,              // 36
        &s.extra_line_spacing_points,    // 37
        &s.font_size_points,             // 38
        &s.thousands_separator,          // 39
    };
}

std::array<uint16_t*, EXTRACTOR_COUNT> extractor_table(Settings& s) {
    std::array<uint16_t*, EXTRACTOR_COUNT> slots{};
    for (int i = 0; i < EXTRACTOR_COUNT; ++i) slots[i] = &s.extractor_enabled[i];
    return slots;
}

std::array<uint16_t*, COLOUR_COUNT> colour_table(Settings& s) {
    std::array<uint16_t*, COLOUR_COUNT> slots{};
    for (int i = 0; i < 5; ++i) {
        slots[i] = &s.style[i];
        slots[5 + i] = &s.foreground[i];
        slots[10 + i] = &s.background[i];
    }
    return slots;
}

std::array<DriveStrings*, 3> drive_table(Settings& s) {
    return {&s.first_index_drive, &s.second_index_drive, &s.labeling_drive};
}

std::array<std::string*, 4> string_table(Settings& s) {
    return {&s.auto_category_string, &s.index_start_path, &s.selection_list, &s.sort_keys};
}

uint16_t flag_value(int byte) {
    return byte == 'Y' ? 1 : byte == 'M' ? 2 : 0;
}

char flag_byte(uint16_t value) {
    return value == 1 ? 'Y' : value == 2 ? 'M' : 'N';
}

bool via_dos() {
    return settings.dos_calls_for_prompts != 0;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Each reader returns 0, or 1 at the end of the file or a read error.

int read_byte(std::FILE* f, int& c) {
    c = std::getc(f);
    return c == EOF ? 1 : 0;
}

// A line needs its line feed within the limit; a line cut by the end of the file is damage.
int read_line(std::FILE* f, std::string& out, std::size_t limit) {
    return common::read_text_line(out, limit, f, false);
}

void set_drive_letter(std::string& text, char letter) {
    if (text.empty())
        text.assign(1, letter);
    else
        text[0] = letter;
}

// Flag-style group: one byte per slot until NUL, the rest skipped to the NUL.
int read_switches(std::FILE* f, std::span<uint16_t* const> slots) {
    int c = 0;
    for (uint16_t* slot : slots) {
        if (read_byte(f, c)) return 1;
        if (c == GROUP_END) return 0;
        *slot = flag_value(c);
    }
    do {
        if (read_byte(f, c)) return 1;
    } while (c != GROUP_END);
    return 0;
}

// Mend: the word is read as two bytes, so a stored 0xFFFF is the value 65535; the DOS word
// reader returned it as its end-of-file mark and the whole read failed.
int read_word(std::FILE* f, uint16_t& value) {
    int lo = 0, hi = 0;
    if (read_byte(f, lo) || read_byte(f, hi)) return 1;
    value = static_cast<uint16_t>(lo | (hi << 8));
    return 0;
}

// Records of a marker byte and a word until a NUL marker; records past the table skipped.
int read_numbers(std::FILE* f, std::span<uint16_t* const> slots) {
    int marker = 0;
    uint16_t skipped = 0;
    for (uint16_t* slot : slots) {
        if (read_byte(f, marker)) return 1;
        if (marker == GROUP_END) return 0;
        if (read_word(f, *slot)) return 1;
    }
    for (;;) {
        if (read_byte(f, marker)) return 1;
        if (marker == GROUP_END) return 0;
        if (read_word(f, skipped)) return 1;
    }
}

int read_colours(std::FILE* f, Settings& s) {
    uint8_t bytes[COLOUR_COUNT * 2];
    if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes) return 1;
    auto slots = colour_table(s);
    for (int i = 0; i < COLOUR_COUNT; ++i) *slots[i] = common::le16(bytes + 2 * i);
    return 0;
}

// Optional last group: a file may end before it or within it.
void read_sfx_switches(std::FILE* f, Settings& s) {
    int c = 0;
    for (uint16_t& sfx : s.sfx_enabled) {
        if (read_byte(f, c) || c == GROUP_END) return;
        sfx = flag_value(c);
    }
    while (!read_byte(f, c) && c != GROUP_END) {
    }
}

enum ReadResult { READ_OK = 0, READ_DAMAGED, READ_OUT_OF_MEMORY };

// Steps through the groups, replacing settings as it goes.
ReadResult read_groups(std::FILE* f) {
    Settings& s = settings;
    std::string line;
    if (read_line(f, line, MAGIC_LIMIT) ||
        line.compare(0, MAGIC_COMPARED, MAGIC, 0, MAGIC_COMPARED) != 0) {
        return READ_DAMAGED;
    }

    for (DriveStrings* drive : drive_table(s)) {
        int c = 0;
        if (read_byte(f, c)) return READ_DAMAGED;
        set_drive_letter(drive->path, static_cast<char>(c));
        set_drive_letter(drive->file_spec, static_cast<char>(c));
    }

    for (std::string& macro : console::macros) {
        if (read_line(f, macro, MACRO_LIMIT)) return READ_DAMAGED;
    }

    if (read_switches(f, flag_table(s))) return READ_DAMAGED;
    console::set_console_mode(1);

    if (read_switches(f, extractor_table(s))) return READ_DAMAGED;

    uint16_t video_segment = 0;
    // Numbers the file lacks keep the values they had.
    LimitWords limits(s);
    if (read_numbers(f, number_table(s, limits, video_segment, s.screen_height, s.screen_width))) {
        return READ_DAMAGED;
    }
    limits.store(s);
    set_date_order();

    if (read_colours(f, s)) return READ_DAMAGED;
    console::apply_colors(1);
    console::set_role(console::ROLE_NORMAL);

    common::clear_spec_list(s.exception_list);
    std::string ext;
    for (;;) {
        if (read_line(f, line, SPEC_NAME_LIMIT) || read_line(f, ext, SPEC_EXT_LIMIT)) {
            return READ_DAMAGED;
        }
        if (line.empty() && ext.empty()) break;
        if (common::append_spec(s.exception_list, line, ext)) return READ_OUT_OF_MEMORY;
    }

    auto strings = string_table(s);
    for (int i = 0; i < 4; ++i) {
        if (read_line(f, *strings[i], STRING_LIMITS[i])) return READ_DAMAGED;
    }

    read_sfx_switches(f, s);
    return READ_OK;
}

std::string cut(std::string_view text, std::size_t capacity) {
    return std::string(text.substr(0, capacity));
}

// A reader takes a carriage return just before the line feed for part of a DOS line end. A
// text that ends in one gets one more, so that it reads back whole (a macro may end in Enter)
// and an exception entry "\r" is not read as the list's end, shifting the groups after it.
void append_line(std::string& out, std::string_view text) {
    out.append(text);
    if (!text.empty() && text.back() == '\r') out.push_back('\r');
    out.push_back('\n');
}

void append_word(std::string& out, uint16_t value) {
    uint8_t bytes[2];
    common::put_le16(bytes, value);
    out.push_back(static_cast<char>(bytes[0]));
    out.push_back(static_cast<char>(bytes[1]));
}

void append_switches(std::string& out, std::span<uint16_t* const> slots) {
    for (const uint16_t* slot : slots) out.push_back(flag_byte(*slot));
    out.push_back(GROUP_END);
}

// The whole file, groups 1 to 10. Texts are cut to their fields so that a longer value can
// never shift the groups after it.
std::string config_bytes() {
    Settings& s = settings;
    std::string out;
    append_line(out, MAGIC);
    for (const DriveStrings* drive : drive_table(s)) {
        // The drive strings are never empty (defaults, reader and menus replace only the
        // first letter); 'A' is their default drive.
        out.push_back(drive->path.empty() ? 'A' : drive->path[0]);
    }
    for (const std::string& macro : console::macros) {
        append_line(out, cut(macro, console::MACRO_LENGTH));
    }
    append_switches(out, flag_table(s));
    append_switches(out, extractor_table(s));

    uint16_t video_segment = console::screen.video_segment;
    uint16_t rows = console::screen.screen_height;
    uint16_t columns = console::screen.screen_width;
    LimitWords limits(s);
    for (const uint16_t* slot : number_table(s, limits, video_segment, rows, columns)) {
        out.push_back(NUMBER_MARKER);
        append_word(out, *slot);
    }
    out.push_back(GROUP_END);

    for (const uint16_t* slot : colour_table(s)) append_word(out, *slot);

    for (const common::FileSpec& spec : s.exception_list.entries) {
        // A deleted entry would write the list's end mark and lose the entries after it.
        if (spec.name[0] == '\0' && spec.ext[0] == '\0') continue;
        append_line(out, common::spec_name(spec));
        append_line(out, common::spec_ext(spec));
    }
    out.append("\n\n");

    auto strings = string_table(s);
    for (int i = 0; i < 4; ++i) append_line(out, cut(*strings[i], STRING_LIMITS[i] - 1));

    for (uint16_t sfx : s.sfx_enabled) out.push_back(flag_byte(sfx));
    out.push_back(GROUP_END);
    return out;
}

}  // namespace

int getconf(int ask) {
    std::string& name = config::program.config_name;
    console::screen.work_area_used = true;
    if (ask == 0) {
        console::ask_config_file_name(0, name);
        if (console::edit_escaped) return 1;
    }
    if (console::Readychk(name) != 0) return 1;
    File f(platform::open_named_file(name).release());
    if (!f) {
        console::hit_any_key("Configuration file " + name + " not found.\nConfiguration unchanged",
                             console::HIT_NO_BEEP);
        return 1;
    }
    switch (read_groups(f.get())) {
        case READ_OK:
            break;
        case READ_OUT_OF_MEMORY:
            console::hit_any_key("Out of memory in getconf", 0);
            return 1;
        case READ_DAMAGED:
            console::select_screen_method(console::screen.detected_method);
            console::clear_screen(console::DEST_SCREEN);
            console::hit_any_key("\nError reading configuration file " + name,
                                 console::HIT_NO_WAIT);
            console::hit_any_key("possibly created by a previous version of DISKLORE?",
                                 console::HIT_NO_BEEP);
            return 1;
    }
    f.reset();
    console::select_screen_method(settings.screen_method_setting);
    console::clear_screen(console::DEST_SCREEN);
    console::put_strings(via_dos(), {"Configuration initialized from file ", name, "\n"});
    return 0;
}

// True when a file is under the host name and does not start as a configuration file does.
bool holds_something_else(const std::string& host) {
    File f(platform::open_regular_file(host));
    if (!f) return platform::file_exists(host);
    char start[MAGIC_COMPARED] = {};
    const std::size_t got = std::fread(start, 1, sizeof start, f.get());
    return std::string_view(start, got) != MAGIC.substr(0, MAGIC_COMPARED);
}

int save_config() {
    std::string& name = config::program.config_name;
    console::ask_config_file_name(1, name);
    if (console::edit_escaped) return 1;
    if (console::reject_blank_in_name(name)) return 1;
    if (console::Readychk(name) != 0) return 1;
    // Mend: the file is written beside the target under a name of its own and renamed over
    // the target only once it is complete, so a failed save never leaves a half-written
    // file where a good one was. A file that is not a configuration file (the database, say)
    // is not replaced without a question.
    const std::string host = platform::host_path(name);
    if (holds_something_else(host) && !platform::is_special_file(host)) {
        console::put_strings(
            via_dos(), {"\n", name, " is not a configuration file, OK to overwrite it (Y/N)? "});
        if (!console::ask_yes_no(2)) {
            console::hit_any_key("Configuration info not saved", console::HIT_NO_BEEP);
            return 1;
        }
    }
    platform::ReplacementFile out;
    const int begun = platform::begin_replacement(out, host);
    if (begun != platform::REPLACED) {
        // A file on an image drive, or on a read-only file system, meets a write-protected disk.
        if (begun == platform::REPLACE_WRITE_PROTECTED || out.error == EROFS)
            console::hit_any_key("Can't write, check disk for write protection", 0);
        else
            console::hit_any_key("Unable to open " + name + ", configuration info not saved", 0);
        return 1;
    }
    const std::string bytes = config_bytes();
    const bool failed = std::fwrite(bytes.data(), 1, bytes.size(), out.stream) != bytes.size();
    if (failed || platform::commit_replacement(out) != platform::REPLACED) {
        platform::abandon_replacement(out);
        console::hit_any_key("Error writing configuration file", 0);
        return 1;
    }
    console::put_strings(via_dos(), {"\nConfiguration file ", name, " saved"});
    return 0;
}

}  // namespace setup
