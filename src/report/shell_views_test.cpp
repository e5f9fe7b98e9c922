/*
 * Checks the list, tree and usage views by comparing their complete printed text for a small
 * catalog built in memory. The ShellViews fixture fills the shared catalog anew for each test,
 * view() sends print_shell_view to two temporary streams, and the tests compare what comes back
 * with literal text. Because whole outputs are compared, a change to a column width, to a size in
 * the fixture or to the order of its records can break several tests at once.
 */
#include "report/shell_views.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report/listing_test_support.h"

namespace report {
namespace {

using catalog::test_support::member_on;
using test_support::dos_date;
using test_support::dos_time;
using test_support::stream_text;

// The status starts at -1, while the tests expect 0 or 1, so a result that was not filled in
// cannot pass for a real one.
struct Shown {
    int status = -1;
    std::string out, err;
};

Shown view(ShellView v, const std::vector<std::string>& places, bool box = false) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Shown s;
    s.status = print_shell_view(v, places, box, out, err);
    s.out = stream_text(out);
    s.err = stream_text(err);
    return s;
}

// A shelf of two disks. "MY DISK" has a blank in its name, a commented disk entry, an
// archive with members (one with a CR and a control byte in its comment), a chain of
// directories five deep and one directory whose parent the records lack.
class ShellViews : public test_support::ListingTest {
  protected:
    // The numbers returned for disks, directories and the archive become the parents of later
    // records, so they have to be added first. Parent 0 stands for the root of a disk.
    ShellViews() {
        const uint16_t d = dos_date(1994, 3, 5);
        const uint16_t t = dos_time(9, 7, 0);
        const uint16_t mine = add_disk("MY DISK");
        const uint16_t other = add_disk("OTHER");
        const uint16_t deep = add_subdir(mine, "\\DEEP");
        add_subdir(mine, "\\DEEP\\A");
        add_subdir(mine, "\\DEEP\\A\\B");
        add_subdir(mine, "\\DEEP\\A\\B\\C");
        const uint16_t leaf = add_subdir(mine, "\\DEEP\\A\\B\\C\\LEAF");
        // No record is added for \LOST, so the views are expected to show this directory directly
        // under the root by its joined name, LOST\FOUND.
        const uint16_t orphan = add_subdir(mine, "\\LOST\\FOUND");
        const uint16_t elsewhere = add_subdir(other, "\\BIN");

        // An entry with an empty name and the extension ID carries the texts of the directory it
        // lies in. With parent 0 these are the disk's own texts, expected after the heading of the
        // root.
        catalog::FileRecord& disk_entry = add_file("", "ID", mine, 0);
        disk_entry.comment = "the shelf";
        disk_entry.category = "misc";
        add_file("README", "TXT", mine, 0, 100, d, t).comment = "read me";
        // The archive's members give this file number as their parent, where plain files give a
        // directory number.
        const catalog::FileNumber zip = number_of(add_file("TOOLS", "ZIP", mine, 0, 500, d, t));
        // B is added before A and is expected first in both list and tree, so members stay in
        // catalog order and are not sorted by name. The CR is expected as U+266A and the byte 1 as
        // U+263A.
        add_file("B", "DOC", member_on(mine), zip, 400, d, t).comment = "two\rlines\x01";
        add_file("A", "TXT", member_on(mine), zip, 300, d, t);
        add_file("", "ID", mine, deep).comment = "deep things";
        add_file("NOTE", "TXT", mine, deep, 7, d, t).category = "memo";
        add_file("BOTTOM", "DAT", mine, leaf, 1000000, d, t);
        add_file("FOUND", "BIN", mine, orphan, 20, d, t);
        add_file("CAT", "EXE", other, elsewhere, 9, d, t);
    }
};

TEST_F(ShellViews, ListShowsOneLevelWithMembersUnderTheirArchive) {
    // The place is given in lower case and without a colon or path, yet must find MY DISK and
    // start at its root.
    const Shown s = view(ShellView::LIST, {"my disk"});
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.out,
              "MY DISK:\\  the shelf  [misc]\n"
              "DEEP               <DIR>                   deep things\n"
              "LOST\\FOUND         <DIR>\n"
              "README   TXT         100   3/ 5/94   9:07  read me\n"
              "TOOLS    ZIP         500   3/ 5/94   9:07\n"
              "  B        DOC       400   3/ 5/94   9:07  two\u266Alines\u263A\n"
              "  A        TXT       300   3/ 5/94   9:07\n");
    EXPECT_EQ(s.err, "");
}

TEST_F(ShellViews, ListTakesPathsPatternsAndNamesAsTheMenusDo) {
    // The pattern *.TXT finds README.TXT but not the member A.TXT, whereas naming the archive
    // itself brings its members along. A wildcard also works in the volume part (O*), several
    // places are separated by an empty line, and no place at all lists the disks.
    const struct {
        std::vector<std::string> places;
        const char* out;
    } cases[] = {
        {{"MY DISK:\\DEEP"},
         "MY DISK:\\DEEP  deep things\n"
         "A                  <DIR>\n"
         "NOTE     TXT           7   3/ 5/94   9:07  [memo]\n"},
        {{"my disk:/deep/a/b/c/"}, "MY DISK:\\DEEP\\A\\B\\C\nLEAF               <DIR>\n"},
        {{"MY DISK:\\LOST\\FOUND"},
         "MY DISK:\\LOST\\FOUND\nFOUND    BIN          20   3/ 5/94   9:07\n"},
        {{"MY DISK:\\*.TXT"},
         "MY DISK:\\  the shelf  [misc]\nREADME   TXT         100   3/ 5/94   9:07  read me\n"},
        {{"MY DISK:\\tools.zip"},
         "MY DISK:\\  the shelf  [misc]\n"
         "TOOLS    ZIP         500   3/ 5/94   9:07\n"
         "  B        DOC       400   3/ 5/94   9:07  two\u266Alines\u263A\n"
         "  A        TXT       300   3/ 5/94   9:07\n"},
        {{"O*:\\BIN", "OTHER"},
         "OTHER:\\BIN\nCAT      EXE           9   3/ 5/94   9:07\n\nOTHER:\\\nBIN                "
         "<DIR>\n"},
        {{},
         "MY DISK:           <DIR>                   the shelf  [misc]\nOTHER:             "
         "<DIR>\n"},
    };
    for (const auto& c : cases) {
        const Shown s = view(ShellView::LIST, c.places);
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(s.out, c.out);
    }
}

// One bad place makes the status 1 but does not stop the rest: OTHER is still listed although MY
// before it failed. Messages follow the order of the arguments and tell an unknown volume from a
// path or pattern without a match.
TEST_F(ShellViews, PlacesThatNameNothingAreReportedAndTheOthersListed) {
    // "MY" alone is the disk named exactly MY, as the disk-name question pads it.
    const Shown s = view(ShellView::LIST, {"MY", "OTHER", "MY DISK:\\NONE", "MY DISK:\\*.XYZ"});
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.out, "OTHER:\\\nBIN                <DIR>\n");
    EXPECT_EQ(s.err,
              "disklore: MY: no such volume\n"
              "disklore: MY DISK:\\NONE: not found\n"
              "disklore: MY DISK:\\*.XYZ: not found\n");
    EXPECT_EQ(view(ShellView::TREE, {"MY DISK:\\*.TXT"}).status, 1);  // patterns are for ls
}

TEST_F(ShellViews, TreeDrawsTheSubtreeInAsciiOrBoxCharacters) {
    const Shown s = view(ShellView::TREE, {"MY DISK"});
    EXPECT_EQ(s.status, 0) << s.err;
    // The six subdirectories are DEEP, A, B, C, LEAF and LOST\FOUND, the last counted once
    // although its name has two parts. TOOLS.ZIP is one of the five files, its two members are
    // counted apart, and the ID entries appear in no count.
    EXPECT_EQ(s.out,
              "MY DISK:\\  the shelf  [misc]\n"
              "|-- DEEP\\  deep things\n"
              "|   |-- A\\\n"
              "|   |   `-- B\\\n"
              "|   |       `-- C\\\n"
              "|   |           `-- LEAF\\\n"
              "|   |               `-- BOTTOM.DAT\n"
              "|   `-- NOTE.TXT\n"
              "|-- LOST\\FOUND\\\n"
              "|   `-- FOUND.BIN\n"
              "|-- README.TXT  read me\n"
              "`-- TOOLS.ZIP\n"
              "    |-- B.DOC  two\u266Alines\u263A\n"
              "    `-- A.TXT\n"
              "\n"
              "6 subdirectories, 5 files, 2 archive members\n");
    // The starting directory is not counted, so from B only C and LEAF make up the two
    // subdirectories.
    const Shown box = view(ShellView::TREE, {"MY DISK:\\DEEP\\A\\B"}, true);
    EXPECT_EQ(box.out,
              "MY DISK:\\DEEP\\A\\B\n"
              "\u2514\u2500\u2500 C\\\n"
              "    \u2514\u2500\u2500 LEAF\\\n"
              "        \u2514\u2500\u2500 BOTTOM.DAT\n"
              "\n"
              "2 subdirectories, 1 files, 0 archive members\n");
}

TEST_F(ShellViews, UsageCountsEachSubtreeAndTheTotalsAddUp) {
    const Shown s = view(ShellView::USAGE, {"MY DISK", "OTHER:\\BIN"});
    EXPECT_EQ(s.status, 0) << s.err;
    // Subdirectories come before the directory that contains them, and each sum includes what lies
    // below. DEEP has 1000000 + 7 = 1000007 bytes, and the root adds 20 + 100 + 500 to reach
    // 1000627. The members' 400 and 300 bytes are left out, since the archive's own 500 already
    // stand for them.
    EXPECT_EQ(s.out,
              "1000000\t1\tMY DISK:\\DEEP\\A\\B\\C\\LEAF\n"
              "1000000\t1\tMY DISK:\\DEEP\\A\\B\\C\n"
              "1000000\t1\tMY DISK:\\DEEP\\A\\B\n"
              "1000000\t1\tMY DISK:\\DEEP\\A\n"
              "1000007\t2\tMY DISK:\\DEEP\n"
              "20\t1\tMY DISK:\\LOST\\FOUND\n"
              "1000627\t5\tMY DISK:\\\n"
              "9\t1\tOTHER:\\BIN\n"
              "1000636\t6\ttotal\n");

    // The volumes, and a total equal to the sizes of every disk's own files.
    uint64_t bytes = 0, files = 0;
    for (catalog::FileNumber f = 0; f < catalog::catalog.nf; ++f) {
        const catalog::FileRecord& r = catalog::catalog.files[f];
        // Counting members would add 700 bytes, and counting the two ID entries would raise the
        // number of files from 6 to 8.
        if (r.member || catalog::is_id_entry(r)) continue;
        bytes += r.size;
        ++files;
    }
    // Without places the view prints one line per volume and no subdirectories.
    const Shown all = view(ShellView::USAGE, {});
    EXPECT_EQ(all.out, "1000627\t5\tMY DISK:\\\n9\t1\tOTHER:\\\n" + std::to_string(bytes) + "\t" +
                           std::to_string(files) + "\ttotal\n");
}

}  // namespace
}  // namespace report
