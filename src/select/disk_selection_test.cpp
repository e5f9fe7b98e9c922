/*
 * Runs select_disks with scripted keys against a small catalog of six disks and compares the
 * result, the selected files and the text on the screen. The catalog, the settings, the criteria
 * and the selection list are globals, so the fixture rebuilds them before a test and clears them
 * after it. A test that creates a ScriptedConsole has to build the catalog again afterwards. The
 * limits of the size classes are tested on their own, without a catalog.
 */
#include "select/disk_selection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "catalog/selection_list.h"
#include "testing/scripted_terminal.h"

namespace selection {
namespace {

using catalog::FileRecord;

// Packs a date as DOS does: years since 1980 from bit 9, the month from bit 5, the day below.
// 1990/1/1 is 10 * 512 + 32 + 1 = 5153. The larger unit stands higher, so later dates are larger
// numbers and a range test can compare them directly.
constexpr uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// One disk per capacity: 360 KB, 720 KB, 1.2 MB, 1.44 MB, a 10 MB hard disk and a disk
// whose capacity was never recorded. Each holds a ".ID" entry and one file, except the 1.2 MB
// disk, which has no ".ID" entry.
class SelectDisks : public ::testing::Test {
  protected:
    void SetUp() override { build_catalog(); }
    // Also after a ScriptedConsole, which starts the program afresh.
    static void build_catalog() {
        reset();
        catalog::Catalog& c = catalog::catalog;
        // The position in this table is the disk number that the expected lists use, from 0 for
        // DD525 to 5 for ZERO. The dates of HD525 and HD35 are the two ends of the range typed in
        // the date case, while HARD lies one day after it.
        const struct {
            const char* name;
            uint32_t total;
            uint16_t date;
        } disks[] = {
            {"DD525", 362496, dos_date(1986, 1, 1)},  {"DD35", 730112, dos_date(1988, 5, 5)},
            {"HD525", 1213952, dos_date(1990, 1, 1)}, {"HD35", 1457664, dos_date(1991, 12, 31)},
            {"HARD", 10485760, dos_date(1992, 1, 1)}, {"ZERO", 0, dos_date(1989, 3, 3)}};
        for (const auto& d : disks) {
            catalog::DiskRecord rec;
            catalog::set_volume(rec, d.name);
            rec.total_bytes = d.total;
            rec.date_indexed = d.date;
            // Taken before the push, so it is the index the new record gets.
            const uint16_t n = static_cast<uint16_t>(c.disks.size());
            c.disks.push_back(rec);
            // Disk 2 is HD525. The empty name makes the entry an ".ID" entry.
            if (n != 2) add("", n);
            add("FILE", n);
        }
        // The code under test checks the count as well as the vector, so a count left at 0 would
        // make each disk fail.
        c.nv = static_cast<uint16_t>(c.disks.size());
        c.subdirs = {{0, "Root"}};
        c.ns = 1;
        // Gives the list its entries, eleven for this catalog; the test writes to the first one
        // before it calls select_disks.
        allocate_selection_list(static_cast<uint16_t>(c.files.size()));
    }
    void TearDown() override { reset(); }
    static void reset() {
        catalog::catalog = catalog::Catalog{};
        config::settings = config::Settings{};
        disk_criteria = DiskCriteria{};
        release_selection_list();
    }
    // Keeps nf in step with the vector on each call, as the selection loop stops at the smaller of
    // the two.
    static void add(const char* name, uint16_t disk) {
        FileRecord f;
        std::snprintf(f.name, sizeof f.name, "%s", name);
        f.disk = disk;
        catalog::catalog.files.push_back(f);
        catalog::catalog.nf = static_cast<uint16_t>(catalog::catalog.files.size());
    }
    // The disks of the selected files, in list order, one per file.
    static std::vector<uint16_t> disks_selected() {
        std::vector<uint16_t> d;
        for (uint16_t i = 0; i < selection.count; ++i)
            d.push_back(catalog::catalog.files[selection.entries[i]].disk);
        return d;
    }
};

// Looks at each row by itself, so a text that runs over the end of a row is not found.
bool screen_shows(std::string_view text) {
    for (int row = 0; row < 25; ++row)
        if (testing_support::screen_row(row).find(text) != std::string::npos) return true;
    return false;
}

// In the failing rows only the length of `disks` counts. {7} stands for the one entry put in
// beforehand, which a refused or escaped command must leave alone, and {} for the list emptied by
// a search without a match. The extra <Enter> at the end of several scripts answers the wait for a
// key after a message.
TEST_F(SelectDisks, CriteriaPickTheFilesOfTheirDisks) {
    const struct {
        const char* script;
        bool id_only;
        int result;
        std::vector<uint16_t> disks;
        const char* shown;
    } cases[] = {
        {"<Enter>", false, 0, {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5}, "Selecting..."},
        {"3<Enter>3", false, 0, {1, 1, 3, 3}, "(3, 5, O): 3"},
        {"3<Enter>5", false, 0, {0, 0, 2, 5, 5}, "Selecting..."},  // capacity 0 is 5.25"
        {"3<Enter>o", false, 0, {4, 4}, "Selecting..."},
        {"3<Enter>5", true, 0, {0, 5}, "Selecting..."},  // the 1.2 MB disk has no ".ID" entry
        {"1<Enter>HD*<Enter>", false, 0, {2, 3, 3}, "Selecting..."},
        {"1<Enter>HD<Enter><Enter>", false, 1, {}, "No disks match selection criteria"},
        {"1,2<Enter>*<Enter>90/1/1<Enter>91/12/31<Enter>", false, 0, {2, 3, 3}, "Selecting..."},
        {"1,4<Enter>HARD<Enter><Enter>", false, 1, {7}, "Illegal selection option 4"},
        {"3<Enter>X<Enter>", false, 1, {7}, "Don't recognize that size"},
        {"1,2,3,1,2<Enter><Enter>", false, 1, {7}, "Too many selection options"},
        {"1,Q<Enter><Enter>", false, 1, {7}, "Error, bad selection option Q"},
        {"<Esc>", false, 1, {7}, "Command aborted"},
        {"3<Enter><Esc>", false, 1, {7}, "3.5\", 5.25\" or Other (3, 5, O):"},
    };
    for (const auto& c : cases) {
        // A new console for each row, so neither keys nor screen text are left over from the row
        // before.
        testing_support::ScriptedConsole console;
        build_catalog();
        config::settings.date_style = 2;  // yy/mm/dd, so that numbers stand alone
        // A selection from before the command, to show whether a failed one touches it.
        selection.entries[0] = 7;
        selection.count = 1;
        console.term.keys(c.script);
        EXPECT_EQ(select_disks(c.id_only), c.result) << c.script;
        if (c.result == 0) {
            EXPECT_EQ(disks_selected(), c.disks) << c.script;
        } else {
            EXPECT_EQ(selection.count, c.disks.size()) << c.script;
        }
        EXPECT_TRUE(screen_shows(c.shown)) << c.script;
        // Keys left over would mean that a question the script answers was never asked.
        EXPECT_FALSE(console.term.input_left()) << c.script;
    }
}

// Separators without a number are a failed answer, unlike a bare <Enter>, which selects all disks.
TEST_F(SelectDisks, AnswerWithoutOptionsIsNotUnderstood) {
    testing_support::ScriptedConsole console;
    build_catalog();
    console.term.keys(",,<Enter>");
    console.term.pause();  // "What?" drops what was typed ahead of it
    console.term.keys("<Enter>");
    EXPECT_EQ(select_disks(false), 1);
    EXPECT_TRUE(screen_shows("What?"));
}

// Each limit is tried with the last value below it and with the limit itself, which belongs to the
// next class.
TEST(SizeClass, BoundariesOfTheClasses) {
    const struct {
        uint32_t bytes;
        int size_class;
    } cases[] = {{0, SIZE_5_25},       {699999, SIZE_5_25},  {700000, SIZE_3_5},
                 {739999, SIZE_3_5},   {740000, SIZE_OTHER}, {1099999, SIZE_OTHER},
                 {1100000, SIZE_5_25}, {1299999, SIZE_5_25}, {1300000, SIZE_3_5},
                 {2999999, SIZE_3_5},  {3000000, SIZE_OTHER}};
    for (const auto& c : cases) EXPECT_EQ(size_class_of(c.bytes), c.size_class) << c.bytes;
}

}  // namespace
}  // namespace selection
