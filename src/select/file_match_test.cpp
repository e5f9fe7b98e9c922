/*
 * Checks which files the selection criteria keep, by running them against a small catalogue built
 * in memory. The fixture fills the global catalogue, each case then writes the global criteria,
 * and the file numbers that pass are compared with a literal list. The single-file test and the
 * bulk collector read the same globals, so both can be run on one setup and must agree. Because
 * that state is shared, it has to be emptied between cases as well as between tests.
 */
#include "select/file_match.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_test_support.h"
#include "common/file_spec.h"
#include "config/settings.h"

namespace selection {

using common::split_file_spec;
namespace {

using catalog::FileRecord;
using catalog::test_support::member_on;

// Digits are read from the first one up to the next non-digit, so A1B2 gives 1, and the minus in
// X-5 is skipped as ordinary text. The wrapping cases are 2^32 + 1, which leaves 1, and 2^31,
// which becomes the lowest signed value.
TEST(MatchDiskNumberOf, NumberFromTheFirstDigit) {
    const struct {
        const char* name;
        int32_t expected;
    } cases[] = {
        {"BACKUP 12  ", 12},
        {"DISK       ", 0},
        {"A1B2", 1},
        {"007", 7},
        {"", 0},
        {"X-5", 5},
        {"X4294967297", 1},  // wraps past 32 bits
        {"X2147483648", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(disk_number_of(c.name), c.expected) << c.name;
}

// Disks ALPHA, "BACKUP 12", A; \DOCS on ALPHA; TOOLS.ZIP holds NOTES.BAK.
class FileMatch : public ::testing::Test {
  protected:
    void SetUp() override {
        // The expected lists hold for default settings, so anything an earlier test configured is
        // dropped first.
        config::settings = config::Settings{};
        criteria = SelectionCriteria{};
        catalog::Catalog& c = catalog::catalog;
        c = catalog::Catalog{};
        c.disks.resize(3);
        catalog::set_volume(c.disks[0], "ALPHA");
        catalog::set_volume(c.disks[1], "BACKUP 12");
        // A one-letter volume tells the two kinds of disk pattern apart: "A*" takes both ALPHA and
        // A, while "A" padded to 11 characters takes only this disk.
        catalog::set_volume(c.disks[2], "A");
        c.nv = 3;
        c.subdirs.resize(2);
        c.subdirs[0].path = "Root";
        c.subdirs[1] = {0, "\\DOCS"};
        c.ns = 2;
        // File numbers follow the order of these calls, and the expected lists below are written
        // in those numbers, 0 to 6. A new file belongs at the end, or every list shifts. Number 0,
        // with neither name nor extension, plays the .ID entry.
        add("", "", 0, 0);
        add("README", "DOC", 0, 1).comment = "Read me";
        add("TOOLS", "ZIP", 0, 0).size = 5000;
        // For a member, the parent is the file number of its archive, here 2 for TOOLS.ZIP, and
        // not a subdirectory index. Moving TOOLS.ZIP means changing this number too.
        add("NOTES", "BAK", member_on(0), 2).category = "docs";
        add("COMMAND", "COM", 1, 0).date = 0x2000;
        add("OLD", "BAK", 1, 0);
        add("X", "TXT", 2, 0);
    }
    // The globals outlive the fixture, so they are emptied for whatever test runs next in the same
    // program.
    void TearDown() override {
        catalog::catalog = catalog::Catalog{};
        criteria = SelectionCriteria{};
        config::settings = config::Settings{};
    }
    // Appends one record and keeps the catalogue's file count in step with the list. The returned
    // reference is meant for setting one more field in the same statement, before another file is
    // appended.
    FileRecord& add(const char* name, const char* ext, catalog::test_support::DiskOf disk,
                    uint32_t parent) {
        FileRecord f;
        std::snprintf(f.name, sizeof f.name, "%s", name);
        std::snprintf(f.ext, sizeof f.ext, "%s", ext);
        catalog::test_support::set_disk(f, disk);
        f.parent = parent;
        f.size = 100;
        catalog::catalog.files.push_back(f);
        catalog::catalog.nf = static_cast<catalog::FileNumber>(catalog::catalog.files.size());
        return catalog::catalog.files[catalog::catalog.files.size() - 1];
    }
    // Asks file_passes about each file separately, in ascending order, so the result compares
    // directly with an expected list.
    static std::vector<uint16_t> passing() {
        std::vector<uint16_t> out;
        for (uint16_t i = 0; i < catalog::catalog.nf; ++i)
            if (file_passes(i)) out.push_back(i);
        return out;
    }
};

struct PassCase {
    const char* what;
    std::vector<int16_t> options;
    // A plain function pointer, so the setups cannot capture anything; those that need to change a
    // file reach it through the global catalogue.
    void (*setup)(SelectionCriteria&);
    std::vector<uint16_t> expected;
};

// A rejection normally keeps what its selection drops: 4 from NOTES keeps 1, 2, 3, 5 and 6, and -4
// keeps 0 and 4. The empty comment answer breaks that symmetry, since 9 then takes files without a
// comment but -9 rejects nothing.
TEST_F(FileMatch, OptionsSelectTheExpectedFiles) {
    const PassCase cases[] = {
        {"all", {0}, [](SelectionCriteria&) {}, {0, 1, 2, 3, 4, 5, 6}},
        {"spec *.BAK, members too",
         {1},
         [](SelectionCriteria& c) {
             c.file_specs[SIDE_SELECT].entries = {split_file_spec("*.BAK")};
         },
         {3, 5}},
        {"reject *.BAK",
         {-1},
         [](SelectionCriteria& c) {
             c.file_specs[SIDE_REJECT].entries = {split_file_spec("*.BAK")};
         },
         {0, 1, 2, 4, 6}},
        {"subdirectory of the container",
         {2},
         [](SelectionCriteria& c) { c.subdir_pattern[0] = "*DOCS"; },
         {1}},
        {"disk A*", {3}, [](SelectionCriteria& c) { c.disk_pattern[0] = "A*"; }, {0, 1, 2, 3, 6}},
        {"disk A padded",
         {3},
         [](SelectionCriteria& c) { c.disk_pattern[0] = "A          "; },
         {6}},
        {"names from NOTES",
         {4},
         [](SelectionCriteria& c) { c.initial_name[0] = "NOTES"; },
         {1, 2, 3, 5, 6}},
        {"names below NOTES",
         {-4},
         [](SelectionCriteria& c) { c.initial_name[1] = "NOTES"; },
         {0, 4}},
        {"disks from number 12",
         {8},
         [](SelectionCriteria& c) { c.initial_disk_number[0] = 12; },
         {4, 5}},
        {"disks below number 12",
         {-8},
         [](SelectionCriteria& c) { c.initial_disk_number[1] = 12; },
         {0, 1, 2, 3, 6}},
        {"empty comment answer: no comment", {9}, [](SelectionCriteria&) {}, {0, 2, 3, 4, 5, 6}},
        {"empty rejection answer rejects nothing",
         {-9},
         [](SelectionCriteria&) {},
         {0, 1, 2, 3, 4, 5, 6}},
        {"comment pattern", {9}, [](SelectionCriteria& c) { c.comment_pattern[0] = "*READ"; }, {1}},
        {"category, any case",
         {10},
         [](SelectionCriteria& c) { c.category_pattern[0] = "DOCS"; },
         {3}},
        {"date range", {11}, [](SelectionCriteria& c) { c.earliest_date = 0x1000; }, {4}},
        {"size range",
         {12},
         [](SelectionCriteria& c) {
             // Both ends of the range count: TOOLS.ZIP, at exactly 5000, passes, and the files of
             // 100 fall below the minimum.
             c.min_size = 1000;
             c.max_size = 5000;
         },
         {2}},
        {"configured exceptions", {13}, [](SelectionCriteria&) {}, {0, 1, 2, 3, 5, 6}},
        {"no members", {14}, [](SelectionCriteria&) {}, {0, 1, 2, 4, 5, 6}},
        {"archives and members", {15}, [](SelectionCriteria&) {}, {2, 3}},
        {"by archive name",
         {16},
         [](SelectionCriteria& c) { c.archive_spec = split_file_spec("TOOLS.*"); },
         {2, 3}},
        {"search strings", {17}, [](SelectionCriteria& c) { c.search_strings = {"*DOC"}; }, {1, 3}},
        {"search passes at once",
         {17, -3},
         [](SelectionCriteria& c) {
             // Order matters here. Files 1 and 3 lie on ALPHA, which -3 rejects, yet a search hit
             // passes them before -3 is reached.
             c.search_strings = {"*DOC"};
             c.disk_pattern[1] = "A*";
         },
         {1, 3}},
        {"rejection before the search",
         {-3, 17},
         [](SelectionCriteria& c) {
             // With the options swapped, -3 removes files 0 to 3 and 6 first; 4 and 5 remain but
             // contain no DOC, so nothing passes.
             c.search_strings = {"*DOC"};
             c.disk_pattern[1] = "A*";
         },
         {}},
        {"no .ID entries",
         {0},
         [](SelectionCriteria& c) { c.exclude_id_entries = true; },
         {1, 2, 3, 4, 5, 6}},
        {"subdirectory only on the checked disk",
         {2},
         [](SelectionCriteria& c) {
             // Only files on disk 1 are held to the subdirectory pattern. Files 4 and 5 lie there
             // outside \DOCS and fail; the others pass untested, even those in the root.
             c.subdir_pattern[0] = "*DOCS";
             c.backup_check_active = true;
             c.backup_check_disk = 1;
         },
         {0, 1, 2, 3, 6}},
        {"added to the previous subset",
         {19, 3},
         [](SelectionCriteria& c) {
             c.disk_pattern[0] = "B*";
             // The flag marks file 6 as part of the previous subset, so it passes despite lying on
             // disk A. Unflagged files go on to option 3, which admits 4 and 5.
             catalog::catalog.files[6].flags = 1;
         },
         {4, 5, 6}},
        // Without names to match, the disk root's .ID entry is found by its comment; the
        // listings that exclude .ID entries still never see it, even through 17 or 19.
        {"a search string finds an .ID entry by its comment",
         {17},
         [](SelectionCriteria& c) {
             c.search_strings = {"*HOST"};
             catalog::catalog.files[0].comment = "host machine";
         },
         {0}},
        {"no .ID entries even when a search string passes one at once",
         {17},
         [](SelectionCriteria& c) {
             c.search_strings = {"*HOST"};
             catalog::catalog.files[0].comment = "host machine";
             c.exclude_id_entries = true;
         },
         {}},
        {"no .ID entries even when the previous subset holds one",
         {19, 3},
         [](SelectionCriteria& c) {
             c.disk_pattern[0] = "B*";
             catalog::catalog.files[0].flags = 1;
             c.exclude_id_entries = true;
         },
         {4, 5}},
    };
    for (const PassCase& c : cases) {
        criteria = SelectionCriteria{};
        // Some setups flag a file or give file 0 a comment, and criteria alone would not undo
        // that. A setup that changes any other field needs it restored here too.
        for (catalog::FileNumber i = 0; i < catalog::catalog.nf; ++i)
            catalog::catalog.files[i].flags = 0;
        catalog::catalog.files[0].comment.reset();
        criteria.options = c.options;
        c.setup(criteria);
        EXPECT_EQ(passing(), c.expected) << c.what;
    }
}

// The file-name specs alone are tested without the option loop: the files they pass are those
// file_passes passes, in file order, up to the room given.
TEST_F(FileMatch, CollectedFilesAreThoseThatPass) {
    const struct {
        const char* what;
        std::vector<common::FileSpec> specs;
        bool exclude_id_entries;
        std::size_t capacity;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"*.*", {split_file_spec("*.*")}, false, 100, {0, 1, 2, 3, 4, 5, 6}},
        {"*.* without .ID entries", {split_file_spec("*.*")}, true, 100, {1, 2, 3, 4, 5, 6}},
        {"*.* in the room of three", {split_file_spec("*.*")}, false, 3, {0, 1, 2}},
        {"*.BAK", {split_file_spec("*.BAK")}, false, 100, {3, 5}},
        {"? also takes the end of a name",
         {split_file_spec("?????.*")},
         false,
         100,
         {0, 2, 3, 5, 6}},
        {"a leading * looks for the rest anywhere", {split_file_spec("*OL.*")}, false, 100, {2, 5}},
        {"no extension typed takes only files without one",
         {split_file_spec("README")},
         false,
         100,
         {}},
        {"a deleted entry matches nothing",
         {common::make_file_spec("", ""), split_file_spec("X.TXT")},
         false,
         100,
         {6}},
        {"any of several",
         {split_file_spec("*.ZIP"), split_file_spec("C*.COM")},
         false,
         100,
         {2, 4}},
        {"nothing in the list", {}, false, 100, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        criteria = SelectionCriteria{};
        criteria.options = {1};
        criteria.file_specs[SIDE_SELECT].entries = k.specs;
        criteria.exclude_id_entries = k.exclude_id_entries;
        std::vector<Entry> out(k.capacity);
        // The buffer is sized to the capacity beforehand, then cut to the count returned, so
        // unused entries do not enter the comparison.
        out.resize(collect_passing(catalog::catalog.nf, out.data(), out.size()));
        EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end()), k.expected);
        std::vector<uint16_t> passed = passing();
        // file_passes knows no capacity, so its list is cut to the first entries that would have
        // fitted; with room for three, 0 to 6 becomes 0, 1, 2.
        if (passed.size() > k.capacity) passed.resize(k.capacity);
        EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end()), passed);
    }
    // Other options: the option loop's result, as the loop gives it.
    criteria = SelectionCriteria{};
    // The specs alone would pass 3 and 5; option 14 then drops 3, a member of TOOLS.ZIP, which
    // leaves 5.
    criteria.options = {1, 14};
    criteria.file_specs[SIDE_SELECT].entries = {split_file_spec("*.BAK")};
    std::vector<Entry> out(100);
    out.resize(collect_passing(catalog::catalog.nf, out.data(), out.size()));
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end()), std::vector<uint16_t>{5});
}

}  // namespace
}  // namespace selection
