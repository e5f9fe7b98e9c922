// ImageDisk images on the fixtures of tests/fixtures/imd/make_fixtures.sh: an .imd written
// from a raw FAT floppy reads as that floppy, as mtools reads it.
#include "platform/imd_source.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/drives.h"
#include "testing/drive_tree.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"

using namespace platform;
using testing_support::drive_tree;
using testing_support::file_bytes;
using testing_support::put_file;
using testing_support::run_command;

namespace {

std::string imd_fixture(const std::string& name) {
    return testing_support::fixture_path("imd/" + name);
}

// Mounts the .imd as A and its raw image as B and compares them, then checks A against mtools, so
// that an error shared by both drives would not go unnoticed.
TEST(ImdImage, ReadsAsTheRawImageOfTheSameDisk) {
    const std::string raw = imd_fixture("floppy.img");
    testing_support::DriveMap env("A=" + imd_fixture("floppy.imd") + ",B=" + raw);
    const std::string listed = testing_support::drive_tree_text('A', true);
    EXPECT_EQ(listed, testing_support::drive_tree_text('B', true));

    // The names and sizes mtools lists of the raw image: "::/DOCS/NOTE.TXT" per file.
    std::set<std::string> by_mtools, ours;
    // Dropping the leading "::" leaves "/DOCS/NOTE.TXT", the form the drive's own paths get below
    // once their backslashes are turned. Directories get a closing slash there to match mdir's
    // listing.
    std::istringstream lines(run_command("mdir -/ -b -i '" + raw + "' ::"));
    for (std::string line; std::getline(lines, line);) by_mtools.insert(line.substr(2));
    for (const auto& t : drive_tree('A').entries) {
        std::string path = t.dos_path;
        std::replace(path.begin(), path.end(), '\\', '/');
        ours.insert(path + ((t.entry.attributes & DOS_ATTR_DIRECTORY) ? "/" : ""));
        if (t.entry.attributes & DOS_ATTR_DIRECTORY) continue;
        std::vector<uint8_t> data;
        ASSERT_EQ(drive_read_file("A:" + t.dos_path, data, 1 << 20), DOS_OK) << t.dos_path;
        EXPECT_EQ(std::string(data.begin(), data.end()),
                  run_command("mtype -i '" + raw + "' '::" + path + "'"))
            << t.dos_path;
    }
    EXPECT_EQ(ours, by_mtools);

    VolumeLabelInfo imd_label, raw_label;
    ASSERT_EQ(drive_read_label('A', imd_label), DOS_OK);
    ASSERT_EQ(drive_read_label('B', raw_label), DOS_OK);
    // The label is compared with its padding: nine letters and two spaces make the 11 characters
    // of a DOS label.
    EXPECT_EQ(imd_label.name, "PRESERVED  ");
    EXPECT_EQ(imd_label.date, raw_label.date);
    DriveSpace imd_space, raw_space;
    ASSERT_EQ(drive_space('A', imd_space), DOS_OK);
    ASSERT_EQ(drive_space('B', raw_space), DOS_OK);
    EXPECT_EQ(imd_space.free_bytes, raw_space.free_bytes);
    EXPECT_EQ(imd_space.total_bytes, raw_space.total_bytes);
    // The image is never written: the label goes nowhere.
    EXPECT_EQ(drive_write_label('A', "RELABELLED", 0, 0), DOS_WRITE_PROTECT);
}

// A hole fails only the reads that touch it: the root directory still lists, while the free space,
// which needs the FAT, does not.
TEST(ImdImage, ASectorWithoutDataIsASectorNotFound) {
    testing_support::DriveMap env("A=" + imd_fixture("holed.imd"));
    std::vector<DosDirEntry> found;
    EXPECT_EQ(drive_find("A:\\*.*", DOS_ATTR_DIRECTORY, found), DOS_OK);
    DriveSpace space;
    EXPECT_EQ(drive_space('A', space), DOS_SECTOR_NOT_FOUND);  // the FAT's first sector
    std::vector<uint8_t> data;
    EXPECT_EQ(drive_read_file("A:\\NUMBERS.TXT", data, 1 << 20), DOS_SECTOR_NOT_FOUND);
}

TEST(ImdImage, DamagedImagesAreReported) {
    testing_support::ScratchDir dir;
    const std::vector<uint8_t> good = file_bytes(imd_fixture("floppy.imd"));
    // The offset of the first track's header, just past the comment's end; the damage below is
    // placed relative to it.
    const std::size_t tracks =
        static_cast<std::size_t>(std::find(good.begin(), good.end(), 0x1A) - good.begin() + 1);
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
        int status;
    };
    // Stops just before the 0x1A, so no end mark is left to find.
    std::vector<uint8_t> no_comment_end(good.begin(), good.begin() + tracks - 1);
    std::vector<uint8_t> bad_mode = good, bad_size = good, bad_record = good;
    // Each of these three values is one past the highest that read_tracks accepts: mode 5, size
    // code 6 and record type 8.
    bad_mode[tracks] = 6;
    bad_size[tracks + 4] = 7;
    // Counts on the fixture's first track having 18 sectors and both optional maps: 5 + 54 puts
    // the first record's type 59 bytes into the track.
    bad_record[tracks + 5 + 3 * 18] = 9;  // after the header and the three maps
    // Tracks of 255 compressed sectors of 8 KiB each: 2 MiB a track, more than any floppy.
    std::vector<uint8_t> bomb(good.begin(), good.begin() + tracks);
    // A track takes 5 + 255 + 510 = 770 bytes here, so the file stays near 12 KB and passes the
    // file limit. It unpacks to 2,088,960 bytes a track, so the ninth takes the total to
    // 18,800,640, over the 16 MiB allowed for a disk.
    for (int track = 0; track < 16; ++track) {
        bomb.insert(bomb.end(), {3, static_cast<uint8_t>(track), 0, 255, 6});
        for (int k = 0; k < 255; ++k) bomb.push_back(static_cast<uint8_t>(k));
        // Record type 2 and its fill byte, which stands for a whole 8192-byte sector.
        for (int k = 0; k < 255; ++k) bomb.insert(bomb.end(), {2, 0xF6});
    }
    const Damage damages[] = {
        {"no end of the comment", no_comment_end, DOS_SECTOR_NOT_FOUND},
        {"a mode of no data rate", bad_mode, DOS_READ_FAULT},
        {"a sector size past 8 KiB", bad_size, DOS_READ_FAULT},
        {"a record of no known type", bad_record, DOS_READ_FAULT},
        {"more sectors than any floppy", bomb, DOS_READ_FAULT},
        {"cut within a track", std::vector<uint8_t>(good.begin(), good.end() - 100),
         DOS_SECTOR_NOT_FOUND},
    };
    // The drive map is made anew in each round, after the file has been rewritten, and the trace
    // names the case in a failure.
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        put_file(dir.path + "/bad.imd", d.bytes);
        testing_support::DriveMap env("A=" + dir.path + "/bad.imd");
        DriveSpace space;
        EXPECT_EQ(drive_space('A', space), d.status);
    }
}

// Pins no single status to a cut, since that depends on where it falls; it asks only that the
// result is one of the known ones.
TEST(ImdImage, CutAnywhereItIsReadAsFarAsItGoesOrReported) {
    testing_support::ScratchDir dir;
    const std::vector<uint8_t> good = file_bytes(imd_fixture("floppy.imd"));
    // Cut between tracks, it is a shorter disk, read as far as it goes.
    const std::set<int> reported = {DOS_OK, DOS_SECTOR_NOT_FOUND, DOS_UNKNOWN_MEDIA,
                                    DOS_READ_FAULT};
    // The first cut leaves an empty file, too short for the magic; the later ones, 97 bytes apart,
    // fall at varying points of the comment, headers, maps and records.
    for (std::size_t cut = 0; cut < good.size(); cut += 97) {
        put_file(dir.path + "/cut.imd", std::vector<uint8_t>(good.begin(), good.begin() + cut));
        testing_support::DriveMap env("A=" + dir.path + "/cut.imd");
        DriveSpace space;
        const int status = drive_space('A', space);
        EXPECT_TRUE(reported.count(status)) << cut << ": " << status;
        // Reading the free space does not show that the directories survived the cut, so the whole
        // tree is walked too, and that may end in an error as long as it is a known one.
        if (status == DOS_OK) {
            EXPECT_TRUE(reported.count(drive_tree('A').status)) << cut;
        }
    }
}

}  // namespace
