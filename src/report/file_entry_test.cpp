/*
 * Checks the listing lines, their line counts and the column headers against exact text. The
 * fixture builds a catalogue with a plain file, an archive with a member and ".ID" entries;
 * `entry` formats one of them at the current line width and leaves the number of printed lines in
 * `lines`. Tables of cases reset the shared settings, apply one configuration each and compare.
 * Since the date order is derived from the settings, it has to be set again after a change of
 * `date_style`.
 */
#include "report/file_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/text.h"
#include "config/settings.h"
#include "report/listing_test_support.h"

namespace report {
namespace {

using config::settings;
using test_support::dos_date;
using test_support::dos_time;
using test_support::only_fields;
using test_support::printed_lines;

// Cuts as well as pads: a text longer than `width` loses its end.
std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

std::string trimmed(std::string s) {
    common::trim_blanks(s);
    return s;
}


using S = config::Settings;

TEST(FormatFileName, FollowsTheStyle) {
    EXPECT_EQ(format_file_name("README", "TXT", 0), "README   TXT");
    // A name of eight letters still gets one blank, as the extension starts in the tenth column.
    EXPECT_EQ(format_file_name("ABCDEFGH", "C", 0), "ABCDEFGH C");
    EXPECT_EQ(format_file_name("README", "TXT", 1), "README.TXT");
    EXPECT_EQ(format_file_name("ABCDEFGH", "COM", 1), "ABCDEFGH.COM");
    EXPECT_EQ(format_file_name("README", "TXT", 7), "README   TXT");  // outside the list: 0
}

// Disk WORK: the disk's ".ID" entry (0), \DOCS's ".ID" entry (1), README.TXT in the root (2),
// README.TXT in \DOCS (3), \DOCS\PACK.ZIP (4) with its member INNER.DOC (5), and the ".ID"
// entry (6) of a directory with a long path.
class FormatEntry : public test_support::ListingTest {
  protected:
    // The directory numbers come from add_subdir, while file numbers follow the order of the
    // add_file calls, so a new file belongs at the end or the numbers in the tests shift.
    FormatEntry() {
        add_disk("WORK");
        docs = add_subdir(0, "\\DOCS");
        // `long_path` is declared further down, but its initializer runs before the constructor's
        // body.
        deep = add_subdir(0, long_path);
        add_file("", "ID", 0, 0);
        add_file("", "ID", 0, docs);
        const uint16_t date = dos_date(1994, 3, 5);
        const uint16_t time = dos_time(13, 7, 8);
        add_file("README", "TXT", 0, 0, 1234, date, time);
        add_file("README", "TXT", 0, docs, 1234567, date, time);
        add_file("PACK", "ZIP", 0, docs, 500, date, time);
        // The 4 is the file number of PACK.ZIP, the archive holding this member.
        add_file("INNER", "DOC", catalog::test_support::member_on(0), 4, 900, date, time).comment =
            "hello";
        add_file("", "ID", 0, deep);
    }
    // Call this before reading `lines`, which holds the count of the latest call.
    std::string entry(uint16_t file, std::optional<uint16_t> previous = std::nullopt) {
        std::string line;
        lines = format_entry(line, file, previous, output::state.line_width);
        return line;
    }
    const std::string long_path = "\\A_VERY_LONG_DIRECTORY_NAME\\WITH\\MORE\\LEVELS\\IN_IT";
    uint16_t docs = 0, deep = 0;
    int lines = 0;
};

// `what` names the case in the output of a failed check.
struct EntryCase {
    const char* what;
    std::function<void()> configure;
    uint16_t file;
    std::string expected;
};

TEST_F(FormatEntry, FixedColumnsFollowTheSettings) {
    // Trailing blanks are trimmed before the comparison, so the expected texts leave out the
    // padding of the last column.
    const EntryCase cases[] = {
        {"all default fields", [] {}, 2,
         "README   TXT    1234   3/ 5/94  13:07:08  WORK         Root"},
        {"size and date, mm/dd/yy",
         [] {
             only_fields({&S::show_size, &S::show_date});
         },
         2, "README   TXT    1234   3/ 5/94"},
        {"dd/mm/yy",
         [] {
             only_fields({&S::show_date});
             settings.date_style = 1;
             // Needed here because the loop sets the date order before `configure` changes the
             // style.
             config::set_date_order();
         },
         2, "README   TXT   5/ 3/94"},
        {"yy/mm/dd",
         [] {
             only_fields({&S::show_date});
             settings.date_style = 2;
             config::set_date_order();
         },
         2, "README   TXT  94/ 3/ 5"},
        {"01-Jan-87",
         [] {
             only_fields({&S::show_date});
             settings.date_style = 3;
             config::set_date_order();
         },
         2, "README   TXT   5-Mar-94"},
        {"1,234,567 in width 10",
         [] {
             // The nine characters of 1,234,567 leave one blank in the ten columns.
             only_fields({&S::show_size});
             settings.thousands_separator = 1;
         },
         3, "README   TXT 1,234,567"},
        {"time without seconds", [] { only_fields({&S::show_time}); }, 2, "README   TXT  13:07"},
        {"seconds need the time", [] { only_fields({&S::show_seconds}); }, 2, "README   TXT"},
        {"FN.EXT",
         [] {
             // README.TXT takes ten columns and is padded to twelve, then 1234 is set right in
             // eight: six blanks in between.
             only_fields({&S::show_size});
             settings.file_name_style = 1;
         },
         2, "README.TXT      1234"},
        {"member: archive name and comment, delimited",
         [] {
             only_fields({&S::show_archive_name, &S::show_comment});
             // Choice 3 gives square brackets round the archive name, choice 1 for the comment
             // gives parentheses.
             settings.archive_delimiter = 3;
             settings.comment_delimiter = 1;
             settings.comments_before_categories = 1;
         },
         5, "INNER    DOC  [PACK.ZIP]  (hello)"},
        {"the comment delimiter goes round the first text only",
         [] {
             // Categories come first by default, so the comment is the second text and stays
             // without parentheses, even though this file has no category.
             only_fields({&S::show_comment, &S::show_category});
             settings.comment_delimiter = 1;
         },
         5, "INNER    DOC  hello"},
        {"member without the archive field", [] { only_fields({&S::show_comment}); }, 5,
         "INNER    DOC  hello"},
        {"member: the subdirectory is its archive's", [] { only_fields({&S::show_subdirectory}); },
         5, "INNER    DOC  \\DOCS"},
        {"no archive field for a plain file without texts",
         [] { only_fields({&S::show_archive_name}); }, 2, "README   TXT"},
        {"a disk's .ID entry", [] {}, 0, padded("Volume label", 40) + "  WORK         Root"},
        {"a disk's .ID entry without the volume column", [] { settings.show_volume = 0; }, 0,
         padded("Volume label WORK", 40) + "  Root"},
        {"a disk's .ID entry in a narrow fixed part", [] { only_fields({&S::show_subdirectory}); },
         0, "WORK          Root"},
        {"a narrow fixed part with the volume column keeps the label",
         [] { only_fields({&S::show_volume}); }, 0, "Volume label  WORK"},
        {"a subdirectory's .ID entry", [] {}, 1,
         padded("Subdirectory", 40) + "  WORK         \\DOCS"},
        {"a subdirectory's .ID entry without the subdirectory column",
         [] { settings.show_subdirectory = 0; }, 1, padded("Subdirectory \\DOCS", 40) + "  WORK"},
        {"a subdirectory's .ID entry in a narrow fixed part", [] { only_fields({}); }, 1, "\\DOCS"},
        {"a long path is cut to the fixed part", [] { settings.show_subdirectory = 0; }, 6,
         "\\A_VERY_LONG_DIRECTORY_NAME\\WITH\\MORE\\LE  WORK"},
    };
    for (const EntryCase& k : cases) {
        SCOPED_TRACE(k.what);
        settings = config::Settings{};
        config::set_date_order();
        k.configure();
        EXPECT_EQ(trimmed(entry(k.file)), k.expected);
        // Holds for the whole table: at the default line width none of these entries wraps.
        EXPECT_EQ(lines, 1);
    }
}

// Sizes over 4 GiB are recorded as 4 294 967 295, wider than the size column.
TEST_F(FormatEntry, SizesThatFillTheirColumnStandApart) {
    catalog::FileRecord& big = catalog::catalog.files[3];
    // Eight letters with a three-letter extension fill all twelve name columns, so no padding is
    // left to part them from the size.
    std::strcpy(big.name, "BIGFILES");
    big.size = 4294967295u;
    only_fields({&S::show_size});
    settings.file_name_style = 1;
    settings.thousands_separator = 1;
    // The size with its separators is 13 characters, three over its column, and still gets a blank
    // before it.
    EXPECT_EQ(entry(3), "BIGFILES.TXT 4,294,967,295");
    settings = config::Settings{};
    only_fields({&S::duplicate_flag, &S::show_size});
    big.size = 12345678;
    std::strcpy(big.name, "README");
    // The flag column ends in "*" here, so a blank is added before the eight digits. In the next
    // check it ends in a blank already and none is added, which puts the digits one column further
    // left.
    EXPECT_EQ(entry(3, 2), "README   TXT* 12345678");
    EXPECT_EQ(entry(3), "README   TXT 12345678");
}

// A damaged record may hold anything after the NUL of a name or extension field: none of it
// shows, in either file-name style.
TEST_F(FormatEntry, BytesPastTheEndOfANameNeverShow) {
    catalog::FileRecord& f = catalog::catalog.files[2];
    // Copied by size, since a string copy would stop at the NUL and leave out the bytes this test
    // is about.
    std::memcpy(f.name, "AB\0XYZWVQ", sizeof f.name);
    std::memcpy(f.ext, "C\0ZZ", sizeof f.ext);
    // These texts are compared untrimmed, so the blanks that fill the twelve name columns count as
    // well.
    const struct {
        uint16_t style;
        bool size;
        const char* expected;
    } cases[] = {
        {0, false, "AB       C  "},
        {1, false, "AB.C        "},
        {0, true, "AB       C      1234"},
        {1, true, "AB.C            1234"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.expected);
        settings = config::Settings{};
        if (k.size)
            only_fields({&S::show_size});
        else
            only_fields({});
        settings.file_name_style = k.style;
        EXPECT_EQ(entry(2), k.expected);
    }
}

TEST_F(FormatEntry, DuplicateFlagMarksTheSameNameAsThePreviousFile) {
    only_fields({&S::duplicate_flag, &S::show_size});
    EXPECT_EQ(entry(2), "README   TXT     1234");
    // File 3 lies in \DOCS and file 2 in the root; the flag looks at name and extension alone.
    EXPECT_EQ(entry(3, 2), "README   TXT* 1234567");
    EXPECT_EQ(entry(4, 3), "PACK     ZIP      500");
    // A ".ID" entry has no flag column: what it stands for fills the fixed part.
    EXPECT_EQ(entry(0, 2), padded("WORK", 21));
}

TEST_F(FormatEntry, TheLineIsCutAtTheLineWidthAndTextFieldsWrap) {
    // Name, size and date end exactly at column 30 (12 + 8 + 10). Time and volume are cut off for
    // good, whereas the subdirectory moves to a second line.
    output::state.line_width = 30;
    EXPECT_EQ(printed_lines(entry(2)),
              (std::vector<std::string>{"README   TXT    1234   3/ 5/94", "Root"}));
    EXPECT_EQ(lines, 2);
}

TEST_F(FormatEntry, LongCommentWrapsAfterTheCategoryOntoIndentedLines) {
    settings.wrap_indent = 2;
    // With the default order the short category goes out first and the comment starts in what is
    // left of that line.
    catalog::catalog.files[2].comment =
        "A very long comment that will certainly not fit on the rest of this line at all";
    catalog::catalog.files[2].category = "docs";
    EXPECT_EQ(printed_lines(entry(2)),
              (std::vector<std::string>{
                  "README   TXT    1234   3/ 5/94  13:07:08  WORK         Root  docs  A very long",
                  "  comment that will certainly not fit on the rest of this line at all"}));
    EXPECT_EQ(lines, 2);

    settings.comments_before_categories = 1;
    // The comment now begins on a line of its own and needs two, which with the first line makes
    // three.
    settings.comment_on_new_line = 1;
    EXPECT_EQ(printed_lines(entry(2)),
              (std::vector<std::string>{
                  "README   TXT    1234   3/ 5/94  13:07:08  WORK         Root",
                  "  A very long comment that will certainly not fit on the rest of this line at",
                  "  all"}));
    EXPECT_EQ(lines, 3);  // no line was left for the category
}

TEST_F(FormatEntry, NoWrappedLinesAndNewLineAlwaysPrintsNoComments) {
    // No continuation line is allowed while the comment must start on a new one, so neither text
    // is printed. The subdirectory fits on the first line and stays.
    settings.max_wrapped_lines = 0;
    settings.comment_on_new_line = 1;
    catalog::catalog.files[2].comment = "short";
    catalog::catalog.files[2].category = "docs";
    EXPECT_EQ(entry(2), "README   TXT    1234   3/ 5/94  13:07:08  WORK         Root");
    EXPECT_EQ(lines, 1);
}

struct HeaderCase {
    std::function<void()> configure;
    std::string expected;
};

TEST_F(FormatEntry, ColumnHeadersStandOverTheirColumns) {
    const HeaderCase cases[] = {
        {[] {}, "  File name     Size     Last updated     Disk volume Subdirectory"},
        {[] {
             // The flag adds one blank, the thousands separator two and the month name one,
             // compared with the plain header without seconds.
             only_fields({&S::duplicate_flag, &S::show_size, &S::show_date, &S::show_time,
                          &S::show_volume});
             settings.thousands_separator = 1;
             settings.date_style = 3;
         },
         "  File name        Size    Last updated    Disk volume"},
        {[] { only_fields({&S::show_date}); }, "  File name    Updated"},
        {[] {
             only_fields({&S::show_date, &S::show_time, &S::show_seconds});
         },
         "  File name      Last updated   "},
        {[] { only_fields({}); }, "  File name "},
    };
    for (const HeaderCase& k : cases) {
        settings = config::Settings{};
        k.configure();
        // Runs after `configure`, so a `date_style` chosen there is taken into account.
        config::set_date_order();
        const std::string header = column_headers_text();
        EXPECT_EQ(header, k.expected);
        // The disk column starts under its header.
        if (settings.show_volume) {
            // Compares the header with a real line under the same settings, so a width changed in
            // only one of the two functions shows up here.
            EXPECT_EQ(header.find("Disk volume"), entry(2).find("WORK")) << header;
        }
    }
}

}  // namespace
}  // namespace report
