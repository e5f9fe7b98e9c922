// Program-wide user settings. Every setting is one field here; the configuration menus edit
// them in place, the configuration file saves and loads them, and the using code reads them
// directly. Fields are 16-bit where the configuration file stores them so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/file_spec.h"

namespace config {

// Indices into the colour table: the four text roles and the border.
enum ColourRole : int { ROLE_NORMAL = 0, ROLE_HIGHLIGHT, ROLE_STATUS, ROLE_SELECTOR, ROLE_BORDER };

// Screen writing methods, also the values of `screen_method_setting`.
enum ScreenMethod : uint16_t {
    METHOD_DOS = 0,
    METHOD_MDA,
    METHOD_CGA,
    METHOD_EGA,
    METHOD_VGA,
    METHOD_AUTO
};

// Capacities of the string settings (characters, without the NUL the files add).
constexpr std::size_t AUTO_CATEGORY_LENGTH = 25;
constexpr std::size_t START_PATH_LENGTH = 66;
constexpr std::size_t START_DIRECTORY_LENGTH = 54;  // what the menu edits after "A:"
constexpr std::size_t SELECTION_LIST_LENGTH = 32;
constexpr std::size_t SORT_KEYS_LENGTH = 32;

// Upper bounds the menus apply to numbers.
constexpr uint16_t LONGEST_COMMENT_MAX = 1023;
constexpr uint16_t LONGEST_CATEGORY_MAX = 64;
constexpr uint16_t MAX_WRAPPED_LINES_MAX = 20;
constexpr uint16_t WRAP_INDENT_MAX = 100;

// Defaults of the size limits when little memory is free at start-up.
constexpr uint16_t LOW_MEMORY_MAX_FILES = 1000;
constexpr uint16_t LOW_MEMORY_MAX_SUBDIRS = 200;
constexpr uint16_t LOW_MEMORY_MAX_DISKS = 100;

// Lengths of the choice lists. A choice index read from a configuration file is not
// range-tested, so every user of a choice setting (the menus included) reads it through
// choice_index, which counts an index outside the list as 0.
constexpr uint16_t PRINTER_PORT_CHOICES = 5;
constexpr uint16_t FILE_NAME_STYLE_CHOICES = 2;
constexpr uint16_t DATE_STYLE_CHOICES = 4;
constexpr uint16_t THOUSANDS_SEPARATOR_CHOICES = 4;
constexpr uint16_t DELIMITER_CHOICES = 4;
constexpr uint16_t SCREEN_METHOD_CHOICES = 6;

inline uint16_t choice_index(uint16_t value, uint16_t count) {
    return value < count ? value : 0;
}

// Positions in extractor_enabled: the order of extractor_table (A?? is multi-volume ARJ).
enum ExtractorSwitch : int {
    EXT_ARC = 0,
    EXT_ARK,
    EXT_LBR,
    EXT_LZH,
    EXT_LZS,
    EXT_PAK,
    EXT_PKA,
    EXT_ZIP,
    EXT_ZOO,
    EXT_ARJ_VOLUMES,
    EXT_GIF,
    EXT_SDN,
    EXT_BMP,
    EXT_PCX,
    EXT_TIF,
    EXT_HYP,
    EXT_JPG,
    EXTRACTOR_COUNT
};

// The archive formats beyond the DOS program, one bit each in reserved number 28
// (reserved_numbers[ARCHIVE_FORMATS_OFF]): a set bit turns the format off, so that 0, what a
// DOS-era configuration file holds there, has them all on.
constexpr std::size_t ARCHIVE_FORMATS_OFF = 4;
enum ArchiveFormatBit : uint16_t {
    FORMAT_TAR = 1 << 0,
    FORMAT_TAR_GZIP = 1 << 1,
    FORMAT_TAR_BZIP2 = 1 << 2,
    FORMAT_TAR_XZ = 1 << 3,
    FORMAT_7Z = 1 << 4,
    FORMAT_RAR = 1 << 5,
    FORMAT_CAB = 1 << 6,
};

// Positions in sfx_enabled: the order of sfx_table.
enum SfxSwitch : int { SFX_ARJ = 0, SFX_LZH, SFX_ZIP, SFX_COUNT };

enum DateField : uint8_t { DATE_MONTH = 0, DATE_DAY, DATE_YEAR };

// The start path and file spec of one drive setting.
struct DriveStrings {
    std::string path;
    std::string file_spec;

    bool operator==(const DriveStrings&) const = default;
};

struct Settings {
    // Screen and display.
    uint16_t screen_width = 80;
    uint16_t screen_height = 25;
    uint16_t use_color = 0;  // set by video detection
    uint16_t screen_method_setting = METHOD_AUTO;
    uint16_t method_from_environment = 0;  // DKLDISP chose the method
    uint16_t detected_video = METHOD_DOS;  // shown as "Video type found by auto-detect"
    uint16_t dos_calls_for_prompts = 0;    // screen-reader path
    uint16_t suppress_snow = 0;
    uint16_t raw_mode_output = 0;
    uint16_t bios_screen_size = 0;
    uint16_t bios_ax = 0;
    uint16_t bios_bx = 0;
    uint16_t bios_exit_ax = 0;
    uint16_t bios_exit_bx = 0;
    uint16_t alarm_disabled = 0;  // stored inverted: 0 means the alarm sounds

    // Colour table: style (0 none, 1 bold, 2 blink, 3 both), foreground and background
    // (ANSI colour order 0-7) of normal, highlight, status, selector and border.
    uint16_t style[5] = {0, 1, 0, 0, 0};
    uint16_t foreground[5] = {7, 7, 0, 0, 0};
    uint16_t background[5] = {0, 0, 7, 5, 0};

    // Keyboard and mouse.
    // Off unless a configuration file holds it: its table is for the two-column function keys
    // of early PC keyboards, and on one-row keyboards it made F5 do what F3 is labelled.
    uint16_t ibm_function_keys = 0;
    uint16_t bios_keyboard = 0;
    uint16_t inverted_page_keys = 0;
    uint16_t use_mouse = 0;
    uint16_t mouse_sensitivity = 50;
    uint16_t manual_menu_cursor = 0;

    // Listing format read by the screen layer (control code 1 indents by it).
    uint16_t wrap_indent = 0;
    uint16_t date_style = 0;           // 0 mm/dd/yy, 1 dd/mm/yy, 2 yy/mm/dd, 3 01-Jan-87
    uint16_t thousands_separator = 0;  // choice: 0 none, 1 comma, 2 period, 3 space

    // Database size limits, 32 bits wide: past 16384 the catalogue is the extended one. The
    // configuration file keeps each limit's low 16 bits where they always were and its high
    // 16 bits in a reserved number. allocate_catalog caps them and writes the cap back.
    uint32_t max_files_setting = 3000;
    uint32_t max_subdirs_setting = 600;
    uint32_t max_disks_setting = 300;

    // Text limits of comments and categories.
    uint16_t longest_comment = 64;   // at most LONGEST_COMMENT_MAX
    uint16_t longest_category = 64;  // at most LONGEST_CATEGORY_MAX

    // Printer page layout.
    uint16_t paper_width = 80;  // excluding the right margin
    uint16_t paper_length = 66;
    uint16_t left_margin = 0;
    uint16_t top_margin = 3;
    uint16_t bottom_margin = 8;
    uint16_t use_form_feeds = 1;
    uint16_t pause_at_page_breaks = 0;
    uint16_t printer_port = 0;  // choice: PRN, LPT1, LPT2, LPT3, EPT
    uint16_t use_postscript = 0;
    uint16_t disk_output_postscript = 0;
    uint16_t landscape_output = 0;
    uint16_t font_size_points = 10;
    uint16_t extra_line_spacing_points = 2;

    // Indexing. The drive of each pair is the first letter of both of its strings.
    DriveStrings first_index_drive{"A:\\", "A:\\*.*"};
    DriveStrings second_index_drive{"A:\\", "A:\\*.*"};
    DriveStrings labeling_drive{"A:\\", "A:\\*.*"};
    // Drive and directory; "Indexing sTarts from" edits what follows the two drive characters.
    std::string index_start_path = "A:";
    uint16_t make_id_entries = 1;
    uint16_t ask_before_replacing = 0;
    uint16_t auto_comment = 0;
    uint16_t auto_category = 0;
    std::string auto_category_string;
    uint16_t ask_before_extracting = 0;
    uint16_t extract_archive_comments = 0;
    uint16_t ignore_archive_extension = 0;   // when copying comments
    uint16_t extract_description_files = 0;  // 4DOS/NDOS DESCRIPT.ION
    uint16_t dummy_entries_subdir_tree = 0;
    uint16_t index_hidden_files = 0;
    uint16_t ignore_backed_up_files = 0;
    // The enable word of each extractor_table entry (ExtractorSwitch order): 0 NO, 1 YES, and
    // for the archive types with comments 2 "Only comments".
    uint16_t extractor_enabled[EXTRACTOR_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                   1, 1, 1, 1, 1, 1, 1, 1};
    uint16_t sfx_enabled[SFX_COUNT] = {0, 0, 0};  // SfxSwitch order; ARJ and ZIP three-way

    // Miscellaneous.
    uint16_t integrity_check = 0;  // self-check of the program file at start-up
    uint16_t create_bak_files = 1;
    uint16_t change_dos_prompt = 1;
    uint16_t strip_high_bit = 0;  // when viewing files

    // Listing fields and format.
    uint16_t duplicate_flag = 0;
    uint16_t show_size = 1;
    uint16_t show_date = 1;
    uint16_t show_time = 1;
    uint16_t show_seconds = 1;
    uint16_t show_volume = 1;
    uint16_t show_subdirectory = 1;
    uint16_t show_archive_name = 1;
    uint16_t show_comment = 1;
    uint16_t show_category = 1;
    uint16_t blank_lines_between_headers = 0;
    uint16_t blank_lines_after_headers = 0;
    uint16_t file_name_style = 0;     // choice: "FN  EXT", "FN.EXT"
    uint16_t archive_delimiter = 0;   // choice: none, (...), <...>, [...]
    uint16_t comment_delimiter = 0;   // the same, around the first of comment/category
    uint16_t subdir_field_width = 0;  // field widths: 0 is variable width
    uint16_t archive_field_width = 0;
    uint16_t comment_field_width = 0;
    uint16_t comments_before_categories = 0;
    uint16_t comment_on_new_line = 0;
    uint16_t max_wrapped_lines = 2;  // at most MAX_WRAPPED_LINES_MAX

    // Selection and sorting.
    std::string selection_list;
    std::string sort_keys;
    uint16_t stable_sorts = 0;
    common::FileSpecList exception_list{{common::make_file_spec("COMMAND", "COM")}};

    // Kept in the configuration file for its layout. Numbers 24-26, the first three, carry the
    // size limits' high words instead (the file's reader and writer put them there), so these
    // three stay 0; the other additions keep their settings in some of the numbers (below).
    uint16_t reserved_flag = 0;
    uint16_t reserved_numbers[6] = {};

    // Derived from date_style by set_date_order: the fields of a numeric date in print order.
    DateField date_field_order[3] = {DATE_MONTH, DATE_DAY, DATE_YEAR};

    bool operator==(const Settings&) const = default;
};

// Reserved number 27: whether a file whose 8.3 name is an alias of a longer one (on a CD
// image or a host directory) takes the longer name as its comment when it has none. By
// default only names that are not DOS's own do, so that FAT disks catalogue as they always
// did; a value outside the list reads as the default.
enum LongNames : uint16_t {
    LONG_NAMES_NOT_ON_FAT = 0,
    LONG_NAMES_ALWAYS = 1,
    LONG_NAMES_NEVER = 2,
};
constexpr std::size_t LONG_NAMES_NUMBER = 27 - 24;  // its place in reserved_numbers

// The one instance; common::reset_program_state puts it back to the defaults.
extern Settings settings;

// Re-derives date_field_order from date_style; a style outside its list becomes 0 first.
void set_date_order();

// The defaults that start-up sets before reading the configuration file: the size limits by
// the free memory, the page size, the switches that default to YES, the date style, the
// exception list and the drive strings. The other settings keep their values.
void set_default_settings(long free_memory_bytes);

}  // namespace config
