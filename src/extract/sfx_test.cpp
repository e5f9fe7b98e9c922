#include "extract/sfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "common/crc32.h"
#include "common/le_bytes.h"
#include "config/settings.h"
#include "extract/archive_test_support.h"
#include "extract/extractor.h"
#include "extract/zip.h"
#include "testing/scripted_terminal.h"

namespace extract {
namespace {

using catalog::catalog;
using config::settings;
using test_support::ArchiveCatalog;
using test_support::Bytes;
using test_support::fixture;
using test_support::members_after;
using test_support::MemoryFiles;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// Program bytes that hold neither 0x60 0xEA nor "-lh": "MZ" and a run of letters.
Bytes program_of(std::size_t size) {
    Bytes out(size);
    // The letters run from 'a' to 'w', all above 0x60 and far from 0xEA and '-', so only what a
    // test plants can match.
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>('a' + i % 23);
    if (size >= 2) out[0] = 'M', out[1] = 'Z';
    return out;
}

// An ARJ header start as the search tests it: 0x60 0xEA, the basic header size, the basic
// header, its CRC-32 (spoiled on request).
Bytes arj_header(uint16_t size, bool good_crc = true) {
    // The result is `size + 8` bytes long: id and size field, the basic header, and the check
    // value.
    Bytes out = {0x60, 0xEA, 0, 0};
    common::put_le16(out.data() + 2, size);
    for (uint16_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(i * 7 + 1));
    // The check value covers the basic header alone, from offset 4 on, as the search computes it.
    uint32_t crc = common::crc32_update(0, out.data() + 4, size);
    // One flipped bit is enough to make the stored value differ.
    if (!good_crc) crc ^= 1;
    out.resize(out.size() + 4);
    common::put_le32(out.data() + out.size() - 4, crc);
    return out;
}

void put_at(Bytes& program, std::size_t at, const Bytes& bytes) {
    // The program grows only when the planted bytes reach past its end, and then ends exactly with
    // them.
    if (program.size() < at + bytes.size()) program.resize(at + bytes.size(), 'q');
    std::copy(bytes.begin(), bytes.end(), program.begin() + static_cast<std::ptrdiff_t>(at));
}

// `complete` keeps its default, so the file's length is known and the searches are bounded by it.
MemberFile file_of(Bytes bytes) {
    MemberFile file;
    file.data = std::move(bytes);
    return file;
}

// The five bytes the search compares. In sfx.cpp the same name is the offset of the method in a
// header, not its text.
const Bytes LZH_METHOD = {'-', 'l', 'h', '5', '-'};

class SfxTest : public ::testing::Test {
  protected:
    ScriptedConsole console;
    ArchiveCatalog cat;
    MemoryFiles files;
};

TEST_F(SfxTest, ArjHeaderBelowTheLimitIsFound) {
    // 24999 is the last position below the limit of 25000. The program is long enough that the
    // limit, not the file's length, decides.
    for (std::size_t at : {std::size_t{0}, std::size_t{1000}, std::size_t{24999}}) {
        Bytes program = program_of(30000);
        put_at(program, at, arj_header(40));
        MemberFile file = file_of(program);
        uint64_t start = 0;
        EXPECT_TRUE(find_arj_in_program(file, start)) << at;
        EXPECT_EQ(start, at);
    }
}

TEST_F(SfxTest, ArjHeaderFrom25000OnIsNotSearchedFor) {
    // 25000 is the first position no longer looked at, although a whole, valid header lies there.
    for (std::size_t at : {std::size_t{25000}, std::size_t{25001}, std::size_t{40000}}) {
        Bytes program = program_of(50000);
        put_at(program, at, arj_header(40));
        MemberFile file = file_of(program);
        uint64_t start = 0;
        EXPECT_FALSE(find_arj_in_program(file, start)) << at;
    }
}

// Two false ids precede the true one: the first fails on its check value, the second on its size.
// Testing a candidate moves the file's position, so the search must go on from its own count and
// not from where the file was left.
TEST_F(SfxTest, ArjIdWithAWrongCheckValueDoesNotStopTheSearch) {
    Bytes program = program_of(20000);
    put_at(program, 100, arj_header(30, false));
    put_at(program, 700, {0x60, 0xEA, 0xFF, 0xFF});  // a header size past 2600
    put_at(program, 9000, arj_header(30));
    MemberFile file = file_of(program);
    uint64_t start = 0;
    EXPECT_TRUE(find_arj_in_program(file, start));
    EXPECT_EQ(start, 9000u);
}

TEST_F(SfxTest, ArjBasicHeaderOver2600BytesIsNotAHeader) {
    Bytes program = program_of(1000);
    // The check value is right, so only the size can turn this header down. The program grows to
    // 10 + 2609 bytes to hold it; at 2600, the largest size allowed, the same layout is found.
    put_at(program, 10, arj_header(2601));
    MemberFile file = file_of(program);
    uint64_t start = 0;
    EXPECT_FALSE(find_arj_in_program(file, start));
    program = program_of(1000);
    put_at(program, 10, arj_header(2600));
    file = file_of(program);
    EXPECT_TRUE(find_arj_in_program(file, start));
    EXPECT_EQ(start, 10u);
}

TEST_F(SfxTest, ArjSearchStopsTwoBytesBeforeTheEnd) {
    // An id in the last bytes, its size and check value cut off: looked at, never read past.
    for (std::size_t tail = 2; tail <= 9; ++tail) {
        Bytes program = program_of(100);
        Bytes header = arj_header(0);  // a size of 0: the id, two zero bytes and CRC 0
        header.resize(tail);
        put_at(program, 100 - tail, header);
        program.resize(100);
        MemberFile file = file_of(program);
        uint64_t start = 0;
        EXPECT_EQ(find_arj_in_program(file, start), tail == 8 || tail == 9) << tail;
    }
}

TEST_F(SfxTest, LzhMethodBelowTheLimitIsFound) {
    // 2 is the first position the search looks at and 3999 the last below its limit of 4000.
    for (std::size_t at : {std::size_t{2}, std::size_t{500}, std::size_t{3999}}) {
        Bytes program = program_of(10000);
        put_at(program, at, LZH_METHOD);
        MemberFile file = file_of(program);
        uint64_t start = 0;
        EXPECT_TRUE(find_lzh_in_program(file, start)) << at;
        EXPECT_EQ(start, at - 2);  // the header size and checksum bytes come first
    }
}

TEST_F(SfxTest, LzhMethodFrom4000OnIsNotSearchedFor) {
    Bytes program = program_of(10000);
    put_at(program, 4000, LZH_METHOD);
    MemberFile file = file_of(program);
    uint64_t start = 0;
    EXPECT_FALSE(find_lzh_in_program(file, start));
}

TEST_F(SfxTest, LzhMethodNeedsItsTwoHeaderBytesInFront) {
    // The archive would have to start at -2 or -1, which an unsigned position cannot hold; the
    // search therefore begins at 2.
    for (std::size_t at : {std::size_t{0}, std::size_t{1}}) {
        Bytes program = program_of(100);
        put_at(program, at, LZH_METHOD);
        MemberFile file = file_of(program);
        uint64_t start = 99;
        EXPECT_FALSE(find_lzh_in_program(file, start)) << at;
    }
}

TEST_F(SfxTest, LzhSearchStopsFiveBytesBeforeTheEnd) {
    Bytes program = program_of(100);
    // In 100 bytes the search looks at positions below 95, so a complete method at 95 is missed.
    // At 94 it is found, and the archive starts at 92.
    put_at(program, 95, LZH_METHOD);  // the last five bytes
    MemberFile file = file_of(program);
    uint64_t start = 0;
    EXPECT_FALSE(find_lzh_in_program(file, start));
    program = program_of(100);
    put_at(program, 94, LZH_METHOD);
    program.resize(100);
    file = file_of(program);
    EXPECT_TRUE(find_lzh_in_program(file, start));
    EXPECT_EQ(start, 92u);
}

TEST_F(SfxTest, OtherMethodLettersAreFoundToo) {
    Bytes program = program_of(100);
    // The fourth byte is not compared, so any method letter or digit matches.
    put_at(program, 20, {'-', 'l', 'h', 'd', '-'});
    MemberFile file = file_of(program);
    uint64_t start = 0;
    EXPECT_TRUE(find_lzh_in_program(file, start));
    EXPECT_EQ(start, 18u);
}

// Stands in for a format's parser: notes where it was handed the file.
struct ReaderCalls {
    // A format holds its parser as a plain function pointer, which can carry no state, so the
    // notes are static and outlive a test.
    static inline int calls = 0;
    static inline uint64_t position = 0;
    static inline bool only_comments = false;
    static ParseResult read(MemberFile& file, MemberSink&, const ParseOptions& options) {
        ++calls;
        // Taken before anything is read, this is where the driver left the file.
        position = file.position;
        only_comments = options.only_comments;
        return ParseResult::done;
    }
};

// A format of programs that the search leads to the stand-in parser.
ArchiveFormat searching(ArchiveFinder find) {
    // Only the finder varies. The driver runs it on the opened file and calls the parser only when
    // it finds a start.
    return {"sfxtest", " is corrupted\n", ReaderCalls::read, Makes::members, {}, nullptr, find};
}

TEST_F(SfxTest, FoundArchiveIsHandedToItsReaderAtItsStart) {
    Bytes program = program_of(8000);
    put_at(program, 5000, arj_header(50));
    files.add("A:\\GAME.EXE", program);
    cat.add_archive("GAME", "EXE", 8000);
    ReaderCalls::calls = 0;
    // The setting 2 stands for "Only comments" and must reach the parser as `only_comments`; 1
    // would read members too.
    EXPECT_EQ(extract_archive("A:\\*.*", "GAME.EXE", 2, searching(find_arj_in_program)),
              EXTRACT_DONE);
    EXPECT_EQ(ReaderCalls::calls, 1);
    EXPECT_EQ(ReaderCalls::position, 5000u);
    EXPECT_TRUE(ReaderCalls::only_comments);
}

TEST_F(SfxTest, ProgramWithoutArchiveIsNotMineAfterTheQuestion) {
    settings.ask_before_extracting = 1;
    files.add("A:\\GAME.EXE", program_of(8000));
    cat.add_archive("GAME", "EXE", 8000);
    ReaderCalls::calls = 0;
    console.term.keys("y");
    // The question comes first, then one opening for the search. The filler holds no LZH method,
    // so the parser is not called and no message follows the question.
    EXPECT_EQ(extract_archive("A:\\*.*", "GAME.EXE", 1, searching(find_lzh_in_program)),
              EXTRACT_NOT_MINE);
    EXPECT_EQ(ReaderCalls::calls, 0);
    EXPECT_EQ(files.opens("A:\\GAME.EXE"), 1);
    EXPECT_EQ(screen_row(0), "Extract file/comment info from GAME.EXE? Y");
    EXPECT_EQ(screen_row(1), "");
}

TEST_F(SfxTest, DecliningTheQuestionOpensNothing) {
    settings.ask_before_extracting = 1;
    files.add("A:\\GAME.EXE", program_of(8000));
    cat.add_archive("GAME", "EXE", 8000);
    console.term.keys("n");
    EXPECT_EQ(extract_archive("A:\\*.*", "GAME.EXE", 1, searching(find_arj_in_program)),
              EXTRACT_SKIPPED);
    // The answer is asked for before the file is touched.
    EXPECT_EQ(files.opens("A:\\GAME.EXE"), 0);
}

TEST_F(SfxTest, ZipEntryReadsTheArchiveInAProgram) {
    // The tests use the table by position, so this one first makes sure that entry 2 is the ZIP
    // entry.
    ASSERT_STREQ(sfx_table[2].pattern, "ZIP");
    ASSERT_NE(sfx_table[2].extractor, nullptr);
    settings.sfx_enabled[config::SFX_ZIP] = 1;
    files.add("A:\\SFX.EXE", fixture("sfx.exe"));
    const uint16_t archive = cat.add_archive("SFX", "EXE", 21209);
    EXPECT_EQ(sfx_table[2].extractor("A:\\*.*", "SFX.EXE", *sfx_table[2].enabled), EXTRACT_DONE);
    // The catalogue cuts names to 8.3 after splitting at the first '.', so my.file.tar.gz becomes
    // MY.FIL.
    EXPECT_EQ(members_after(archive),
              (std::vector<std::string>{"README.TXT", "CHANGES.HIS", "LOWER.TXT", "NOEXT",
                                        "LONGFILE.TEX", "MY.FIL"}));
}

TEST_F(SfxTest, ZipEntryOnlyCommentsInAProgram) {
    settings.sfx_enabled[config::SFX_ZIP] = 2;
    settings.extract_archive_comments = 1;
    Bytes program = program_of(3000);
    const Bytes zip = fixture("comments.zip");
    // With 3000 bytes in front, the archive no longer starts where its own offsets count from; the
    // parser has to work back from the end record.
    program.insert(program.end(), zip.begin(), zip.end());
    files.add("A:\\SFX.EXE", program);
    const uint16_t archive = cat.add_archive("SFX", "EXE", static_cast<uint32_t>(program.size()));
    EXPECT_EQ(sfx_table[2].extractor("A:\\*.*", "SFX.EXE", *sfx_table[2].enabled), EXTRACT_DONE);
    // The archive's record is still the last one, so no member was added.
    EXPECT_EQ(catalog.nf, archive + 1);
    // Here the catalogue's sink has tidied the text: the line break is gone and the tab is a
    // blank.
    EXPECT_EQ(catalog.files[archive].comment, "Tools for  the box");
}

TEST_F(SfxTest, ProgramWithoutZipIsAskedAboutOnceAndNotMine) {
    settings.ask_before_extracting = 1;
    files.add("A:\\PROGRAM.EXE", fixture("program.exe"));
    cat.add_archive("PROGRAM", "EXE", 20000);
    console.term.keys("y");
    // One key is scripted and none may be left over. The empty second row shows neither a second
    // question nor a message.
    EXPECT_EQ(sfx_table[2].extractor("A:\\*.*", "PROGRAM.EXE", 1), EXTRACT_NOT_MINE);
    EXPECT_EQ(screen_row(0), "Extract file/comment info from PROGRAM.EXE? Y");
    EXPECT_EQ(screen_row(1), "");
    EXPECT_FALSE(console.term.input_left());
}

TEST_F(SfxTest, ArjProgramIsNotMineForTheOtherReaders) {
    // With the ARJ reader off, an ARJ program goes on to the LZH search and to ZIP.
    Bytes program = program_of(12000);
    put_at(program, 9000, arj_header(60));
    files.add("A:\\ARJSFX.EXE", program);
    cat.add_archive("ARJSFX", "EXE", 12000);
    ReaderCalls::calls = 0;
    EXPECT_EQ(extract_archive("A:\\*.*", "ARJSFX.EXE", 1, searching(find_lzh_in_program)),
              EXTRACT_NOT_MINE);
    EXPECT_EQ(zipadd("A:\\*.*", "ARJSFX.EXE", 1), EXTRACT_NOT_MINE);
    EXPECT_EQ(ReaderCalls::calls, 0);
    // Each of the two attempts opens the file once for itself, and neither leaves anything on the
    // screen.
    EXPECT_EQ(files.opens("A:\\ARJSFX.EXE"), 2);
    EXPECT_EQ(screen_row(0), "");
}

TEST_F(SfxTest, SearchesOfDamagedProgramsStayInBounds) {
    // Every length of a program with an ARJ header and an LZH method near its start.
    Bytes program = program_of(600);
    put_at(program, 100, arj_header(200));
    put_at(program, 400, LZH_METHOD);
    // Length 0 is included: the search range is then empty and nothing is read.
    for (std::size_t length = 0; length <= program.size(); ++length) {
        MemberFile file =
            file_of(Bytes(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(length)));
        uint64_t start = 0;
        // The header at 100 is 208 bytes long, so it is found only once its last check byte is
        // there, at length 308.
        EXPECT_EQ(find_arj_in_program(file, start), length >= 100 + 208) << length;
        // The method at 400 must lie below the length less 5. At 405 all its bytes are present but
        // it is not looked at yet; 406 is the first length that finds it.
        EXPECT_EQ(find_lzh_in_program(file, start), length >= 406) << length;
    }
}

}  // namespace
}  // namespace extract
