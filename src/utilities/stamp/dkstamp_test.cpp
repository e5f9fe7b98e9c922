#include "utilities/stamp/dkstamp.h"

#include <gtest/gtest.h>

#include "platform/drives.h"
#include "testing/database_bytes.h"
#include "testing/fat_images.h"
#include "testing/replace_faults.h"
#include "testing/scoped_env.h"
#include "utilities/utility_run.h"
#include "utilities/utility_test_support.h"

namespace utilities {
namespace {

using test::UtilityRun;
using test::WorkDir;
using testing_support::DatabaseBytes;

constexpr uint32_t MEMBER = 0x8000;

// The keys of a run given the input on the command line: any key for the missing
// configuration file, then Enter on the output name offered.
constexpr const char* ACCEPT = "<Enter><Enter>";

// Disk 0: a root file, a subdirectory with an archive and its member, a second
// subdirectory; disk 1 begins with an old dummy entry carrying a comment.
DatabaseBytes unstamped(bool extended) {
    DatabaseBytes db;
    db.extended = extended;
    const uint32_t member = extended ? 0x80000000u : MEMBER;
    db.header(2, 3, 6)
        .disk("FIRST", 1457664, 1000, 4, 2, 0x2A21, 'N')
        .disk("SECOND", 1457664, 2000, 2, 0, 0x2A22, 'Y')
        .subdir(0, "Root")
        .subdir(0, "\\DOCS")
        .subdir(0, "\\SRC")
        .file("README", "TXT", 1, 2, 10, 0, 0)
        .file("PACK", "ZIP", 1, 2, 20, 0, 1, "archive")
        .file("INSIDE", "C", 1, 2, 30, 0 | member, 1)
        .file("MAIN", "C", 1, 2, 40, 0, 2, std::nullopt, "source")
        .file("DUMMY_EN", "TRY", 0, 0, 0, 1, 0, "the second disk")
        .file("LETTER", "DOC", 1, 2, 50, 1, 0);
    return db;
}

DatabaseBytes stamped(bool extended) {
    DatabaseBytes db;
    db.extended = extended;
    const uint32_t member = extended ? 0x80000000u : MEMBER;
    db.header(2, 3, 9)
        .disk("FIRST", 1457664, 1000, 4, 2, 0x2A21, 'N')
        .disk("SECOND", 1457664, 2000, 2, 0, 0x2A22, 'Y')
        .subdir(0, "Root")
        .subdir(0, "\\DOCS")
        .subdir(0, "\\SRC")
        .file("", "ID", 0, 0, 0, 0, 0)
        .file("README", "TXT", 1, 2, 10, 0, 0)
        .file("", "ID", 0, 0, 0, 0, 1)
        .file("PACK", "ZIP", 1, 2, 20, 0, 1, "archive")
        .file("INSIDE", "C", 1, 2, 30, 0 | member, 3)  // its archive moved from 1 to 3
        .file("", "ID", 0, 0, 0, 0, 2)
        .file("MAIN", "C", 1, 2, 40, 0, 2, std::nullopt, "source")
        .file("", "ID", 0, 0, 0, 1, 0, "the second disk")
        .file("LETTER", "DOC", 1, 2, 50, 1, 0);
    return db;
}

TEST(Dkstamp, InsertsRootAndSubdirectoryEntriesInBothVariants) {
    for (bool extended : {false, true}) {
        WorkDir dir;
        dir.write("CAT.DIR", unstamped(extended).bytes);
        UtilityRun run;
        EXPECT_EQ(run(run_dkstamp, {"*", dir / "CAT.DIR"}, ACCEPT), 0);
        EXPECT_FALSE(run.keys_left());
        EXPECT_EQ(dir.read("ID-ADDED.DIR"), stamped(extended).bytes) << extended;
        EXPECT_TRUE(run.said("2 disks, 3 subdirectories, 6 files"));
        EXPECT_TRUE(run.said("3 .ID entries made"));
        // The end line, kept in view once the screen is put back.
        EXPECT_TRUE(run.output().ends_with("3 .ID entries made\n** Done **\n")) << extended;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"CAT.DIR", "ID-ADDED.DIR"}));
    }
}

TEST(Dkstamp, AlreadyStampedInputIsCopiedUnchanged) {
    WorkDir dir;
    dir.write("CAT.DIR", stamped(false).bytes);
    UtilityRun run;
    EXPECT_EQ(run(run_dkstamp, {"*", dir / "CAT.DIR"}, ACCEPT), 0);
    EXPECT_EQ(dir.read("ID-ADDED.DIR"), stamped(false).bytes);
    EXPECT_FALSE(run.said(".ID entries made"));
}

// A subdirectory that holds no files gets no entry; a disk's first record in a subdirectory
// gets both the root and the subdirectory entry before it.
TEST(Dkstamp, EmptySubdirectoriesGetNothing) {
    WorkDir dir;
    DatabaseBytes in;
    in.header(1, 3, 1)
        .disk("ONLY", 0, 0, 1, 2, 0, '?')
        .subdir(0, "Root")
        .subdir(0, "\\EMPTY")
        .subdir(0, "\\FULL")
        .file("X", "", 0, 0, 1, 0, 2);
    dir.write("CAT.DIR", in.bytes);
    DatabaseBytes out;
    out.header(1, 3, 3)
        .disk("ONLY", 0, 0, 1, 2, 0, '?')
        .subdir(0, "Root")
        .subdir(0, "\\EMPTY")
        .subdir(0, "\\FULL")
        .file("", "ID", 0, 0, 0, 0, 0)
        .file("", "ID", 0, 0, 0, 0, 2)
        .file("X", "", 0, 0, 1, 0, 2);
    UtilityRun run;
    EXPECT_EQ(run(run_dkstamp, {"*", dir / "CAT.DIR"}, ACCEPT), 0);
    EXPECT_EQ(dir.read("ID-ADDED.DIR"), out.bytes);
}

// The names are asked when not given; a name that does not open is asked again; Esc at the
// output name ends the run without a file.
TEST(Dkstamp, AsksForNamesAndEndsOnEscape) {
    WorkDir dir;
    dir.write("CAT.DIR", unstamped(false).bytes);
    UtilityRun run;
    EXPECT_EQ(run(run_dkstamp, {},
                  "<Enter><Home><Ctrl-End>NOPE.DIR<Enter><Home><Ctrl-End>CAT.DIR<Enter><Esc>"),
              1);
    EXPECT_FALSE(run.keys_left());
    EXPECT_TRUE(run.said("Can't open file NOPE.DIR"));
    EXPECT_TRUE(run.said("Enter/edit output database file name"));
    EXPECT_EQ(dir.files(), std::vector<std::string>{"CAT.DIR"});
}

TEST(Dkstamp, RefusesTheInputAsItsOutput) {
    WorkDir dir;
    const std::string original = unstamped(false).bytes;
    dir.write("CAT.DIR", original);
    UtilityRun run;
    // The output name is typed as the input's, in another case; then a new name is given.
    EXPECT_EQ(run(run_dkstamp, {"*", dir / "CAT.DIR"},
                  "<Enter><Home><Ctrl-End>cat.dir<Enter><Enter><Home><Ctrl-End>NEW.DIR<Enter>"),
              0);
    EXPECT_TRUE(run.said("CAT.DIR is the input database; the output needs a name of its own"));
    EXPECT_EQ(dir.read("CAT.DIR"), original);
    EXPECT_EQ(dir.read("NEW.DIR"), stamped(false).bytes);
}

// An input on a drive mapped to a FAT image is read through the FAT reader (a large one over
// many stream buffers and clusters); the output offered beside it, on the image, is refused,
// and one typed as a host name is written as from the same input on the host.
TEST(Dkstamp, ReadsAnInputOnAnImageDrive) {
    DatabaseBytes large;
    large.header(1, 2, 4000).disk("BIG", 1457664, 1000, 4000, 1, 0x2A21, 'N');
    large.subdir(0, "Root").subdir(0, "\\DOCS");
    for (int i = 0; i < 4000; ++i)
        large.file("F" + std::to_string(i), "TXT", 1, 2, i, 0, i % 2,
                   "comment " + std::to_string(i));
    for (const std::string& input : {unstamped(false).bytes, large.bytes}) {
        WorkDir dir;
        dir.write("CAT.DIR", input);
        UtilityRun from_host;
        ASSERT_EQ(from_host(run_dkstamp, {"*", dir / "CAT.DIR"}, ACCEPT), 0);
        testing_support::FatImage image(dir.path, "t.img", 1440);
        image.put("T.DIR", input);
        const std::string image_bytes = dir.read("t.img");
        // Through the environment, as users map drives: each run starts from a clean state.
        const testing_support::DriveMap drives("B=" + (dir / "t.img"));
        platform::reset_drives();

        UtilityRun offered;
        EXPECT_EQ(offered(run_dkstamp, {"*", "B:\\T.DIR"}, "<Enter><Enter><Enter>"), 1);
        EXPECT_TRUE(offered.said("Can't open output file B:\\ID-ADDED.DIR"));
        EXPECT_EQ(dir.read("t.img"), image_bytes);

        UtilityRun typed;
        EXPECT_EQ(typed(run_dkstamp, {"*", "B:\\T.DIR"}, "<Enter><Home><Ctrl-End>OUT.DIR<Enter>"),
                  0);
        EXPECT_FALSE(typed.keys_left());
        EXPECT_EQ(dir.read("OUT.DIR"), dir.read("ID-ADDED.DIR"));
        EXPECT_EQ(dir.read("t.img"), image_bytes);
    }
}

// Inputs that stop the run, each with its message; no output file is left.
TEST(Dkstamp, BadInputsStopWithTheirMessage) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    DatabaseBytes release1;
    release1.header(0, 1, 0, "1.10").subdir(0, "Root");
    DatabaseBytes outside_disk;
    outside_disk.header(1, 1, 1)
        .disk("A", 0, 0, 1, 0, 0, 'N')
        .subdir(0, "Root")
        .file("F", "", 0, 0, 0, 1, 0);
    DatabaseBytes outside_subdir;
    outside_subdir.header(1, 1, 1)
        .disk("A", 0, 0, 1, 0, 0, 'N')
        .subdir(0, "Root")
        .file("F", "", 0, 0, 0, 0, 1);
    DatabaseBytes outside_archive;
    outside_archive.header(1, 1, 1)
        .disk("A", 0, 0, 1, 0, 0, 'N')
        .subdir(0, "Root")
        .file("F", "", 0, 0, 0, MEMBER, 1);
    std::string cut = unstamped(false).bytes;
    cut.resize(cut.size() - 3);
    const Case cases[] = {
        {"wrong magic", "NOTADB\n5.33\n", "Not a DISKLORE database!"},
        {"release 1", release1.bytes, "Bad version"},
        {"cut short", cut, "Error reading input file"},
        {"disk outside", outside_disk.bytes, "Error reading input file"},
        {"subdirectory outside", outside_subdir.bytes, "Error reading input file"},
        {"archive outside", outside_archive.bytes, "Error reading input file"},
    };
    for (const Case& c : cases) {
        WorkDir dir;
        dir.write("CAT.DIR", c.bytes);
        UtilityRun run;
        // Enter takes the output name; the message then waits for a key.
        EXPECT_EQ(run(run_dkstamp, {"*", dir / "CAT.DIR"}, "<Enter><Enter><Enter>"), 1) << c.what;
        EXPECT_TRUE(run.said(c.message)) << c.what;
        EXPECT_EQ(dir.files(), std::vector<std::string>{"CAT.DIR"}) << c.what;
        if (std::string(c.what) == "release 1") {
            EXPECT_TRUE(
                run.said("This is a release 1 database.  It must be loaded and resaved by"));
        }
    }
}

// A standard database whose file count would reach 16384 with the new entries would wrap
// its 16-bit numbers: after dkmerge's question it is written in the extended layout, or not
// at all.
TEST(Dkstamp, AStandardCopyThatOutgrowsItsLayoutIsExtendedAfterAQuestion) {
    struct Case {
        uint32_t files;
        const char* answer;  // to the question; none when it is not asked
        int status;
        bool extended;
    };
    const Case cases[] = {
        {16381, "", 0, false},  // two entries make 16383: still standard
        {16382, "Y", 0, true},
        {16382, "N", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + c.answer);
        WorkDir dir;
        DatabaseBytes in;
        in.header(1, 2, c.files)
            .disk("BIG", 0, 0, static_cast<uint16_t>(c.files), 1, 0, 'N')
            .subdir(0, "Root")
            .subdir(0, "\\SUB");
        for (uint32_t i = 0; i < c.files; ++i) in.file("F", "", 0, 0, i, 0, 1, "c");
        dir.write("CAT.DIR", in.bytes);
        // The root and \SUB get their entries.
        DatabaseBytes out;
        out.extended = c.extended;
        out.header(1, 2, c.files + 2)
            .disk("BIG", 0, 0, static_cast<uint16_t>(c.files), 1, 0, 'N')
            .subdir(0, "Root")
            .subdir(0, "\\SUB")
            .file("", "ID", 0, 0, 0, 0, 0)
            .file("", "ID", 0, 0, 0, 0, 1);
        for (uint32_t i = 0; i < c.files; ++i) out.file("F", "", 0, 0, i, 0, 1, "c");

        UtilityRun run;
        EXPECT_EQ(run(run_dkstamp, {"*", dir / "CAT.DIR"}, std::string(ACCEPT) + c.answer),
                  c.status);
        EXPECT_FALSE(run.keys_left());
        EXPECT_EQ(run.said("Output database size will require Disklore/Extended, is this "
                           "acceptable:"),
                  *c.answer != '\0');
        if (c.status == 0) {
            EXPECT_EQ(dir.read("ID-ADDED.DIR"), out.bytes);
            EXPECT_TRUE(run.output().ends_with("2 .ID entries made\n** Done **\n"));
        } else {
            EXPECT_EQ(dir.files(), std::vector<std::string>{"CAT.DIR"});
            EXPECT_TRUE(run.output().ends_with("** Done **\n"));
        }
    }
}

}  // namespace
}  // namespace utilities

namespace utilities {
namespace {

// The body's last bytes reach the file only when the stream is flushed before the count is
// patched: a write failing there, as every other write, is "Error writing output file", and
// nothing is left under the output's name.
TEST(Dkstamp, EveryFailingWriteIsAWriteError) {
    WorkDir dir;
    dir.write("CAT.DIR", unstamped(false).bytes);
    test::expect_every_failing_write_is_a_write_error(run_dkstamp, {"*", dir / "CAT.DIR"}, ACCEPT,
                                                      std::string(ACCEPT) + "<Enter>", dir,
                                                      {"CAT.DIR"});
}

// An output that already exists is replaced only by a complete copy: a run that fails part
// way leaves it as it was, and no temporary file behind.
TEST(Dkstamp, AFailedRunLeavesAnExistingOutputAsItWas) {
    WorkDir dir;
    std::string cut = unstamped(false).bytes;
    cut.resize(cut.size() - 3);
    dir.write("CAT.DIR", cut);
    dir.write("ID-ADDED.DIR", "older contents");
    UtilityRun run;
    EXPECT_EQ(run(run_dkstamp, {"*", dir / "CAT.DIR"}, "<Enter><Enter>Y<Enter>"), 1);
    EXPECT_TRUE(run.said("already exists, OK to overwrite it (Y/N)?"));
    EXPECT_TRUE(run.said("Error reading input file"));
    EXPECT_EQ(dir.read("ID-ADDED.DIR"), "older contents");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"CAT.DIR", "ID-ADDED.DIR"}));
}

}  // namespace
}  // namespace utilities
