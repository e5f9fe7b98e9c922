#include "setup/config_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/dos.h"
#include "common/file_spec.h"
#include "testing/fat_images.h"
#include "testing/replace_faults.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace setup {

using namespace config;  // the settings these files read, write and edit
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string word(uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string number_group(const std::vector<uint16_t>& values) {
    std::string out;
    for (uint16_t v : values) out += 'V' + word(v);
    return out + '\0';
}

// The default numbers in table order; 16-18 are the VGA segment and the 80 x 25 screen in use.
std::vector<uint16_t> default_numbers() {
    return {
        0,  0,      8,    0,   0,   // 0-4: archive width, archive delimiter, bottom margin, ...
        5,  0,      0,    0,   0,   // 5-9: method AUTO, name style, blank lines x 2, left margin
        66, 300,    3000, 600, 50,  // 10-14: paper length, disks, files, subdirs, mouse
        80, 0xB800, 25,   80,  0,   // 15-19: paper width, segment, rows, columns, subdir width
        3,  0,      0,    0,   0,   // 20-24: top margin, date style, AX, exit AX, reserved
        0,  0,      0,    0,   0,   // 25-29: reserved
        0,  0,      0,    2,   0,   // 30-34: BX, exit BX, printer port, wrapped lines, indent
        64, 64,     2,    10,  0,   // 35-39: category, comment, line spacing, font, thousands
    };
}

// A file group by group, as the layout gives it for the default settings.
struct Groups {
    std::string magic = "DKLCONfig\n";
    std::string drives = "AAA";
    std::string macros = std::string(26, '\n');
    std::string flags =
        "YNNYYNYNYN"  // 0-9: archive name .. DummY
        "NNNNYYNNNN"  // 10-19: DuPlicate .. Ask Before replacing (IBM keys off)
        "YNYNNYYNYN"  // 20-29: SEconds, alarm (inverted) .. Use Mouse
        "NNYNNNNNNN"  // 30-39: Raw mode, color, Volume .. Landscape
        "NNNNN\0"s;   // 40-44: Disk postscript .. STable sorts
    std::string extensions = std::string(17, 'Y') + '\0';
    std::string numbers = number_group(default_numbers());
    std::string colours = word(0) + word(1) + word(0) + word(0) + word(0) +  // style
                          word(7) + word(7) + word(0) + word(0) + word(0) +  // foreground
                          word(0) + word(0) + word(7) + word(5) + word(0);   // background
    std::string exceptions = "COMMAND\nCOM\n\n\n";
    std::string strings = "\nA:\n\n\n";  // category, start path, selection list, sort keys
    std::string sfx = "NNN\0"s;

    std::string bytes() const {
        return magic + drives + macros + flags + extensions + numbers + colours + exceptions +
               strings + sfx;
    }
};

std::string hit_key(const std::string& message) {
    return message + " - hit any key";
}

// Each test works in a fresh directory of its own with the relative name DISKLORE.CNF, so
// that the messages quoting the name fit one screen row.
class ConfigFile : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.screen_method_setting = METHOD_AUTO;
        saved_program = config::program;
        saved_device_info = platform::dos.console_device_info;
        saved_cwd = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "dklcfgXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::current_path(dir);
        config::program.config_name = NAME;
    }
    void TearDown() override {
        fs::current_path(saved_cwd);
        fs::remove_all(dir);
        config::program = saved_program;
        platform::dos.console_device_info = saved_device_info;
    }

    std::string save() {
        c.term.keys("<Enter>");
        EXPECT_EQ(save_config(), 0);
        return file_bytes(NAME);
    }
    // Forgets every setting and macro and reads the saved file: true when it read.
    bool read_back() {
        settings = Settings{};
        for (auto& m : console::macros) m.clear();
        return getconf(1) == 0;
    }
    int load(const std::string& bytes) {
        write_bytes(NAME, bytes);
        return getconf(1);
    }
    std::vector<std::string> files_here() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        return names;
    }

    static constexpr const char* NAME = "DISKLORE.CNF";
    ScriptedConsole c;
    fs::path dir;
    fs::path saved_cwd;
    config::ProgramState saved_program;
    uint16_t saved_device_info = 0;
};

TEST_F(ConfigFile, DefaultsAreWrittenAsTheLayoutGives) {
    EXPECT_EQ(save(), Groups{}.bytes());
    EXPECT_EQ(screen_row(3), "Configuration file DISKLORE.CNF saved");
    EXPECT_EQ(files_here(), std::vector<std::string>{NAME});
}

// F2-F9 do what the screens label them unless a configuration file asks for the IBM
// layout's table; a new file holds 'N' for it, one holding 'Y' keeps it.
TEST_F(ConfigFile, FunctionKeysAreAsLabelledUnlessTheFileHoldsTheIbmLayout) {
    set_default_settings(8L * 1024 * 1024);
    EXPECT_EQ(save().substr(Groups{}.magic.size() + 3 + 26, 13), "YNNYYNYNYNNNN");
    c.term.keys("<F5><F4><F8><F9>");
    for (uint16_t key : {console::KEY_F5, console::KEY_F4, console::KEY_F8, console::KEY_F9})
        EXPECT_EQ(console::get_key(), key);

    Groups g;
    g.flags[12] = 'Y';
    ASSERT_EQ(load(g.bytes()), 0);
    EXPECT_EQ(settings.ibm_function_keys, 1);
    c.term.keys("<F5><F4><F8><F9>");
    for (uint16_t key : {console::KEY_F3, console::KEY_F7, console::KEY_F9, console::KEY_F5})
        EXPECT_EQ(console::get_key(), key);
    EXPECT_EQ(save(), g.bytes());
}

TEST_F(ConfigFile, ExceptionListIsNameAndExtensionLinesEndedByTwoEmptyLines) {
    settings.exception_list = {{common::make_file_spec("*", "BAK"),
                                common::make_file_spec("", ""),  // deleted: not written
                                common::make_file_spec("COMMAND", "COM"),
                                common::make_file_spec("ABCDEFGH", "")}};
    Groups expected;
    expected.exceptions = "*\nBAK\nCOMMAND\nCOM\nABCDEFGH\n\n\n\n";
    ASSERT_EQ(save(), expected.bytes());

    settings.exception_list = {};
    ASSERT_EQ(load(expected.bytes()), 0);
    EXPECT_EQ(settings.exception_list,
              (common::FileSpecList{{common::make_file_spec("*", "BAK"),
                                        common::make_file_spec("COMMAND", "COM"),
                                        common::make_file_spec("ABCDEFGH", "")}}));
}

// Every setting the file holds, away from its default.
void change_every_setting() {
    Settings& s = settings;
    // The 45 flags, each the opposite of its default.
    s.show_archive_name = 0, s.auto_category = 1, s.auto_comment = 1, s.show_category = 0;
    s.change_dos_prompt = 0, s.comments_before_categories = 1, s.show_comment = 0;
    s.integrity_check = 1, s.show_date = 0, s.dummy_entries_subdir_tree = 1;
    s.duplicate_flag = 1, s.extract_archive_comments = 1, s.ibm_function_keys = 1;
    s.inverted_page_keys = 1, s.make_id_entries = 0, s.create_bak_files = 0;
    s.comment_on_new_line = 1, s.pause_at_page_breaks = 1, s.ask_before_extracting = 1;
    s.ask_before_replacing = 1, s.show_seconds = 0, s.alarm_disabled = 1, s.show_size = 0;
    s.suppress_snow = 1, s.strip_high_bit = 1, s.show_subdirectory = 0, s.show_time = 0;
    s.reserved_flag = 1, s.use_form_feeds = 0, s.use_mouse = 1, s.raw_mode_output = 1;
    s.use_color = 1, s.show_volume = 0, s.index_hidden_files = 1, s.bios_keyboard = 1;
    s.bios_screen_size = 1, s.ignore_backed_up_files = 1, s.manual_menu_cursor = 1;
    s.dos_calls_for_prompts = 1, s.landscape_output = 1, s.disk_output_postscript = 1;
    s.use_postscript = 1, s.extract_description_files = 1, s.ignore_archive_extension = 1;
    s.stable_sorts = 1;
    for (int i = 0; i < EXTRACTOR_COUNT; ++i) s.extractor_enabled[i] = static_cast<uint16_t>(i % 3);
    s.sfx_enabled[SFX_ARJ] = 2, s.sfx_enabled[SFX_LZH] = 1, s.sfx_enabled[SFX_ZIP] = 2;
    // The numbers, all different.
    s.archive_field_width = 11, s.archive_delimiter = 3, s.bottom_margin = 9;
    s.comment_delimiter = 2, s.comment_field_width = 30, s.screen_method_setting = METHOD_EGA;
    s.file_name_style = 1, s.blank_lines_after_headers = 2, s.blank_lines_between_headers = 1;
    s.left_margin = 5, s.paper_length = 72, s.max_disks_setting = 101;
    s.max_files_setting = 1'000'001, s.max_subdirs_setting = 70'201, s.mouse_sensitivity = 20;
    s.paper_width = 132, s.subdir_field_width = 40, s.top_margin = 4, s.date_style = 2;
    s.bios_ax = 0x1234, s.bios_exit_ax = 0x0003, s.bios_bx = 0xFFFF, s.bios_exit_bx = 0x0100;
    // Numbers 24-26 are the limits' high words; 27-29 are still free.
    for (int i = 3; i < 6; ++i) s.reserved_numbers[i] = static_cast<uint16_t>(100 + i);
    s.printer_port = 2, s.max_wrapped_lines = 5, s.wrap_indent = 4, s.longest_category = 30;
    s.longest_comment = 1023, s.extra_line_spacing_points = 3, s.font_size_points = 12;
    s.thousands_separator = 1;
    for (int i = 0; i < 5; ++i) {
        s.style[i] = static_cast<uint16_t>(3 - i % 4);
        s.foreground[i] = static_cast<uint16_t>(i + 1);
        s.background[i] = static_cast<uint16_t>(6 - i);
    }
    // Drives, strings and the list, each at its capacity where it has one.
    s.first_index_drive = {"C:\\", "C:\\*.*"};
    s.second_index_drive = {"D:\\", "D:\\*.*"};
    s.labeling_drive = {"B:\\", "B:\\*.*"};
    s.auto_category_string = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    s.index_start_path = "C:" + std::string(64, 'P');
    s.selection_list = std::string(32, 'S');
    s.sort_keys = "NE";
    s.exception_list = {
        {common::make_file_spec("*", "BAK"), common::make_file_spec("ABCDEFGH", "XYZ")}};
    console::macros[0] = "DIR";
    console::macros[25] = std::string(console::MACRO_LENGTH, 'Z');
    set_date_order();
}

TEST_F(ConfigFile, EverySettingSurvivesASaveAndARead) {
    change_every_setting();
    c.term.term_size = {100, 30};
    settings.screen_width = 100;
    settings.screen_height = 30;
    console::select_screen_method(settings.screen_method_setting);
    const std::string first = save();
    const Settings expected = settings;
    const auto expected_macros = console::macros;
    ASSERT_TRUE(read_back());
    EXPECT_TRUE(settings == expected);
    EXPECT_EQ(console::macros, expected_macros);
    EXPECT_EQ(save(), first);
}

TEST_F(ConfigFile, ShortFlagGroupSetsOnlyItsFlags) {
    Groups g;
    g.flags = "NY\0"s;
    g.strings = "\nA:\n\nNAME\n";
    settings.show_category = 0;  // flag 3, beyond the group: keeps its value
    settings.stable_sorts = 1;   // flag 44
    ASSERT_EQ(load(g.bytes()), 0);
    EXPECT_EQ(settings.show_archive_name, 0);
    EXPECT_EQ(settings.auto_category, 1);
    EXPECT_EQ(settings.show_category, 0);
    EXPECT_EQ(settings.stable_sorts, 1);
    EXPECT_EQ(settings.sort_keys, "NAME");
}

TEST_F(ConfigFile, LongFlagGroupIsSkippedToItsEnd) {
    Groups g;
    g.flags = std::string(44, 'N') + "MYYM\0"s;
    g.extensions = "N" + std::string(16, 'Y') + '\0';
    ASSERT_EQ(load(g.bytes()), 0);
    EXPECT_EQ(settings.show_archive_name, 0);
    EXPECT_EQ(settings.stable_sorts, 2);
    EXPECT_EQ(settings.extractor_enabled[EXT_ARC], 0);
    EXPECT_EQ(settings.extractor_enabled[EXT_ARK], 1);
    EXPECT_EQ(settings.exception_list,
              (common::FileSpecList{{common::make_file_spec("COMMAND", "COM")}}));
}

TEST_F(ConfigFile, NumberGroupsOfOtherLengthsRead) {
    struct Case {
        std::vector<uint16_t> numbers;
        uint16_t paper_width, thousands_separator;
    };
    std::vector<uint16_t> longer = default_numbers();
    longer[39] = 3;
    longer.push_back(7);
    const Case cases[] = {
        {{1, 2}, 80, 0},  // ends after two records: the rest keep their values
        {longer, 80, 3},  // one record more than the table: skipped
    };
    for (const Case& k : cases) {
        settings = Settings{};
        Groups g;
        g.numbers = number_group(k.numbers);
        ASSERT_EQ(load(g.bytes()), 0);
        EXPECT_EQ(settings.paper_width, k.paper_width);
        EXPECT_EQ(settings.thousands_separator, k.thousands_separator);
        EXPECT_EQ(settings.archive_delimiter, k.numbers[1]);
        EXPECT_EQ(settings.sort_keys, "");
    }
}

// A limit's low 16 bits stay in numbers 11-13, where the DOS program reads them; the high 16
// bits go into 24-26 (disks, files, subdirectories), which that program keeps unread.
TEST_F(ConfigFile, SizeLimitsPastSixteenBitsKeepTheirHighWordsInTheReservedNumbers) {
    struct Case {
        uint32_t disks, files, subdirs;
    };
    const Case cases[] = {
        {300, 3000, 600},              // the defaults: 24-26 stay 0, as a DOS file has them
        {20'000, 65'535, 16'384},      // still 16 bits
        {65'536, 1'000'000, 250'001},  // past them
        {1, 4'294'967'295u, 131'072},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.files);
        settings = Settings{};
        settings.max_disks_setting = k.disks;
        settings.max_files_setting = k.files;
        settings.max_subdirs_setting = k.subdirs;
        std::vector<uint16_t> numbers = default_numbers();
        const uint32_t limits[3] = {k.disks, k.files, k.subdirs};
        for (int i = 0; i < 3; ++i) {
            numbers[11 + i] = static_cast<uint16_t>(limits[i] % 65536);
            numbers[24 + i] = static_cast<uint16_t>(limits[i] / 65536);
        }
        Groups g;
        g.numbers = number_group(numbers);
        ASSERT_EQ(save(), g.bytes());

        settings = Settings{};
        ASSERT_EQ(load(g.bytes()), 0);
        EXPECT_EQ(settings.max_disks_setting, k.disks);
        EXPECT_EQ(settings.max_files_setting, k.files);
        EXPECT_EQ(settings.max_subdirs_setting, k.subdirs);
    }
}

// Mend: the DOS word reader took 0xFFFF for its end-of-file mark and failed the whole read.
TEST_F(ConfigFile, StoredFFFFIsTheValue65535) {
    std::vector<uint16_t> numbers = default_numbers();
    numbers[22] = 0xFFFF;  // AX value for BIOS call, entered as -1
    Groups g;
    g.numbers = number_group(numbers);
    ASSERT_EQ(load(g.bytes()), 0);
    EXPECT_EQ(settings.bios_ax, 65535);
}

TEST_F(ConfigFile, SelfExtractingSwitchesAreOptional) {
    struct Case {
        std::string group;
        uint16_t expected[3];
    };
    const Case cases[] = {
        {"", {1, 2, 1}},  // the file ends after the sort keys
        {"M\0"s, {2, 2, 1}},
        {"NYM"s, {0, 1, 2}},
        {"NYMYY\0"s, {0, 1, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.group);
        settings.sfx_enabled[0] = 1, settings.sfx_enabled[1] = 2, settings.sfx_enabled[2] = 1;
        Groups g;
        g.sfx = k.group;
        ASSERT_EQ(load(g.bytes()), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(settings.sfx_enabled[i], k.expected[i]) << i;
        EXPECT_EQ(screen_row(0), "Configuration initialized from file DISKLORE.CNF");
    }
}

TEST_F(ConfigFile, OverlongLineIsCutAndItsRestStartsTheNextField) {
    Groups g;
    g.macros = "ABCDEFGHIJKLMNOPQRSTUVWXY\n" + std::string(24, '\n');
    ASSERT_EQ(load(g.bytes()), 0);
    EXPECT_EQ(console::macros[0], "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(console::macros[1], "XY");
    EXPECT_EQ(console::macros[25], "");
}

TEST_F(ConfigFile, MagicLineComparesEightCharacters) {
    struct Case {
        std::string magic;
        int result;
    };
    const Case cases[] = {
        {"DKLCONfig\n", 0},
        {"DKLCONfiX\n", 0},
        {"DKLCONxx\n", 1},
        {"DKLCONf\n", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.magic);
        Groups g;
        g.magic = k.magic;
        if (k.result) c.term.keys("x");
        EXPECT_EQ(load(g.bytes()), k.result);
        if (k.result) {
            EXPECT_EQ(screen_row(1), "Error reading configuration file DISKLORE.CNF");
            EXPECT_EQ(screen_row(2),
                      hit_key("possibly created by a previous version of DISKLORE?"));
        } else {
            EXPECT_EQ(screen_row(0), "Configuration initialized from file DISKLORE.CNF");
        }
        EXPECT_FALSE(c.term.input_left());
    }
}

// Settings read before the damage keep their new values; the screen goes back to the detected
// method.
TEST_F(ConfigFile, DamagedFileResetsTheScreenMethodToTheDetectedOne) {
    const Groups g;
    const std::string cut_in_numbers = g.magic + g.drives + g.macros + g.flags + g.extensions +
                                       number_group({0, 0, 0, 0, 0, METHOD_MDA}).substr(0, 19);
    c.term.keys("x");
    EXPECT_EQ(load(cut_in_numbers), 1);
    EXPECT_EQ(settings.screen_method_setting, METHOD_MDA);
    EXPECT_EQ(console::screen.screen_method, console::screen.detected_method);
}

TEST_F(ConfigFile, MissingFileLeavesTheConfigurationUnchanged) {
    change_every_setting();
    const Settings before = settings;
    c.term.keys("x");
    EXPECT_EQ(getconf(1), 1);
    EXPECT_TRUE(settings == before);
    EXPECT_EQ(screen_row(0), "Configuration file DISKLORE.CNF not found.");
    EXPECT_EQ(screen_row(1), hit_key("Configuration unchanged"));
}

TEST_F(ConfigFile, EveryTruncationFailsCleanlyUntilTheOptionalGroup) {
    const Groups g;
    const std::string whole = g.bytes();
    const size_t complete = whole.size() - g.sfx.size();
    const Settings defaults = settings;
    for (size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE(n);
        settings = defaults;
        const bool damaged = n < complete;
        if (damaged) c.term.keys("x");
        EXPECT_EQ(load(whole.substr(0, n)), damaged ? 1 : 0);
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(ConfigFile, ExceptionListBeyondTheHeapIsOutOfMemory) {
    Groups g;
    g.exceptions.clear();
    for (size_t i = 0; i <= common::MAX_SPEC_ENTRIES; ++i) g.exceptions += "A\nB\n";
    g.exceptions += "\n\n";
    c.term.keys("x");
    EXPECT_EQ(load(g.bytes()), 1);
    EXPECT_EQ(settings.exception_list.entries.size(), common::MAX_SPEC_ENTRIES);
    EXPECT_EQ(screen_row(0), hit_key("Out of memory in getconf"));
}

TEST_F(ConfigFile, NamePromptEditsTheNameOrCancels) {
    write_bytes(NAME, Groups{}.bytes());
    c.term.keys("<Esc>");
    EXPECT_EQ(getconf(0), 1);
    c.term.keys("<Esc>");
    EXPECT_EQ(save_config(), 1);
    EXPECT_EQ(screen_row(0), "Enter/edit input configuration file name, TAB popup, or ESC:");
    EXPECT_EQ(screen_row(1), "Enter/edit output configuration file name, TAB popup, or ESC:");

    console::clear_screen(console::DEST_SCREEN);
    c.term.keys("<Enter>");
    EXPECT_EQ(getconf(0), 0);
    EXPECT_EQ(screen_row(0), "Configuration initialized from file DISKLORE.CNF");

    config::program.config_name = "NEW CONF.CNF";
    c.term.keys("<Enter>x");
    EXPECT_EQ(save_config(), 1);
    EXPECT_EQ(files_here(), std::vector<std::string>{NAME});
}

TEST_F(ConfigFile, OpenFailureNamesTheFile) {
    config::program.config_name = "NODIR/A.CNF";
    c.term.keys("<Enter>x");
    EXPECT_EQ(save_config(), 1);
    EXPECT_EQ(screen_row(2), hit_key("Unable to open NODIR/A.CNF, configuration info not saved"));
    EXPECT_TRUE(files_here().empty());
}

// Mend: the file goes to a temporary name first, so a write that fails part-way (here at the
// file-size limit) leaves the previous file byte for byte and no temporary behind.
TEST_F(ConfigFile, FailedWriteLeavesThePreviousFile) {
    const std::string before = save();
    change_every_setting();
    settings.dos_calls_for_prompts = 0;
    console::clear_screen(console::DEST_SCREEN);
    c.term.keys("<Enter>x");

    rlimit saved_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_limit;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = save_config();
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, saved_handler);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(file_bytes(NAME), before);
    EXPECT_EQ(files_here(), std::vector<std::string>{NAME});
    EXPECT_EQ(screen_row(2), hit_key("Error writing configuration file"));
}

// For every N, the Nth write, fsync, close, link, rename or unlink of a save fails: the old
// file stays byte for byte, no temporary is left, and the save says it failed.
TEST_F(ConfigFile, EveryFailingCallLosesNothing) {
    const std::string before = save();
    change_every_setting();
    settings.dos_calls_for_prompts = 0;
    int good[6];
    {
        testing_support::ReplaceFaults counting;
        save();
        for (auto call : testing_support::ALL_REPLACE_CALLS)
            good[static_cast<int>(call)] = counting.count(call);
    }
    const std::string changed = file_bytes(NAME);
    ASSERT_NE(changed, before);
    for (auto call : testing_support::ALL_REPLACE_CALLS) {
        for (int n = 1; n <= good[static_cast<int>(call)]; ++n) {
            for (int error : {ENOSPC, EIO}) {
                SCOPED_TRACE(std::string(testing_support::replace_call_name(call)) + " " +
                             std::to_string(n) + " " + std::to_string(error));
                write_bytes(NAME, before);
                console::clear_screen(console::DEST_SCREEN);
                c.term.keys("<Enter>x");
                testing_support::ReplaceFaults faulty;
                faulty.fail(call, n, error);
                EXPECT_EQ(save_config(), 1);
                EXPECT_TRUE(faulty.fired());
                EXPECT_EQ(file_bytes(NAME), before);
                EXPECT_EQ(files_here(), std::vector<std::string>{NAME});
                EXPECT_EQ(screen_row(2), hit_key("Error writing configuration file"));
            }
        }
    }
}

// A configuration name that is a link is saved through it; a directory or FIFO under the
// name is neither written nor read (a FIFO does not hang the read).
TEST_F(ConfigFile, LinksAreFollowedAndSpecialFilesRefused) {
    fs::create_directory("real");
    Groups old;
    old.drives = "BBB";
    write_bytes("real/A.CNF", old.bytes());
    fs::create_symlink("real/A.CNF", NAME);
    const std::string saved = save();
    EXPECT_TRUE(fs::is_symlink(NAME));
    EXPECT_EQ(file_bytes("real/A.CNF"), saved);
    EXPECT_EQ(saved, Groups{}.bytes());

    for (const char* kind : {"directory", "fifo"}) {
        SCOPED_TRACE(kind);
        fs::remove_all("X.CNF");
        if (std::string(kind) == "directory")
            fs::create_directory("X.CNF");
        else
            ASSERT_EQ(mkfifo("X.CNF", 0600), 0);
        config::program.config_name = "X.CNF";
        console::clear_screen(console::DEST_SCREEN);
        c.term.keys("<Enter>x");
        EXPECT_EQ(save_config(), 1);
        EXPECT_EQ(screen_row(2), hit_key("Unable to open X.CNF, configuration info not saved"));
        console::clear_screen(console::DEST_SCREEN);
        c.term.keys("x");
        EXPECT_EQ(getconf(1), 1);
        EXPECT_EQ(screen_row(0), "Configuration file X.CNF not found.");
        struct stat st;
        ASSERT_EQ(lstat("X.CNF", &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

// Saving the configuration over a file that is not one (here the database, typed by mistake)
// asks first; a configuration file is replaced without a question, as before.
TEST_F(ConfigFile, AFileThatIsNoConfigurationIsReplacedOnlyAfterAQuestion) {
    write_bytes("DISKLORE.DIR", "DISKLORE\n5.33\n");
    config::program.config_name = "DISKLORE.DIR";
    console::clear_screen(console::DEST_SCREEN);
    c.term.keys("<Enter>N ");
    EXPECT_EQ(save_config(), 1);
    EXPECT_FALSE(c.term.input_left());
    EXPECT_EQ(file_bytes("DISKLORE.DIR"), "DISKLORE\n5.33\n");
    bool asked = false;
    for (int row = 0; row < 25; ++row)
        asked = asked || screen_row(row) ==
                             "DISKLORE.DIR is not a configuration file, OK to overwrite it (Y/N)? N";
    EXPECT_TRUE(asked);

    c.term.keys("<Enter>Y");
    EXPECT_EQ(save_config(), 0);
    EXPECT_EQ(file_bytes("DISKLORE.DIR"), Groups{}.bytes());
    c.term.keys("<Enter>");  // now a configuration file: no question
    EXPECT_EQ(save_config(), 0);
    EXPECT_FALSE(c.term.input_left());
}

// Texts that end in carriage returns, each at its capacity or short, read back whole, and the
// groups after them stay in place: an exception entry "\r" is not the list's end.
TEST_F(ConfigFile, TextsEndingInCarriageReturnsReadBackWhole) {
    change_every_setting();
    settings.exception_list = {{common::make_file_spec("\r", ""), common::make_file_spec("AB\r", "\r"),
                                common::make_file_spec("ABCDEFG\r", "XY\r"),
                                common::make_file_spec("COMMAND", "COM")}};
    settings.auto_category_string = std::string(24, 'C') + "\r";
    settings.sort_keys = "N\r\r";
    console::macros[1] = "DIR\r";
    console::macros[2] = std::string(console::MACRO_LENGTH - 1, 'M') + "\r";
    console::macros[3] = "\r";
    const std::string first = save();
    const Settings expected = settings;
    const auto expected_macros = console::macros;
    ASSERT_TRUE(read_back());
    EXPECT_EQ(settings.exception_list, expected.exception_list);
    EXPECT_EQ(settings.auto_category_string, expected.auto_category_string);
    EXPECT_EQ(settings.sort_keys, "N\r\r");
    EXPECT_TRUE(settings == expected);
    EXPECT_EQ(console::macros, expected_macros);
    EXPECT_EQ(save(), first);
}

// A configuration file on a drive mapped to a host directory is saved and read there; on a
// FAT image it is read through the FAT reader, and saving it is refused as a write-protected
// disk, the image left as it was.
TEST_F(ConfigFile, FilesOnDrives) {
    fs::create_directory("host");
    testing_support::FatImage image(dir.string(), "e.img", 1440);
    testing_support::ScopedEnv drives("DKLDRIVES",
                                      "D=" + (dir / "host").string() + ",E=" + image.path());
    config::program.config_name = "D:\\MY.CNF";
    settings.sort_keys = "NE";
    save();
    EXPECT_EQ(files_here().size(), 2u);  // e.img and host: nothing named with a colon
    EXPECT_TRUE(read_back());
    EXPECT_EQ(settings.sort_keys, "NE");
    image.put("MY.CNF", file_bytes("host/MY.CNF"));
    fs::remove("host/MY.CNF");
    config::program.config_name = "E:\\MY.CNF";
    EXPECT_TRUE(read_back());
    EXPECT_EQ(settings.sort_keys, "NE");
    const std::string image_bytes = file_bytes(image.path());
    console::clear_screen(console::DEST_SCREEN);
    c.term.keys("<Enter>x");
    EXPECT_EQ(save_config(), 1);
    EXPECT_EQ(screen_row(2), hit_key("Can't write, check disk for write protection"));
    EXPECT_EQ(file_bytes(image.path()), image_bytes);
    EXPECT_FALSE(c.term.input_left());
}

}  // namespace
}  // namespace setup
