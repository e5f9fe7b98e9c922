/*
 * Checks the member-list reader by running it on archives built in memory and comparing the
 * records left in the catalog, the status returned and the screen. One three-member table feeds
 * most of the tests, whole, cut short or with a byte changed, so the offsets they compute follow
 * from its name and data lengths. The archive's own record comes first and the members after it,
 * which is why they are looked up from archive + 1.
 */
#include "extract/hyper.h"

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
using hand_built::Member;

const std::vector<Member> MEMBERS = {
    {"README", "Read me first.\r\n", 0x1C6F, 0x63D6, "", false},
    {"DOCS\\guide.doc", "guide\r\n", 0x1A21, 0x0800, "", false},
    {"TOOLS.EXE", "MZ", 0x1C70, 0x63D7, "", false},
};
// The directory in front of the second name is cut off at its last backslash, and the name is
// expected in upper case.
const std::vector<std::string> LISTED = {"README", "GUIDE.DOC", "TOOLS.EXE"};

using HyperTest = hand_built::ReaderTest;

TEST_F(HyperTest, MembersAreListedAndAMemberWithoutExtensionHasNone) {
    EXPECT_EQ(run(hypadd, "TOOLS.HYP", hand_built::hyper(MEMBERS)), EXTRACT_DONE);
    EXPECT_EQ(members(), LISTED);
    EXPECT_STREQ(catalog.files[archive + 1].name, "README");
    EXPECT_STREQ(catalog.files[archive + 1].ext, "");
    EXPECT_EQ(catalog.files[archive + 1].size, 16u);
    EXPECT_EQ(catalog.files[archive + 2].date, 0x1A21);
    EXPECT_EQ(catalog.files[archive + 2].time, 0x0800);
    EXPECT_EQ(screen_text(), "");
}

TEST_F(HyperTest, BothSignaturesAreTaken) {
    EXPECT_EQ(run(hypadd, "TOOLS.HYP", hand_built::hyper(MEMBERS, "ST")), EXTRACT_DONE);
    EXPECT_EQ(members(), LISTED);
}

TEST_F(HyperTest, WrongSignatureIsCorruptedAfterTheMembersBefore) {
    Bytes b = hand_built::hyper(MEMBERS);
    // The first member takes 22 + 6 + 16 = 44 bytes, so the second header starts at 44 and its
    // signature at 45.
    b[22 + 6 + 16 + 1] = 'X';  // the second header's signature
    EXPECT_EQ(run(hypadd, "BAD.HYP", b), EXTRACT_CORRUPTED);
    EXPECT_EQ(members(), std::vector<std::string>{"README"});
    EXPECT_EQ(screen_text(), "A:\\BAD.HYP is corrupted or not a HYPER archive\n");
}

TEST_F(HyperTest, EmptyFileHasNoMembers) {
    EXPECT_EQ(run(hypadd, "EMPTY.HYP", {}), EXTRACT_DONE);
    EXPECT_EQ(catalog.nf, archive + 1);
}

TEST_F(HyperTest, TruncatedAtEveryLengthIsCorruptedUnlessCutInData) {
    // A cut in a member's data is not seen: skipping it reaches the end of the file.
    const Bytes b = hand_built::hyper(MEMBERS);
    std::vector<std::pair<std::size_t, std::size_t>> data;  // [from, to) of each member's data
    for (std::size_t at = 0, i = 0; i < MEMBERS.size(); ++i) {
        const std::size_t from = at + 22 + MEMBERS[i].name.size();
        data.push_back({from, from + MEMBERS[i].data.size()});
        at = data.back().second;
    }
    cut_everywhere(hypadd, "CUT.HYP", b, std::string(HYPER_CORRUPTED), [&](std::size_t n) {
        if (n == 0) return EXTRACT_DONE;
        // Both ends count: a cut at `to` falls between two members and reads as a normal end. The
        // first member gives 28 to 44.
        for (const auto& [from, to] : data)
            if (n >= from && n <= to) return EXTRACT_DONE;
        return EXTRACT_CORRUPTED;
    });
}

TEST_F(HyperTest, MutatedArchivesNeverBreakTheCatalog) {
    EXPECT_GT(mutate(hypadd, "MUTANT.HYP", {hand_built::hyper(MEMBERS)}), 100);
}

TEST_F(HyperTest, Registered) {
    const ExtractorEntry* entry = find_extractor("HYP");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->extractor, &hypadd);
}

}  // namespace
}  // namespace extract
