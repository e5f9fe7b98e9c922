/*
 * Runs zipadd on archives, most of them held in memory, and checks what it leaves behind: the
 * returned status, the member records appended to the global catalog, the comments, the text on a
 * scripted screen and the indexing_stopped flag. A test puts bytes under a DOS path, adds the
 * archive's own record, then calls zipadd, so the members land at the indexes right after that
 * record. Adding one path several times models a change of disks: successive opens get successive
 * contents, and queued keys answer the prompts. Settings, catalog, terminal and file reader are
 * shared globals, so loops that reuse an archive record clear the earlier members first.
 */
#include "extract/zip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/archive_members.h"
#include "extract/archive_test_support.h"
#include "extract/extractor.h"
#include "platform/drives.h"
#include "platform/terminal.h"
#include "testing/fat_images.h"
#include "testing/scripted_terminal.h"
#include "testing/scoped_env.h"
#include "platform/critical_error.h"

namespace extract {
namespace {

using testing_support::ScopedEnv;

using catalog::catalog;
using catalog::FileRecord;
using config::settings;
using test_support::ArchiveCatalog;
using test_support::Bytes;
using test_support::fixture;
using test_support::fixture_path;
using test_support::members_after;
using test_support::MemoryFiles;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// 1994-03-15 12:30:44, the time make_fixtures.sh gives every file.
constexpr uint16_t FIXTURE_DATE = (14 << 9) | (3 << 5) | 15;
// DOS time counts seconds in units of two, so 44 seconds are stored as 22. The date's year counts
// from 1980, which makes 1994 the 14 above.
constexpr uint16_t FIXTURE_TIME = (12 << 11) | (30 << 5) | 22;

// The records expected from members.zip, in directory order and already cut to eight and three.
// The order matters: tests address single members as archive + 1 and onwards. The archive's DOCS/
// entry has no place here because a directory makes no record.
const std::vector<std::string> MEMBERS_ZIP = {"README.TXT", "CHANGES.HIS",  "LOWER.TXT",
                                              "NOEXT",      "LONGFILE.TEX", "MY.FIL"};

// Joins the rows that hold text and drops the empty ones. An empty result therefore means that
// nothing is on the screen, and a find() position of 0 means the start of the first row with text,
// wherever that row stands.
std::string screen_text() {
    std::string text;
    for (int r = 0; r < 25; ++r) {
        const std::string row = screen_row(r);
        if (!row.empty()) text += row + "\n";
    }
    return text;
}

// Compares whole rows, so a message matches only when nothing else shares its row. Tests that know
// just a part of the text search screen_text() instead.
bool row_shown(const std::string& row) {
    for (int r = 0; r < 25; ++r)
        if (screen_row(r) == row) return true;
    return false;
}

// The archive file "A:\<name>" on the drive, its own record committed, and zipadd run on it.
class ZipTest : public ::testing::Test {
  protected:
    ScriptedConsole console;
    ArchiveCatalog cat;
    MemoryFiles files;

    // Index of the archive's record in catalog.files; its members start one above. A test that
    // calls cat.add_archive itself has to store the result here before it uses forget_members() or
    // members_after(archive).
    uint16_t archive = 0;

    // The record gets the real byte count as its size. A setting of 1 lists members; 2 takes the
    // archive comment alone, and that only if comment extraction is switched on.
    int run(const std::string& name, const Bytes& bytes, uint16_t setting = 1) {
        files.add("A:\\" + name, bytes);
        return run_only(name, static_cast<uint32_t>(bytes.size()), setting);
    }
    // zipadd on a file already added (or missing).
    int run_only(const std::string& name, uint32_t size, uint16_t setting = 1) {
        // The record keeps name and extension apart, split at the first dot: "MEMBERS.ZIP" becomes
        // "MEMBERS" and "ZIP". With no dot, substr(0, npos) yields the whole name and the
        // extension is empty.
        const std::size_t dot = name.find('.');
        archive = cat.add_archive(name.substr(0, dot),
                                  dot == std::string::npos ? "" : name.substr(dot + 1), size);
        // The record must exist before this call, because zipadd appends the members behind it and
        // stores the archive comment in it.
        return zipadd("A:\\*.*", name, setting);
    }
    // Forgets the members, to read the same archive record again.
    void forget_members() {
        // The loop is bounded by catalog.nf, so the records have to be wiped before the count is
        // lowered. The archive's own comment goes too, since an earlier run may have set it and
        // the next check would see the stale text.
        for (uint16_t i = archive + 1; i < catalog.nf; ++i) catalog.files[i] = FileRecord{};
        catalog.nf = static_cast<uint16_t>(archive + 1);
        catalog.files[archive].comment.reset();
    }
};

TEST_F(ZipTest, RealArchiveGivesOneRecordPerFileUnderTheArchive) {
    const Bytes zip = fixture("members.zip");
    EXPECT_EQ(run("MEMBERS.ZIP", zip), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive), MEMBERS_ZIP);
    // What a member inherits and what it gets from the directory: disk and parent come from the
    // archive's record, date and time from the entry. Comments stay unset because their extraction
    // is off here.
    for (uint16_t i = archive + 1; i < catalog.nf; ++i) {
        const FileRecord& m = catalog.files[i];
        EXPECT_TRUE(m.member) << m.name;
        EXPECT_EQ(m.disk, 0u) << m.name;
        EXPECT_EQ(m.parent, archive) << m.name;
        EXPECT_EQ(m.date, FIXTURE_DATE) << m.name;
        EXPECT_EQ(m.time, FIXTURE_TIME) << m.name;
        EXPECT_FALSE(m.comment) << m.name;
        EXPECT_FALSE(m.category) << m.name;
    }
    EXPECT_EQ(catalog.files[archive + 1].size, 16u);    // DOCS/README.TXT
    EXPECT_EQ(catalog.files[archive + 5].size, 3000u);  // LONGFILENAME.TEXT
    EXPECT_FALSE(catalog.files[archive].comment);
    EXPECT_EQ(screen_text(), "");
    EXPECT_EQ(console::indexing_stopped, 0);
}

TEST_F(ZipTest, MembersOfALaterDiskCarryThatDiskAndTheArchiveNumber) {
    const Bytes zip = fixture("members.zip");
    files.add("A:\\MEMBERS.ZIP", zip);
    // The record is placed at index 2 and on disk 3. The two numbers differ on purpose of the
    // checks below: a member that mixed up its parent index with its disk number would fail. The
    // six members then fill indexes 3 to 8, so nf is 9.
    archive = cat.add_archive("MEMBERS", "ZIP", static_cast<uint32_t>(zip.size()), 3, 2);
    ASSERT_EQ(archive, 2);
    EXPECT_EQ(zipadd("A:\\*.*", "MEMBERS.ZIP", 1), EXTRACT_DONE);
    ASSERT_EQ(catalog.nf, 3 + MEMBERS_ZIP.size());
    for (uint16_t i = 3; i < catalog.nf; ++i) {
        EXPECT_TRUE(catalog.files[i].member);
        EXPECT_EQ(catalog.files[i].disk, 3u);
        EXPECT_EQ(catalog.files[i].parent, 2);
    }
}

TEST_F(ZipTest, PathIsRemovedAndDirectoryEntryMakesNoRecord) {
    EXPECT_EQ(run("MEMBERS.ZIP", fixture("members.zip")), EXTRACT_DONE);
    // DOCS/ comes first in the archive and makes nothing; DOCS/README.TXT is README.TXT.
    EXPECT_STREQ(catalog.files[archive + 1].name, "README");
    EXPECT_STREQ(catalog.files[archive + 1].ext, "TXT");
}

// The two parts are cut separately. CHANGES.HISTORY keeps its seven-letter name and loses only the
// end of its extension, while my.file.tar.gz is split at the first dot, giving MY and FIL, and the
// rest is dropped.
TEST_F(ZipTest, LongNameIsCutToEightAndThree) {
    EXPECT_EQ(run("MEMBERS.ZIP", fixture("members.zip")), EXTRACT_DONE);
    EXPECT_STREQ(catalog.files[archive + 2].name, "CHANGES");
    EXPECT_STREQ(catalog.files[archive + 2].ext, "HIS");
    EXPECT_STREQ(catalog.files[archive + 6].name, "MY");  // my.file.tar.gz: the first dot
    EXPECT_STREQ(catalog.files[archive + 6].ext, "FIL");
}

// An independent lister supplies the expected members. The archives go into the same catalog one
// after another, so a is a new index in each round. The check that lsar listed something keeps two
// empty lists from passing as equal.
TEST_F(ZipTest, ListsTheSameMembersAsLsar) {
    for (const char* name : {"members.zip", "comments.zip", "blank_comment.zip", "straddle.zip",
                             "mid_comment.zip", "comment_4046.zip", "sfx.exe"}) {
        SCOPED_TRACE(name);
        MemoryFiles own;
        own.add("A:\\ARCHIVE.ZIP", fixture(name));
        const uint16_t a = cat.add_archive("ARCHIVE", "ZIP", 1);
        EXPECT_EQ(zipadd("A:\\*.*", "ARCHIVE.ZIP", 1), EXTRACT_DONE);
        const auto listed = test_support::lsar_members(fixture_path(name));
        EXPECT_FALSE(listed.empty());
        EXPECT_EQ(test_support::our_members(a), listed);
    }
}

TEST_F(ZipTest, SpannedSetListsTheSameMembersAsLsar) {
    // split.z01 is the disk before split.zip: the end record is on the last disk, the
    // directory starts on the one before and goes on at the start of the last.
    files.add("A:\\SPLIT.ZIP", fixture("split.zip"));
    // One path is added three times because each open takes the next content: the last disk for
    // its end record, the previous disk where the directory starts, then the last disk again for
    // the rest. The order of these calls is the order in which the disks are "inserted".
    files.add("A:\\SPLIT.ZIP", fixture("split.z01"));
    files.add("A:\\SPLIT.ZIP", fixture("split.zip"));
    // One space for each of the two prompts, previous disk and next disk.
    console.term.keys("  ");
    EXPECT_EQ(run_only("SPLIT.ZIP", 8824), EXTRACT_DONE);
    const auto listed = test_support::lsar_members(fixture_path("split.zip"));
    ASSERT_EQ(listed.size(), 201u);
    EXPECT_EQ(test_support::our_members(archive), listed);
    EXPECT_EQ(files.opens("A:\\SPLIT.ZIP"), 3);
    EXPECT_TRUE(row_shown("ZIP file directory for SPLIT.ZIP spans disks, insert previous disk"));
    EXPECT_TRUE(row_shown("Hit space when ready, any other to skip this ZIP file:"));
    EXPECT_TRUE(row_shown("ZIP file directory for SPLIT.ZIP spans disks, insert next disk"));
    EXPECT_TRUE(row_shown("Hit space when ready, any other to stop indexing:"));
    EXPECT_EQ(console::indexing_stopped, 0);
}

// Refusing the previous disk comes before any directory entry has been read, so the archive is
// merely skipped: one open, no members, and indexing goes on with other files.
TEST_F(ZipTest, DecliningThePreviousDiskSkipsTheArchive) {
    files.add("A:\\SPLIT.ZIP", fixture("split.zip"));
    files.add("A:\\SPLIT.ZIP", fixture("split.z01"));
    console.term.keys("n");
    EXPECT_EQ(run_only("SPLIT.ZIP", 8824), EXTRACT_SKIPPED);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(files.opens("A:\\SPLIT.ZIP"), 1);
    EXPECT_EQ(console::indexing_stopped, 0);
}

TEST_F(ZipTest, DecliningTheNextDiskStopsIndexingAndKeepsWhatWasRead) {
    files.add("A:\\SPLIT.ZIP", fixture("split.zip"));
    files.add("A:\\SPLIT.ZIP", fixture("split.z01"));
    // The space accepts the previous disk and the x refuses the next one. By then part of the
    // directory has been committed, which is why this refusal, unlike the one for the previous
    // disk, sets indexing_stopped and reports the archive.
    console.term.keys(" x");
    EXPECT_EQ(run_only("SPLIT.ZIP", 8824), EXTRACT_CORRUPTED);
    EXPECT_EQ(console::indexing_stopped, 1);
    // The directory entries on the first part: DATA.BIN and F001 .. F037.
    ASSERT_EQ(catalog.nf, archive + 1 + 38);
    EXPECT_EQ(members_after(archive).back(), "F037.TXT");
    EXPECT_TRUE(
        row_shown("A:\\SPLIT.ZIP is corrupted, continued on another disk or not a ZIP archive"));
}

TEST_F(ZipTest, PreviousDiskThatCannotBeReadIsReported) {
    files.add("A:\\SPLIT.ZIP", fixture("split.zip"));
    // The first open succeeds and the second fails. This is the previous disk, so no member has
    // been recorded yet, and the failure concerns this archive alone.
    files.fail_after("A:\\SPLIT.ZIP", 1);
    console.term.keys(" ");
    EXPECT_EQ(run_only("SPLIT.ZIP", 8824), EXTRACT_CANNOT_OPEN);
    EXPECT_TRUE(row_shown("Unable to open A:\\SPLIT.ZIP"));
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(console::indexing_stopped, 0);
}

TEST_F(ZipTest, NextDiskThatCannotBeReadStopsIndexing) {
    files.add("A:\\SPLIT.ZIP", fixture("split.zip"));
    files.add("A:\\SPLIT.ZIP", fixture("split.z01"));
    // Two opens succeed, so the 38 entries of the first part are already in the catalog when the
    // third one fails. The outcome is that of refusing the next disk: members kept, indexing
    // stopped.
    files.fail_after("A:\\SPLIT.ZIP", 2);
    console.term.keys("  ");
    EXPECT_EQ(run_only("SPLIT.ZIP", 8824), EXTRACT_CORRUPTED);
    EXPECT_EQ(console::indexing_stopped, 1);
    EXPECT_EQ(catalog.nf, archive + 1 + 38);
}

TEST_F(ZipTest, DirectoryCutAnywhereAcrossTwoDisksIsReadWhole) {
    const Bytes zip = fixture("comments.zip");
    settings.extract_archive_comments = 1;
    const std::size_t at = test_support::end_record_of(zip);
    // Offset 12 of a ZIP end record holds the size of the central directory in bytes. The loop
    // tries each cut from 0 to that size inclusive, so the disk change also falls exactly before
    // the first entry and exactly after the last.
    const uint32_t size = common::le32(zip.data() + at + 12);
    for (std::size_t cut = 0; cut <= size; ++cut) {
        SCOPED_TRACE(cut);
        // Headers, names and comments are read across the change.
        const test_support::SpannedSet set = test_support::spanned_at(zip, cut);
        MemoryFiles own;
        // The second part goes in first and again last: the reader starts from the end record,
        // goes back for the directory's start, then returns.
        own.add("A:\\SET.ZIP", set.second);
        own.add("A:\\SET.ZIP", set.first);
        own.add("A:\\SET.ZIP", set.second);
        // A cut at the very end of the directory leaves the end record, which the reader
        // expects after the last entry, wholly on the second disk: the change comes then.
        console.term.keys("  ");
        // Starting the catalog afresh keeps the hundreds of rounds from filling it up, and drops
        // the members and comments of the previous cut.
        catalog.nf = 0;
        const uint16_t a = cat.add_archive("SET", "ZIP", 1);
        ASSERT_EQ(zipadd("A:\\*.*", "SET.ZIP", 1), EXTRACT_DONE);
        EXPECT_EQ(members_after(a),
                  (std::vector<std::string>{"README.TXT", "CHANGES.HIS", "NOEXT"}));
        EXPECT_EQ(catalog.files[a].comment, "Tools for  the box");
        EXPECT_EQ(catalog.files[a + 1].comment, "Batch tools  for DOS");
        // No key may be left over: that shows both prompts were raised, for the previous disk and
        // for the next one, whatever the cut.
        EXPECT_FALSE(console.term.input_left());
        console.term.clear_output();
    }
}

TEST_F(ZipTest, ExtraFieldCutAcrossTwoDisksIsSkippedWhole) {
    // members.zip carries zip's extra fields (timestamps, owner) in every header.
    const Bytes zip = fixture("members.zip");
    // The same sweep over directory cuts as for comments.zip, here with headers that have extra
    // fields. If a skip across the disk change were off by a byte, the next header would be
    // misread and the member list would differ.
    const std::size_t at = test_support::end_record_of(zip);
    const uint32_t size = common::le32(zip.data() + at + 12);
    for (std::size_t cut = 0; cut <= size; ++cut) {
        SCOPED_TRACE(cut);
        const test_support::SpannedSet set = test_support::spanned_at(zip, cut);
        MemoryFiles own;
        own.add("A:\\SET.ZIP", set.second);
        own.add("A:\\SET.ZIP", set.first);
        own.add("A:\\SET.ZIP", set.second);
        console.term.keys("  ");
        catalog.nf = 0;
        const uint16_t a = cat.add_archive("SET", "ZIP", 1);
        ASSERT_EQ(zipadd("A:\\*.*", "SET.ZIP", 1), EXTRACT_DONE);
        EXPECT_EQ(members_after(a), MEMBERS_ZIP);
        EXPECT_FALSE(console.term.input_left());
        console.term.clear_output();
    }
}

// In these samples a single tab or blank becomes one blank, a longer run of white space becomes
// two, and white space at the end disappears. The five characters "\r\r\n  " after "Tools for"
// thus shrink to two blanks. A comment of blanks alone gives no comment at all, not an empty
// string.
TEST_F(ZipTest, MemberAndArchiveCommentsAreCollapsed) {
    settings.extract_archive_comments = 1;
    EXPECT_EQ(run("COMMENTS.ZIP", fixture("comments.zip")), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive),
              (std::vector<std::string>{"README.TXT", "CHANGES.HIS", "NOEXT"}));
    // "Batch\ttools   for DOS"; "   "; none; and "Tools for\r\r\n  the\tbox\r\r\n".
    EXPECT_EQ(catalog.files[archive + 1].comment, "Batch tools  for DOS");
    EXPECT_FALSE(catalog.files[archive + 2].comment);
    EXPECT_FALSE(catalog.files[archive + 3].comment);
    EXPECT_EQ(catalog.files[archive].comment, "Tools for  the box");
}

TEST_F(ZipTest, CommentsAreCutToTheLongestAllowed) {
    settings.extract_archive_comments = 1;
    // The cut comes before the trailing blank is removed, so a result can be shorter than the
    // limit. The first ten characters of "Tools for  the box" are "Tools for " and nine remain.
    settings.longest_comment = 10;
    EXPECT_EQ(run("COMMENTS.ZIP", fixture("comments.zip")), EXTRACT_DONE);
    EXPECT_EQ(catalog.files[archive + 1].comment, "Batch tool");
    EXPECT_EQ(catalog.files[archive].comment, "Tools for");  // "Tools for " less its blank
}

TEST_F(ZipTest, NoCommentsUnlessAsked) {
    EXPECT_EQ(run("COMMENTS.ZIP", fixture("comments.zip")), EXTRACT_DONE);
    // The archive and its three members make four records; the loop starts at the archive itself,
    // so its comment is covered as well.
    EXPECT_EQ(catalog.nf, archive + 4);
    for (uint16_t i = archive; i < catalog.nf; ++i) EXPECT_FALSE(catalog.files[i].comment);
}

// Setting 2 reads the archive for its own comment and commits no member, although the directory
// has three.
TEST_F(ZipTest, OnlyCommentsMakesNoMembersButTakesTheArchiveComment) {
    settings.extract_archive_comments = 1;
    EXPECT_EQ(run("COMMENTS.ZIP", fixture("comments.zip"), 2), EXTRACT_DONE);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(catalog.files[archive].comment, "Tools for  the box");
}

// With member listing excluded by setting 2 and comments switched off there is nothing to collect.
// That still counts as done, not as skipped.
TEST_F(ZipTest, OnlyCommentsWithoutCommentExtractionDoesNothing) {
    EXPECT_EQ(run("COMMENTS.ZIP", fixture("comments.zip"), 2), EXTRACT_DONE);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_FALSE(catalog.files[archive].comment);
}

TEST_F(ZipTest, BlankOnlyCommentLeavesNoComment) {
    settings.extract_archive_comments = 1;
    EXPECT_EQ(run("BLANK.ZIP", fixture("blank_comment.zip")), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive), std::vector<std::string>{"NOEXT"});
    EXPECT_FALSE(catalog.files[archive].comment);
}

TEST_F(ZipTest, EndRecordAtTheStartOfTheLastBlockIsFound) {
    const Bytes zip = fixture("comment_4046.zip");
    // The search reads 512-byte blocks backwards, each starting 508 bytes before the last, so that
    // neighbours share four bytes, the length of the signature. Eight blocks reach 512 + 7 x 508 =
    // 4068 bytes back, which is 4046 comment bytes plus the 22 of the end record. Here the record
    // begins on the very first byte within reach.
    ASSERT_EQ(zip.size() - test_support::end_record_of(zip), 4068u);  // 512 + 7 x 508
    settings.extract_archive_comments = 1;
    settings.longest_comment = 5;
    EXPECT_EQ(run("C4046.ZIP", zip), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive), std::vector<std::string>{"NOEXT"});
    EXPECT_EQ(catalog.files[archive].comment, "abcde");
}

// The record lies 5000 + 22 = 5022 bytes before the end, beyond the 4068 the search covers. The
// archive is otherwise listed as one without an end record would be: reported, with no members.
TEST_F(ZipTest, FiveThousandByteCommentPutsTheEndRecordOutOfReach) {
    EXPECT_EQ(run("BIG.ZIP", fixture("comment_5000.zip")), EXTRACT_CORRUPTED);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_TRUE(
        row_shown("A:\\BIG.ZIP is corrupted, continued on another disk or not a ZIP archive"));
}

TEST_F(ZipTest, EndRecordNearTheEndOfTheLastBlockIsFound) {
    // The signature lies 12 bytes before the end of the eighth block: the search reads again
    // from it, beyond the eight blocks.
    const Bytes zip = fixture("comment_3545.zip");
    ASSERT_EQ(zip.size() - test_support::end_record_of(zip), 3567u);
    EXPECT_EQ(run("C3545.ZIP", zip), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive), std::vector<std::string>{"NOEXT"});
}

TEST_F(ZipTest, EndRecordAcrossTwoSearchBlocksIsFound) {
    const Bytes zip = fixture("straddle.zip");
    // The signature's first bytes end the second block, its last begin the first.
    const std::size_t at = test_support::end_record_of(zip);
    // At 515 bytes from the end, three of the signature's four bytes lie before the last 512-byte
    // block and the fourth is that block's first byte. The two asserts below confirm the split, so
    // that a changed fixture can't turn this into an ordinary case.
    ASSERT_EQ(zip.size() - at, 515u);
    ASSERT_LT(at, zip.size() - 512);
    ASSERT_GT(at + 4, zip.size() - 512);
    EXPECT_EQ(run("STRADDLE.ZIP", zip), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive), std::vector<std::string>{"NOEXT"});
}

TEST_F(ZipTest, ShortFileWithALongCommentIsSearchedToItsStart) {
    // 721 bytes with the record at 99: the second block would begin before the file does, so
    // it begins at 0.
    const Bytes zip = fixture("mid_comment.zip");
    // The last block starts at 721 - 512 = 209, so the record at 99 isn't in it. Stepping back
    // another 508 would give a negative position, hence the start at 0.
    ASSERT_LT(test_support::end_record_of(zip), zip.size() - 512);
    EXPECT_EQ(run("MID.ZIP", zip), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive), std::vector<std::string>{"NOEXT"});
}

TEST_F(ZipTest, EveryCommentLengthUpToTheSearchReachIsFound) {
    // Every position of the record relative to the blocks, the rereads near a block's end
    // included: found up to 4046 comment bytes (the record 4068 bytes before the end).
    const Bytes zip = fixture("members.zip");
    files.add("A:\\SWEEP.ZIP", zip);
    archive = cat.add_archive("SWEEP", "ZIP", 1);
    // The sweep goes on past the limit, to 4100, so that both sides of it are pinned. At n = 4046
    // the record starts 4068 bytes before the end and is found; at 4047 it starts one byte too
    // early and the archive is reported.
    for (std::size_t n = 0; n <= 4100; ++n) {
        MemoryFiles own;
        own.add("A:\\SWEEP.ZIP", test_support::with_archive_comment(zip, n));
        // The same archive record serves all 4101 rounds, so the members of the last round have to
        // go first.
        forget_members();
        const int status = zipadd("A:\\*.*", "SWEEP.ZIP", 1);
        if (n <= 4046) {
            ASSERT_EQ(status, EXTRACT_DONE) << n;
            ASSERT_EQ(members_after(archive), MEMBERS_ZIP) << n;
        } else {
            ASSERT_EQ(status, EXTRACT_CORRUPTED) << n;
            ASSERT_EQ(catalog.nf, archive + 1) << n;
        }
    }
}

// A program without an archive in it is an ordinary find, so it gets its own status and no
// message. The next two tests give the same bytes an extension starting with Z and expect a report
// instead.
TEST_F(ZipTest, ProgramWithoutZipIsNotMineSilently) {
    EXPECT_EQ(run("PROGRAM.EXE", fixture("program.exe")), EXTRACT_NOT_MINE);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(screen_text(), "");
}

TEST_F(ZipTest, ZipNamedFileWithoutEndRecordIsReported) {
    EXPECT_EQ(run("PROGRAM.ZIP", fixture("program.exe")), EXTRACT_CORRUPTED);
    EXPECT_TRUE(
        row_shown("A:\\PROGRAM.ZIP is corrupted, continued on another disk or not a ZIP archive"));
}

TEST_F(ZipTest, OtherZExtensionsAreReportedToo) {
    EXPECT_EQ(run("PROGRAM.ZOO", fixture("program.exe")), EXTRACT_CORRUPTED);
    // The position 3 is the length of "A:\", which stands before the name at the start of the
    // first row with text.
    EXPECT_EQ(screen_text().find("PROGRAM.ZOO is corrupted"), 3u);
}

TEST_F(ZipTest, ArchiveLargerThanWhatIsHeldIsReportedAsWithoutEndRecord) {
    // Only the first MAX_ARCHIVE_BYTES of a larger file are held: its end is out of reach.
    struct Partial {
        // Hands over a complete, readable archive but says that it isn't all of the file. The end
        // record found in such data couldn't be the file's real end, so the flag alone must lead
        // to the refusal.
        static int read(std::string_view, std::vector<uint8_t>& data, bool& complete) {
            data = fixture("members.zip");
            complete = false;
            return platform::DOS_OK;
        }
    };
    member_file_reader = &Partial::read;
    EXPECT_EQ(run_only("HUGE.ZIP", UINT32_MAX), EXTRACT_CORRUPTED);
    EXPECT_TRUE(
        row_shown("A:\\HUGE.ZIP is corrupted, continued on another disk or not a ZIP archive"));
    // The same partial data under a program's extension: not reported, just not recognised, as for
    // a program without an archive.
    EXPECT_EQ(run_only("HUGE.EXE", UINT32_MAX), EXTRACT_NOT_MINE);
}

TEST_F(ZipTest, FileThatCannotBeOpenedIsReported) {
    EXPECT_EQ(run_only("NONE.ZIP", 100), EXTRACT_CANNOT_OPEN);
    EXPECT_TRUE(row_shown("Unable to open A:\\NONE.ZIP"));
    EXPECT_EQ(catalog.nf, archive + 1);
}

TEST_F(ZipTest, DecliningTheQuestionReadsNothing) {
    settings.ask_before_extracting = 1;
    files.add("A:\\MEMBERS.ZIP", fixture("members.zip"));
    console.term.keys("n");
    EXPECT_EQ(run_only("MEMBERS.ZIP", 1209), EXTRACT_SKIPPED);
    // Zero opens shows that the question comes before the file is touched; a refusal costs no disk
    // access.
    EXPECT_EQ(files.opens("A:\\MEMBERS.ZIP"), 0);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(screen_text().find("Extract file/comment info from MEMBERS.ZIP? N"), 0u)
        << screen_text();
}

TEST_F(ZipTest, AcceptingTheQuestionReads) {
    settings.ask_before_extracting = 1;
    files.add("A:\\MEMBERS.ZIP", fixture("members.zip"));
    console.term.keys("<Enter>");  // the default is Y
    EXPECT_EQ(run_only("MEMBERS.ZIP", 1209), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive), MEMBERS_ZIP);
}

TEST_F(ZipTest, FileLimitStopsWithTheMembersCommittedSoFar) {
    // Sets the global catalog's limit to 5 records; run() still adds the archive through cat, into
    // that same catalog. The count has to stay below the limit, so the archive and three members
    // fit and the fourth member is refused. The queued space answers the wait for a key after the
    // message.
    ArchiveCatalog small(5);
    const Bytes zip = fixture("members.zip");
    console.term.keys(" ");
    EXPECT_EQ(run("MEMBERS.ZIP", zip), EXTRACT_STOPPED);
    // Record 0 is the archive; 1 .. 3 are members; the one that would make 5 is refused.
    EXPECT_EQ(catalog.nf, 4);
    EXPECT_EQ(members_after(archive),
              (std::vector<std::string>{"README.TXT", "CHANGES.HIS", "LOWER.TXT"}));
    EXPECT_EQ(console::indexing_stopped, 1);
    EXPECT_NE(screen_text().find("Reached limit of 5 files"), std::string::npos);
}

TEST_F(ZipTest, LowMemoryStopsAfterTheFirstMember) {
    // The variable sets how much memory the program believes it has, and must be in place before
    // run(). The check comes after a member is committed, so README.TXT stays in the catalog and
    // the second entry isn't reached.
    ScopedEnv memory("DKLMEMORY", "4095");
    console.term.keys(" ");
    EXPECT_EQ(run("COMMENTS.ZIP", fixture("comments.zip")), EXTRACT_STOPPED);
    EXPECT_EQ(members_after(archive), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(console::indexing_stopped, 1);
    EXPECT_NE(
        screen_text().find("Almost out of memory, directory partially processed - hit any key"),
        std::string::npos);
}

// The first entry, DOCS/, makes no record, yet the run stops right there with nothing but the
// archive in the catalog. The memory check therefore belongs to the entry, not to the committing
// of a record.
TEST_F(ZipTest, LowMemoryIsCheckedAfterADirectoryEntryToo) {
    ScopedEnv memory("DKLMEMORY", "4095");
    console.term.keys(" ");
    EXPECT_EQ(run("MEMBERS.ZIP", fixture("members.zip")), EXTRACT_STOPPED);  // DOCS/ first
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(console::indexing_stopped, 1);
}

TEST_F(ZipTest, CommentThatDoesNotFitInMemoryStops) {
    settings.extract_archive_comments = 1;
    // Far less memory than in the tests above, and comments switched on: storing the first
    // member's comment fails before the record is committed. That is why no member remains here,
    // while running low leaves one, and why the message is a different one.
    ScopedEnv memory("DKLMEMORY", "10");
    console.term.keys(" ");
    EXPECT_EQ(run("COMMENTS.ZIP", fixture("comments.zip")), EXTRACT_STOPPED);
    EXPECT_EQ(catalog.nf, archive + 1);  // the member whose comment failed is not committed
    EXPECT_EQ(console::indexing_stopped, 1);
    EXPECT_NE(screen_text().find("Out of memory in zipadd - hit any key"), std::string::npos);
}

TEST_F(ZipTest, OverlongNameIsCorruption) {
    Bytes zip = fixture("members.zip");
    const std::size_t at = test_support::end_record_of(zip);
    const std::size_t directory = at - common::le32(zip.data() + at + 12);
    // Offset 28 of a central directory header is the length of the name. The directory starts its
    // own size before the end record, so this changes the first entry to claim 513 bytes, and the
    // archive is rejected before any member is recorded.
    common::put_le16(zip.data() + directory + 28, 513);
    EXPECT_EQ(run("LONG.ZIP", zip), EXTRACT_CORRUPTED);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_TRUE(
        row_shown("A:\\LONG.ZIP is corrupted, continued on another disk or not a ZIP archive"));
}

TEST_F(ZipTest, SelfExtractingProgramsAdjustedOrNotAreRead) {
    // sfx_raw.exe keeps offsets counted from the archive's own start (lsar cannot read it);
    // the directory is reached by its size back from the end record all the same.
    for (const char* name : {"sfx.exe", "sfx_raw.exe"}) {
        SCOPED_TRACE(name);
        MemoryFiles own;
        own.add("A:\\SFX.EXE", fixture(name));
        const uint16_t a = cat.add_archive("SFX", "EXE", 1);
        EXPECT_EQ(zipadd("A:\\*.*", "SFX.EXE", 1), EXTRACT_DONE);
        EXPECT_EQ(members_after(a), MEMBERS_ZIP);
    }
}

TEST_F(ZipTest, TruncatedAtEveryLengthIsReportedNeverOverread) {
    settings.extract_archive_comments = 1;
    for (const char* name : {"members.zip", "comments.zip", "straddle.zip"}) {
        const Bytes zip = fixture(name);
        files.add("A:\\FULL.ZIP", zip);
        archive = cat.add_archive("FULL", "ZIP", 1);
        ASSERT_EQ(zipadd("A:\\*.*", "FULL.ZIP", 1), EXTRACT_DONE);
        // The uncut archive is read first to get the reference list that the shortened ones are
        // compared with.
        const std::vector<std::string> whole = members_after(archive);
        for (std::size_t length = 0; length < zip.size(); ++length) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(length));
            MemoryFiles own;
            own.add("A:\\CUT.ZIP",
                    Bytes(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(length)));
            // Drops the members of the full read or of the previous length. The archive record is
            // reused, although it bears the name FULL; the file read is CUT.ZIP.
            forget_members();
            // Without this, the report from an earlier length would still be on the screen and
            // satisfy the search below.
            console.term.clear_output();
            ASSERT_EQ(zipadd("A:\\*.*", "CUT.ZIP", 1), EXTRACT_CORRUPTED);
            // What was read before the fault stays, and is the archive's first members.
            const std::vector<std::string> got = members_after(archive);
            // The size has to be checked before std::equal, which takes its length from got and
            // would run past the end of whole if got were longer.
            ASSERT_LE(got.size(), whole.size());
            ASSERT_TRUE(std::equal(got.begin(), got.end(), whole.begin()));
            ASSERT_NE(screen_text().find("CUT.ZIP is corrupted"), std::string::npos);
        }
    }
}

TEST_F(ZipTest, ProgramsCutAtEveryLengthAreNotMineOrReported) {
    const Bytes exe = fixture("sfx.exe");
    archive = cat.add_archive("CUT", "EXE", 1);
    // Every cut loses the end record, the file's last 22 bytes.
    for (std::size_t length = 0; length < exe.size(); ++length) {
        MemoryFiles own;
        own.add("A:\\CUT.EXE",
                Bytes(exe.begin(), exe.begin() + static_cast<std::ptrdiff_t>(length)));
        forget_members();
        ASSERT_EQ(zipadd("A:\\*.*", "CUT.EXE", 1), EXTRACT_NOT_MINE) << length;
        ASSERT_EQ(catalog.nf, archive + 1) << length;
    }
    // The screen isn't cleared between the rounds, so one look at the end covers them.
    EXPECT_EQ(screen_text(), "");
}

TEST_F(ZipTest, FrontCutStillFindsTheDirectoryFromTheEnd) {
    // Bytes in front of the directory are never read: only those cuts that reach into the
    // directory spoil it.
    const Bytes zip = fixture("members.zip");
    const std::size_t at = test_support::end_record_of(zip);
    const std::size_t directory = at - common::le32(zip.data() + at + 12);
    archive = cat.add_archive("CUT", "ZIP", 1);
    for (std::size_t drop = 0; drop < zip.size(); ++drop) {
        MemoryFiles own;
        own.add("A:\\CUT.ZIP", Bytes(zip.begin() + static_cast<std::ptrdiff_t>(drop), zip.end()));
        forget_members();
        const int status = zipadd("A:\\*.*", "CUT.ZIP", 1);
        // Dropping exactly directory bytes leaves a file that begins with its first entry, which
        // still works. One byte more, and the directory's size counted back from the end record
        // reaches before the start of the file.
        if (drop <= directory) {
            ASSERT_EQ(status, EXTRACT_DONE) << drop;
            ASSERT_EQ(members_after(archive), MEMBERS_ZIP) << drop;
        } else {
            ASSERT_EQ(status, EXTRACT_CORRUPTED) << drop;
        }
    }
}

// Answers every wait for a key with the next of a few keys, so that any prompt a damaged
// archive raises is answered, sometimes with the space bar.
class AnsweringTerminal final : public platform::Terminal {
  public:
    void write(std::string_view) override {}
    void flush() override {}
    int read_byte(int timeout_ms) override {
        // A timeout of zero or more is a poll and finds no key; a negative one waits without limit
        // and has to be answered, or the test would hang.
        if (timeout_ms >= 0) return platform::READ_TIMEOUT;
        // The answers run space, space, n and repeat. The count isn't reset between archives, so
        // prompts at the same stage get different answers over the rounds.
        return (++count_ % 3) ? ' ' : 'n';
    }
    platform::TermSize size() const override { return {80, 25}; }

  private:
    int count_ = 0;
};

// Puts a terminal in for the life of the object, and the scripted one back after it.
struct TerminalInstead {
    // Both pointers are borrowed: the terminals must outlive this object. In the test below,
    // answering is declared first and so destroyed last.
    TerminalInstead(platform::Terminal* instead, platform::Terminal* back) : back_(back) {
        platform::set_terminal(instead);
    }
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test at
    // once.
    ~TerminalInstead() { platform::set_terminal(back_); }
    platform::Terminal* back_;
};

TEST_F(ZipTest, MutatedFixturesNeverBreakTheCatalog) {
    AnsweringTerminal answering;
    TerminalInstead instead(&answering, &console.term);
    // The fixed seed repeats the same sequence of damage on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(1994);
    const std::vector<std::string> names = {"members.zip", "comments.zip", "split.zip",
                                            "split.z01",   "sfx.exe",      "straddle.zip"};
    std::vector<Bytes> originals;
    for (const std::string& n : names) originals.push_back(fixture(n));
    const std::set<int> allowed = {EXTRACT_DONE,        EXTRACT_SKIPPED,   EXTRACT_NOT_MINE,
                                   EXTRACT_CANNOT_OPEN, EXTRACT_CORRUPTED, EXTRACT_STOPPED};
    archive = cat.add_archive("MUTANT", "ZIP", 1);
    int done = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes bytes = originals[random() % originals.size()];
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) {
            // Mostly near the end, where the directory and the end record are.
            const std::size_t tail = std::min<std::size_t>(bytes.size(), 1 + random() % 2048);
            bytes[bytes.size() - 1 - random() % tail] = static_cast<uint8_t>(random());
        }
        settings.extract_archive_comments = random() % 2;
        // Switches the record between an extension that starts with Z and one that doesn't, so
        // that both the reporting and the silent way out are exercised.
        catalog.files[archive].ext[0] = random() % 2 ? 'Z' : 'E';
        MemoryFiles own;
        own.add("A:\\MUTANT.ZIP", bytes);
        // Content for a second open, in case the damaged end record claims that the directory
        // starts on another disk.
        own.add("A:\\MUTANT.ZIP", originals[random() % originals.size()]);
        forget_members();
        // The flag is global and isn't cleared by forget_members(); an earlier round may have left
        // it set.
        console::indexing_stopped = 0;
        const int status = zipadd("A:\\*.*", "MUTANT.ZIP", 1 + random() % 2);
        ASSERT_TRUE(allowed.count(status)) << status;
        if (status == EXTRACT_DONE) ++done;
        // Whatever the damage, the catalog must stay consistent: a count below the limit, each new
        // record tied to this archive, names within eight and three, and a comment either absent
        // or non-empty and within the longest length.
        ASSERT_LT(catalog.nf, catalog.max_files);
        for (uint16_t i = archive + 1; i < catalog.nf; ++i) {
            const FileRecord& m = catalog.files[i];
            ASSERT_TRUE(m.member);
            ASSERT_EQ(m.disk, 0u);
            ASSERT_EQ(m.parent, archive);
            ASSERT_LE(std::strlen(m.name), 8u);
            ASSERT_LE(std::strlen(m.ext), 3u);
            if (m.comment) {
                ASSERT_FALSE(m.comment->empty());
                ASSERT_LE(m.comment->size(), settings.longest_comment);
            }
        }
    }
    EXPECT_GT(done, 100);  // many flips land in file data and change nothing
}

// zipadd is reached in two ways, by the ZIP extension and through the table for self-extracting
// programs. Its place there, index 2, is pinned as well.
TEST_F(ZipTest, RegisteredForZipFilesAndPrograms) {
    const ExtractorEntry* entry = find_extractor("ZIP");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->extractor, &zipadd);
    EXPECT_STREQ(sfx_table[2].pattern, "ZIP");
    EXPECT_EQ(sfx_table[2].extractor, &zipadd);
}

TEST_F(ZipTest, ReadsThroughAHostDirectoryDrive) {
    testing_support::ScratchDir dir;
    testing_support::run_command("cp '" + fixture_path("members.zip") + "' '" + dir.path +
                                 "/tools.zip'");
    ScopedEnv drives("DKLDRIVES", ("D=" + dir.path).c_str());
    // Has to follow the setting of DKLDRIVES, so that the drives are set up again with D: standing
    // for the scratch directory.
    platform::reset_drives();
    member_file_reader = nullptr;  // the drive's file itself
    // The host file is called tools.zip in lower case; the DOS name in capitals has to find it all
    // the same.
    archive = cat.add_archive("TOOLS", "ZIP", 1209);
    EXPECT_EQ(zipadd("D:\\*.*", "TOOLS.ZIP", 1), EXTRACT_DONE);
    EXPECT_EQ(members_after(archive), MEMBERS_ZIP);
    platform::reset_drives();
}

}  // namespace
}  // namespace extract

namespace extract {
namespace {

// A 73 MB archive made by zip: a stored member of 73 000 000 bytes (a sparse file, so the
// disk holds little of it before zip copies it) and three small ones after it, so that the
// central directory lies beyond 64 MiB. Every member is listed.
TEST_F(ZipTest, ArchiveOfSeventyThreeMegabytesListsEveryMember) {
    testing_support::ScratchDir dir;
    // zip -0 stores without compressing, so the archive really takes up the 73 000 000 bytes, more
    // than the 67 108 864 of 64 MiB. The order of the names on its command line is the order of
    // the expected members. The steps are joined by &&, so a failing one ends the chain.
    testing_support::run_command(
        "cd '" + dir.path + "' && mkdir m && cd m && truncate -s 73000000 HUGE.DAT && " +
        "echo one > A.TXT && echo two > B.TXT && echo three > C.TXT && " +
        "zip -q -0 ../BIG.ZIP HUGE.DAT A.TXT B.TXT C.TXT && cd .. && rm -rf m");
    ScopedEnv drives("DKLDRIVES", ("D=" + dir.path).c_str());
    platform::reset_drives();
    member_file_reader = nullptr;  // the drive's file itself
    std::vector<platform::DosDirEntry> found;
    ASSERT_EQ(platform::drive_find("D:\\BIG.ZIP", 0, found), platform::DOS_OK);
    ASSERT_EQ(found.size(), 1u);
    // The size is taken from the drive's own listing and passed on to the record. Being above 73
    // 000 000, it shows that the stored member is really in the file, ahead of the directory.
    ASSERT_GT(found[0].size, 73000000u);
    archive = cat.add_archive("BIG", "ZIP", found[0].size);
    EXPECT_EQ(zipadd("D:\\*.*", "BIG.ZIP", 1), EXTRACT_DONE);
    std::vector<std::string> members;
    for (uint16_t i = archive + 1; i < catalog.nf; ++i)
        members.push_back(std::string(catalog.files[i].name) + "." + catalog.files[i].ext + " " +
                          std::to_string(catalog.files[i].size));
    // echo adds a line feed, so "one" and "two" make 4 bytes and "three" makes 6.
    EXPECT_EQ(members, (std::vector<std::string>{"HUGE.DAT 73000000", "A.TXT 4", "B.TXT 4",
                                                 "C.TXT 6"}));
    EXPECT_EQ(screen_text(), "");  // no "corrupted, continued on another disk" report
    platform::reset_drives();
}

}  // namespace
}  // namespace extract
