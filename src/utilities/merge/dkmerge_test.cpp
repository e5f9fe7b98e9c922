/*
 * Runs the whole merge program on small databases built in a work directory and checks what it
 * leaves there. build turns a Db into the bytes of a database; FIRST and SECOND are the usual
 * inputs, and merged gives the output expected from them. A run gets the command-line arguments
 * and a string of keys, and the tests then look at its exit status, the messages, the keys left
 * over, the output's bytes and the files in the directory. Database contents are compared byte for
 * byte, so a wrong number, marker or layout anywhere in the output shows.
 */
#include "utilities/merge/dkmerge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/database_bytes.h"
#include "testing/read_faults.h"
#include "testing/replace_faults.h"
#include "testing/scoped_env.h"
#include "utilities/utility_run.h"
#include "utilities/utility_test_support.h"

namespace utilities {
namespace {

using test::UtilityRun;
using test::WorkDir;
using testing_support::DatabaseBytes;

// Marks a file whose parent is another file, an archive, and not a subdirectory. This is the
// flag's place in the standard layout; build moves it for the extended one.
constexpr uint32_t MEMBER = 0x8000;

// One file record, reduced to what the merge changes or must carry over; build fills the other
// fields with fixed values.
struct File {
    const char* name;
    uint32_t disk;  // member flag in bit 15
    // A subdirectory number, where 0 is the root entry, or with the member flag the number of a
    // file. The merge shifts the two kinds by different amounts.
    uint32_t parent;
    // No value means a record without a category, which is not the same as an empty text: the two
    // give different bytes.
    std::optional<std::string_view> category = std::nullopt;
};
struct Db {
    std::vector<std::string> volumes;
    // Disk number and path. The first pair is subdirectory 1, since build writes the root itself.
    std::vector<std::pair<uint32_t, std::string>> subdirs;  // after the root entry
    std::vector<File> files;
};

// The database as its own file.
DatabaseBytes build(const Db& db, bool extended = false) {
    DatabaseBytes b;
    b.extended = extended;
    // The root entry is counted here though it is not in the Db: FIRST lists four subdirectories
    // and its header says 5.
    b.header(db.volumes.size(), db.subdirs.size() + 1, db.files.size());
    for (const auto& v : db.volumes) b.disk(v, 1457664, 512, 3, 1, 0x2A21, 'N');
    b.subdir(0, "Root");
    for (const auto& [disk, path] : db.subdirs) b.subdir(disk, path);
    for (const File& f : db.files) {
        // The extended layout has the member flag in bit 31, so 0x8002 is written as 0x80000002; a
        // number without the flag stays as it is.
        const uint32_t disk =
            extended && (f.disk & MEMBER) ? (f.disk & ~MEMBER) | 0x80000000u : f.disk;
        b.file(f.name, "TXT", 3, 4, 100, disk, f.parent, std::nullopt, f.category);
    }
    return b;
}

// The first input's numbers must come through unchanged. F3 has a category that a common one must
// not replace, and F8 is an archive member, so its parent 7 is a file number.
const Db FIRST{{"A0", "A1", "A2"},
               {{0, "\\A"}, {1, "\\B"}, {2, "\\C"}, {2, "\\D"}},
               {{"F0", 0, 0},
                {"F1", 0, 1},
                {"F2", 1, 0},
                {"F3", 1, 2, "own"},
                {"F4", 1, 2},
                {"F5", 2, 3},
                {"F6", 2, 3},
                {"F7", 2, 4},
                {"F8", 2 | MEMBER, 7},
                {"F9", 2, 0}}};
// Holds each case the shifting tells apart: parent 0, which stays the root (G0, G6), subdirectory
// parents (G1 to G4) and a member's archive (G5). G6 also has a category to be kept.
const Db SECOND{{"B0", "B1"},
                {{0, "\\X"}, {1, "\\Y"}, {1, "\\Z"}},
                {{"G0", 0, 0},
                 {"G1", 0, 1},
                 {"G2", 1, 2},
                 {"G3", 1, 2},
                 {"G4", 1, 3},
                 {"G5", 1 | MEMBER, 4},
                 {"G6", 1, 0, "kept"}}};

// The merge of the two with the numbers the second input's records receive: disks + 3,
// subdirectories + 5 - 1, archives + 10; records without a category get the given ones.
DatabaseBytes merged(std::optional<std::string_view> first_category,
                     std::optional<std::string_view> second_category) {
    Db m = FIRST;
    // Only records without a category take the common one; F3 stays "own" whatever is given.
    for (File& f : m.files)
        if (!f.category) f.category = first_category;
    m.volumes.insert(m.volumes.end(), {"B0", "B1"});
    m.subdirs.insert(m.subdirs.end(), {{3, "\\X"}, {4, "\\Y"}, {4, "\\Z"}});
    // Written out as literal numbers, so that the test does not repeat the arithmetic it checks:
    // G4's parent 3 becomes 7, G5's archive 4 becomes 14, and G0 moves to disk 3 but keeps parent
    // 0.
    const std::vector<File> second = {{"G0", 3, 0},        {"G1", 3, 5}, {"G2", 4, 6},
                                      {"G3", 4, 6},        {"G4", 4, 7}, {"G5", 4 | MEMBER, 14},
                                      {"G6", 4, 0, "kept"}};
    for (File f : second) {
        if (!f.category) f.category = second_category;
        m.files.push_back(f);
    }
    return build(m);
}

TEST(Dkmerge, ThreeAndTwoDisksWithCategoriesFromTheCommandLine) {
    WorkDir dir;
    dir.write("ONE.DIR", build(FIRST).bytes);
    dir.write("TWO.DIR", build(SECOND).bytes);
    UtilityRun run;
    // The only key answers the configuration message; with all names and categories on the command
    // line nothing else is asked.
    EXPECT_EQ(run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "ALL.DIR", "SHELF 3", "-"}, "<Enter>"),
              0);
    EXPECT_FALSE(run.keys_left());
    // The argument "-" gives an empty category, not a missing one, so the second input's files
    // without a category are written with an empty text. Enter at the prompt leaves them without
    // any.
    const DatabaseBytes want = merged("SHELF 3", "");
    EXPECT_EQ(dir.read("ALL.DIR"), want.bytes);
    EXPECT_TRUE(run.said("ONE.DIR: 3 disks, 5 subdirectories, 10 files"));
    EXPECT_TRUE(run.said("TWO.DIR: 2 disks, 4 subdirectories, 7 files"));
    EXPECT_FALSE(run.said("duplicate volume name"));
    // The exact list also shows that no temporary file stays beside the output.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"ALL.DIR", "ONE.DIR", "TWO.DIR"}));
}

// Every name asked; an emptied name is asked again; Enter at the category prompts gives
// none, so blank markers stay blank.
TEST(Dkmerge, AsksForEveryNameAndCategory) {
    WorkDir dir;
    dir.write("ONE.DIR", build(FIRST).bytes);
    dir.write("TWO.DIR", build(SECOND).bytes);
    UtilityRun run;
    const char* clear = "<Home><Ctrl-End>";
    // After the configuration message the first name is emptied and entered; the next Enter
    // answers "Need a file name!", and the name is then asked again. The three names follow, and
    // the last two Enters pass the category prompts.
    EXPECT_EQ(run(run_dkmerge, {},
                  std::string("<Enter>") + clear + "<Enter><Enter>" + clear + "ONE.DIR<Enter>" +
                      clear + "TWO.DIR<Enter>" + clear + "ALL.DIR<Enter><Enter><Enter>"),
              0);
    EXPECT_FALSE(run.keys_left());
    EXPECT_TRUE(run.said("Need a file name!"));
    EXPECT_TRUE(run.said("Enter/edit name of second input database:"));
    EXPECT_TRUE(run.said("Enter/edit name for merged database:"));
    EXPECT_TRUE(run.said("existing categories will not be overwritten"));
    EXPECT_TRUE(run.said("Enter common category for files from second database:"));
    EXPECT_EQ(dir.read("ALL.DIR"), merged(std::nullopt, std::nullopt).bytes);
}

// The default names: the inputs are the directory with ".DIR", the output MERGED.DIR there.
TEST(Dkmerge, DefaultOutputIsMergedDir) {
    WorkDir dir;
    dir.write("ONE.DIR", build(FIRST).bytes);
    dir.write("TWO.DIR", build(SECOND).bytes);
    UtilityRun run;
    // One Enter for the configuration message, one to accept the offered output name and one for
    // each category prompt.
    EXPECT_EQ(run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR"}, "<Enter><Enter><Enter><Enter>"), 0);
    EXPECT_TRUE(run.said(dir / "MERGED.DIR"));
    EXPECT_EQ(dir.read("MERGED.DIR"), merged(std::nullopt, std::nullopt).bytes);
}

// Two standard inputs of 9000 files each need the extended layout: asked first, and a no
// writes nothing.
TEST(Dkmerge, LargeStandardInputsGiveAnExtendedOutputAfterTheQuestion) {
    // Each input stays below the limit of 16384 files, but their total of 18000 does not.
    Db big{{"BIG"}, {}, {}};
    for (int i = 0; i < 9000; ++i) big.files.push_back({"F", 0, 0});
    Db big_extended = big;
    for (const char* answer : {"N", "Y"}) {
        WorkDir dir;
        dir.write("ONE.DIR", build(big).bytes);
        dir.write("TWO.DIR", build(big).bytes);
        UtilityRun run;
        // A yes needs one more key than a no: both inputs hold a volume BIG, and the report of the
        // duplicate waits for Enter. A no ends the run with status 1 before that.
        EXPECT_EQ(run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "ALL.DIR", "-", "-"},
                      std::string("<Enter>") + answer + (*answer == 'Y' ? "<Enter>" : "")),
                  *answer == 'Y' ? 0 : 1);
        EXPECT_TRUE(
            run.said("Output database size will require Disklore/Extended, is this acceptable:"));
        EXPECT_FALSE(run.keys_left());
        if (*answer == 'N') {
            EXPECT_EQ(dir.files(), (std::vector<std::string>{"ONE.DIR", "TWO.DIR"}));
            continue;
        }
        Db both{{"BIG", "BIG"}, {}, {}};
        // The second input's files move to disk 1, their parent 0 stays the root, and "-" gives
        // all of them an empty category.
        for (int i = 0; i < 18000; ++i) both.files.push_back({"F", i < 9000 ? 0u : 1u, 0, ""});
        EXPECT_EQ(dir.read("ALL.DIR"), build(both, true).bytes);
        EXPECT_TRUE(run.said("Error: duplicate volume name BIG"));
    }
}

// Inputs and the output go through buffers of STREAM_BUFFER_BYTES, not the C library's few
// kilobytes: a merge of 600 KB takes a call for each 64 KiB read or written.
TEST(Dkmerge, ReadsAndWritesInLargeBlocks) {
    Db big{{"BIG"}, {}, {}};
    for (int i = 0; i < 10000; ++i) big.files.push_back({"F", 0, 0, "a category"});
    WorkDir dir;
    const std::string input = build(big).bytes;
    dir.write("ONE.DIR", input);
    dir.write("TWO.DIR", input);
    UtilityRun run;  // its fresh start puts back the real calls: the counting comes after
    testing_support::ReplaceFaults writes;
    testing_support::ReadFaults reads;
    // The 20000 files together need the extended layout, hence the Y, and the volume BIG occurs
    // twice, hence the Enter after it.
    ASSERT_EQ(run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "ALL.DIR", "-", "-"}, "<Enter>Y<Enter>"),
              0);
    const std::size_t output = dir.read("ALL.DIR").size();
    // Makes sure that the counts below belong to a merge that really carried the records of both
    // inputs.
    ASSERT_GT(output, 2 * (input.size() - 100));
    // The most calls allowed for that many bytes. With blocks of 64 KiB, 600000 bytes give 9 full
    // ones and a limit of 11.
    const auto blocks = [](std::size_t bytes) {
        return static_cast<int>(bytes / STREAM_BUFFER_BYTES) + 2;
    };
    // The two calls beyond the full blocks cover the header and disks, which
    // merge_header_and_disks sends out as a block of their own, and the last block, which is
    // seldom full.
    EXPECT_LE(writes.count(testing_support::ReplaceCall::WRITE), blocks(output));
    EXPECT_LE(reads.count(), 2 * blocks(input.size()) + 4);
}

// An extended input whose merge fits the standard layout gives a standard output.
// Every write of the output failing in turn (a full disk, or a short write), the last one at
// the final flush included, is a write error, and nothing is left but the inputs.
TEST(Dkmerge, EveryFailingWriteIsAWriteError) {
    WorkDir dir;
    dir.write("ONE.DIR", build(FIRST).bytes);
    dir.write("TWO.DIR", build(SECOND).bytes);
    test::expect_every_failing_write_is_a_write_error(
        run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "ALL.DIR", "-", "-"}, "<Enter>", "<Enter><Enter>",
        dir, {"ONE.DIR", "TWO.DIR"});
}

// The totals alone choose the output's layout, not that of the inputs. The member flags of F8 and
// G5 must therefore come back from bit 31 to bit 15 for the bytes to match.
TEST(Dkmerge, ExtendedInputsThatFitGiveAStandardOutput) {
    WorkDir dir;
    dir.write("ONE.DIR", build(FIRST, true).bytes);
    dir.write("TWO.DIR", build(SECOND, true).bytes);
    UtilityRun run;
    EXPECT_EQ(run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "ALL.DIR", "SHELF 3", "-"}, "<Enter>"),
              0);
    EXPECT_EQ(dir.read("ALL.DIR"), merged("SHELF 3", "").bytes);
}

TEST(Dkmerge, EachDuplicateVolumeNameIsReportedOnce) {
    WorkDir dir;
    // ABC occurs twice within one input and again in the other, XYZ once in each, so names must be
    // compared both inside an input and across the two.
    dir.write("ONE.DIR", build({{"ABC", "XYZ", "ABC"}, {}, {}}).bytes);
    dir.write("TWO.DIR", build({{"DEF", "ABC", "XYZ"}, {}, {}}).bytes);
    UtilityRun run;
    // The configuration message, then one key for each of the two reports.
    EXPECT_EQ(
        run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "ALL.DIR", "-", "-"}, "<Enter><Enter><Enter>"),
        0);
    EXPECT_FALSE(run.keys_left());
    const std::string said = UtilityRun::flatten(run.output());
    // Counts the places where the text stands, since finding it once would not show that it was
    // reported only once.
    auto count = [&](const std::string& text) {
        int n = 0;
        for (std::size_t at = said.find(text); at != std::string::npos;
             at = said.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Error: duplicate volume name ABC"), 1);
    EXPECT_EQ(count("Error: duplicate volume name XYZ"), 1);
    EXPECT_EQ(count("Error: duplicate volume name DEF"), 0);
}

TEST(Dkmerge, RefusesAnInputAsTheOutput) {
    WorkDir dir;
    const std::string one = build(FIRST).bytes;
    dir.write("ONE.DIR", one);
    dir.write("TWO.DIR", build(SECOND).bytes);
    UtilityRun run;
    // The name differs from the first input's only in case and is still refused. The second Enter
    // answers the refusal; then the offered name is cleared and a new one typed.
    EXPECT_EQ(run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "one.dir", "-", "-"},
                  "<Enter><Enter><Home><Ctrl-End>NEW.DIR<Enter>"),
              0);
    EXPECT_TRUE(run.said("one.dir is an input database; the output needs a name of its own"));
    EXPECT_EQ(dir.read("ONE.DIR"), one);
    EXPECT_TRUE(dir.exists("NEW.DIR"));
}

TEST(Dkmerge, BadInputsEndTheRunWithTheirMessage) {
    // The file now ends inside its last record, so the error comes only after all the other
    // records have been read.
    std::string cut = build(SECOND).bytes;
    cut.resize(cut.size() - 4);
    DatabaseBytes release1;
    release1.header(0, 1, 0, "1.00").subdir(0, "Root");
    const Db outside{{"A"}, {}, {{"F", 0, 3}}};  // its parent names no subdirectory
    const struct {
        std::string second;
        std::string message;
    } cases[] = {
        {cut, "Error reading input file "},
        {build(outside).bytes, "Error reading input file "},
        {"DISKLORF\n5.33\n", " is not a DISKLORE database!"},
        {release1.bytes, " is a release 1 database."},
    };
    for (const auto& c : cases) {
        WorkDir dir;
        // A message that begins with a blank follows the path of the file; the others stand before
        // it.
        const std::string message =
            c.message.front() == ' ' ? dir / "TWO.DIR" + c.message : c.message + dir / "TWO.DIR";
        dir.write("ONE.DIR", build(FIRST).bytes);
        dir.write("TWO.DIR", c.second);
        UtilityRun run;
        // One key for the configuration message and one for the error, after which the run ends.
        EXPECT_EQ(
            run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "ALL.DIR", "-", "-"}, "<Enter><Enter>"),
            1);
        EXPECT_TRUE(run.said(message)) << message;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"ONE.DIR", "TWO.DIR"})) << message;
    }
    WorkDir dir;
    UtilityRun run;
    EXPECT_EQ(run(run_dkmerge, {"*", "NONE.DIR"}, "<Enter><Enter>"), 1);
    EXPECT_TRUE(run.said("Can't open file " + dir / "NONE.DIR"));
}

}  // namespace
}  // namespace utilities

namespace utilities {
namespace {

// Too little memory for the table of names: the merge goes on without the check.
TEST(Dkmerge, WithoutMemoryForTheNamesTheCheckIsSkipped) {
    WorkDir dir;
    dir.write("ONE.DIR", build({{"ABC", "ABC"}, {}, {}}).bytes);
    dir.write("TWO.DIR", build({{"ABC"}, {}, {}}).bytes);
    // A name takes 12 bytes with its NUL, so 30 bytes would hold only two of the three.
    testing_support::ScopedEnv memory("DKLMEMORY", "30");  // three names take 36 bytes
    UtilityRun run;
    // A single key is enough here: neither the warning nor a duplicate report takes another.
    EXPECT_EQ(run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "ALL.DIR", "-", "-"}, "<Enter>"), 0);
    EXPECT_FALSE(run.keys_left());
    EXPECT_TRUE(run.said("Warning, not enough memory to do check for duplicate volume names"));
    EXPECT_FALSE(run.said("duplicate volume name ABC"));
    EXPECT_TRUE(dir.exists("ALL.DIR"));
}

}  // namespace
}  // namespace utilities
