// Raw CD images made from plain.iso by tests/fixtures/iso/make_fixtures.sh (mode 1 and mode 2
// tracks, alone and behind an audio track, with and without cue sheets) read as plain.iso.
#include "platform/raw_cd_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/drives.h"
#include "testing/drive_tree.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"

using namespace platform;
using testing_support::drive_tree;
using testing_support::file_bytes;
using testing_support::put_file;

namespace {

std::string iso_fixture(const std::string& name) {
    return testing_support::fixture_path("iso/" + name);
}

TEST(RawCdImage, ReadsAsTheIsoImageOfTheSameDisc) {
    testing_support::ScratchDir dir;
    // The same bytes under another extension, since open_raw_cd goes by content and not by name.
    std::filesystem::copy_file(iso_fixture("plain.bin"), dir.path + "/disc.img");
    testing_support::DriveMap iso("B=" + iso_fixture("plain.iso"));
    const std::string expected = testing_support::drive_tree_text('B', true);
    // Guards the comparisons below: without it, an iso that failed to read could match images that
    // failed in the same way.
    ASSERT_NE(expected.find("README.TXT"), std::string::npos);
    DriveSpace iso_space;
    ASSERT_EQ(drive_space('B', iso_space), DOS_OK);
    for (const std::string& image :
         {iso_fixture("plain.bin"), iso_fixture("plain.cue"), iso_fixture("mixed.bin"),
          iso_fixture("mixed.cue"), dir.path + "/disc.img"}) {
        SCOPED_TRACE(image);
        testing_support::DriveMap env("A=" + image + ",B=" + iso_fixture("plain.iso"));
        EXPECT_EQ(testing_support::drive_tree_text('A', true), expected);
        VolumeLabelInfo label;
        ASSERT_EQ(drive_read_label('A', label), DOS_OK);
        EXPECT_EQ(label.name, "DISKLORE PL");
        DriveSpace space;
        ASSERT_EQ(drive_space('A', space), DOS_OK);
        // A raw sector is 304 bytes longer than its user data (2352 - 2048); that surplus must not
        // show in the total.
        EXPECT_EQ(space.total_bytes, iso_space.total_bytes);
    }
}

TEST(RawCdImage, CueSheetsThatLeadNowhereAreReported) {
    testing_support::ScratchDir dir;
    // In lower case, while the last case asks for PLAIN.BIN, so finding it also shows that case is
    // disregarded.
    std::filesystem::copy_file(iso_fixture("plain.bin"), dir.path + "/plain.bin");
    struct Case {
        const char* what;
        const char* cue;
        int status;
    };
    // For audio only and for the bad time (99 seconds), open_by_cue gives DOS_UNKNOWN_MEDIA and
    // the sync search finds nothing in the text; the status expected here comes from the layers
    // above. The track past the end gets its status from open_by_cue itself: 10:00:00 is sector
    // 45000.
    const Case cases[] = {
        {"an image that is not there",
         "FILE \"gone.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", DOS_NOT_READY},
        // Files too short for a disk, as any such file is.
        {"audio only", "FILE \"plain.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         DOS_SECTOR_NOT_FOUND},
        {"a data track past the image's end",
         "FILE \"plain.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 10:00:00\n",
         DOS_SECTOR_NOT_FOUND},
        {"an index that is no time",
         "FILE \"plain.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 0:99:0\n", DOS_SECTOR_NOT_FOUND},
        // Only the image's own name counts: it is looked for beside the cue sheet.
        {"a path elsewhere",
         "FILE \"/nowhere/at/all/PLAIN.BIN\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
         DOS_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream is closed at the end of the statement, so the sheet is complete
        // before the drive is used.
        std::ofstream(dir.path + "/disc.cue") << c.cue;
        testing_support::DriveMap env("A=" + dir.path + "/disc.cue");
        DriveSpace space;
        EXPECT_EQ(drive_space('A', space), c.status);
    }
}

TEST(RawCdImage, CutOrCorruptedItIsReportedNeverACrash) {
    testing_support::ScratchDir dir;
    const std::string path = dir.path + "/cut.bin";
    // Any other status, such as DOS_NOT_READY, fails the test.
    const std::set<int> reported = {DOS_OK, DOS_NOT_FOUND, DOS_READ_FAULT, DOS_SECTOR_NOT_FOUND,
                                    DOS_UNKNOWN_MEDIA};
    const std::vector<uint8_t> good = file_bytes(iso_fixture("mixed.bin"));
    // 1777 shares no factor with 2352, so the cuts fall at changing places in a sector: 1777, then
    // 1202 into the second, then 627 into the third. The first round writes an empty file.
    for (std::size_t cut = 0; cut < good.size(); cut += 1777) {
        put_file(path, std::vector<uint8_t>(good.begin(), good.begin() + cut));
        testing_support::DriveMap env("A=" + path);
        DriveSpace space;
        const int status = drive_space('A', space);
        EXPECT_TRUE(reported.count(status)) << cut << ": " << status;
        // A cut image can still open when only later sectors are lost, so the whole tree is walked
        // as well.
        if (status == DOS_OK) {
            EXPECT_TRUE(reported.count(drive_tree('A').status)) << cut;
        }
    }
}

}  // namespace
