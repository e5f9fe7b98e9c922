/*
 * Tests the volume report line, the export record and the comment map on a catalog of two disks.
 * The fixture sets up the records but not the map, so tests that want comments call
 * clear_comment_map and fill_comment_map first. Settings changed within a test stay in force for
 * its later lines, which is why some expected texts combine several of them.
 */
#include "report/volume_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "report/listing_test_support.h"

namespace report {
namespace {

using config::settings;
using test_support::dos_date;
using test_support::printed_lines;

// WORK (0) has its own ".ID" entry with a comment and a category, and a subdirectory's
// ".ID" entry with a comment; SPARE (1) has none.
class VolumeEntry : public test_support::ListingTest {
  protected:
    VolumeEntry() {
        add_disk("WORK", dos_date(1994, 3, 5));
        add_disk("SPARE", dos_date(2001, 11, 30));
        // The reference is taken after both disks have been added, so it does not have to outlast
        // growth of the table.
        catalog::DiskRecord& work = catalog::catalog.disks[0];
        work.free_bytes = 123456;
        work.total_bytes = 1457664;
        work.file_count = 42;
        work.subdir_count = 3;
        work.bootable = 'Y';
        catalog::catalog.disks[1].bootable = 'N';
        const uint16_t sub = add_subdir(0, "\\SUB");
        // This entry is file 0 and the disk's own one is file 1, so a map that ignored the parent
        // would pick the wrong file.
        add_file("", "ID", 0, sub).comment = "a subdirectory";
        catalog::FileRecord& id = add_file("", "ID", 0, 0);
        id.comment = "Daily work";
        id.category = "misc";
        add_file("", "ID", 1, 0);  // no texts: not in the map
    }
    // Returns the text and leaves the line count of the latest call in `lines`, for tests that
    // check both.
    std::string entry(uint16_t disk, bool comments) {
        std::string line;
        lines = format_volume_entry(line, disk, comments, output::state.line_width);
        return line;
    }
    int lines = 0;
};

TEST_F(VolumeEntry, ReportLineInEveryDateStyle) {
    EXPECT_EQ(entry(0, false),
              "WORK            123456      1457664       42        3     3/ 5/94      Y");
    settings.thousands_separator = 1;
    EXPECT_EQ(entry(0, false),
              "WORK           123,456    1,457,664       42        3     3/ 5/94      Y");
    settings.date_style = 2;
    config::set_date_order();
    // Style 2 puts the year first, and 2001 is printed as a 1 padded with a blank, not as 01.
    EXPECT_EQ(entry(1, false),
              "SPARE                0            0        0        0     1/11/30      N");
    settings.date_style = 3;
    config::set_date_order();
    EXPECT_EQ(entry(0, false),
              "WORK           123,456    1,457,664       42        3     5-Mar-94     Y");
    EXPECT_EQ(lines, 1);
}

// Host file systems over 4 GiB record 4 294 967 295 total and free bytes, wider than the
// free-bytes column and as wide as the total one: each still stands apart from its neighbour.
TEST_F(VolumeEntry, NumbersWiderThanTheirColumnsStandApart) {
    catalog::DiskRecord& work = catalog::catalog.disks[0];
    catalog::set_volume(work, "BIGVOLUME01");
    work.free_bytes = work.total_bytes = 4294967295u;
    work.file_count = 123456789;
    settings.thousands_separator = 1;
    // With separators 4,294,967,295 takes 13 characters, which overflows the 11 columns for free
    // bytes and fills the 13 for total bytes exactly. A separating blank is still required before
    // each number.
    EXPECT_EQ(entry(0, false),
              "BIGVOLUME01 4,294,967,295 4,294,967,295 123,456,789        3     3/ 5/94      Y");
    settings.thousands_separator = 0;
    EXPECT_EQ(entry(0, false),
              "BIGVOLUME01 4294967295   4294967295 123456789        3     3/ 5/94      Y");
}

TEST_F(VolumeEntry, CommentMapHoldsEachDisksOwnCommentedIdEntry) {
    // Set to true first, so that the check below proves that clearing the map resets it.
    selection::selection.subset_valid = true;
    clear_comment_map();
    EXPECT_FALSE(selection::selection.subset_valid);
    EXPECT_EQ(comment_entry_of(0), std::nullopt);
    fill_comment_map();
    EXPECT_EQ(comment_entry_of(0), 1);
    EXPECT_EQ(comment_entry_of(1), std::nullopt);
    // Disk 9999 lies far beyond the two in the catalog and must give no entry.
    EXPECT_EQ(comment_entry_of(9999), std::nullopt);
}

TEST_F(VolumeEntry, CommentsFollowTheLineWhateverTheFieldSettings) {
    clear_comment_map();
    fill_comment_map();
    settings.show_comment = 0;
    settings.show_category = 0;
    // The base line has 72 characters. The texts add 18 at first and 20 once the comment has its
    // delimiters, so 100 columns hold both without wrapping.
    output::state.line_width = 100;
    const std::string base =
        "WORK            123456      1457664       42        3     3/ 5/94      Y";
    EXPECT_EQ(entry(0, true), base + "  misc  Daily work");
    settings.comments_before_categories = 1;
    // Style 2 stands for angle brackets. They go around whichever text comes first, so the
    // category after the comment stays bare.
    settings.comment_delimiter = 2;
    EXPECT_EQ(entry(0, true), base + "  <Daily work>  misc");
    EXPECT_EQ(entry(0, false), base);
    EXPECT_EQ(entry(1, true),
              "SPARE                0            0        0        0    11/30/ 1      N");

    // Now 72 + 2 + 12 = 86 columns exceed 79, and the five that remain hold no blank to break at.
    // The whole comment moves to a continuation line indented by 4, and the blanks before it are
    // dropped, so the first line equals the base again.
    output::state.line_width = 79;
    settings.wrap_indent = 4;
    EXPECT_EQ(printed_lines(entry(0, true)),
              (std::vector<std::string>{base, "    <Daily work>  misc"}));
    EXPECT_EQ(lines, 2);
}

TEST_F(VolumeEntry, ExportRecords) {
    clear_comment_map();
    fill_comment_map();
    std::string out;
    append_volume_export_record(out, 0, false);
    // The label keeps its padding to 11 characters inside the quotes.
    EXPECT_EQ(out, "\"WORK       \",123456,1457664,42,3,3,5,94,Y");
    out.clear();
    append_volume_export_record(out, 0, true);
    EXPECT_EQ(out, "\"WORK       \",123456,1457664,42,3,3,5,94,Y,misc,Daily work");
    out.clear();
    output::state.quote.assign(1, '"');
    output::state.separator = ';';
    append_volume_export_record(out, 1, true);
    // SPARE has no map entry, so its two text fields are empty and the record ends in two
    // separators.
    EXPECT_EQ(out, "\"SPARE      \";0;0;0;0;11;30;1;N;;");
}

}  // namespace
}  // namespace report
