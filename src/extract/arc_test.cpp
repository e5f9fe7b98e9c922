/*
 * Runs arcadd over a real archive and over altered copies of it, then compares the catalogue
 * records, comments, result codes and screen text with what the reader should give. The archive's
 * own record sits at `archive` and its members follow it in stored order, so member n is looked up
 * at archive + n. Comment tests append PAK records or PKPAK blocks to the same base bytes and
 * first turn on settings.extract_archive_comments, without which the reader returns at the end
 * marker. The cut tests work out from the layout which lengths must count as corrupted.
 */
#include "extract/arc.h"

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
using hand_built::FIXTURE_DATE;
using hand_built::FIXTURE_TIME;

// arc stores in the order of its own sorting.
const std::vector<std::string> MEMBERS_ARC = {"NOEXT", "NUMBERS.DAT", "README.TXT", "LOWER.TXT"};

// Returned by value, so a test may cut or overwrite its copy without changing what another test
// reads.
Bytes members_arc() {
    return hand_built::fixture("arc", "members.arc");
}

using ArcTest = hand_built::ReaderTest;

TEST_F(ArcTest, RealArchiveGivesOneRecordPerMember) {
    EXPECT_EQ(run(arcadd, "MEMBERS.ARC", members_arc()), EXTRACT_DONE);
    EXPECT_EQ(members(), MEMBERS_ARC);
    for (uint16_t i = archive + 1; i < catalog.nf; ++i) {
        EXPECT_EQ(catalog.files[i].date, FIXTURE_DATE);
        EXPECT_EQ(catalog.files[i].time, FIXTURE_TIME);
        EXPECT_EQ(catalog.files[i].parent, archive);
        EXPECT_TRUE(catalog.files[i].member);
        EXPECT_EQ(catalog.files[i].disk, 0u);
    }
    EXPECT_EQ(catalog.files[archive + 3].size, 16u);    // README.TXT
    // 1492 comes from the uncompressed size field; a reader that took the compressed size would
    // fail here, as this member is stored compressed.
    EXPECT_EQ(catalog.files[archive + 2].size, 1492u);  // NUMBERS.DAT, compressed by arc
    EXPECT_EQ(screen_text(), "");
}

TEST_F(ArcTest, ListsTheSameMembersAsLsar) {
    // The comma operator finishes the run before listed() looks at the catalogue; as two function
    // arguments they would have no fixed order.
    const auto ours = (run(arcadd, "MEMBERS.ARC", members_arc()), listed());
    EXPECT_EQ(ours, hand_built::lsar_members(hand_built::fixture_path("arc", "members.arc")));
}

TEST_F(ArcTest, EndWithoutEndMarkerIsCorruptedAfterTheMembers) {
    Bytes arc = members_arc();
    // Proves that the last two bytes are the end marker and type 0, so that the resize below
    // removes exactly those. The reader then skips the last member's data and finds no next
    // marker, after all four members were committed.
    ASSERT_EQ(arc[arc.size() - 2], 0x1A);
    ASSERT_EQ(arc.back(), 0x00);
    arc.resize(arc.size() - 2);
    EXPECT_EQ(run(arcadd, "NOEND.ARC", arc), EXTRACT_CORRUPTED);
    EXPECT_EQ(members(), MEMBERS_ARC);
    EXPECT_EQ(screen_text(), "A:\\NOEND.ARC is corrupted or not an ARC archive\n");
}

TEST_F(ArcTest, RefusedTypesAndWrongMarkersAreCorrupted) {
    for (const auto& [at, value] :
         std::vector<std::pair<std::size_t, uint8_t>>{{0, 0x1B}, {1, 0x80}, {1, 0xFF}}) {
        Bytes arc = members_arc();
        arc[at] = value;
        // All three changes hit the first entry, so parsing fails before any member is added. The
        // value is printed through int because a uint8_t would come out as a character.
        EXPECT_EQ(rerun(arcadd, "BAD.ARC", arc), EXTRACT_CORRUPTED) << at << " " << int{value};
        EXPECT_EQ(members(), std::vector<std::string>{});
        EXPECT_EQ(screen_text(), "A:\\BAD.ARC is corrupted or not an ARC archive\n");
    }
}

TEST_F(ArcTest, TypeOneHeaderIsShorterAndItsSizeIsTheCompressedSize) {
    // The first entry made into the old form: its 4 bytes of uncompressed size taken out.
    Bytes arc = members_arc();
    // Byte 1 is the first entry's type; type 1 makes the reader take 23 header bytes instead of
    // 27.
    arc[1] = 1;
    // Offsets 23 to 26 count from after the marker and type, hence the + 2. Were these four bytes
    // left in, skipping the compressed size would end four bytes short of the next marker.
    arc.erase(arc.begin() + 2 + 23, arc.begin() + 2 + 27);
    EXPECT_EQ(run(arcadd, "OLD.ARC", arc), EXTRACT_DONE);
    EXPECT_EQ(members(), MEMBERS_ARC);
    // The old form has no other size field, so the 13 bytes of stored data are reported as the
    // member's size.
    EXPECT_EQ(catalog.files[archive + 1].size, 13u);
}

TEST_F(ArcTest, PakCommentsGoToTheArchiveAndToTheNumberedMember) {
    settings.extract_archive_comments = 1;
    // Number 0 is the archive and 3 the third member. Number 9 is past the four members, so its
    // text is read but attached to nothing, and parsing goes on.
    const Bytes pak = hand_built::with_pak_comments(
        members_arc(), {{0, "The\t\tarchive\r\n"}, {3, "third member"}, {9, "nobody"}});
    EXPECT_EQ(run(arcadd, "COMMENTS.PAK", pak), EXTRACT_DONE);
    EXPECT_EQ(members(), MEMBERS_ARC);
    // Each tab became one space and the line end was dropped on the way into the record.
    EXPECT_EQ(comment_of(archive), "The  archive");
    EXPECT_EQ(comment_of(archive + 1), "<none>");
    EXPECT_EQ(comment_of(archive + 2), "<none>");
    EXPECT_EQ(comment_of(archive + 3), "third member");
    EXPECT_EQ(comment_of(archive + 4), "<none>");
}

TEST_F(ArcTest, PakCommentsWithOnlyCommentsReachTheArchiveAlone) {
    settings.extract_archive_comments = 1;
    const Bytes pak = hand_built::with_pak_comments(members_arc(), {{0, "archive"}, {1, "first"}});
    // With setting 2 no member is handed to the sink and the reader's count stays 0, so the
    // comment numbered 1 is passed over while number 0 still reaches the archive.
    EXPECT_EQ(run(arcadd, "COMMENTS.PAK", pak, 2), EXTRACT_DONE);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(comment_of(archive), "archive");
}

TEST_F(ArcTest, CommentsAreTakenOnlyWhenWanted) {
    const Bytes pak = hand_built::with_pak_comments(members_arc(), {{0, "archive"}});
    EXPECT_EQ(run(arcadd, "COMMENTS.PAK", pak), EXTRACT_DONE);
    EXPECT_EQ(comment_of(archive), "<none>");
}

TEST_F(ArcTest, ShortPakCommentIsCorrupted) {
    settings.extract_archive_comments = 1;
    Bytes pak = hand_built::with_pak_comments(members_arc(), {{0, "archive comment"}});
    // Ten of the 15 text bytes remain, while the record's length still says 15, so the read comes
    // up short.
    pak.resize(pak.size() - 8 - 5);  // the end record and the comment's last bytes
    EXPECT_EQ(run(arcadd, "CUT.PAK", pak), EXTRACT_CORRUPTED);
    // Comments are read after the whole member list, so damage there leaves the committed members
    // in place.
    EXPECT_EQ(members(), MEMBERS_ARC);
    EXPECT_EQ(screen_text(), "A:\\CUT.PAK is corrupted or not an ARC archive\n");
}

TEST_F(ArcTest, PkpakCommentsGoToTheArchiveAndToTheMembersInOrder) {
    settings.extract_archive_comments = 1;
    const Bytes arc =
        hand_built::with_pkpak_comments(members_arc(), "Archive  comment", {"first", "", "third"});
    EXPECT_EQ(run(arcadd, "COMMENTS.ARC", arc), EXTRACT_DONE);
    EXPECT_EQ(comment_of(archive), "Archive  comment");
    EXPECT_EQ(comment_of(archive + 1), "first");
    // An empty block still uses up its member's turn: "third" goes to member 3, not to member 2.
    EXPECT_EQ(comment_of(archive + 2), "<none>");
    EXPECT_EQ(comment_of(archive + 3), "third");
    EXPECT_EQ(comment_of(archive + 4), "<none>");  // the blocks ran out
}

TEST_F(ArcTest, PkpakWithoutArchiveCommentGivesMemberCommentsOnly) {
    settings.extract_archive_comments = 1;
    // The archive's text is taken only when the signature block's position equals the end marker's
    // offset plus 32; otherwise the reader goes straight on to the signature block and the
    // members.
    const Bytes arc = hand_built::with_pkpak_comments(members_arc(), "", {"first", "second"});
    EXPECT_EQ(run(arcadd, "COMMENTS.ARC", arc), EXTRACT_DONE);
    EXPECT_EQ(comment_of(archive), "<none>");
    EXPECT_EQ(comment_of(archive + 1), "first");
    EXPECT_EQ(comment_of(archive + 2), "second");
}

TEST_F(ArcTest, BytesAfterTheEndWithoutSignatureAreNoComments) {
    settings.extract_archive_comments = 1;
    Bytes arc = members_arc();
    // The first byte is not 0xFE, so the PKPAK search runs: three blocks of 32 bytes without a
    // signature, then 4 bytes, too few for a block, which ends it as done.
    arc.insert(arc.end(), 100, 'x');
    EXPECT_EQ(run(arcadd, "TAIL.ARC", arc), EXTRACT_DONE);
    EXPECT_EQ(members(), MEMBERS_ARC);
    for (uint16_t i = archive; i < catalog.nf; ++i) EXPECT_EQ(comment_of(i), "<none>");
}

TEST_F(ArcTest, OnlyCommentsMakesNoMembers) {
    EXPECT_EQ(run(arcadd, "MEMBERS.ARC", members_arc(), 2), EXTRACT_DONE);
    EXPECT_EQ(catalog.nf, archive + 1);
}

TEST_F(ArcTest, FileLimitStops) {
    // Too small for all four members: the sink refuses the second one, which stops the parser but
    // keeps the one already committed.
    test_support::ArchiveCatalog small(3);
    console.term.keys(" ");
    EXPECT_EQ(run(arcadd, "MEMBERS.ARC", members_arc()), EXTRACT_STOPPED);
    EXPECT_EQ(members(), (std::vector<std::string>{"NOEXT"}));
    EXPECT_EQ(console::indexing_stopped, 1);
}

TEST_F(ArcTest, TruncatedAtEveryLengthIsCorrupted) {
    // Each shorter length loses at least the last byte of the end marker, so no cut can pass for a
    // whole archive.
    cut_everywhere(arcadd, "CUT.ARC", members_arc(), std::string(ARC_CORRUPTED),
                   [](std::size_t) { return EXTRACT_CORRUPTED; });
}

TEST_F(ArcTest, TruncatedCommentsNeverOverread) {
    settings.extract_archive_comments = 1;
    const Bytes base = members_arc();
    const Bytes pak = hand_built::with_pak_comments(base, {{0, "archive"}, {2, "second"}});
    // A cut in a comment's text is corrupted; one between records, or in the blocks of
    // PKPAK, leaves what follows out.
    cut_everywhere(arcadd, "CUT.PAK", pak, std::string(ARC_CORRUPTED), [&](std::size_t n) {
        if (n < base.size()) return EXTRACT_CORRUPTED;
        // The terms are the unknown record's header and 14 data bytes, then the header of the
        // first comment. With a base of B bytes the text begins at B + 30, and cuts from B + 30 to
        // B + 36 are corrupted.
        const std::size_t first_text = base.size() + 8 + 14 + 8;  // after the unknown record
        if (n >= first_text && n < first_text + 7) return EXTRACT_CORRUPTED;
        // After the 7 bytes of "archive" and another header comes B + 45, so cuts from B + 45 to B
        // + 50 are corrupted. At B + 37 the first text is whole and only the next header is
        // missing, which counts as done.
        const std::size_t second_text = first_text + 7 + 8;
        if (n >= second_text && n < second_text + 6) return EXTRACT_CORRUPTED;
        return EXTRACT_DONE;
    });
    const Bytes pkpak = hand_built::with_pkpak_comments(base, "archive", {"a", "b"});
    cut_everywhere(arcadd, "CUT.ARC", pkpak, std::string(ARC_CORRUPTED), [&](std::size_t n) {
        // A short PKPAK block just ends the comments, so only a cut within the member list is an
        // error.
        return n < base.size() ? EXTRACT_CORRUPTED : EXTRACT_DONE;
    });
}

TEST_F(ArcTest, MutatedArchivesNeverBreakTheCatalog) {
    const Bytes base = members_arc();
    EXPECT_GT(mutate(arcadd, "MUTANT.ARC",
                     {base, hand_built::with_pak_comments(base, {{0, "a"}, {3, "b"}}),
                      hand_built::with_pkpak_comments(base, "x", {"y", "z"})}),
              100);
}

TEST_F(ArcTest, RegisteredForTheWholeFamily) {
    for (const char* ext : {"ARC", "ARK", "PAK", "PKA", "SDN"}) {
        const ExtractorEntry* entry = find_extractor(ext);
        ASSERT_NE(entry, nullptr) << ext;
        // arcadd is a reference to a function, so &arcadd is that function's own address and can
        // be compared with the table's pointer.
        EXPECT_EQ(entry->extractor, &arcadd) << ext;
    }
}

}  // namespace
}  // namespace extract
