/*
 * Sorts small catalogues under the different disk orders and compares the resulting disk numbers,
 * then runs the purge and looks at what is left. The order is a global that sorted() sets, so a
 * direct call of compare_disks() goes by the last sorted() before it. The purge tests check that
 * files still belong to the right disk, subdirectory and archive after records have been removed
 * and the rest renumbered.
 */
#include "report/disk_order.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "report/listing_test_support.h"
#include "report/purge_dups.h"

namespace report {
namespace {

using test_support::dos_date;
using testing_support::screen_row;

bool shows(const std::string& text) {
    for (int r = 0; r < 25; ++r)
        if (screen_row(r).find(text) != std::string::npos) return true;
    return false;
}

class DiskOrderTest : public test_support::ListingTest {
  protected:
    // Starts from the numbers 0 to nv - 1, so the result lists disk numbers, first place first.
    // disk_order has to be set before the sort, since compare_disks() takes the order from nowhere
    // else.
    std::vector<uint32_t> sorted(DiskOrder order) {
        std::vector<uint32_t> work(catalog::catalog.nv);
        std::iota(work.begin(), work.end(), uint16_t{0});
        disk_order = order;
        selection::sort_entries(work.data(), work.size(), compare_disks);
        return work;
    }
    catalog::DiskRecord& disk(uint16_t d) { return catalog::catalog.disks[d]; }
};

TEST_F(DiskOrderTest, EveryOrderSortsTheDisks) {
    add_disk("DISK10", dos_date(1994, 1, 1));
    add_disk("DISK9", dos_date(1995, 1, 1));
    add_disk("NODIGIT", dos_date(1995, 1, 1));
    add_disk("ALPHA", dos_date(1993, 1, 1));
    // The gap of 2,500,000,000 doesn't fit a signed 32-bit difference, which would turn negative.
    // Disks 1 and 2 tie on free space, and on date as well, so their names decide.
    disk(0).free_bytes = 3000000000u;  // more than 2 GB above the next
    disk(1).free_bytes = 500000000u;
    disk(2).free_bytes = 500000000u;
    disk(3).free_bytes = 0;
    EXPECT_EQ(sorted(ORDER_VOLUME_NAME), (std::vector<uint32_t>{3, 0, 1, 2}));
    EXPECT_EQ(sorted(ORDER_FREE_SPACE), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(sorted(ORDER_DATE_INDEXED), (std::vector<uint32_t>{1, 2, 0, 3}));
    // Numbers in the labels: none (0) first, then 9 before 10; equal numbers by name.
    EXPECT_EQ(sorted(ORDER_LABEL_NUMBER), (std::vector<uint32_t>{3, 2, 1, 0}));
    // The order is still by label number, where 9 comes before 10; by name DISK9 would come after
    // DISK10.
    EXPECT_LT(compare_disks(1, 0 | selection::ENTRY_MARK), 0);  // the page mark is no part
}

TEST_F(DiskOrderTest, PurgeOrderPutsTheNewestThenFullestThenFirstDiskOfANameFirst) {
    add_disk("B", dos_date(1994, 1, 1));
    add_disk("A", dos_date(1994, 1, 1));
    add_disk("A", dos_date(1994, 6, 1));
    add_disk("A", dos_date(1994, 1, 1));
    add_disk("A", dos_date(1994, 1, 1));
    disk(1).file_count = 5;
    disk(3).file_count = 9;
    disk(4).file_count = 9;
    // Name A comes before B, so disk 0 is last. Among the A disks the June one (2) leads, then the
    // two with 9 files by disk number (3, 4), then the one with 5 (1).
    EXPECT_EQ(sorted(ORDER_PURGE), (std::vector<uint32_t>{2, 3, 4, 1, 0}));
    // Past the dates the comparison only ever says "after", never "before".
    EXPECT_EQ(compare_disks(3, 1), 0);
    EXPECT_GT(compare_disks(1, 3), 0);
    EXPECT_EQ(compare_disks(3, 4), 0);
    EXPECT_GT(compare_disks(4, 3), 0);
    // Names and dates are settled before that point and still give a negative result: June against
    // January.
    EXPECT_LT(compare_disks(2, 1), 0);
}

TEST_F(DiskOrderTest, PurgeOrderSortsFullyThoughItNeverSaysBefore) {
    // The seed is fixed, so a failing round comes back on the next run. Ten disks drawn from 3
    // names, 2 dates and 3 counts give plenty of ties.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        // Disk numbers start again at 0 in each round, which disk(d) below relies on.
        catalog::catalog.nv = 0;
        for (int d = 0; d < 10; ++d) {
            const char* names[] = {"A", "B", "C"};
            add_disk(names[random() % 3], dos_date(1994, 1 + static_cast<int>(random() % 2), 1));
            disk(static_cast<uint16_t>(d)).file_count = static_cast<uint16_t>(random() % 3);
        }
        const std::vector<uint32_t> order = sorted(ORDER_PURGE);
        for (std::size_t i = 1; i < order.size(); ++i) {
            const catalog::DiskRecord& a = disk(order[i - 1]);
            const catalog::DiskRecord& b = disk(order[i]);
            // States the purge order on its own, apart from compare_disks(): date and count are
            // negated so that newer and fuller sort first. The disk number makes each key unique,
            // hence the strict comparison.
            const auto key = [](const catalog::DiskRecord& r, uint16_t number) {
                return std::make_tuple(std::string(catalog::volume_of(r)), -r.date_indexed,
                                       -static_cast<int64_t>(r.file_count), number);
            };
            EXPECT_LT(key(a, order[i - 1]), key(b, order[i])) << "round " << round;
        }
    }
}

// BACKUP1 three times (indexed in January, June and March) around OTHER.
class Purge : public DiskOrderTest {
  protected:
    // The archive JUNE.ZIP is file 3, and MEMBER's parent is that file number, while the parent of
    // an ordinary file is a subdirectory number. Disks 0 and 3 are the ones to go.
    Purge() {
        add_disk("BACKUP1", dos_date(1994, 1, 1));
        add_disk("OTHER", dos_date(1990, 1, 1));
        add_disk("BACKUP1", dos_date(1994, 6, 1));
        add_disk("BACKUP1", dos_date(1994, 3, 1));
        add_subdir(0, "\\JAN");
        add_subdir(1, "\\KEEP");
        add_subdir(2, "\\JUNE");
        add_file("JAN", "TXT", 0, 1);
        add_file("JAN2", "TXT", 0, 0);
        add_file("OTHER", "TXT", 1, 2).comment = "keep me";
        add_file("JUNE", "ZIP", 2, 3);
        add_file("MEMBER", "C", catalog::test_support::member_on(2), 3);
        add_file("MARCH", "TXT", 3, 0);
    }
};

TEST_F(Purge, KeepsTheNewestDiskOfEachName) {
    EXPECT_EQ(purge_dups(), 0);
    const catalog::Catalog& c = catalog::catalog;
    ASSERT_EQ(c.nv, 2);
    // Removing disk 0 moves OTHER from 1 to 0 and the June disk from 2 to 1. The names are
    // compared with their padding to 11 characters.
    EXPECT_EQ(catalog::volume_of(c.disks[0]), "OTHER      ");
    EXPECT_EQ(catalog::volume_of(c.disks[1]), "BACKUP1    ");
    EXPECT_EQ(c.disks[1].date_indexed, dos_date(1994, 6, 1));
    ASSERT_EQ(c.nf, 3);
    EXPECT_STREQ(c.files[0].name, "OTHER");
    EXPECT_EQ(c.files[0].disk, 0);
    EXPECT_EQ(c.files[0].comment, "keep me");
    // Looked up by path, as the subdirectory's own number may change in the purge.
    EXPECT_EQ(*c.subdirs[c.files[0].parent].path, "\\KEEP");
    EXPECT_STREQ(c.files[1].name, "JUNE");
    EXPECT_EQ(c.files[1].disk, 1);
    EXPECT_EQ(*c.subdirs[c.files[1].parent].path, "\\JUNE");
    EXPECT_TRUE(c.files[2].member);
    EXPECT_EQ(c.files[2].disk, 1u);
    // The archive moved from file 3 to file 1, and its member's parent had to follow.
    EXPECT_EQ(c.files[2].parent, 1);  // still its own archive
    EXPECT_TRUE(c.modified);
    EXPECT_TRUE(shows("Sorting volume names"));
    EXPECT_TRUE(shows("Volume BACKUP1     - duplicate deleted"));
    EXPECT_TRUE(shows("2 duplicates removed"));
}

// The fixture's catalogue is replaced by a fresh one for each case: two different names, then no
// disks at all. Both return 0, and only the messages tell them apart.
TEST_F(Purge, NothingToPurge) {
    catalog::catalog = catalog::Catalog{};
    EXPECT_EQ(catalog::allocate_catalog(), 0);
    add_disk("ONE");
    add_disk("TWO");
    EXPECT_EQ(purge_dups(), 0);
    EXPECT_EQ(catalog::catalog.nv, 2);
    EXPECT_TRUE(shows("0 duplicates removed"));

    catalog::catalog = catalog::Catalog{};
    EXPECT_EQ(catalog::allocate_catalog(), 0);
    EXPECT_EQ(purge_dups(), 0);
    EXPECT_TRUE(shows("No disks in database"));
}

}  // namespace
}  // namespace report
