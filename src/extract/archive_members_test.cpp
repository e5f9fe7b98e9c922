/*
 * Checks the record, comment, question and report functions of the archive readers, and the
 * bounded cursor they read through. The fixture gives each test a scripted console and an empty
 * catalogue; a test then changes settings, queues keys and commits an archive record as it needs.
 * Files come from MemoryFiles or, in the last test, from a real directory mapped to a drive
 * letter. Free memory is set through DKLMEMORY. Keys have to be queued before the call that waits
 * for them, and messages are checked by screen row.
 */
#include "extract/archive_members.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/archive_test_support.h"
#include "extract/extractor.h"
#include "platform/drives.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace extract {
namespace {

using catalog::catalog;
using catalog::FileRecord;
using config::settings;
using test_support::ArchiveCatalog;
using test_support::Bytes;
using test_support::MemoryFiles;
using testing_support::ScopedEnv;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// Passes the size along with the pointer, so a NUL inside the text reaches the code under test
// instead of ending the string here.
std::string comment_of(const std::string& text) {
    return comment_from_text(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// ArchiveCatalog puts the settings back to their defaults when it is made and when it ends, so
// what one test sets does not reach the next. It is declared after the console and therefore
// destroyed before it.
class ArchiveMembersTest : public ::testing::Test {
  protected:
    ScriptedConsole console;
    ArchiveCatalog cat;
};

struct CommentCase {
    // A std::string and not a char pointer, because one case holds a NUL in the middle.
    std::string text;
    std::string comment;
};

TEST_F(ArchiveMembersTest, CommentTextIsCollapsed) {
    const std::vector<CommentCase> cases = {
        {"A\t\r\nB", "A  B"},  // the example: a tab, CR and LF
        {"A B", "A B"},
        {"A  B", "A  B"},
        {"A     B", "A  B"},               // the third and later are dropped
        {"   \r\n  lead", "lead"},         // leading ones are dropped
        {"trail \r\n\r\n", "trail"},       // so are trailing blanks
        {" \t\r\n \x01\x1f\x7f\xff", ""},  // nothing printable
        {"", ""},
        {"a\xb0\xb1\xdf"
         "b",
         "a  b"},                                  // box drawing counts as control
        {"\x80\xaf\xe0\xfe", "\x80\xaf\xe0\xfe"},  // national letters and symbols print
        {std::string("ab\0cd", 5), "ab"},          // a NUL ends the text
        {"x\x1b[1my", "x [1my"},                   // an escape is one control byte
    };
    for (const CommentCase& c : cases) EXPECT_EQ(comment_of(c.text), c.comment) << c.text;
}

TEST_F(ArchiveMembersTest, CommentIsCutToTheLongestAllowedThenTrimmed) {
    settings.longest_comment = 6;
    EXPECT_EQ(comment_of("Hello  world"), "Hello");  // "Hello " less the blank
    EXPECT_EQ(comment_of("abcdefgh"), "abcdef");
    // A limit of zero leaves no comment at all.
    settings.longest_comment = 0;
    EXPECT_EQ(comment_of("abc"), "");
}

TEST_F(ArchiveMembersTest, CollapsingAloneKeepsTheWholeText) {
    // The same limit of 6 that cuts a comment to "Hello" in the test before; here it must have no
    // effect. The blank, two tabs and blank in the middle are a run of four and become two blanks.
    settings.longest_comment = 6;
    const std::string text = "  Hello \t\t world, all of it\r\n";
    EXPECT_EQ(collapse_blanks(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
              "Hello  world, all of it");
}

TEST_F(ArchiveMembersTest, AtMost1023BytesOfTextAreTaken) {
    // Raised so that the limit on raw bytes does the cutting, not the setting.
    settings.longest_comment = config::LONGEST_COMMENT_MAX;
    // 1027 bytes in all: the four b's lie past the limit and must not appear.
    const std::string text = std::string(1023, 'a') + "bbbb";
    EXPECT_EQ(comment_of(text), std::string(1023, 'a'));
}

TEST_F(ArchiveMembersTest, EmptyResultLeavesTheRecordAsItWas) {
    // The same record takes both texts: the blank one returns 0 and sets nothing, the second is
    // stored without its outer blanks.
    FileRecord record;
    const std::string blank = "  \r\n\t ";
    EXPECT_EQ(set_comment_from_text(record, reinterpret_cast<const uint8_t*>(blank.data()),
                                    blank.size(), "zipadd"),
              0);
    EXPECT_FALSE(record.comment);
    const std::string text = " Tools ";
    EXPECT_EQ(set_comment_from_text(record, reinterpret_cast<const uint8_t*>(text.data()),
                                    text.size(), "zipadd"),
              0);
    EXPECT_EQ(record.comment, "Tools");
}

TEST_F(ArchiveMembersTest, CommentCopyThatDoesNotFitReportsTheRoutine) {
    // Five bytes are free, while the 17 characters of the text ask for 18.
    testing_support::ScopedEnv memory("DKLMEMORY", "5");
    FileRecord record;
    const std::string text = "too long for five";
    // Answers the "hit any key" of the out-of-memory message.
    console.term.keys(" ");
    EXPECT_EQ(set_comment_from_text(record, reinterpret_cast<const uint8_t*>(text.data()),
                                    text.size(), "arcadd"),
              1);
    EXPECT_FALSE(record.comment);
    EXPECT_EQ(console::indexing_stopped, 1);
    EXPECT_EQ(screen_row(0), "Out of memory in arcadd - hit any key");
}

TEST_F(ArchiveMembersTest, MemberNameIsUpperCasedAndSplitAtTheFirstDot) {
    struct Case {
        const char* bare;
        const char* name;
        const char* ext;
    };
    // Only the first dot splits, so "a.b.c" keeps a dot in its extension, and a leading dot gives
    // an empty name. In the last case the t is raised while the byte 0xE9 stays as it is.
    const std::vector<Case> cases = {
        {"readme.txt", "README", "TXT"},
        {"CHANGES.HISTORY", "CHANGES", "HIS"},
        {"LONGFILENAME.C", "LONGFILE", "C"},
        {"a.b.c", "A", "B.C"},
        {"NOEXT", "NOEXT", ""},
        {".profile", "", "PRO"},
        {"trailing.", "TRAILING", ""},
        {"\xe9t\xe9.doc", "\xe9T\xe9", "DOC"},
    };
    // Disk 2 and not the default 0, so that the check on m.disk shows the number was taken from
    // the archive's record.
    const uint16_t archive = cat.add_archive("ARCHIVE", "ZIP", 10, 2);
    for (const Case& c : cases) {
        // Nothing is committed inside the loop, so each case refills the same slot and also shows
        // that nothing of the case before is left in it.
        ASSERT_TRUE(new_member(archive, c.bare, 0x1C6F, 0x63D6, 77));
        const FileRecord& m = catalog.files[catalog.nf];
        EXPECT_STREQ(m.name, c.name) << c.bare;
        EXPECT_STREQ(m.ext, c.ext) << c.bare;
        EXPECT_TRUE(m.member);
        EXPECT_EQ(m.disk, 2u);
        EXPECT_EQ(m.parent, archive);
        EXPECT_EQ(m.date, 0x1C6F);
        EXPECT_EQ(m.time, 0x63D6);
        EXPECT_EQ(m.size, 77u);
        EXPECT_FALSE(m.comment);
        EXPECT_FALSE(m.category);
    }
    EXPECT_EQ(commit_member(), 0);
    // One commit for all the cases: the archive is record 0, the last member record 1, and nf is
    // 2.
    EXPECT_EQ(catalog.nf, archive + 2);
}

TEST_F(ArchiveMembersTest, MembersGetNoAutoCategory) {
    // Auto-category is switched on to show that a member record does not pick it up.
    settings.auto_category = 1;
    settings.auto_category_string = "GAMES";
    const uint16_t archive = cat.add_archive("ARCHIVE", "ZIP", 10);
    ASSERT_TRUE(new_member(archive, "X.Y", 0, 0, 0));
    EXPECT_FALSE(catalog.files[catalog.nf].category);
}

TEST_F(ArchiveMembersTest, FileLimitRefusesTheMember) {
    // Replaces the global catalogue with one made for 3 files. The add_archive of the fixture's
    // cat works on that global, so it fills the small one.
    ArchiveCatalog small(3);
    const uint16_t archive = cat.add_archive("ARCHIVE", "ZIP", 10);
    ASSERT_TRUE(new_member(archive, "ONE", 0, 0, 0));
    EXPECT_EQ(commit_member(), 0);
    // The slot can still be filled here; it is the commit that meets the limit. The archive and
    // "ONE" are counted, "TWO" is not, and nf stays at 2.
    ASSERT_TRUE(new_member(archive, "TWO", 0, 0, 0));
    console.term.keys(" ");
    EXPECT_EQ(commit_member(), EXTRACT_STOPPED);
    EXPECT_EQ(catalog.nf, 2);
    EXPECT_EQ(console::indexing_stopped, 1);
}

TEST_F(ArchiveMembersTest, NoArchiveRecordMeansNothingToHangMembersOn) {
    // A value that no record here has, so the later 3 must come from the call.
    catalog::FileNumber number = 99;
    EXPECT_FALSE(archive_record(number));
    // Three plain records take 0 to 2, which puts the archive at 3.
    cat.add_archive("ARCHIVE", "ZIP", 10, 0, 3);
    EXPECT_TRUE(archive_record(number));
    EXPECT_EQ(number, 3);
}

TEST_F(ArchiveMembersTest, MemoryCheckStopsBelow4096Bytes) {
    testing_support::ScopedEnv memory("DKLMEMORY", "4096");
    EXPECT_EQ(memory_check(), 0);
    // One byte under the threshold is enough to stop.
    memory.set("4095");
    console.term.keys(" ");
    EXPECT_EQ(memory_check(), EXTRACT_STOPPED);
    EXPECT_EQ(console::indexing_stopped, 1);
    EXPECT_EQ(screen_row(0), "Almost out of memory, directory partially processed - hit any key");
}

TEST_F(ArchiveMembersTest, QuestionOnlyWhenAskedFor) {
    EXPECT_EQ(ask_extract("NOTES.ZIP"), 0);
    // The question is off by default, so nothing may be shown and no key is needed.
    EXPECT_EQ(screen_row(0), "");
    settings.ask_before_extracting = 1;
    console.term.keys("y");
    EXPECT_EQ(ask_extract("NOTES.ZIP"), 0);
    console.term.keys("n");
    EXPECT_EQ(ask_extract("NOTES.ZIP"), EXTRACT_SKIPPED);
    // Both questions stay on screen, each on its own row with its answer in upper case.
    EXPECT_EQ(screen_row(0), "Extract file/comment info from NOTES.ZIP? Y");
    EXPECT_EQ(screen_row(1), "Extract file/comment info from NOTES.ZIP? N");
}

TEST_F(ArchiveMembersTest, FullNameIsTheDirectoryOfTheSearchAndTheFileName) {
    EXPECT_EQ(directory_of("A:\\DOCS\\*.*"), "A:\\DOCS\\");
    EXPECT_EQ(directory_of("*.*"), "");
    // Shorter than the three characters taken off, which must give an empty directory.
    EXPECT_EQ(directory_of("*"), "");
    MemoryFiles files;
    files.add("A:\\DOCS\\NOTES.ZIP", Bytes{1, 2, 3});
    MemberFile file;
    EXPECT_EQ(open_member_file("A:\\DOCS\\*.*", "NOTES.ZIP", file), 0);
    EXPECT_EQ(file.full_name, "A:\\DOCS\\NOTES.ZIP");
    EXPECT_EQ(file.data, (Bytes{1, 2, 3}));
}

TEST_F(ArchiveMembersTest, FileThatCannotBeOpenedIsReported) {
    // Holds no files, so each open is answered with "not found".
    MemoryFiles files;
    MemberFile file;
    EXPECT_EQ(open_member_file("B:\\OLD\\*.*", "GONE.ARC", file), EXTRACT_CANNOT_OPEN);
    EXPECT_EQ(screen_row(0), "Unable to open B:\\OLD\\GONE.ARC");
}

TEST_F(ArchiveMembersTest, CorruptedReportNamesThePathAndFile) {
    EXPECT_EQ(report_corrupted("A:\\DOCS\\*.*", "OLD.ZOO", " is corrupted or not a ZOO archive\n"),
              EXTRACT_CORRUPTED);
    EXPECT_EQ(screen_row(0), "A:\\DOCS\\OLD.ZOO is corrupted or not a ZOO archive");
}

TEST_F(ArchiveMembersTest, CursorNeverReadsPastTheBytes) {
    MemberFile file;
    // The bytes are put in directly: the cursor works on them without an open.
    file.data = {10, 20, 30, 40, 50};
    uint8_t out[8] = {};
    EXPECT_EQ(read_bytes(file, out, 3), 3u);
    EXPECT_EQ(out[2], 30);
    // Only two bytes are left, so a request for eight gives a short count and not an error.
    EXPECT_EQ(read_bytes(file, out, 8), 2u);
    EXPECT_EQ(out[1], 50);
    EXPECT_EQ(read_bytes(file, out, 8), 0u);
    EXPECT_TRUE(seek_to(file, 100));  // past the end, as DOS allows
    EXPECT_EQ(read_bytes(file, out, 8), 0u);
    EXPECT_FALSE(seek_to(file, -1));
    EXPECT_TRUE(seek_to(file, 4));
    // From position 4, a position kept in 32 bits would wrap round to 3 and the next read would
    // return 40. It has to stay past the end and read nothing.
    EXPECT_TRUE(skip_bytes(file, UINT32_MAX));
    EXPECT_EQ(read_bytes(file, out, 1), 0u);
    uint64_t length = 0;
    EXPECT_TRUE(file_length(file, length));
    EXPECT_EQ(length, 5u);
}

TEST_F(ArchiveMembersTest, IncompleteFileHasNoKnownEnd) {
    MemberFile file;
    file.data = {1, 2, 3};
    file.complete = false;
    uint64_t length = 0;
    EXPECT_FALSE(file_length(file, length));
    // The end of the bytes at hand can be reached, but whether anything follows is unknown, so
    // going one further is refused, by seek and by skip alike.
    EXPECT_TRUE(seek_to(file, 3));
    EXPECT_FALSE(seek_to(file, 4));
    EXPECT_FALSE(skip_bytes(file, 1));
}

TEST_F(ArchiveMembersTest, DriveFileIsReadWhereTheReaderAsksThroughABoundedBuffer) {
    testing_support::ScratchDir dir;
    // 70 MB, sparse but for a few bytes near the start and the end.
    testing_support::run_command("printf 'PK\\005\\006' > '" + dir.path + "/Notes.zip' && " +
                                 "printf 'tail' | dd of='" + dir.path +
                                 "/Notes.zip' bs=1 seek=70000000 conv=notrunc 2>/dev/null");
    // Maps drive E to the scratch directory; reset_drives follows so that the new mapping is taken
    // up.
    ScopedEnv drives("DKLDRIVES", "E=" + dir.path);
    platform::reset_drives();
    MemberFile file;
    ASSERT_EQ(open_member_file("E:\\*.*", "NOTES.ZIP", file), 0);
    uint64_t length = 0;
    EXPECT_TRUE(file_length(file, length));
    // The four bytes of "tail" start at offset 70000000.
    EXPECT_EQ(length, 70000004u);
    uint8_t out[8] = {};
    EXPECT_EQ(read_bytes(file, out, 4), 4u);
    EXPECT_EQ(out[2], 5);
    // Six bytes before the end: two zero bytes of the gap, then "tail", which is why the text is
    // looked for at out + 2.
    EXPECT_TRUE(seek_to(file, 69999998));
    EXPECT_EQ(read_bytes(file, out, 8), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out) + 2, 4), "tail");
    EXPECT_EQ(read_bytes(file, out, 8), 0u);
    EXPECT_TRUE(seek_to(file, 1));  // back again
    EXPECT_EQ(read_bytes(file, out, 1), 1u);
    EXPECT_EQ(out[0], 'K');
    // The buffer stays within its bound although the reads were 70 MB apart, and data stays empty
    // because a drive file is not loaded whole.
    EXPECT_LE(file.buffer.capacity(), MEMBER_READ_BUFFER);
    EXPECT_TRUE(file.data.empty());
    close_member_file(file);
    EXPECT_EQ(read_bytes(file, out, 1), 0u);
    EXPECT_EQ(open_member_file("E:\\*.*", "OTHER.ZIP", file), EXTRACT_CANNOT_OPEN);
    platform::reset_drives();
}

}  // namespace
}  // namespace extract
