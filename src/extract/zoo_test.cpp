/*
 * Feeds hand-built ZOO archives to zooadd and checks its result code, the records and comments it
 * leaves in the catalog, and the screen. The archive's own record sits at index `archive` and its
 * members follow from `archive + 1`, so a file count of `archive + 1` means that no member was
 * recorded. The damaged archives are the good sample with bytes changed at computed offsets, which
 * hold only while the sample keeps its layout.
 */
#include "extract/zoo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "extract/extractor.h"
#include "extract/hand_built_archives_test_support.h"

namespace extract {
namespace {

using catalog::catalog;
using config::settings;
using hand_built::Bytes;
using hand_built::Member;

// The order and the text lengths matter: tests index the records by position and add these lengths
// into byte offsets. The last field marks a deleted entry, so "noext" becomes the second member.
const std::vector<Member> MEMBERS = {
    {"README.TXT", "Read me first.\r\n", 0x1C6F, 0x63D6, "About\tthe box", false},
    {"old.dat", "gone", 0x1C6F, 0x63D6, "", true},
    {"noext", "no extension\n", 0x1A21, 0x0800, "", false},
    {"CHANGES.DOC", "v1\r\n", 0x1C70, 0x63D7, "  ", false},
};
const std::vector<std::string> LISTED = {"README.TXT", "NOEXT", "CHANGES.DOC"};

Bytes sample() {
    return hand_built::zoo(MEMBERS, "Archive\r\ncomment");
}

using ZooTest = hand_built::ReaderTest;

TEST_F(ZooTest, EntriesAreListedAndDeletedOnesLeftOut) {
    EXPECT_EQ(run(zooadd, "TOOLS.ZOO", sample()), EXTRACT_DONE);
    EXPECT_EQ(members(), LISTED);
    EXPECT_EQ(catalog.files[archive + 1].size, 16u);
    EXPECT_EQ(catalog.files[archive + 2].date, 0x1A21);
    EXPECT_EQ(catalog.files[archive + 2].time, 0x0800);
    EXPECT_EQ(comment_of(archive), "<none>");
    EXPECT_EQ(screen_text(), "");
}

TEST_F(ZooTest, ListsTheSameMembersAsLsar) {
    testing_support::ScratchDir dir;
    const std::string path = hand_built::written(dir, "tools.zoo", sample());
    auto theirs = hand_built::lsar_members(path);
    ASSERT_EQ(theirs.size(), 4u) << "lsar reads ZOO archives";
    // lsar lists the deleted entry too.
    EXPECT_EQ(theirs[1].name, "OLD.DAT");
    // Dropping the deleted entry leaves the three members zooadd should list; the size assertion
    // above keeps this index valid.
    theirs.erase(theirs.begin() + 1);
    EXPECT_EQ(run(zooadd, "TOOLS.ZOO", sample()), EXTRACT_DONE);
    EXPECT_EQ(listed(), theirs);
}

TEST_F(ZooTest, CommentsOfTheArchiveAndTheEntries) {
    settings.extract_archive_comments = 1;
    EXPECT_EQ(run(zooadd, "TOOLS.ZOO", sample()), EXTRACT_DONE);
    // Each control character becomes one blank, so CR LF leaves two here and the tab in
    // README.TXT's comment leaves one.
    EXPECT_EQ(comment_of(archive), "Archive  comment");
    EXPECT_EQ(comment_of(archive + 1), "About the box");
    EXPECT_EQ(comment_of(archive + 2), "<none>");
    EXPECT_EQ(comment_of(archive + 3), "<none>");  // blanks only
}

TEST_F(ZooTest, OnlyCommentsTakesTheArchiveCommentAndNoMembers) {
    settings.extract_archive_comments = 1;
    EXPECT_EQ(run(zooadd, "TOOLS.ZOO", sample(), 2), EXTRACT_DONE);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(comment_of(archive), "Archive  comment");
}

TEST_F(ZooTest, WrongTagsAreCorrupted) {
    const Bytes good = sample();
    // Without a comment the first entry starts at 43; the sample's 16-byte archive comment moves
    // it to 59. In the last offset below, 16 and 13 are the lengths of README.TXT's data and
    // comment, so 59 + 51 + 16 + 13 + 3 = 142 falls in the deleted entry. README.TXT is already
    // recorded by then, hence one member kept.
    const std::size_t first_entry = 43 + 16;
    for (const auto& [at, kept] : std::vector<std::pair<std::size_t, std::size_t>>{
             {20, 0}, {23, 0}, {first_entry, 0}, {first_entry + 51 + 16 + 13 + 3, 1}}) {
        Bytes b = good;
        b[at] ^= 0xFF;
        EXPECT_EQ(rerun(zooadd, "BAD.ZOO", b), EXTRACT_CORRUPTED) << at;
        EXPECT_EQ(members().size(), kept) << at;
        EXPECT_EQ(screen_text(), "A:\\BAD.ZOO is corrupted or not a ZOO archive\n") << at;
    }
}

TEST_F(ZooTest, ChainLeadingBackIsCorruptedNotEndless) {
    Bytes b = hand_built::zoo({MEMBERS[1]});  // deleted: nothing recorded, so no file limit
    // The offset is stored low byte first, and 43 is this entry's own position because the archive
    // has no comment.
    b[43 + 6] = 43, b[43 + 7] = 0, b[43 + 8] = 0, b[43 + 9] = 0;  // next: itself
    EXPECT_EQ(run(zooadd, "LOOP.ZOO", b), EXTRACT_CORRUPTED);
    EXPECT_EQ(catalog.nf, archive + 1);
}

TEST_F(ZooTest, UnreadableCommentIsCorrupted) {
    settings.extract_archive_comments = 1;
    Bytes b = sample();
    b[43 + 16 + 32 + 3] = 0x7F;  // the first entry's comment far past the end
    EXPECT_EQ(run(zooadd, "BAD.ZOO", b), EXTRACT_CORRUPTED);
    // README.TXT itself is not counted either when its comment cannot be read.
    EXPECT_EQ(catalog.nf, archive + 1);
}

TEST_F(ZooTest, TruncatedAtEveryLengthIsCorrupted) {
    settings.extract_archive_comments = 1;
    cut_everywhere(zooadd, "CUT.ZOO", sample(), std::string(ZOO_CORRUPTED),
                   [](std::size_t) { return EXTRACT_CORRUPTED; });
}

TEST_F(ZooTest, MutatedArchivesNeverBreakTheCatalog) {
    EXPECT_GT(mutate(zooadd, "MUTANT.ZOO", {sample(), hand_built::zoo(MEMBERS)}), 100);
}

TEST_F(ZooTest, Registered) {
    const ExtractorEntry* entry = find_extractor("ZOO");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->extractor, &zooadd);
}

}  // namespace
}  // namespace extract
