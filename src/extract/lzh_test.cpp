/*
 * Feeds fixture archives and member headers written byte by byte to lzhadd and lzhsfx, then
 * compares the returned status, the records added to the catalog and the text on the screen. The
 * members of a walk are expected in the records straight after the index `archive`. Damaged input
 * is mostly made by changing a single byte at an offset worked out from the header layout. The
 * time conversion and the registration tables are tested directly, without an archive.
 */
#include "extract/lzh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "config/settings.h"
#include "extract/extractor.h"
#include "extract/hand_built_archives_test_support.h"
#include "extract/sfx.h"

namespace extract {
namespace {

using catalog::catalog;
using config::settings;
using hand_built::Bytes;
using hand_built::FIXTURE_DATE;
using hand_built::FIXTURE_TIME;

const std::vector<std::string> MEMBERS_LZH = {"README.TXT", "LOWER.TXT", "NOEXT", "GUIDE.DOC",
                                              "NUMBERS.DAT"};

Bytes lzh(const std::string& name) {
    return hand_built::fixture("lzh", name);
}

// The filler runs from 'a' to 'w' and holds no '-', so the LZH search cannot match before the
// archive that follows. A size of 0 gives no bytes, which puts the archive at the very start.
Bytes program_of(std::size_t size) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>('a' + i % 23);
    if (size >= 2) out[0] = 'M', out[1] = 'Z';
    return out;
}

Bytes joined(Bytes front, const Bytes& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

using LzhTest = hand_built::ReaderTest;

TEST_F(LzhTest, EveryHeaderLevelOfRealArchivesIsRead) {
    for (const char* name : {"level0.lzh", "level1.lzh", "level2.lzh"}) {
        forget_members();
        EXPECT_EQ(run(lzhadd, "LEVEL.LZH", lzh(name)), EXTRACT_DONE) << name;
        EXPECT_EQ(members(), MEMBERS_LZH) << name;
        const std::vector<uint32_t> sizes = {16, 11, 13, 6, 1492};
        // The bound on catalog.nf keeps a short listing from being read past its end.
        for (std::size_t i = 0; i < sizes.size() && archive + 1 + i < catalog.nf; ++i) {
            const catalog::FileRecord& m = catalog.files[archive + 1 + i];
            EXPECT_EQ(m.size, sizes[i]) << name << " " << m.name;
            EXPECT_EQ(m.date, FIXTURE_DATE) << name << " " << m.name;
            EXPECT_EQ(m.time, FIXTURE_TIME) << name << " " << m.name;
            EXPECT_EQ(m.parent, archive);
        }
        EXPECT_EQ(screen_text(), "") << name;
    }
}

TEST_F(LzhTest, ListsTheSameMembersAsLsar) {
    for (const char* name : {"level0.lzh", "level1.lzh", "level2.lzh", "longpath.lzh"}) {
        forget_members();
        EXPECT_EQ(run(lzhadd, "LIST.LZH", lzh(name)), EXTRACT_DONE);
        EXPECT_EQ(listed(), hand_built::lsar_members(hand_built::fixture_path("lzh", name)))
            << name;
    }
}

TEST_F(LzhTest, Level2NameComesFromTheFileNameHeaderWhereverItStands) {
    // lha puts its CRC header (type 0) first.
    const Bytes b = lzh("level2.lzh");
    // Byte 20 is the level and byte 26 the type of the first extended header. Without these two
    // checks a fixture whose name header came first would pass, and the walk in level2_name would
    // go untested.
    ASSERT_EQ(b[20], 2);
    ASSERT_EQ(b[26], 0);
    EXPECT_EQ(run(lzhadd, "LEVEL2.LZH", b), EXTRACT_DONE);
    EXPECT_EQ(members().front(), "README.TXT");
}

TEST_F(LzhTest, Level2HeaderLongerThan255BytesIsSkippedByItsWholeSize) {
    const Bytes b = lzh("longpath.lzh");
    const std::size_t second = common::le16(b.data()) + common::le32(b.data() + 7);
    // Above 255 the high byte of the size is not zero, so a size taken from byte 0 alone would be
    // too small and NOEXT, the member after this one, would not be reached.
    ASSERT_GT(common::le16(b.data() + second), 255);
    EXPECT_EQ(run(lzhadd, "LONGPATH.LZH", b), EXTRACT_DONE);
    EXPECT_EQ(members(), (std::vector<std::string>{"README.TXT", "DEEP.TXT", "NOEXT"}));
}

TEST_F(LzhTest, Level2MemberBefore1980GetsTheFirstDosDay) {
    EXPECT_EQ(run(lzhadd, "OLD.LZH", lzh("old.lzh")), EXTRACT_DONE);
    EXPECT_EQ(members(), std::vector<std::string>{"OLD.TXT"});
    EXPECT_EQ(catalog.files[archive + 1].date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(catalog.files[archive + 1].time, 0);
}

TEST_F(LzhTest, UnixTimesBecomeUniversalDosStamps) {
    struct Case {
        uint32_t seconds;
        uint16_t date;
        uint16_t time;
    };
    // 763734644 is 8839 days and 45044 seconds: 15 March 1994, 12:30:44, with the seconds stored
    // halved as 22. The last case is the largest 32-bit time; its 06:28:15 loses the odd second
    // and stores 7, and its year 126 still fits 7 bits.
    for (const Case& c :
         {Case{0, 0x0021, 0}, Case{DOS_EPOCH_UNIX - 1, 0x0021, 0}, Case{DOS_EPOCH_UNIX, 0x0021, 0},
          Case{763734644, FIXTURE_DATE, FIXTURE_TIME},
          Case{951782400, (20 << 9) | (2 << 5) | 29, 0},  // 2000-02-29
          Case{4294967295u, (126 << 9) | (2 << 5) | 7,    // 2106-02-07
               (6 << 11) | (28 << 5) | 7}}) {
        uint16_t date = 0, time = 0;
        dos_stamp_of_unix_time(c.seconds, date, time);
        EXPECT_EQ(date, c.date) << c.seconds;
        EXPECT_EQ(time, c.time) << c.seconds;
    }
}

// With the type changed, level2_name finds no name and returns false. That happens before
// new_member is called, so the catalog gains nothing.
TEST_F(LzhTest, Level2WithoutFileNameHeaderIsCorrupted) {
    Bytes b = lzh("level2.lzh");
    b[26 + 5] = 3;  // the file-name header (after the 5-byte CRC header) made another type
    EXPECT_EQ(run(lzhadd, "NONAME.LZH", b), EXTRACT_CORRUPTED);
    EXPECT_EQ(members(), std::vector<std::string>{});
    EXPECT_EQ(screen_text(), "A:\\NONAME.LZH is corrupted or not an LZH archive\n");
}

// A level-0 or level-1 member header written from the format: the common fields, the name,
// the CRC, for level 1 the system and the next extended header's size, with `area` bytes of an
// extended area counted in the size byte (Unix LHa's 'U' block for level 0: type, version,
// time, mode, owner and group, 12 bytes), then `data`.
Bytes member_header(uint8_t level, const std::string& name, std::size_t area, uint32_t original,
                    const std::string& data) {
    // The zeros hold the places of the size byte, filled in once the header is complete, and of
    // the checksum, which list_lzh does not compare.
    Bytes h = {0, 0, '-', 'l', 'h', '0', '-'};
    Bytes sizes(8);
    common::put_le32(sizes.data(), static_cast<uint32_t>(data.size()));
    common::put_le32(sizes.data() + 4, original);
    h.insert(h.end(), sizes.begin(), sizes.end());
    Bytes stamp(4);
    common::put_le32(stamp.data(), uint32_t{FIXTURE_DATE} << 16 | FIXTURE_TIME);
    h.insert(h.end(), stamp.begin(), stamp.end());
    h.push_back(0x20);  // attribute
    h.push_back(level);
    h.push_back(static_cast<uint8_t>(name.size()));
    h.insert(h.end(), name.begin(), name.end());
    h.insert(h.end(), {0x12, 0x34});  // CRC-16 of the data
    if (level == 1) h.push_back('U');
    Bytes extra(area);
    if (area > 0) extra[0] = 'U';
    for (std::size_t i = 1; i < area; ++i) extra[i] = static_cast<uint8_t>(0xA0 + i);
    h.insert(h.end(), extra.begin(), extra.end());
    if (level == 1) h.insert(h.end(), {0, 0});  // no extended headers
    // The size byte leaves out itself and the checksum, and is set before the data is added
    // because the data does not count. NAME.TXT at level 0 without an area takes 22 + 8 + 2 = 32
    // bytes and stores 30. The value must fit one byte, so name and area have to stay short.
    h[0] = static_cast<uint8_t>(h.size() - 2);
    h.insert(h.end(), data.begin(), data.end());
    return h;
}

TEST_F(LzhTest, HeadersWithAnExtendedAreaAreSkippedByTheirSizeByte) {
    for (const uint8_t level : {uint8_t{0}, uint8_t{1}}) {
        for (const std::size_t area : {std::size_t{0}, std::size_t{12}, std::size_t{5}}) {
            SCOPED_TRACE(std::to_string(level) + " with " + std::to_string(area));
            forget_members();
            // The uncompressed sizes 100 and 7 differ from the data lengths 10 and 3, so mixing up
            // the two size fields would show.
            Bytes b = member_header(level, "first.txt", area, 100, "0123456789");
            const Bytes second = member_header(level, "SECOND.DAT", area, 7, "abc");
            b.insert(b.end(), second.begin(), second.end());
            // Without this end byte list_lzh would return EXTRACT_CORRUPTED after the second
            // member.
            b.push_back(0);
            EXPECT_EQ(rerun(lzhadd, "UNIX.LZH", b), EXTRACT_DONE);
            EXPECT_EQ(members(), (std::vector<std::string>{"FIRST.TXT", "SECOND.DAT"}));
            ASSERT_EQ(catalog.nf, archive + 3);
            EXPECT_EQ(catalog.files[archive + 1].size, 100u);
            EXPECT_EQ(catalog.files[archive + 2].size, 7u);
            EXPECT_EQ(catalog.files[archive + 2].date, FIXTURE_DATE);
            EXPECT_EQ(screen_text(), "");
        }
    }
}

TEST_F(LzhTest, NameReachingPastItsHeaderIsCorrupted) {
    Bytes b = member_header(0, "NAME.TXT", 0, 1, "x");
    b.push_back(0);
    // 30 becomes 29, so the header ends at 31 while the name and CRC need 32; list_lzh refuses
    // this before it reads the name.
    b[0] = static_cast<uint8_t>(b[0] - 1);  // the size byte ends the header inside the CRC
    EXPECT_EQ(run(lzhadd, "SHORT.LZH", b), EXTRACT_CORRUPTED);
    EXPECT_EQ(members(), std::vector<std::string>{});
}

TEST_F(LzhTest, OtherLevelGivesTheHeaderFormatMessageOnTheLineAsItStands) {
    Bytes b = lzh("level1.lzh");
    const std::size_t second = 2 + b[0] + common::le32(b.data() + 7);
    b[second + 20] = 3;
    // The first member was committed before the level 3 header was met, so it stays in the
    // catalog. list_lzh returns -1, which report turns into EXTRACT_CORRUPTED with its own
    // message.
    EXPECT_EQ(run(lzhadd, "LEVEL3.LZH", b), EXTRACT_CORRUPTED);
    EXPECT_EQ(members(), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(screen_text(), "A:\\LEVEL3.LZH header format not recognized or not an LZH archive\n");
}

TEST_F(LzhTest, NameIsThePartAfterTheLastBackslash) {
    // level0.lzh stores DOCS\GUIDE.DOC.
    const Bytes b = lzh("level0.lzh");
    ASSERT_NE(
        std::search(b.begin(), b.end(), std::begin("DOCS\\GUIDE"), std::end("DOCS\\GUIDE") - 1),
        b.end());
    EXPECT_EQ(run(lzhadd, "PATHS.LZS", b), EXTRACT_DONE);
    EXPECT_EQ(members()[3], "GUIDE.DOC");
}

TEST_F(LzhTest, TruncatedAtEveryLengthIsCorrupted) {
    // Only a zero size byte ends the walk with EXTRACT_DONE, so a cut that falls exactly between
    // two members is corrupted as well.
    for (const char* name : {"level0.lzh", "level1.lzh", "level2.lzh", "longpath.lzh"})
        cut_everywhere(lzhadd, "CUT.LZH", lzh(name), std::string(LZH_CORRUPTED),
                       [](std::size_t) { return EXTRACT_CORRUPTED; });
}

TEST_F(LzhTest, MutatedArchivesNeverBreakTheCatalog) {
    EXPECT_GT(
        mutate(lzhadd, "MUTANT.LZH",
               {lzh("level0.lzh"), lzh("level1.lzh"), lzh("level2.lzh"), lzh("longpath.lzh")}),
        100);
}

TEST_F(LzhTest, ArchiveInAProgramIsFoundBelowTheSearchLimit) {
    archive = cat.add_archive("SETUP", "EXE", 1);
    // The method's first '-' lies 2 bytes into the archive; it must lie below 4000.
    for (const auto& [at, status] : std::vector<std::pair<std::size_t, int>>{
             {0, EXTRACT_DONE}, {3997, EXTRACT_DONE}, {3998, EXTRACT_NOT_MINE}}) {
        // At 3997 the method begins at 3999, the last position searched; at 3998 it begins at 4000
        // and nothing is found. list_lzh adds the sizes to each header's own start, so the program
        // in front does not disturb the walk.
        EXPECT_EQ(rerun(lzhsfx, "SETUP.EXE", joined(program_of(at), lzh("level2.lzh"))), status)
            << at;
        EXPECT_EQ(members().size(), status == EXTRACT_DONE ? 5u : 0u) << at;
        EXPECT_EQ(screen_text(), "") << at;
    }
}

TEST_F(LzhTest, RegisteredForLzhLzsAndPrograms) {
    for (const char* ext : {"LZH", "LZS"}) {
        const ExtractorEntry* entry = find_extractor(ext);
        ASSERT_NE(entry, nullptr) << ext;
        EXPECT_EQ(entry->extractor, &lzhadd) << ext;
    }
    // The index matters, because programs are offered to sfx_table in its order.
    EXPECT_STREQ(sfx_table[1].pattern, "LZH");
    EXPECT_EQ(sfx_table[1].extractor, &lzhsfx);
}

}  // namespace
}  // namespace extract
