// The image readers on pictures made by ImageMagick (tests/fixtures/images/make_fixtures.sh),
// on rewrites of those pictures into the forms ImageMagick does not write, cut short at every
// length and with bytes flipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/archive_members.h"
#include "extract/archive_test_support.h"
#include "extract/bmp.h"
#include "extract/extractor.h"
#include "extract/gif.h"
#include "extract/image_category.h"
#include "extract/jpg.h"
#include "extract/pcx.h"
#include "extract/tif.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace extract {
namespace {

using catalog::catalog;
using config::settings;
using test_support::ArchiveCatalog;
using test_support::Bytes;
using test_support::MemoryFiles;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// Builds the path from this source file's own, two directories up and then down to the fixtures,
// so it does not depend on the working directory as a bare relative name would.
Bytes image_fixture(const std::string& name) {
    return test_support::read_bytes_of(
        (std::filesystem::path(__FILE__).parent_path() / "../../tests/fixtures/images" / name)
            .lexically_normal()
            .string());
}

// The reader's text for the bytes, or none when it finds them corrupted.
std::optional<std::string> text_of(ImageReader read, const Bytes& bytes) {
    // Only the data is set, so the reader starts at the position a new MemberFile has, and no sink
    // or catalog takes part.
    MemberFile image;
    image.data = bytes;
    std::string text;
    if (read(image, text) != 0) return std::nullopt;
    return text;
}

// One image format as the tests see it: the whole extractor for runs against the catalog and the
// bare header reader for runs on bytes, with the texts the screen checks look for.
struct Format {
    const char* ext;
    Extractor extractor;
    ImageReader read;
    // Ends in a newline, which has to be cut off before the message is looked for within a screen
    // row.
    std::string_view corrupted;
    // The name the out-of-memory message gives for this extractor.
    const char* routine;
};

// Named objects and not just rows of the table, because bytes_needed tells the formats apart by
// their addresses.
const Format GIF{"GIF", gifadd, gif_text, GIF_CORRUPTED, "gifadd"};
const Format BMP{"BMP", bmpadd, bmp_text, BMP_CORRUPTED, "bmpadd"};
const Format PCX{"PCX", pcxadd, pcx_text, PCX_CORRUPTED, "pcxadd"};
const Format JPG{"JPG", jpgadd, jpg_text, JPG_CORRUPTED, "jpgadd"};
const Format TIF{"TIF", tifadd, tif_text, TIF_CORRUPTED, "tifadd"};
const Format* const FORMATS[] = {&GIF, &BMP, &PCX, &JPG, &TIF};

// Picks the format by the fixture's extension in capitals: "mono.gif" gives "GIF". An extension
// not in the table records a failure and still returns GIF, since a reference has to refer to
// something.
const Format& format_of(const std::string& fixture_name) {
    std::string ext = fixture_name.substr(fixture_name.rfind('.') + 1);
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Format* f : FORMATS)
        if (ext == f->ext) return *f;
    ADD_FAILURE() << "no format for " << fixture_name;
    return GIF;
}

// A fixture and the text it must give twice over: as the category after the extractor has run, and
// from the reader called directly.
struct Expected {
    const char* fixture;
    const char* text;
};

// Every fixture and what it must give: the sizes are those ImageMagick's identify gives for
// the same files (make_fixtures.sh prints them), the depth is the one the header records.
const Expected FIXTURES[] = {
    {"colour640.gif", "640x480x256"},
    {"grey640.gif", "640x480x256, monochrome"},
    {"mono.gif", "16x8x2, monochrome"},
    {"comment.gif", "12x10x16"},
    {"anim.gif", "8x4x2"},  // the first frame's size, not the 32x16 screen's
    {"win3_800x600.bmp", "800x600x16777216"},
    {"mono.bmp", "16x8x2"},
    {"palette8.bmp", "16x8x256"},
    {"os2_4bit.bmp", "16x8x16"},
    {"os2_1x1.bmp", "1x1x2"},           // 36 bytes, shorter than a Windows header
    {"rgba32.bmp", "16x8x4294967296"},  // 2^32 does not wrap to 0
    {"mono.pcx", "16x8x2, monochrome"},
    {"colour256.pcx", "20x10x256"},
    {"grey256.pcx", "64x48x256, monochrome"},
    {"truecolour.pcx", "20x10x16777216"},  // its zero header palette is no palette
    {"colour.jpg", "40x30x24 bits"},
    {"grey.jpg", "100x200x8 bits, monochrome"},
    {"cmyk.jpg", "40x30x32 bits"},
    {"comment.jpg", "40x30x24 bits"},
    {"fax.tif", "1728x2200x2, monochrome"},
    {"grey_le.tif", "40x30x256, monochrome"},
    {"grey_be.tif", "40x30x256, monochrome"},
    {"grey16.tif", "40x30x65536, monochrome"},
    {"rgb_le.tif", "40x30"},  // bits per sample has a value per channel: no depth
    {"rgb_be.tif", "40x30"},
    {"palette.tif", "40x30x16"},
};

// Joins the 25 rows of the screen and leaves out the empty ones, so that a screen with nothing on
// it compares equal to "". Each row kept ends in a newline, so a search text without one has to
// lie within a single row.
std::string screen_text() {
    std::string text;
    for (int r = 0; r < 25; ++r) {
        const std::string row = screen_row(r);
        if (!row.empty()) text += row + "\n";
    }
    return text;
}

// The image file "A:\<NAME>.<EXT>" on the drive, its own record committed last as the walk
// leaves it (with an auto-category), and the format's extractor run on it.
class ImageTest : public ::testing::Test {
  protected:
    ScriptedConsole console;
    ArchiveCatalog cat;
    MemoryFiles files;
    // Index of the image file's own record in catalog.files. run_only sets it and category() reads
    // it; a test that calls an extractor directly must set it first.
    uint16_t own = 0;

    // Registers the bytes and then runs the extractor on them. Tests whose file is already
    // registered, or must be absent, call run_only instead.
    int run(const Format& format, const Bytes& bytes, const std::string& name = "PICTURE") {
        files.add("A:\\" + name + "." + format.ext, bytes);
        return run_only(format, name);
    }
    // Each run's file is the first record, so that runs by the thousand stay in the arrays.
    int run_only(const Format& format, const std::string& name = "PICTURE") {
        catalog.nf = 0;
        own = cat.add_archive(name, format.ext, 1000);
        // A marker to tell the outcomes apart: a corrupted or skipped file must leave it standing,
        // and a text read must replace it.
        catalog.files[own].category = "AUTO";
        // The last argument stands where the extractor table's enabled flag goes, which verify
        // passes from the table itself.
        return format.extractor("A:\\*.*", name + "." + format.ext, 1);
    }
    std::optional<std::string> category() const { return catalog.files[own].category.optional(); }
};

// --- What each fixture gives -----------------------------------------------------------

void verify(const Expected& expected) {
    // The fixtures are checked in one loop, so a failure has to say which of them it belongs to.
    SCOPED_TRACE(expected.fixture);
    // The same three helpers ImageTest holds, made anew for each fixture because verify is called
    // from a plain TEST.
    ScriptedConsole console;
    ArchiveCatalog cat;
    MemoryFiles files;
    const Format& format = format_of(expected.fixture);
    const Bytes bytes = image_fixture(expected.fixture);
    // An empty fixture ends the check here, so that it is not mistaken for a fault of the reader.
    ASSERT_FALSE(bytes.empty());
    files.add(std::string("A:\\PICTURE.") + format.ext, bytes);
    const uint16_t own = cat.add_archive("PICTURE", format.ext, 1000);
    catalog.files[own].category = "AUTO";
    // Through the table, as the walk finds it.
    const ExtractorEntry* entry = find_extractor(format.ext);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->extractor("A:\\*.*", std::string("PICTURE.") + format.ext, *entry->enabled),
              EXTRACT_DONE);
    EXPECT_EQ(catalog.files[own].category, std::optional<std::string>(expected.text));
    EXPECT_EQ(catalog.nf, own + 1);  // no member records
    EXPECT_FALSE(catalog.files[own].comment);
    EXPECT_EQ(screen_text(), "");
    EXPECT_EQ(console::indexing_stopped, 0);
    // The reader on its own must agree with what the extractor stored, so neither the sink nor the
    // category limit has altered the text.
    EXPECT_EQ(text_of(format.read, bytes), std::optional<std::string>(expected.text));
}

// A failed ASSERT inside verify returns from verify only, so one bad fixture does not keep the
// later ones from being checked.
TEST(ImageFixtures, EachGivesItsText) {
    for (const Expected& e : FIXTURES) verify(e);
}

// Compares the table's extractor with the format's own, so two formats exchanged in the table are
// found here and named by their extension.
TEST(ImageFixtures, RegisteredForTheirExtensions) {
    for (const Format* f : FORMATS) {
        const ExtractorEntry* entry = find_extractor(f->ext);
        ASSERT_NE(entry, nullptr) << f->ext;
        EXPECT_EQ(entry->extractor, f->extractor) << f->ext;
        EXPECT_STREQ(entry->pattern, f->ext);
    }
}

// Walks the edges of the shift. 31 and 32 bits lie on either side of what a 32-bit integer can
// hold, 63 is the last shift that leaves a value in 64 bits, and from 64 on, where the shift
// itself would be undefined, the result is 0.
TEST(ImageColourCount, IsTwoToThePowerOfTheBits) {
    EXPECT_EQ(colour_count(0), 1u);
    EXPECT_EQ(colour_count(1), 2u);
    EXPECT_EQ(colour_count(8), 256u);
    EXPECT_EQ(colour_count(24), 16777216u);
    EXPECT_EQ(colour_count(31), 2147483648u);
    EXPECT_EQ(colour_count(32), 4294967296u);
    EXPECT_EQ(colour_count(48), 281474976710656u);
    EXPECT_EQ(colour_count(63), 9223372036854775808u);
    EXPECT_EQ(colour_count(64), 0u);
    // The largest product of two 16-bit values, 4294836225. It still fits in unsigned 32 bits,
    // whereas the same product of signed ints would overflow.
    EXPECT_EQ(colour_count(65535u * 65535u), 0u);
}

// --- The contract ----------------------------------------------------------------------

TEST_F(ImageTest, CorruptedFileIsReportedAndKeepsItsCategory) {
    for (const Format* f : FORMATS) {
        SCOPED_TRACE(f->ext);
        // Without this the screen could still hold the message of the format before.
        console.term.clear_output();
        // Four bytes that begin like none of the five formats, so each reader must refuse them by
        // its signature or for want of bytes.
        files.add(std::string("A:\\BAD.") + f->ext, Bytes{'N', 'o', 'n', 'e'});
        EXPECT_EQ(run_only(*f, "BAD"), EXTRACT_CORRUPTED);
        EXPECT_EQ(category(), std::optional<std::string>("AUTO"));
        // The path and the message must stand together on one row, as in "A:\BAD.GIF is corrupted
        // or not a GIF image"; the substr drops the final newline.
        const std::string message = std::string("A:\\BAD.") + f->ext +
                                    std::string(f->corrupted.substr(0, f->corrupted.size() - 1));
        EXPECT_NE(screen_text().find(message), std::string::npos) << screen_text();
        EXPECT_EQ(console::indexing_stopped, 0);
    }
}

// Pins the exact wording, with the leading space that parts it from the file's path and the
// closing newline that the other tests cut off.
TEST_F(ImageTest, MessagesAreTheFormatsOwn) {
    EXPECT_EQ(GIF_CORRUPTED, " is corrupted or not a GIF image\n");
    EXPECT_EQ(BMP_CORRUPTED, " is corrupted or not a WIN-3 or OS/2 BMP image\n");
    EXPECT_EQ(PCX_CORRUPTED, " is corrupted or not a PCX image\n");
    EXPECT_EQ(JPG_CORRUPTED, " is corrupted or not a JPG image\n");
    EXPECT_EQ(TIF_CORRUPTED, " is corrupted or not a TIF image\n");
}

TEST_F(ImageTest, EmptyFileIsCorrupted) {
    for (const Format* f : FORMATS) {
        // The first letter of the extension gives each format a file name of its own: EMPTYG,
        // EMPTYB, EMPTYP, EMPTYJ and EMPTYT.
        EXPECT_EQ(run(*f, Bytes{}, std::string("EMPTY") + f->ext[0]), EXTRACT_CORRUPTED) << f->ext;
        EXPECT_EQ(category(), std::optional<std::string>("AUTO"));
    }
}

// The file is not registered with the memory files, so opening it fails. That must give its own
// status and message and not count as corruption.
TEST_F(ImageTest, FileThatCannotBeOpenedIsReported) {
    EXPECT_EQ(run_only(GIF, "NONE"), EXTRACT_CANNOT_OPEN);
    EXPECT_NE(screen_text().find("Unable to open A:\\NONE.GIF"), std::string::npos);
    EXPECT_EQ(category(), std::optional<std::string>("AUTO"));
}

TEST_F(ImageTest, DecliningTheQuestionReadsNothing) {
    settings.ask_before_extracting = 1;
    files.add("A:\\PICTURE.GIF", image_fixture("mono.gif"));
    // Keys are queued before the run, because the extractor asks and reads the answer within the
    // call.
    console.term.keys("n");
    EXPECT_EQ(run_only(GIF), EXTRACT_SKIPPED);
    // The question has to come before the file is opened, so a refusal costs no access to the
    // drive.
    EXPECT_EQ(files.opens("A:\\PICTURE.GIF"), 0);
    EXPECT_EQ(category(), std::optional<std::string>("AUTO"));
    // Position 0 means the question is the first thing on the screen, and the N after it is the
    // answer shown back.
    EXPECT_EQ(screen_text().find("Extract file/comment info from PICTURE.GIF? N"), 0u)
        << screen_text();
}

TEST_F(ImageTest, AcceptingTheQuestionReads) {
    settings.ask_before_extracting = 1;
    files.add("A:\\PICTURE.TIF", image_fixture("fax.tif"));
    console.term.keys("<Enter>");  // the default is Y
    EXPECT_EQ(run_only(TIF), EXTRACT_DONE);
    EXPECT_EQ(category(), std::optional<std::string>("1728x2200x2, monochrome"));
}

// Calls gifadd directly, since run_only would overwrite the category set here with its marker. A
// long text entered by hand must give way as completely as an automatic one.
TEST_F(ImageTest, TextReplacesACategoryOfAnyKind) {
    files.add("A:\\PICTURE.GIF", image_fixture("mono.gif"));
    own = cat.add_archive("PICTURE", "GIF", 82);
    catalog.files[own].category = "holiday pictures, scanned in 1994";
    EXPECT_EQ(gifadd("A:\\*.*", "PICTURE.GIF", 1), EXTRACT_DONE);
    EXPECT_EQ(category(), std::optional<std::string>("16x8x2, monochrome"));
}

// The record is added and left without a category, so the text must be stored even where there is
// nothing to replace.
TEST_F(ImageTest, FileWithoutACategoryGetsOne) {
    files.add("A:\\PICTURE.JPG", image_fixture("grey.jpg"));
    own = cat.add_archive("PICTURE", "JPG", 2817);
    EXPECT_EQ(jpgadd("A:\\*.*", "PICTURE.JPG", 1), EXTRACT_DONE);
    EXPECT_EQ(category(), std::optional<std::string>("100x200x8 bits, monochrome"));
}

TEST_F(ImageTest, OnlyTheFilesOwnRecordChanges) {
    files.add("A:\\PICTURE.PCX", image_fixture("mono.pcx"));
    // Puts the image's record at index 3, as the ASSERT confirms, so that records 0 to 2 stand
    // before it and would show a write to the wrong index.
    own = cat.add_archive("PICTURE", "PCX", 913, 0, 3);
    ASSERT_EQ(own, 3);
    for (uint16_t i = 0; i < own; ++i) catalog.files[i].category = "before";
    EXPECT_EQ(pcxadd("A:\\*.*", "PICTURE.PCX", 1), EXTRACT_DONE);
    for (uint16_t i = 0; i < own; ++i)
        EXPECT_EQ(catalog.files[i].category, std::optional<std::string>("before"));
    EXPECT_EQ(category(), std::optional<std::string>("16x8x2, monochrome"));
    // The three earlier records and the image's own: the extractor has added none.
    EXPECT_EQ(catalog.nf, 4);
}

// "640x480x256" has 11 characters, so a limit of 13 would end the text in ", ", and that loose end
// is dropped. A limit of 16 keeps the separator, because three letters of the next word follow it.
TEST_F(ImageTest, TextIsCutToTheLongestAllowedCategory) {
    settings.longest_category = 13;
    EXPECT_EQ(run(GIF, image_fixture("grey640.gif")), EXTRACT_DONE);
    EXPECT_EQ(category(), std::optional<std::string>("640x480x256"));  // the ", " dropped
    settings.longest_category = 16;
    EXPECT_EQ(run(GIF, image_fixture("grey640.gif"), "AGAIN"), EXTRACT_DONE);
    EXPECT_EQ(category(), std::optional<std::string>("640x480x256, mon"));
}

// With a limit of 0 the run still counts as done, but the old "AUTO" is gone too: the category
// ends up absent, not unchanged.
TEST_F(ImageTest, NoCategoryAllowedLeavesNone) {
    settings.longest_category = 0;
    EXPECT_EQ(run(BMP, image_fixture("mono.bmp")), EXTRACT_DONE);
    EXPECT_FALSE(category());
}

TEST_F(ImageTest, TextThatDoesNotFitInMemoryStops) {
    const char* const fixtures[] = {"mono.gif", "mono.bmp", "mono.pcx", "grey.jpg", "fax.tif"};
    testing_support::ScopedEnv memory("DKLMEMORY", "5");  // less than the shortest text, "16x8x2", needs
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        const Format& f = format_of(name);
        console.term.clear_output();
        // The run before has set this flag to 1. If it were not cleared, the check below would
        // pass even when this format failed to set it.
        console::indexing_stopped = 0;
        // The message waits for a key, so one has to be queued for each run.
        console.term.keys(" ");
        EXPECT_EQ(run(f, image_fixture(name), std::string("LOW") + f.ext), EXTRACT_STOPPED);
        // The text could not be stored, so the old category must survive and not be lost halfway.
        EXPECT_EQ(category(), std::optional<std::string>("AUTO"));
        EXPECT_EQ(console::indexing_stopped, 1);
        EXPECT_NE(
            screen_text().find(std::string("Out of memory in ") + f.routine + " - hit any key"),
            std::string::npos)
            << screen_text();
    }
}

// One byte below the limit that EnoughMemoryGoesOn tests. The text itself fits, so the category is
// already replaced when the run stops, unlike in the test above, where it stays "AUTO".
TEST_F(ImageTest, LowMemoryAfterTheCopyStops) {
    testing_support::ScopedEnv memory("DKLMEMORY", "4095");
    console.term.keys(" ");
    EXPECT_EQ(run(TIF, image_fixture("grey_be.tif")), EXTRACT_STOPPED);
    EXPECT_EQ(category(), std::optional<std::string>("40x30x256, monochrome"));
    EXPECT_EQ(console::indexing_stopped, 1);
    EXPECT_NE(
        screen_text().find("Almost out of memory, directory partially processed - hit any key"),
        std::string::npos)
        << screen_text();
}

// 4096 is the first amount that lets the run go on; together with 4095 above it fixes the limit to
// the byte.
TEST_F(ImageTest, EnoughMemoryGoesOn) {
    testing_support::ScopedEnv memory("DKLMEMORY", "4096");
    EXPECT_EQ(run(TIF, image_fixture("grey_be.tif")), EXTRACT_DONE);
    EXPECT_EQ(console::indexing_stopped, 0);
}

// --- GIF -------------------------------------------------------------------------------

// Where the first image descriptor of a well-formed GIF starts (after the colour table and the
// extensions in front of it).
std::size_t gif_first_descriptor(const Bytes& gif) {
    // The 6-byte signature and version and the 7-byte screen descriptor come first. Byte 10, the
    // flags, lies in the latter.
    std::size_t at = 13;
    // Bit 7 says that a global colour table follows, and the low three bits n give its 2^(n+1)
    // entries of 3 bytes. With n = 7 that is 3 << 8 = 768 bytes, so the next block starts at 781.
    if (gif[10] & 0x80) at += 3u << ((gif[10] & 7) + 1);
    while (at < gif.size() && gif[at] == 0x21) {
        // Passes the extension's introducer and its label. Sub-blocks follow, each a length byte
        // and that many bytes, up to a length of 0.
        at += 2;
        while (at < gif.size() && gif[at] != 0) at += gif[at] + 1u;
        // Steps over the zero length that ended the sub-blocks.
        ++at;
    }
    EXPECT_LT(at, gif.size());
    EXPECT_EQ(gif[at], 0x2C);
    return at;
}

// The GIF without its global colour table (the pixels then have no colours of their own,
// which GIF allows: a viewer uses its own).
Bytes gif_without_colour_table(Bytes gif) {
    EXPECT_TRUE(gif[10] & 0x80);
    // Must be worked out before the flags are changed below, since the table's size is kept in
    // them.
    const std::size_t table = 3u << ((gif[10] & 7) + 1);
    gif.erase(gif.begin() + 13, gif.begin() + 13 + static_cast<std::ptrdiff_t>(table));
    // Clears the table flag (0x80) and the size bits (0x07) and keeps the four bits between, so
    // the header agrees with the bytes removed.
    gif[10] &= 0x78;
    return gif;
}

// The GIF with a local colour table of 2^(size + 1) entries `rgb` for its first image.
Bytes gif_with_local_table(Bytes gif, uint8_t size, const Bytes& rgb) {
    // The table must have just the length its size field promises: size 0 means two entries or 6
    // bytes, size 1 four entries or 12 bytes. Otherwise the blocks after it would be read from the
    // wrong place.
    EXPECT_EQ(rgb.size(), 3u << (size + 1));
    const std::size_t at = gif_first_descriptor(gif);
    // Byte 9 is the last of the image descriptor and holds its flags. The old table flag and size
    // are masked out before the new ones are set, and the table itself goes in right behind, at
    // byte 10.
    gif[at + 9] = static_cast<uint8_t>((gif[at + 9] & 0x78) | 0x80 | size);
    gif.insert(gif.begin() + static_cast<std::ptrdiff_t>(at + 10), rgb.begin(), rgb.end());
    return gif;
}

// all_grey is true for zero entries, so a missing table has to be told apart before it is asked.
// The count is 0 as well, not the 1 that colour_count gives for 0 bits.
TEST(GifReader, WithoutAnyColourTableTheCountIsZero) {
    const Bytes gif = gif_without_colour_table(image_fixture("grey640.gif"));
    EXPECT_EQ(text_of(gif_text, gif), "640x480x0");  // no table, so nothing to call grey
}

// Tests the local table against a global one that would give the other answer: grey over a
// coloured one, coloured over a grey one, and last with no global table at all.
TEST(GifReader, LocalColourTableReplacesTheGlobalOne) {
    const Bytes black_white = {0, 0, 0, 255, 255, 255};
    EXPECT_EQ(
        text_of(gif_text, gif_with_local_table(image_fixture("colour640.gif"), 0, black_white)),
        "640x480x2, monochrome");
    // Only the last of the four entries is grey, so a test that looked at a single entry at the
    // wrong end would be misled.
    const Bytes red_blue_green_grey = {255, 0, 0, 0, 0, 255, 0, 255, 0, 7, 7, 7};
    EXPECT_EQ(text_of(gif_text,
                      gif_with_local_table(image_fixture("grey640.gif"), 1, red_blue_green_grey)),
              "640x480x4");
    EXPECT_EQ(
        text_of(gif_text, gif_with_local_table(gif_without_colour_table(image_fixture("mono.gif")),
                                               0, black_white)),
        "16x8x2, monochrome");
}

TEST(GifReader, OneColouredEntryMakesTheTableColoured) {
    Bytes gif = image_fixture("grey640.gif");
    ASSERT_EQ(text_of(gif_text, gif), "640x480x256, monochrome");
    // Byte 779 of the file: 13 of header, 765 for the 255 entries before, and 1 to get from red to
    // green. Flipping the lowest bit makes a difference of one step, which is already enough.
    gif[13 + 3 * 255 + 1] ^= 1;  // the green of the last entry
    EXPECT_EQ(text_of(gif_text, gif), "640x480x256");
}

// Bytes 3 to 5 may hold anything, even a version that does not exist, but the three letters before
// them must be right.
TEST(GifReader, VersionIsNotLookedAt) {
    Bytes gif = image_fixture("mono.gif");
    gif[3] = '9';
    gif[4] = '9';
    gif[5] = 'z';
    EXPECT_EQ(text_of(gif_text, gif), "16x8x2, monochrome");
    gif[2] = 'X';
    EXPECT_EQ(text_of(gif_text, gif), std::nullopt);
}

// The file is cut where its first image would begin, and the trailer byte is put there. The
// structure is sound up to that point, but there is no image whose size could be given.
TEST(GifReader, TrailerBeforeAnyImageIsCorrupted) {
    Bytes gif = image_fixture("mono.gif");
    gif.resize(gif_first_descriptor(gif));
    gif.push_back(0x3B);
    EXPECT_EQ(text_of(gif_text, gif), std::nullopt);
}

// 0x2D is neither an extension (0x21), an image (0x2C) nor the trailer (0x3B). Its length is
// unknown, so the reader cannot step past it.
TEST(GifReader, UnknownBlockIsCorrupted) {
    Bytes gif = image_fixture("mono.gif");
    gif[gif_first_descriptor(gif)] = 0x2D;
    EXPECT_EQ(text_of(gif_text, gif), std::nullopt);
}

// The comment takes 2 + 300 * 256 + 1 = 76803 bytes, more than a 16-bit position could count.
TEST(GifReader, LongExtensionsAreSkipped) {
    // A comment of 300 sub-blocks of 255 bytes in front of the image.
    Bytes gif = image_fixture("mono.gif");
    Bytes comment = {0x21, 0xFE};
    for (int i = 0; i < 300; ++i) {
        comment.push_back(255);
        comment.insert(comment.end(), 255, static_cast<uint8_t>('a' + i % 26));
    }
    comment.push_back(0);
    const std::size_t at = gif_first_descriptor(gif);
    gif.insert(gif.begin() + static_cast<std::ptrdiff_t>(at), comment.begin(), comment.end());
    EXPECT_EQ(text_of(gif_text, gif), "16x8x2, monochrome");
}

// --- BMP -------------------------------------------------------------------------------

// The bitmap stored top down, as many Windows programs write it: its rows in the other order
// and its height negated (ImageMagick reads such a file as the same picture).
Bytes bmp_top_down(Bytes bmp) {
    // Reads the fields at their places in the Windows layout: the offset of the pixels at 10,
    // width at 18, height at 22 and bits per pixel at 28. A bitmap with the shorter OS/2 header
    // must not be passed in.
    const uint32_t pixels = common::le32(bmp.data() + 10);
    const int32_t width = static_cast<int32_t>(common::le32(bmp.data() + 18));
    const int32_t height = static_cast<int32_t>(common::le32(bmp.data() + 22));
    const uint16_t bits = common::le16(bmp.data() + 28);
    // Rows are padded to whole groups of 4 bytes. 16 pixels of 1 bit give (16 + 31) / 32 = 1
    // group, so 4 bytes and not 2.
    const std::size_t row = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    EXPECT_GT(height, 0);
    EXPECT_LE(pixels + row * static_cast<std::size_t>(height), bmp.size());
    // Swaps row i with its mirror image and stops halfway; going on to the last row would swap
    // each pair back again.
    for (int32_t i = 0; i < height / 2; ++i)
        std::swap_ranges(
            bmp.begin() + pixels + static_cast<std::ptrdiff_t>(row * i),
            bmp.begin() + pixels + static_cast<std::ptrdiff_t>(row * (i + 1)),
            bmp.begin() + pixels + static_cast<std::ptrdiff_t>(row * (height - 1 - i)));
    // The negative height is stored in two's complement, so 8 becomes 0xFFFFFFF8.
    common::put_le32(bmp.data() + 22, static_cast<uint32_t>(-height));
    return bmp;
}

TEST(BmpReader, TopDownBitmapHasItsHeight) {
    EXPECT_EQ(text_of(bmp_text, bmp_top_down(image_fixture("mono.bmp"))), "16x8x2");
    EXPECT_EQ(text_of(bmp_text, bmp_top_down(image_fixture("rgba32.bmp"))), "16x8x4294967296");
}

// 70000 - 65536 leaves 4464 for the width, and 0x10000 + 600 leaves 600. The upper halves of the
// two fields are dropped without being reported.
TEST(BmpReader, WidthAndHeightAreTheirLowSixteenBits) {
    Bytes bmp = image_fixture("win3_800x600.bmp");
    common::put_le32(bmp.data() + 18, 70000);
    common::put_le32(bmp.data() + 22, 0x10000 + 600);
    EXPECT_EQ(text_of(bmp_text, bmp), "4464x600x16777216");
}

TEST(BmpReader, HeaderSizeDecidesTheLayout) {
    // The OS/2 1.x layout below 16 bytes of header, the Windows one from 16 on.
    Bytes bmp = image_fixture("os2_4bit.bmp");
    common::put_le32(bmp.data() + 14, 15);
    EXPECT_EQ(text_of(bmp_text, bmp), "16x8x16");
    Bytes win = image_fixture("win3_800x600.bmp");
    common::put_le32(win.data() + 14, 16);
    EXPECT_EQ(text_of(bmp_text, win), "800x600x16777216");
    // Too small for either layout. The fields of the OS/2 one end at 14 + 12 = 26 bytes, so a
    // header of 11 cannot contain them.
    common::put_le32(win.data() + 14, 11);
    EXPECT_EQ(text_of(bmp_text, win), std::nullopt);
    // Read as a signed number this size would be negative and fall below 16, so the comparison
    // must be unsigned.
    common::put_le32(win.data() + 14, 0x80000000u);  // as large as any: still Windows
    EXPECT_EQ(text_of(bmp_text, win), "800x600x16777216");
}

// The depth is the last field read, and it ends at byte 26 in the OS/2 layout and at byte 30 in
// the Windows one. One byte less is corrupted, while missing palettes and pixels do not matter.
TEST(BmpReader, OnlyTheFieldsReadMustBeThere) {
    const Bytes os2 = image_fixture("os2_4bit.bmp");
    EXPECT_EQ(text_of(bmp_text, Bytes(os2.begin(), os2.begin() + 26)), "16x8x16");
    EXPECT_EQ(text_of(bmp_text, Bytes(os2.begin(), os2.begin() + 25)), std::nullopt);
    const Bytes win = image_fixture("win3_800x600.bmp");
    EXPECT_EQ(text_of(bmp_text, Bytes(win.begin(), win.begin() + 30)), "800x600x16777216");
    EXPECT_EQ(text_of(bmp_text, Bytes(win.begin(), win.begin() + 29)), std::nullopt);
}

TEST(BmpReader, SignatureMustBeBM) {
    Bytes bmp = image_fixture("mono.bmp");
    // The first letter stays right, so the reader has to look at the second as well.
    bmp[1] = 'A';
    EXPECT_EQ(text_of(bmp_text, bmp), std::nullopt);
}

// --- PCX -------------------------------------------------------------------------------

TEST(PcxReader, GreyScalePaletteInformationSaysGrayscale) {
    Bytes pcx = image_fixture("colour256.pcx");
    // The palette of this picture is coloured and the result still says grayscale, so the value 2
    // at byte 68 decides without a look at the colours.
    common::put_le16(pcx.data() + 68, 2);
    EXPECT_EQ(text_of(pcx_text, pcx), "20x10x256, grayscale");
    Bytes mono = image_fixture("mono.pcx");
    common::put_le16(mono.data() + 68, 2);  // before the palette test
    EXPECT_EQ(text_of(pcx_text, mono), "16x8x2, grayscale");
    Bytes truecolour = image_fixture("truecolour.pcx");
    common::put_le16(truecolour.data() + 68, 2);
    EXPECT_EQ(text_of(pcx_text, truecolour), "20x10x16777216, grayscale");
}

// The header's palette starts at byte 16 and has 16 entries of 3 bytes. Entries beyond the
// picture's number of colours may hold leftovers, so they must not count.
TEST(PcxReader, OnlyAsManyPaletteEntriesAsColoursAreTested) {
    Bytes mono = image_fixture("mono.pcx");
    mono[16 + 3 * 2] = 200;  // the third entry, which a 2-colour picture does not use
    EXPECT_EQ(text_of(pcx_text, mono), "16x8x2, monochrome");
    mono[16 + 3 * 1] = 200;  // the second: white becomes pale blue
    EXPECT_EQ(text_of(pcx_text, mono), "16x8x2");
    Bytes grey = image_fixture("grey256.pcx");
    ASSERT_EQ(text_of(pcx_text, grey), "64x48x256, monochrome");
    // Byte 16 + 45 + 2 = 63, the blue of the last header entry: for 256 colours the test runs to
    // the end of the header's palette.
    grey[16 + 3 * 15 + 2] ^= 1;  // the last of the 16 entries
    EXPECT_EQ(text_of(pcx_text, grey), "64x48x256");
}

TEST(PcxReader, PlanesMultiplyTheBits) {
    Bytes pcx = image_fixture("mono.pcx");
    // Byte 65 holds the number of planes. The bits of all planes are added up before the power is
    // taken: 4 * 1 bit gives 2^4 = 16 colours, not 4 * 2.
    pcx[65] = 4;  // 4 planes of 1 bit: 16 colours, all 16 header entries tested
    EXPECT_EQ(text_of(pcx_text, pcx), "16x8x16, monochrome");  // black, white, then zeros
    pcx[16 + 3 * 15] = 170;                                    // the last entry: dark red
    EXPECT_EQ(text_of(pcx_text, pcx), "16x8x16");
    // Gives the three bytes of entry n the value 17 * n, a ramp of greys from 0 to 255 across the
    // 16 entries. It shows that monochrome means grey throughout, not just black and white.
    for (std::size_t i = 16; i < 64; ++i) pcx[i] = static_cast<uint8_t>(17 * ((i - 16) / 3));
    EXPECT_EQ(text_of(pcx_text, pcx), "16x8x16, monochrome");
    pcx[65] = 0;  // no planes counted: the bits alone
    EXPECT_EQ(text_of(pcx_text, pcx), "16x8x2, monochrome");
}

// The window's edges are both part of the picture: 739 - 100 + 1 = 640 and 529 - 50 + 1 = 480. A
// start other than 0 shows that it really is subtracted.
TEST(PcxReader, SizeComesFromTheWindow) {
    Bytes pcx = image_fixture("colour256.pcx");
    common::put_le16(pcx.data() + 4, 100);
    common::put_le16(pcx.data() + 6, 50);
    common::put_le16(pcx.data() + 8, 739);
    common::put_le16(pcx.data() + 10, 529);
    EXPECT_EQ(text_of(pcx_text, pcx), "640x480x256");
}

TEST(PcxReader, ManufacturerByteMustBeTen) {
    Bytes pcx = image_fixture("mono.pcx");
    pcx[0] = 0x0B;
    EXPECT_EQ(text_of(pcx_text, pcx), std::nullopt);
    const Bytes whole = image_fixture("mono.pcx");
    // The reader wants the whole header of 128 bytes, although the fields these tests change all
    // lie before byte 70.
    EXPECT_EQ(text_of(pcx_text, Bytes(whole.begin(), whole.begin() + 127)), std::nullopt);
    EXPECT_EQ(text_of(pcx_text, Bytes(whole.begin(), whole.begin() + 128)), "16x8x2, monochrome");
}

// --- JPEG ------------------------------------------------------------------------------

// The JPEG with `segment` put right after its start-of-image marker.
Bytes jpg_with_segment_first(Bytes jpg, const Bytes& segment) {
    // The start-of-image marker takes 2 bytes and must stay in front, so the segment goes in at 2.
    jpg.insert(jpg.begin() + 2, segment.begin(), segment.end());
    return jpg;
}

// Looks for the bare pair 0xFF 0xC0 without following the segment lengths, so it suits only
// pictures whose earlier segments do not contain that pair.
std::size_t frame_header_of(const Bytes& jpg) {
    for (std::size_t i = 2; i + 1 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) return i;
    ADD_FAILURE() << "no frame header";
    return 0;
}

// A progressive picture has a frame marker other than 0xC0 and is reported as corrupted, though
// viewers can show it. The record had no category and must not gain one.
TEST(JpgReader, ProgressiveJpegIsCorrupted) {
    ScriptedConsole console;
    ArchiveCatalog cat;
    MemoryFiles files;
    files.add("A:\\PROG.JPG", image_fixture("progressive.jpg"));
    const uint16_t own = cat.add_archive("PROG", "JPG", 834);
    EXPECT_EQ(jpgadd("A:\\*.*", "PROG.JPG", 1), EXTRACT_CORRUPTED);
    EXPECT_FALSE(catalog.files[own].category);
    EXPECT_NE(screen_text().find("A:\\PROG.JPG is corrupted or not a JPG image"), std::string::npos)
        << screen_text();
}

TEST(JpgReader, ShortSegmentsStepBackToTheirEnd) {
    // A restart interval (4 bytes of length) and an empty application segment (2): shorter
    // than the 10 bytes read at each marker.
    const Bytes dri = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x10};
    // The length counts its own two bytes, so 2 means a segment without data. The whole segment is
    // 4 bytes, and after reading 10 the reader must go back 6 to find the next marker.
    const Bytes app = {0xFF, 0xE5, 0x00, 0x02};
    EXPECT_EQ(text_of(jpg_text, jpg_with_segment_first(image_fixture("colour.jpg"), dri)),
              "40x30x24 bits");
    EXPECT_EQ(text_of(jpg_text, jpg_with_segment_first(image_fixture("grey.jpg"), app)),
              "100x200x8 bits, monochrome");
}

TEST(JpgReader, LargeSegmentsAreSteppedOver) {
    Bytes app = {0xFF, 0xE1, 0xFF, 0xFF};
    // The marker's two bytes are not part of the length, so the largest segment takes 2 + 65535 =
    // 65537 bytes. Twenty of them put the frame header more than 1.3 million bytes into the file.
    app.resize(2 + 0xFFFF, 0xFF);  // marker bytes inside the data do not matter
    Bytes jpg = image_fixture("cmyk.jpg");
    for (int i = 0; i < 20; ++i) jpg = jpg_with_segment_first(jpg, app);
    EXPECT_EQ(text_of(jpg_text, jpg), "40x30x32 bits");
}

// A length below 2 does not even cover the length field. The six zeros after it make up the 10
// bytes read at a marker, so it is the length that is refused and not a short read.
TEST(JpgReader, ZeroLengthSegmentIsCorrupted) {
    const Bytes zero = {0xFF, 0xE0, 0x00, 0x00, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(text_of(jpg_text, jpg_with_segment_first(image_fixture("colour.jpg"), zero)),
              std::nullopt);
}

TEST(JpgReader, MisplacedLengthLandsOffAMarker) {
    Bytes jpg = image_fixture("colour.jpg");
    // Byte 5 is the low half of the first segment's length. The next marker is then looked for one
    // byte too late, where no 0xFF stands.
    jpg[5] += 1;  // the JFIF segment one byte longer than it is
    EXPECT_EQ(text_of(jpg_text, jpg), std::nullopt);
}

TEST(JpgReader, StartOfImageMustComeFirst) {
    Bytes jpg = image_fixture("colour.jpg");
    // Makes the first marker an end-of-image one; the 0xFF before it is not enough.
    jpg[1] = 0xD9;
    EXPECT_EQ(text_of(jpg_text, jpg), std::nullopt);
}

TEST(JpgReader, FrameHeaderFieldsAreBigEndian) {
    Bytes jpg = image_fixture("grey.jpg");
    const std::size_t at = frame_header_of(jpg);
    jpg[at + 4] = 12;  // precision
    // The height is stored before the width, but the text gives the width first: 0x1234 is 4660,
    // and 0x0102 is 258. Bytes taken in the wrong order would give other numbers.
    jpg[at + 5] = 0x12, jpg[at + 6] = 0x34;
    jpg[at + 7] = 0x01, jpg[at + 8] = 0x02;
    EXPECT_EQ(text_of(jpg_text, jpg), "258x4660x12 bits, monochrome");
    // Byte 9 is the number of components. The precision is multiplied by it, 12 * 3 = 36 bits, and
    // with more than one component the picture is no longer monochrome.
    jpg[at + 9] = 3;
    EXPECT_EQ(text_of(jpg_text, jpg), "258x4660x36 bits");
}

TEST(JpgReader, EndlessRunOfShortSegmentsEnds) {
    // Segments of nothing but their length move on 4 bytes each: a megabyte of them is
    // walked to its end.
    Bytes jpg = {0xFF, 0xD8};
    while (jpg.size() < (1u << 20)) jpg.insert(jpg.end(), {0xFF, 0x01, 0x00, 0x02});
    // After 262144 segments the data ends without a frame header, so the result is corrupted and
    // not a text.
    EXPECT_EQ(text_of(jpg_text, jpg), std::nullopt);
}

// --- TIFF ------------------------------------------------------------------------------

// The TIFF's first directory: where it is, its byte order, its number of entries.
struct TifDirectory {
    bool big = false;
    std::size_t at = 0;
    uint16_t entries = 0;
    uint16_t u16(const Bytes& t, std::size_t p) const {
        return big ? be16(t.data() + p) : common::le16(t.data() + p);
    }
    // Writes in the file's own byte order, so that one test body can serve little-endian and
    // big-endian fixtures alike.
    void put16(Bytes& t, std::size_t p, uint16_t v) const {
        if (big) {
            t[p] = static_cast<uint8_t>(v >> 8);
            t[p + 1] = static_cast<uint8_t>(v);
        } else {
            common::put_le16(t.data() + p, v);
        }
    }
};

TifDirectory tif_directory(const Bytes& tif) {
    TifDirectory d;
    // The order has to be known before the offset can be read, and the offset before the number of
    // entries; u16 relies on the order set here.
    d.big = tif[0] == 'M';
    d.at = d.big ? be32(tif.data() + 4) : common::le32(tif.data() + 4);
    d.entries = d.u16(tif, d.at);
    return d;
}

// The position of the entry with the tag.
std::size_t tif_entry(const Bytes& tif, uint16_t tag) {
    const TifDirectory d = tif_directory(tif);
    // The directory begins with a 2-byte count, and the entries of 12 bytes follow: tag at 0, type
    // at 2, number of values at 4 and the value at 8. Entry 3 therefore starts 2 + 36 = 38 bytes
    // in.
    for (uint16_t i = 0; i < d.entries; ++i)
        if (d.u16(tif, d.at + 2 + 12u * i) == tag) return d.at + 2 + 12u * i;
    ADD_FAILURE() << "no tag " << tag;
    return 0;
}

// The TIFF with the entry of one tag given another tag (65000 is a private one nothing
// reads). The entries then need not be in order, which the reader does not mind.
Bytes tif_retagged(Bytes tif, uint16_t tag, uint16_t new_tag) {
    const std::size_t at = tif_entry(tif, tag);
    tif_directory(tif).put16(tif, at, new_tag);
    return tif;
}

// Tag 277 is the samples per pixel. Without it the depth is left out, but "monochrome" stays,
// because that comes from another tag.
TEST(TifReader, FaxWithoutSamplesPerPixelHasNoDepth) {
    EXPECT_EQ(text_of(tif_text, tif_retagged(image_fixture("fax.tif"), 277, 65000)),
              "1728x2200, monochrome");
}

// Tag 258 is the bits per sample; with no value for it the text ends after the size and does not
// assume a depth.
TEST(TifReader, WithoutBitsPerSampleThereIsNoDepth) {
    EXPECT_EQ(text_of(tif_text, tif_retagged(image_fixture("palette.tif"), 258, 65000)), "40x30");
}

// Tags 290 and 291 describe a grey response, and the presence of either makes the picture
// monochrome. Tag 284 is merely an entry that can be spared for the purpose. The last case takes
// away the photometric tag 262, and a grey picture is then not called monochrome.
TEST(TifReader, GreyResponseTagsMakeItMonochrome) {
    EXPECT_EQ(text_of(tif_text, tif_retagged(image_fixture("rgb_le.tif"), 284, 290)),
              "40x30, monochrome");
    EXPECT_EQ(text_of(tif_text, tif_retagged(image_fixture("rgb_be.tif"), 284, 291)),
              "40x30, monochrome");
    EXPECT_EQ(text_of(tif_text, tif_retagged(image_fixture("grey_le.tif"), 262, 65000)),
              "40x30x256");
}

TEST(TifReader, ValuesAreTakenByTypeInTheFilesOrder) {
    for (const char* name : {"grey_le.tif", "grey_be.tif"}) {
        SCOPED_TRACE(name);
        Bytes tif = image_fixture(name);
        const TifDirectory d = tif_directory(tif);
        const std::size_t width = tif_entry(tif, 256);
        // As a long: all four bytes.
        d.put16(tif, width + 2, 4);
        // 100000 is 0x000186A0, more than 16 bits hold, so a reader that took only a short from
        // the field would give a wrong width.
        if (d.big) {
            tif[width + 8] = 0x00, tif[width + 9] = 0x01, tif[width + 10] = 0x86,
                        tif[width + 11] = 0xA0;
        } else {
            common::put_le32(tif.data() + width + 8, 100000);
        }
        EXPECT_EQ(text_of(tif_text, tif), "100000x30x256, monochrome");
        // As a byte: the first byte only.
        d.put16(tif, width + 2, 1);
        // A byte value sits at the start of the 4-byte field in both orders, so no distinction by
        // order is needed here.
        tif[width + 8] = 77;
        EXPECT_EQ(text_of(tif_text, tif), "77x30x256, monochrome");
        // Another type, or more than one value: 0.
        d.put16(tif, width + 2, 5);
        EXPECT_EQ(text_of(tif_text, tif), "0x30x256, monochrome");
        // The type goes back to short first, so that the number of values set next is the only
        // reason for the 0.
        d.put16(tif, width + 2, 3);
        // The number of values is a 4-byte field, and its low half comes first in little-endian
        // files but 2 bytes later in big-endian ones.
        d.put16(tif, width + 4 + (d.big ? 2 : 0), 2);
        EXPECT_EQ(text_of(tif_text, tif), "0x30x256, monochrome");
    }
}

// For this tag 0 and 1 are the two grey scales, with white or black as zero, and 2 is RGB. Both
// grey values must count, whichever end is black.
TEST(TifReader, PhotometricOtherThanZeroOrOneIsNotMonochrome) {
    Bytes tif = image_fixture("grey_le.tif");
    const std::size_t photometric = tif_entry(tif, 262);
    common::put_le16(tif.data() + photometric + 8, 2);
    EXPECT_EQ(text_of(tif_text, tif), "40x30x256");
    common::put_le16(tif.data() + photometric + 8, 0);
    EXPECT_EQ(text_of(tif_text, tif), "40x30x256, monochrome");
}

// The first two bytes must be the same letter, and the 42 must be right in the order they name.
// Each case breaks one of these and leaves the rest of the file whole.
TEST(TifReader, HeaderMustNameItsOrderAndSay42) {
    Bytes tif = image_fixture("grey_le.tif");
    tif[1] = 'M';
    EXPECT_EQ(text_of(tif_text, tif), std::nullopt);
    tif = image_fixture("grey_be.tif");
    tif[3] = 43;
    EXPECT_EQ(text_of(tif_text, tif), std::nullopt);
    tif = image_fixture("grey_le.tif");
    tif[0] = tif[1] = 'M';  // 42 read in the other order is 10752
    EXPECT_EQ(text_of(tif_text, tif), std::nullopt);
}

// An offset equal to the file's size points just past the last byte, the nearest place with
// nothing to read. The largest offset must not wrap round to a place inside the file when
// something is added to it.
TEST(TifReader, DirectoryBeyondTheEndIsCorrupted) {
    Bytes tif = image_fixture("grey_le.tif");
    common::put_le32(tif.data() + 4, static_cast<uint32_t>(tif.size()));
    EXPECT_EQ(text_of(tif_text, tif), std::nullopt);
    common::put_le32(tif.data() + 4, 0xFFFFFFFFu);
    EXPECT_EQ(text_of(tif_text, tif), std::nullopt);
}

TEST(TifReader, TooManyEntriesIsCorrupted) {
    Bytes tif = image_fixture("rgb_be.tif");
    const TifDirectory d = tif_directory(tif);
    // 65535 entries would take 786420 bytes, far more than follow in this small picture, so the
    // directory cannot be whole.
    d.put16(tif, d.at, 0xFFFF);
    EXPECT_EQ(text_of(tif_text, tif), std::nullopt);
}

// --- Damaged files ---------------------------------------------------------------------

// How many leading bytes the reader needs, found independently of it for the formats whose
// headers are at known places.
std::optional<std::size_t> bytes_needed(const std::string& name, const Bytes& bytes) {
    const Format& f = format_of(name);
    // The size of the header at byte 14 selects the layout, with the same limit of 16 that
    // HeaderSizeDecidesTheLayout tests.
    if (&f == &BMP) return common::le32(bytes.data() + 14) < 16 ? 26 : 30;
    if (&f == &PCX) return 128;
    // The reader takes 10 bytes at each marker, and at the frame header these reach up to the
    // number of components.
    if (&f == &JPG) return frame_header_of(bytes) + 10;
    if (&f == &TIF) {
        const TifDirectory d = tif_directory(bytes);
        // The whole directory has to be there, even the entries the reader has no use for: 2 bytes
        // for the count and 12 for each entry.
        return d.at + 2 + 12u * d.entries;
    }
    if (&f == &GIF) {
        const std::size_t at = gif_first_descriptor(bytes);
        // The descriptor's 10 bytes and, if its flag is set, the local colour table. A global
        // table lies before the descriptor and is already counted in the position.
        return at + 10 + (bytes[at + 9] & 0x80 ? 3u << ((bytes[at + 9] & 7) + 1) : 0);
    }
    return std::nullopt;
}

// Tests the limit from both sides: one byte less than needed must give nothing, and just enough
// must already give the full text. A reader that asks for more than it uses fails as surely as one
// that reads past the end.
TEST(ImageDamage, CutAtEveryLengthIsCorruptedUntilTheHeaderIsWhole) {
    for (const Expected& e : FIXTURES) {
        SCOPED_TRACE(e.fixture);
        const Format& f = format_of(e.fixture);
        const Bytes whole = image_fixture(e.fixture);
        const std::optional<std::size_t> needed = bytes_needed(e.fixture, whole);
        ASSERT_TRUE(needed);
        // Runs up to and including the full length, so the uncut file is tested too.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            const std::optional<std::string> text = text_of(f.read, cut);
            if (length < *needed)
                ASSERT_EQ(text, std::nullopt) << "cut at " << length;
            else
                ASSERT_EQ(text, std::optional<std::string>(e.text)) << "cut at " << length;
        }
    }
}

TEST_F(ImageTest, CutFilesAreReportedThroughTheExtractor) {
    for (const char* name : {"anim.gif", "os2_4bit.bmp", "mono.pcx", "comment.jpg", "fax.tif"}) {
        SCOPED_TRACE(name);
        const Format& f = format_of(name);
        const Bytes whole = image_fixture(name);
        // The names above are all of known formats, for which bytes_needed has an answer, so the
        // optional can be dereferenced.
        const std::size_t needed = *bytes_needed(name, whole);
        for (std::size_t length = 0; length < needed; ++length) {
            // The same file name gets other bytes at each length, so each round has its own set of
            // files.
            MemoryFiles own_files;
            own_files.add(
                std::string("A:\\CUT.") + f.ext,
                Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
            console.term.clear_output();
            ASSERT_EQ(run_only(f, "CUT"), EXTRACT_CORRUPTED) << length;
            ASSERT_EQ(category(), std::optional<std::string>("AUTO")) << length;
            ASSERT_NE(screen_text().find(std::string("A:\\CUT.") + f.ext + " is corrupted"),
                      std::string::npos)
                << length;
        }
    }
}

// What any category text of the readers looks like.
const std::regex TEXT_FORM(R"(-?\d+x-?\d+(x\d+)?( bits)?(, monochrome|, grayscale)?)");

TEST_F(ImageTest, FlippedBytesGiveATextOrTheReportNeverMore) {
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(1994);
    std::vector<Bytes> originals;
    for (const Expected& e : FIXTURES) originals.push_back(image_fixture(e.fixture));
    int done = 0, corrupted = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::size_t which = random() % originals.size();
        const Format& f = format_of(FIXTURES[which].fixture);
        Bytes bytes = originals[which];
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            // Mostly where the headers are: the start, and for TIFF its directory at the end.
            const std::size_t span = std::min<std::size_t>(bytes.size(), 1 + random() % 160);
            // Half of the positions are counted from the start and half from the end. The span is
            // at least 1 and at most the file's size, so the index stays inside even in a file
            // shorter than 160 bytes.
            const std::size_t at =
                random() % 2 ? random() % span : bytes.size() - 1 - random() % span;
            // The new value may happen to equal the old one, so some files stay intact and must
            // then give their usual text.
            bytes[at] = static_cast<uint8_t>(random());
        }
        MemoryFiles own_files;
        own_files.add(std::string("A:\\MUTANT.") + f.ext, bytes);
        console.term.clear_output();
        const int status = run_only(f, "MUTANT");
        if (status == EXTRACT_DONE) {
            ++done;
            ASSERT_TRUE(category());
            ASSERT_LE(category()->size(), settings.longest_category);
            // The altered sizes cannot be foretold, so only the form of the text is checked.
            ASSERT_TRUE(std::regex_match(*category(), TEXT_FORM)) << *category();
            ASSERT_EQ(console.term.output(), "");  // nothing shown
        } else {
            ++corrupted;
            // Corrupted is the only other status allowed; a stop or a failure to open would point
            // to a fault in handling the damage.
            ASSERT_EQ(status, EXTRACT_CORRUPTED);
            ASSERT_EQ(category(), std::optional<std::string>("AUTO"));
            ASSERT_NE(screen_text().find(" is corrupted or not a"), std::string::npos);
        }
        ASSERT_EQ(console::indexing_stopped, 0);
    }
    // Guards the test itself: if nearly every file ended the same way, one of the two branches
    // above would hardly have been tried.
    EXPECT_GT(done, 500);
    EXPECT_GT(corrupted, 500);
}

TEST(ImageDamage, ArbitraryBytesNeverBreakAReader) {
    std::mt19937 random(42);
    for (int round = 0; round < 20000; ++round) {
        // Lengths from 0 to 199 lie on both sides of the header sizes, such as the 128 bytes of
        // PCX, so many reads end early.
        Bytes bytes(random() % 200);
        // About one byte in four is forced to 0xFF, so that JPEG markers turn up far more often
        // than by chance.
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 4 ? random() : 0xFF);
        // Each format's own start, so that the readers go past their first test.
        static const Bytes starts[] = {{'G', 'I', 'F'}, {'B', 'M'},        {0x0A},
                                       {0xFF, 0xD8},    {'I', 'I', 42, 0}, {'M', 'M', 0, 42}};
        const Bytes& start = starts[random() % 6];
        // A file too short for the chosen start keeps its random bytes, which also prevents the
        // copy from running past the end.
        if (bytes.size() >= start.size()) std::copy(start.begin(), start.end(), bytes.begin());
        // Each reader gets the bytes, also when they begin like another format. No result is
        // demanded, only that a text, if there is one, has the known form.
        for (const Format* f : FORMATS) {
            const std::optional<std::string> text = text_of(f->read, bytes);
            if (text) {
                ASSERT_TRUE(std::regex_match(*text, TEXT_FORM)) << *text;
            }
        }
    }
}

}  // namespace
}  // namespace extract
