/*
 * Builds small libraries in memory from one member table, runs lbradd on them and checks the
 * result code, the catalog records and the screen text. The same table is written with day-number
 * or with text dates, so both date paths are tested on the same names. Members are read back from
 * archive + 1 on, in directory order. Other cases damage, shorten or mutate the bytes to show
 * where a listing is refused and what stays in the catalog.
 */
#include "extract/lbr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "extract/extractor.h"
#include "extract/hand_built_archives_test_support.h"

namespace extract {
namespace {

using catalog::catalog;
using hand_built::Bytes;
using hand_built::LbrMember;

// Day 5918 of CP/M is 15 March 1994; day 731 the first of 1980, 730 the last of 1979.
const std::vector<LbrMember> MEMBERS = {
    {"README", "TXT", std::string(200, 'r'), 5918, 0x63D6, "03/15/9412:30:44", 0},
    {"OLD", "COM", "gone", 5918, 0, "", 0xFE},
    {"NOEXT", "", "n", 731, 0x0800, "12/31/9923:59:58", 0},
    {"early", "doc", std::string(128, 'e'), 730, 0, "01/01/0500:00:00", 0},
};
// OLD is left out because its status is 0xFE: the reader skips a deleted entry and goes on to the
// next.
const std::vector<std::string> LISTED = {"README.TXT", "NOEXT", "early.doc"};

using LbrTest = hand_built::ReaderTest;

TEST_F(LbrTest, OrdinaryDirectoryGivesDayNumberDates) {
    EXPECT_EQ(run(lbradd, "TOOLS.LBR", hand_built::lbr(MEMBERS, false)), EXTRACT_DONE);
    EXPECT_EQ(members(), LISTED);  // names as stored, not converted
    // 200 bytes fill two sectors of 128, so the size comes from 256 less a pad count of 56.
    EXPECT_EQ(catalog.files[archive + 1].size, 200u);
    EXPECT_EQ(catalog.files[archive + 1].date, hand_built::FIXTURE_DATE);
    EXPECT_EQ(catalog.files[archive + 1].time, 0x63D6);
    // Day 731 is 2921 + 731 = 3652 days after 1 January 1970, which is 1 January 1980, the first
    // date DOS can hold.
    EXPECT_EQ(catalog.files[archive + 2].date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(catalog.files[archive + 2].size, 1u);
    EXPECT_EQ(catalog.files[archive + 3].date, (0 << 9) | (1 << 5) | 1);  // 1979: raised
    EXPECT_EQ(catalog.files[archive + 3].size, 128u);
    EXPECT_EQ(screen_text(), "");
}

TEST_F(LbrTest, TextDatedDirectoryGivesTextDates) {
    EXPECT_EQ(run(lbradd, "TOOLS.LBR", hand_built::lbr(MEMBERS, true)), EXTRACT_DONE);
    EXPECT_EQ(members(), LISTED);
    EXPECT_EQ(catalog.files[archive + 1].date, hand_built::FIXTURE_DATE);
    EXPECT_EQ(catalog.files[archive + 1].time, hand_built::FIXTURE_TIME);
    // Year 99 is stored as 99 - 80 = 19, and the 58 seconds below as 29, since DOS counts in steps
    // of two.
    EXPECT_EQ(catalog.files[archive + 2].date, (19 << 9) | (12 << 5) | 31);
    EXPECT_EQ(catalog.files[archive + 2].time, (23 << 11) | (59 << 5) | 29);
    EXPECT_EQ(catalog.files[archive + 3].date, (25 << 9) | (1 << 5) | 1);  // 2005
}

TEST_F(LbrTest, ListsTheSameNamesAndSizesAsLsarWhenItReadsThem) {
    testing_support::ScratchDir dir;
    const Bytes b = hand_built::lbr(MEMBERS, false);
    const auto theirs = hand_built::lsar_members(hand_built::written(dir, "tools.lbr", b));
    EXPECT_EQ(run(lbradd, "TOOLS.LBR", b), EXTRACT_DONE);
    // The skip comes after lbradd has run, so its result code is checked even where lsar gives
    // nothing to compare.
    if (theirs.empty()) GTEST_SKIP() << "lsar does not read LBR libraries";
    ASSERT_EQ(theirs.size(), 3u);
    const auto ours = listed();
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        // lsar names a member without extension "NOEXT. ".
        std::string name = theirs[i].name;
        while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
        EXPECT_EQ(test_support::dos_form(ours[i].name), name);
        EXPECT_EQ(ours[i].size, theirs[i].size);
    }
}

TEST_F(LbrTest, DirectoryEntryOtherwiseNamedOrFormedIsNotALibrary) {
    const Bytes good = hand_built::lbr(MEMBERS, false);
    for (const auto& [at, value] : std::vector<std::pair<std::size_t, uint8_t>>{
             {0, 0xFE}, {1, 'X'}, {11, '*'}, {12, 1}, {14, 0}}) {
        Bytes b = good;
        b[at] = value;
        // The length is 16 bits wide, so both bytes are cleared to make it zero.
        if (at == 14) b[15] = 0;
        EXPECT_EQ(rerun(lbradd, "BAD.LBR", b), EXTRACT_CORRUPTED) << at;
        EXPECT_EQ(catalog.nf, archive + 1) << at;
        EXPECT_EQ(screen_text(), "A:\\BAD.LBR is not a valid Novosielski .LBR file\n") << at;
    }
}

TEST_F(LbrTest, DirectoryLongerThanTheFileIsNotALibrary) {
    Bytes b = hand_built::lbr(MEMBERS, false);
    // Five entries and the empty one make 192 bytes; the member data is gone, but the reader takes
    // sizes from the directory alone.
    b.resize(6 * 32);  // up to the first empty entry: still read whole
    EXPECT_EQ(run(lbradd, "SHORT.LBR", b), EXTRACT_DONE);
    b[14] = 9;  // nine sectors of directory, and no empty entry before the file ends
    // The empty entry becomes a deleted one, so the reader passes it and fails on the next read.
    // The three members committed before that stay listed.
    for (std::size_t i = 5 * 32; i < b.size(); ++i) b[i] = 0xFE;
    EXPECT_EQ(rerun(lbradd, "SHORT.LBR", b), EXTRACT_CORRUPTED);
    EXPECT_EQ(members(), LISTED);
}

TEST_F(LbrTest, TruncatedAtEveryLengthNeverOverreads) {
    // The listing ends at the first empty entry, the sixth.
    const Bytes b = hand_built::lbr(MEMBERS, true);
    // Even 191 bytes are too few, as the entry that ends the directory must be read whole.
    cut_everywhere(lbradd, "CUT.LBR", b, std::string(LBR_NOT_VALID),
                   [](std::size_t n) { return n < 6 * 32 ? EXTRACT_CORRUPTED : EXTRACT_DONE; });
}

TEST_F(LbrTest, MutatedLibrariesNeverBreakTheCatalog) {
    EXPECT_GT(mutate(lbradd, "MUTANT.LBR",
                     {hand_built::lbr(MEMBERS, false), hand_built::lbr(MEMBERS, true, 3)}),
              100);
}

TEST_F(LbrTest, Registered) {
    const ExtractorEntry* entry = find_extractor("LBR");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->extractor, &lbradd);
}

}  // namespace
}  // namespace extract
