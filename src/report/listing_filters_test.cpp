#include "report/listing_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "report/listing_test_support.h"

namespace report {
namespace {

using test_support::dos_date;
using test_support::dos_time;
using testing_support::screen_row;

bool shows(const std::string& text) {
    for (int r = 0; r < 25; ++r)
        if (screen_row(r).find(text) != std::string::npos) return true;
    return false;
}

// Disks BACKUP1 (0) and WORK (1). A.TXT is on both with the same size, date and time;
// B.TXT on both with the same date but different sizes; FILE1.DAT and FILE2.DAT differ only
// in their version digit; C.DOC exists once.
class Duplicates : public test_support::ListingTest {
  protected:
    Duplicates() {
        add_disk("BACKUP1");
        add_disk("WORK");
        const uint16_t d = dos_date(1994, 3, 5);
        const uint16_t t = dos_time(10, 0, 0);
        add_file("A", "TXT", 0, 0, 10, d, t);     // 0
        add_file("B", "TXT", 0, 0, 21, d, t);     // 1
        add_file("FILE2", "DAT", 0, 0, 5, d, t);  // 2
        add_file("A", "TXT", 1, 0, 10, d, t);     // 3
        add_file("B", "TXT", 1, 0, 20, d, t);     // 4
        add_file("C", "DOC", 1, 0, 30, d, t);     // 5
        add_file("FILE1", "DAT", 1, 0, 5, d, t);  // 6
    }
};

struct DuplicateCase {
    int kind;
    const char* answers;  // date and time, size, version digits
    std::vector<uint32_t> expected;
};

TEST_F(Duplicates, KeepsDuplicatesOrUniqueFilesInSortedOrder) {
    const DuplicateCase cases[] = {
        {KEEP_DUPLICATES, "<Enter><Enter><Enter>", {0, 3}},
        {KEEP_DUPLICATES, "YNN", {0, 3, 4, 1}},
        {KEEP_DUPLICATES, "YYY", {0, 3, 6, 2}},
        {KEEP_UNIQUE, "<Enter><Enter><Enter>", {4, 1, 5, 6, 2}},
        {KEEP_UNIQUE, "NNY", {5}},
    };
    for (const DuplicateCase& k : cases) {
        SCOPED_TRACE(k.answers);
        select_all();
        console_.term.keys(k.answers);
        EXPECT_EQ(filter_duplicates(k.kind), 0);
        EXPECT_EQ(selected(), k.expected);
        EXPECT_TRUE(shows(std::to_string(k.expected.size()) +
                          " of these match dup/unique/backedup criteria"));
        EXPECT_FALSE(console_.term.input_left());
    }
    EXPECT_TRUE(shows("Require matching date and time before files are considered duplicates: Y"));
    EXPECT_TRUE(shows("Require matching size before files are considered duplicates: N"));
    EXPECT_TRUE(shows("Consider file names differing only in version number as duplicates: Y"));
}

TEST_F(Duplicates, ASingleSelectedFileHasNoDuplicates) {
    select({0});
    console_.term.keys("<Enter><Enter><Enter>x");
    EXPECT_EQ(filter_duplicates(KEEP_DUPLICATES), 1);
    EXPECT_EQ(selection::selection.count, 0);
    EXPECT_FALSE(selection::selection.subset_valid);
    EXPECT_TRUE(shows("0 of these match dup/unique/backedup criteria"));
    EXPECT_EQ(screen_row(24), "Hit any key to return to menu...");
    EXPECT_FALSE(console_.term.input_left());
}

TEST_F(Duplicates, TheFirstAndLastEntriesAreNeighbours) {
    // Sorted by name 1 < 5A < 9; with version digits ignored 1 and 9 are both "0", and only
    // the wrap-round makes them neighbours.
    catalog::catalog = catalog::Catalog{};
    EXPECT_EQ(catalog::allocate_catalog(), 0);
    add_disk("WORK");
    add_file("9", "", 0);
    add_file("5A", "", 0);
    add_file("1", "", 0);
    select_all();
    console_.term.keys("YYY");
    EXPECT_EQ(filter_duplicates(KEEP_DUPLICATES), 0);
    EXPECT_EQ(selected(), (std::vector<uint32_t>{2, 0}));
}

// Disk Work (checked), BACKUP1 and BACKUP2. NEW.TXT has only an older copy, SAME.TXT one of
// the same date and time, LATER.TXT one of the same date and a later time, TWO.TXT an older
// and a newer one, ONLY.TXT none.
class Unbacked : public test_support::ListingTest {
  protected:
    Unbacked() {
        add_disk("Work");
        add_disk("BACKUP1");
        add_disk("BACKUP2");
        const uint16_t jan = dos_date(1994, 1, 1);
        const uint16_t mar = dos_date(1994, 3, 5);
        const uint16_t t = dos_time(10, 0, 0);
        add_file("", "ID", 0, 0);                                    // 0
        add_file("NEW", "TXT", 0, 0, 1, mar, t);                     // 1
        add_file("SAME", "TXT", 0, 0, 1, mar, t);                    // 2
        add_file("TWO", "TXT", 0, 0, 1, mar, t);                     // 3
        add_file("ONLY", "TXT", 0, 0, 1, jan, t);                    // 4
        add_file("LATER", "TXT", 0, 0, 1, mar, t);                   // 5
        add_file("NEW", "TXT", 1, 0, 1, jan, t);                     // 6
        add_file("SAME", "TXT", 1, 0, 9, mar, t);                    // 7
        add_file("TWO", "TXT", 1, 0, 1, jan, t);                     // 8
        add_file("TWO", "TXT", 2, 0, 1, dos_date(1995, 1, 1), t);    // 9
        add_file("OTHER", "TXT", 2, 0, 1, mar, t);                   // 10
        add_file("LATER", "TXT", 2, 0, 1, mar, dos_time(10, 0, 2));  // 11
        add_file("NEW", "DOC", 2, 0, 1, jan, t);                     // 12
    }
};

TEST_F(Unbacked, TheDiskQuestionFindsTheDiskWhateverItsCase) {
    console_.term.keys("work<Enter>");
    EXPECT_EQ(ask_backup_disk(), 0);
    EXPECT_TRUE(selection::criteria.backup_check_active);
    EXPECT_EQ(selection::criteria.backup_check_disk, 0);
    EXPECT_EQ(unbacked_title(), " Unbacked up files on Work       ");
    EXPECT_TRUE(shows("Enter name (no wildcards) of disk to check for backups: WORK"));

    selection::criteria = selection::SelectionCriteria{};
    console_.term.keys("backup2<Enter>");
    EXPECT_EQ(ask_backup_disk(), 0);
    EXPECT_EQ(selection::criteria.backup_check_disk, 2);
}

TEST_F(Unbacked, TheDiskQuestionEndsTheCommandWithoutADisk) {
    for (const char* keys : {"<Esc>", "<Enter>", "BACKUP<Enter>x"}) {
        SCOPED_TRACE(keys);
        selection::criteria = selection::SelectionCriteria{};
        console_.term.keys(keys);
        EXPECT_EQ(ask_backup_disk(), 1);
        EXPECT_FALSE(selection::criteria.backup_check_active);
        EXPECT_FALSE(console_.term.input_left());
    }
    EXPECT_TRUE(shows("Disk not found in database"));
}

TEST_F(Unbacked, KeepsFilesWithoutACopyAtLeastAsNewElsewhere) {
    console_.term.keys("WORK<Enter>");
    ASSERT_EQ(ask_backup_disk(), 0);
    select_all();
    EXPECT_EQ(filter_unbacked(), 0);
    EXPECT_EQ(selected(), (std::vector<uint32_t>{1, 4}));  // NEW.TXT, ONLY.TXT
    EXPECT_TRUE(shows("2 of these match dup/unique/backedup criteria"));

    // From BACKUP2: its TWO.TXT is the newest, LATER.TXT is later in the day than Work's,
    // and NEW.DOC and OTHER.TXT have no copy (NEW.TXT is another file).
    selection::criteria = selection::SelectionCriteria{};
    console_.term.keys("BACKUP2<Enter>");
    ASSERT_EQ(ask_backup_disk(), 0);
    select_all();
    EXPECT_EQ(filter_unbacked(), 0);
    EXPECT_EQ(selected(), (std::vector<uint32_t>{11, 12, 10, 9}));
    EXPECT_FALSE(console_.term.input_left());
}

TEST_F(Unbacked, NothingLeftEndsTheCommand) {
    // Every file of BACKUP1 has a copy on Work that is newer or as new.
    console_.term.keys("BACKUP1<Enter>");
    ASSERT_EQ(ask_backup_disk(), 0);
    select_all();
    console_.term.keys("x");
    EXPECT_EQ(filter_unbacked(), 1);
    EXPECT_EQ(selection::selection.count, 0);
    EXPECT_TRUE(shows("0 of these match dup/unique/backedup criteria"));
    EXPECT_FALSE(console_.term.input_left());
}

}  // namespace
}  // namespace report
