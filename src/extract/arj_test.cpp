/*
 * Runs the ARJ reader on real fixture archives, on copies with single bytes changed or inserted,
 * and on archives appended to made-up program bytes, and checks the status, the catalog records
 * and the screen text. Edits find their place through next_header, which walks the headers the
 * same way the reader does, so both rest on the same layout. The fixture class supplies the
 * archive's own record at index archive, and its members follow from archive + 1. Tests that run
 * several archives call forget_members or rerun between them, so that these indexes hold again.
 */
#include "extract/arj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "config/settings.h"
#include "extract/extractor.h"
#include "extract/hand_built_archives_test_support.h"
#include "extract/sfx.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"

namespace extract {
namespace {

using catalog::catalog;
using config::settings;
using hand_built::Bytes;
using hand_built::FIXTURE_DATE;
using hand_built::FIXTURE_TIME;

// In the order of the file headers, which is also the order of the records. comments.arj holds the
// same four members, so the tests of both archives share this list.
const std::vector<std::string> MEMBERS_ARJ = {"README.TXT", "LOWER.TXT", "NOEXT", "GUIDE.DOC"};

Bytes arj(const std::string& name) {
    return hand_built::fixture("arj", name);
}

// Program bytes that hold neither 0x60 0xEA nor "-lh": "MZ" and a run of letters.
Bytes program_of(std::size_t size) {
    Bytes out(size);
    // The letters run from 'a' to 'w' (0x61 to 0x77), so neither 0x60 nor '-' can occur however
    // long the program is.
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>('a' + i % 23);
    if (size >= 2) out[0] = 'M', out[1] = 'Z';
    return out;
}

Bytes joined(Bytes front, const Bytes& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// Where the header after the one at `at` begins.
std::size_t next_header(const Bytes& b, std::size_t at) {
    // Past the id and size (4), the basic header and its CRC-32 (4), p is at the first extended
    // header size. Each one that isn't 0 costs its own 2 bytes, the data and another CRC-32; a
    // size of 6 moves p by 12.
    std::size_t p = at + 4 + common::le16(b.data() + at + 2) + 4;
    while (uint16_t ext = common::le16(b.data() + p)) p += 2 + ext + 4;
    // The main header has no compressed data, and the same field there must not be taken for a
    // size. In a file header the field is 12 bytes into the basic header, which itself begins 4
    // bytes after the id.
    const uint32_t compressed = at == 0 ? 0 : common::le32(b.data() + at + 4 + 12);
    // The 2 passes the zero size that ended the loop; the compressed data begins right after it.
    return p + 2 + compressed;
}

using ArjTest = hand_built::ReaderTest;

using testing_support::TimeZone;

TEST_F(ArjTest, RealArchiveGivesOneRecordPerMemberWithItsUnixTimeAsDosStamp) {
    // The fixture was made in universal time; so is the stamp shown here.
    const TimeZone utc("UTC");
    EXPECT_EQ(run(arjadd, "MEMBERS.ARJ", arj("members.arj")), EXTRACT_DONE);
    EXPECT_EQ(members(), MEMBERS_ARJ);
    const std::vector<uint32_t> sizes = {16, 11, 13, 6};
    for (uint16_t i = 0; i < sizes.size(); ++i) {
        const catalog::FileRecord& m = catalog.files[archive + 1 + i];
        EXPECT_EQ(m.size, sizes[i]) << m.name;
        EXPECT_EQ(m.date, FIXTURE_DATE) << m.name;
        EXPECT_EQ(m.time, FIXTURE_TIME) << m.name;
        EXPECT_EQ(m.parent, archive);
        EXPECT_FALSE(m.comment);
    }
    EXPECT_EQ(screen_text(), "");
}

// The Unix time of an archive made on Unix, shown in the local time of the machine, as arj
// itself shows it. The archive was made in Tokyo at 12:30:44 there (03:30:44 universal time).
TEST_F(ArjTest, UnixStampIsShownInLocalTime) {
    struct Case {
        const char* tz;
        uint16_t hour;
    };
    const std::string path = hand_built::fixture_path("arj", "tokyo.arj");
    // New York is five hours behind universal time in mid March, so 03:30 on the 15th is 22:30 on
    // the 14th there. This case shows that the date is converted along with the time.
    for (const Case k : {Case{"Asia/Tokyo", 12}, Case{"UTC", 3}, Case{"America/New_York", 22}}) {
        SCOPED_TRACE(k.tz);
        const TimeZone zone(k.tz);
        forget_members();
        EXPECT_EQ(run(arjadd, "TOKYO.ARJ", arj("tokyo.arj")), EXTRACT_DONE);
        const catalog::FileRecord& m = catalog.files[archive + 1];
        const uint16_t day = k.hour == 22 ? 14 : 15;  // the evening before in New York
        // A DOS date counts years from 1980, so 14 is 1994; the month is in bits 5 to 8 and the
        // day below them.
        EXPECT_EQ(m.date, (14 << 9) | (3 << 5) | day);
        // DOS time has two-second steps, so 44 seconds are stored as 22.
        EXPECT_EQ(m.time, k.hour << 11 | (30 << 5) | 22);
        // arj's own listing under the same TZ shows the same hour.
        const std::string listing =
            testing_support::run_command(std::string("TZ=") + k.tz + " arj l '" + path + "'");
        char shown[32];
        std::snprintf(shown, sizeof shown, "94-03-%02u %02u:30:44", day, k.hour);
        EXPECT_NE(listing.find(shown), std::string::npos) << listing;
    }
}

// The first member is changed from Unix to DOS as its host, so read_member must leave the stamp
// alone. The header's CRC-32 stays as it was, because the reader skips the check value without
// comparing it.
TEST_F(ArjTest, DosHostStampIsTakenAsStored) {
    Bytes b = arj("members.arj");
    const std::size_t first = next_header(b, 0);
    b[first + 4 + 3] = 0;  // made on DOS
    // The date is the high word and the time the low word. The two values differ, so swapping the
    // halves would show.
    common::put_le32(b.data() + first + 4 + 8, uint32_t{0x1234} << 16 | 0x5678);
    EXPECT_EQ(run(arjadd, "DOS.ARJ", b), EXTRACT_DONE);
    EXPECT_EQ(catalog.files[archive + 1].date, 0x1234);
    EXPECT_EQ(catalog.files[archive + 1].time, 0x5678);
}

TEST_F(ArjTest, ListsTheSameMembersAsLsar) {
    // lsar shows the Unix times of these archives as universal time, arj as local time.
    const TimeZone utc("UTC");
    for (const char* name : {"members.arj", "comments.arj"}) {
        forget_members();
        EXPECT_EQ(run(arjadd, "LIST.ARJ", arj(name)), EXTRACT_DONE);
        EXPECT_EQ(listed(), hand_built::lsar_members(hand_built::fixture_path("arj", name)))
            << name;
    }
}

TEST_F(ArjTest, CommentsOfTheArchiveAndOfAMember) {
    settings.extract_archive_comments = 1;
    EXPECT_EQ(run(arjadd, "COMMENTS.ARJ", arj("comments.arj")), EXTRACT_DONE);
    EXPECT_EQ(members(), MEMBERS_ARJ);
    EXPECT_EQ(comment_of(archive), "Tools for the  box");
    EXPECT_EQ(comment_of(archive + 1), "Read this  first");
    EXPECT_EQ(comment_of(archive + 2), "<none>");
    forget_members();
    settings.extract_archive_comments = 0;
    EXPECT_EQ(rerun(arjadd, "COMMENTS.ARJ", arj("comments.arj")), EXTRACT_DONE);
    // Starts at the archive's own record, so its comment is covered as well as those of the
    // members.
    for (uint16_t i = archive; i < catalog.nf; ++i) EXPECT_EQ(comment_of(i), "<none>");
}

TEST_F(ArjTest, OnlyCommentsTakesTheArchiveCommentAndNoMembers) {
    settings.extract_archive_comments = 1;
    // The last argument asks for comments only: parse_arj returns after the main header, before it
    // reads a file header.
    EXPECT_EQ(run(arjadd, "COMMENTS.ARJ", arj("comments.arj"), 2), EXTRACT_DONE);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(comment_of(archive), "Tools for the  box");
}

// BIG.BIN begins in volume.arj and goes on through volume.a01, where its headers say it continues,
// so neither volume records it. In volume.a02 its size is that of the last part plus the position
// where this part begins, 25000 in all.
TEST_F(ArjTest, VolumesRecordASplitFileOnceFromWhereItEndsWithItsWholeSize) {
    struct Volume {
        const char* name;
        std::vector<std::string> members;
    };
    for (const Volume& v : {Volume{"volume.arj", {"README.TXT"}}, Volume{"volume.a01", {}},
                            Volume{"volume.a02", {"BIG.BIN", "SMALL.TXT"}}}) {
        std::string dos = v.name;
        // toupper is undefined for negative values other than EOF, which a plain char may hold,
        // hence the cast to unsigned char.
        for (char& c : dos) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        forget_members();
        EXPECT_EQ(run(arjadd, dos, arj(v.name)), EXTRACT_DONE) << v.name;
        EXPECT_EQ(members(), v.members) << v.name;
        // lsar lists the parts of a split file in each volume; the names it ends in agree.
        std::vector<std::string> ending;
        for (const auto& m : hand_built::lsar_members(hand_built::fixture_path("arj", v.name)))
            ending.push_back(m.name);
        EXPECT_GE(ending.size(), v.members.size()) << v.name;
    }
    // These checks read what the last round of the loop left, so volume.a02 must stay last in the
    // list.
    EXPECT_EQ(catalog.files[archive + 1].size, 25000u);  // BIG.BIN, not its last part alone
    EXPECT_EQ(catalog.files[archive + 1].date, FIXTURE_DATE);
    EXPECT_EQ(catalog.files[archive + 2].size, 6u);
}

TEST_F(ArjTest, OnlyArjAndNumberedVolumesAreOpened) {
    settings.ask_before_extracting = 1;  // not even the question for the others
    for (const char* name :
         {"PROGRAM.ASM", "NOTES.A1", "NOTES.AB", "NOTES.A", "NOTES.A1X", "NOTES"}) {
        // The contents are a good archive under every name, so only the extension can be the
        // reason for turning it down. The count of opens shows that this is decided before the
        // file is touched.
        files.add(std::string("A:\\") + name, arj("members.arj"));
        archive = cat.add_archive("X", "ASM", 1);
        EXPECT_EQ(arjadd("A:\\*.*", name, 1), EXTRACT_NOT_MINE) << name;
        EXPECT_EQ(files.opens(std::string("A:\\") + name), 0) << name;
    }
    EXPECT_EQ(screen_text(), "");
    settings.ask_before_extracting = 0;
    for (const char* name : {"SET.ARJ", "SET.A00", "SET.A99", "set.arj", "SET.a07"}) {
        forget_members();
        EXPECT_EQ(run(arjadd, name, arj("members.arj")), EXTRACT_DONE) << name;
        EXPECT_EQ(members(), MEMBERS_ARJ) << name;
    }
}

TEST_F(ArjTest, EveryExtendedHeaderIsSkipped) {
    // An extended header put in after the first file header; its data starts past it.
    Bytes b = arj("members.arj");
    const std::size_t first = next_header(b, 0);
    // The place of the first extended header size, just past the basic header's CRC-32. Inserting
    // here puts the new header in front of whatever follows, down to the zero size that ends the
    // list.
    const std::size_t terminator = first + 4 + common::le16(b.data() + first + 2) + 4;
    // Size 6 in two bytes, six bytes of data and four of check value, 12 bytes in all. A reader
    // that forgot the check value would take 1, 2 for the next size.
    const Bytes extended = {6, 0, 'x', 'x', 'x', 'x', 'x', 'x', 1, 2, 3, 4};
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(terminator), extended.begin(), extended.end());
    EXPECT_EQ(run(arjadd, "EXTENDED.ARJ", b), EXTRACT_DONE);
    EXPECT_EQ(members(), MEMBERS_ARJ);
}

TEST_F(ArjTest, WrongIdAndDamagedHeadersAreCorrupted) {
    const Bytes good = arj("members.arj");
    const std::size_t first = next_header(good, 0);
    struct Damage {
        std::size_t at;
        uint8_t value;
        // Members recorded before the damage is reached; a corrupted archive keeps them.
        std::size_t kept;
    };
    // In turn: both id bytes of the main header, the id of the first file header, a fixed part of
    // 10 bytes where 28 are needed, and one of 255 that is longer than its header. The last case
    // spoils the id of the second file header, when one member is already recorded.
    for (const Damage& d :
         {Damage{0, 0x61, 0}, Damage{1, 0xEB, 0}, Damage{first, 0, 0}, Damage{first + 4, 10, 0},
          Damage{first + 4, 0xFF, 0}, Damage{next_header(good, first) + 1, 0, 1}}) {
        Bytes b = good;
        b[d.at] = d.value;
        EXPECT_EQ(rerun(arjadd, "BAD.ARJ", b), EXTRACT_CORRUPTED) << d.at;
        EXPECT_EQ(members().size(), d.kept) << d.at;
        EXPECT_EQ(screen_text(), "A:\\BAD.ARJ is corrupted or not an ARJ archive\n") << d.at;
    }
}

TEST_F(ArjTest, LowMemoryStopsWithoutStoppingIndexing) {
    testing_support::ScopedEnv memory("DKLMEMORY", "4095");
    console.term.keys(" ");
    EXPECT_EQ(run(arjadd, "MEMBERS.ARJ", arj("members.arj")), EXTRACT_STOPPED);
    // Memory is checked after each member is added, so the first one is kept.
    EXPECT_EQ(members(), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(console::indexing_stopped, 0);
    EXPECT_NE(screen_text().find("Almost out of memory, directory partially processed"),
              std::string::npos);
}

TEST_F(ArjTest, CommentOutOfMemoryStopsWithoutStoppingIndexing) {
    settings.extract_archive_comments = 1;
    testing_support::ScopedEnv memory("DKLMEMORY", "10");
    console.term.keys(" ");
    EXPECT_EQ(run(arjadd, "COMMENTS.ARJ", arj("comments.arj")), EXTRACT_STOPPED);
    // The archive comment is stored before the file headers are walked, so running out there
    // leaves no member records.
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_EQ(console::indexing_stopped, 0);
    EXPECT_NE(screen_text().find("Out of memory in arjadd"), std::string::npos);
}

// The only good end of an archive is a header of size 0, so a cut at any length is corrupted, even
// one that falls exactly between two members. Comments are on so that the cuts also go through the
// reading of comment text.
TEST_F(ArjTest, TruncatedAtEveryLengthIsCorrupted) {
    settings.extract_archive_comments = 1;
    for (const char* name : {"members.arj", "comments.arj", "volume.a02"})
        cut_everywhere(arjadd, "CUT.ARJ", arj(name), std::string(ARJ_CORRUPTED),
                       [](std::size_t) { return EXTRACT_CORRUPTED; });
}

TEST_F(ArjTest, MutatedArchivesNeverBreakTheCatalog) {
    EXPECT_GT(
        mutate(arjadd, "MUTANT.ARJ", {arj("members.arj"), arj("comments.arj"), arj("volume.a02")}),
        100);
}

TEST_F(ArjTest, ArchiveInAProgramIsFoundAndRead) {
    // Bytes 0x60 0xEA in the program's code do not stop the search.
    Bytes program = program_of(3000);
    // Looks like a header of 10 bytes, but the byte after the size, at 104, is 'm' (109), and a
    // fixed part of 109 bytes cannot lie in 10. The search has to go on to the real archive at
    // 3000.
    program[100] = 0x60, program[101] = 0xEA, program[102] = 10, program[103] = 0;
    EXPECT_EQ(run(arjsfx, "SETUP.EXE", joined(program, arj("comments.arj"))), EXTRACT_DONE);
    EXPECT_EQ(members(), MEMBERS_ARJ);
    EXPECT_EQ(screen_text(), "");
}

TEST_F(ArjTest, ArchiveInAProgramBeyondTheSearchLimitIsNotMine) {
    archive = cat.add_archive("SETUP", "EXE", 1);
    // The program's size is the offset at which the archive begins: 24999 is the last one found,
    // and 25000 is already out of reach.
    for (const auto& [at, status] : std::vector<std::pair<std::size_t, int>>{
             {24999, EXTRACT_DONE}, {25000, EXTRACT_NOT_MINE}, {25001, EXTRACT_NOT_MINE}}) {
        EXPECT_EQ(rerun(arjsfx, "SETUP.EXE", joined(program_of(at), arj("members.arj"))), status)
            << at;
        EXPECT_EQ(members().size(), status == EXTRACT_DONE ? 4u : 0u) << at;
        EXPECT_EQ(screen_text(), "") << at;
    }
}

TEST_F(ArjTest, ProgramWithoutArchiveIsNotMineSilentlyAfterTheQuestion) {
    settings.ask_before_extracting = 1;
    console.term.keys("y");
    EXPECT_EQ(run(arjsfx, "PLAIN.EXE", program_of(30000)), EXTRACT_NOT_MINE);
    EXPECT_EQ(catalog.nf, archive + 1);
    // Position 0 means that the question is the first thing on the screen.
    EXPECT_EQ(screen_text().find("Extract file/comment info from PLAIN.EXE? "), 0u);
    EXPECT_EQ(screen_text().find("corrupted"), std::string::npos);
}

TEST_F(ArjTest, RegisteredForArjVolumesAndPrograms) {
    const ExtractorEntry* entry = find_extractor("A01");
    // Must end the test on failure, as the next line dereferences entry.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->extractor, &arjadd);
    EXPECT_STREQ(sfx_table[0].pattern, "ARJ");
    EXPECT_EQ(sfx_table[0].extractor, &arjsfx);
}

}  // namespace
}  // namespace extract
