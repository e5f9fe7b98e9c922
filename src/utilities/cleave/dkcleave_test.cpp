#include "utilities/cleave/dkcleave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dbfile/database_codec.h"
#include "testing/database_bytes.h"
#include "testing/replace_faults.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"
#include "utilities/utility_test_support.h"

namespace utilities {
namespace {

using test::UtilityRun;
using test::WorkDir;
using testing_support::DatabaseBytes;

// Keys up to the marking screen when the input is given: the configuration file's message,
// then Enter on the input name and on both output names.
constexpr const char* TO_MARKING = "<Enter><Enter><Enter><Enter>";

uint32_t member(bool extended) {
    return extended ? 0x80000000u : 0x8000u;
}

// Disks D0-D3, each with subdirectories and files; D1 holds an archive and its member, D3
// a file whose comment marker is 'X'.
DatabaseBytes four_disks(bool extended) {
    DatabaseBytes db;
    db.extended = extended;
    db.header(4, 6, 8)
        .disk("D0", 100, 10, 2, 1, 0x2A21, 'N')
        .disk("D1", 100, 20, 3, 1, 0x2A22, 'N')
        .disk("D2", 100, 30, 2, 2, 0x2A23, 'Y')
        .disk("D3", 100, 40, 1, 1, 0x2A24, '?')
        .subdir(0, "Root")
        .subdir(0, "\\A")
        .subdir(1, "\\B")
        .subdir(2, "\\C")
        .subdir(2, "\\D")
        .subdir(3, "\\E")
        .file("F0", "", 1, 1, 1, 0, 0)
        .file("F1", "", 1, 1, 1, 0, 1, "in A")
        .file("F2", "", 1, 1, 1, 1, 2)
        .file("ARC", "ZIP", 1, 1, 1, 1, 0)
        .file("INNER", "TXT", 1, 1, 1, 1 | member(extended), 3, std::nullopt, "kept")
        .file("F5", "", 1, 1, 1, 2, 3)
        .file("F6", "", 1, 1, 1, 2, 4)
        .file("F7", "", 1, 1, 1, 3, 5, "odd marker");
    db.bytes[db.file_starts[7] + (extended ? 29 : 25)] = 'X';  // the comment marker
    return db;
}

std::string only_root(bool extended) {
    DatabaseBytes db;
    db.extended = extended;
    db.header(0, 1, 0).subdir(0, "Root");
    return db.bytes;
}

// Disks 0 and 2 marked: the second output holds them as 0 and 1, the first holds 1 and 3.
TEST(Dkcleave, MarkedDisksGoToTheSecondOutputRenumbered) {
    for (bool extended : {false, true}) {
        WorkDir dir;
        dir.write("CAT.DIR", four_disks(extended).bytes);
        UtilityRun run;
        EXPECT_EQ(
            run(run_dkcleave, {"*", "CAT.DIR"}, std::string(TO_MARKING) + "<Space><Down><Space>W"),
            0);
        EXPECT_FALSE(run.keys_left());
        DatabaseBytes second;
        second.extended = extended;
        second.header(2, 4, 4)
            .disk("D0", 100, 10, 2, 1, 0x2A21, 'N')
            .disk("D2", 100, 30, 2, 2, 0x2A23, 'Y')
            .subdir(0, "Root")
            .subdir(0, "\\A")
            .subdir(1, "\\C")
            .subdir(1, "\\D")
            .file("F0", "", 1, 1, 1, 0, 0)
            .file("F1", "", 1, 1, 1, 0, 1, "in A")
            .file("F5", "", 1, 1, 1, 1, 2)
            .file("F6", "", 1, 1, 1, 1, 3);
        DatabaseBytes first;
        first.extended = extended;
        first.header(2, 3, 4)
            .disk("D1", 100, 20, 3, 1, 0x2A22, 'N')
            .disk("D3", 100, 40, 1, 1, 0x2A24, '?')
            .subdir(0, "Root")
            .subdir(0, "\\B")
            .subdir(1, "\\E")
            .file("F2", "", 1, 1, 1, 0, 1)
            .file("ARC", "ZIP", 1, 1, 1, 0, 0)
            .file("INNER", "TXT", 1, 1, 1, 0 | member(extended), 1, std::nullopt, "kept")
            .file("F7", "", 1, 1, 1, 1, 2, "odd marker");  // written back with 'C'
        EXPECT_EQ(dir.read("1ST_HALF.DIR"), first.bytes) << extended;
        EXPECT_EQ(dir.read("2ND_HALF.DIR"), second.bytes) << extended;
        EXPECT_TRUE(run.said("4 disks, 6 subdirectories, 8 files"));
        EXPECT_TRUE(run.said("** Done **"));
    }
}

// Nothing marked: the first output is the input (its marker mended), the second has only
// the root entry.
TEST(Dkcleave, NoDiskMarkedPutsEverythingInTheFirstOutput) {
    WorkDir dir;
    DatabaseBytes in = four_disks(false);
    dir.write("CAT.DIR", in.bytes);
    UtilityRun run;
    EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR", "ALL", "NONE"}, std::string(TO_MARKING) + "w"), 0);
    std::string want = in.bytes;
    want[in.file_starts[7] + 25] = 'C';
    EXPECT_EQ(dir.read("ALL.DIR"), want);
    EXPECT_EQ(dir.read("NONE.DIR"), only_root(false));
}

// Every call that puts the outputs in place fails in turn, with and without older files
// under their names: both names hold the new halves, or both hold what they held before
// and the message says so; nothing else is left in the directory.
TEST(Dkcleave, TheTwoOutputsAreReplacedTogetherOrNeither) {
    using testing_support::ReplaceCall;
    const std::string input = four_disks(false).bytes;
    const std::string marked = "<Space><Down><Space>W   ";  // and keys for the messages
    int runs = 0;
    std::string figures;
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older outputs" : "no outputs yet");
        const std::string keys =
            (older ? std::string("<Enter><Enter><Enter>Y<Enter>Y") : TO_MARKING) + marked;
        const auto run_with = [&](ReplaceCall call, int nth, std::vector<std::string>& files,
                                  std::string(&halves)[2]) {
            WorkDir dir;
            dir.write("CAT.DIR", input);
            if (older) {
                dir.write("1ST_HALF.DIR", "older first");
                dir.write("2ND_HALF.DIR", "older second");
            }
            UtilityRun run;  // its fresh start puts back the real calls: the faults come after
            testing_support::ReplaceFaults faults;
            faults.fail(call, nth, EIO);
            const int status = run(run_dkcleave, {"*", "CAT.DIR"}, keys);
            files = dir.files();
            halves[0] = dir.read("1ST_HALF.DIR");
            halves[1] = dir.read("2ND_HALF.DIR");
            // A failing write is found before the commit; the commit's failures say what the
            // names hold.
            if (status != 0 && !run.said("Error writing output file")) {
                EXPECT_TRUE(run.said("Error closing output file " + (dir / "1ST_HALF.DIR") +
                                     " and " + (dir / "2ND_HALF.DIR") + " are as they were"))
                    << run.output();
            }
            return std::make_pair(status, faults.count(call));
        };
        std::vector<std::string> files;
        std::string good[2];
        for (const ReplaceCall call : testing_support::ALL_REPLACE_CALLS) {
            SCOPED_TRACE(testing_support::replace_call_name(call));
            const int calls = run_with(call, 0, files, good).second;
            figures += std::string(figures.empty() ? "" : ", ") +
                       testing_support::replace_call_name(call) + " " + std::to_string(calls);
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(nth);
                std::string halves[2];
                const int status = run_with(call, nth, files, halves).first;
                ++runs;
                // Only the removal of the first's second name may fail without harm: both
                // halves are in place, and that name is left.
                const bool harmless = call == ReplaceCall::UNLINK;
                EXPECT_EQ(status, harmless ? 0 : 1);
                if (status == 0) {
                    EXPECT_EQ(halves[0], good[0]);
                    EXPECT_EQ(halves[1], good[1]);
                } else {
                    EXPECT_EQ(halves[0], older ? "older first" : "");
                    EXPECT_EQ(halves[1], older ? "older second" : "");
                    const std::vector<std::string> as_before =
                        older ? std::vector<std::string>{"1ST_HALF.DIR", "2ND_HALF.DIR", "CAT.DIR"}
                              : std::vector<std::string>{"CAT.DIR"};
                    EXPECT_EQ(files, as_before);
                }
            }
        }
    }
    std::printf("dkcleave: %d runs, each with one call failing (calls of a good run: %s)\n", runs,
                figures.c_str());
    EXPECT_GT(runs, 10);
}

// A: nothing is written, and the message says so.
TEST(Dkcleave, AbortLeavesNoFiles) {
    WorkDir dir;
    dir.write("CAT.DIR", four_disks(false).bytes);
    dir.write("2ND_HALF.DIR", "an older file");
    UtilityRun run;
    EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR"}, "<Enter><Enter><Enter><Enter>Y<Space>a<Enter>"),
              1);
    EXPECT_FALSE(run.keys_left());
    EXPECT_TRUE(run.said("Aborting, nothing has been written"));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"2ND_HALF.DIR", "CAT.DIR"}));
    EXPECT_EQ(dir.read("2ND_HALF.DIR"), "an older file");
}

TEST(Dkcleave, OutputsNamedLikeTheInputOrAlikeAreRefused) {
    WorkDir dir;
    const std::string in = four_disks(false).bytes;
    dir.write("CAT.DIR", in);
    UtilityRun run;
    const std::string clear = "<Home><Ctrl-End>";
    EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR", "CAT.DIR"},
                  "<Enter><Enter><Enter><Enter>" + clear + "ONE.DIR<Enter>" + clear +
                      "one.dir<Enter><Enter>" + clear + "TWO.DIR<Enter>W"),
              0);
    EXPECT_FALSE(run.keys_left());
    EXPECT_TRUE(run.said("is the input database;"));
    EXPECT_TRUE(
        run.said("ONE.DIR is already the first output; the second needs a name of its own"));
    EXPECT_EQ(dir.read("CAT.DIR"), in);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"CAT.DIR", "ONE.DIR", "TWO.DIR"}));
}

TEST(Dkcleave, AFifthArgumentIsReportedAndIgnored) {
    WorkDir dir;
    dir.write("CAT.DIR", four_disks(false).bytes);
    UtilityRun run;
    EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR", "A", "B", "EXTRA"}, std::string(TO_MARKING) + "W"),
              0);
    EXPECT_TRUE(run.said("Extra command line parameter(s) starting with EXTRA ignored"));
    EXPECT_TRUE(dir.exists("A.DIR"));
    EXPECT_TRUE(dir.exists("B.DIR"));
}

// Records whose numbers do not fit their file stop the run before anything is put in place.
TEST(Dkcleave, DamagedRecordNumbersStopTheRun) {
    auto base = [] {
        DatabaseBytes db;
        db.header(2, 3, 2)
            .disk("A", 0, 0, 1, 1, 0, 'N')
            .disk("B", 0, 0, 1, 1, 0, 'N')
            .subdir(0, "Root")
            .subdir(0, "\\X")
            .subdir(1, "\\Y");
        return db;
    };
    DatabaseBytes other_disks_subdir = base();
    other_disks_subdir.file("F", "", 0, 0, 0, 0, 2).file("G", "", 0, 0, 0, 1, 0);
    DatabaseBytes archive_elsewhere = base();
    archive_elsewhere.file("F", "", 0, 0, 0, 0, 0).file("G", "", 0, 0, 0, 1 | 0x8000, 0);
    DatabaseBytes disks_out_of_order = base();
    disks_out_of_order.file("F", "", 0, 0, 0, 1, 0).file("G", "", 0, 0, 0, 0, 0);
    DatabaseBytes disk_outside = base();
    disk_outside.file("F", "", 0, 0, 0, 0, 0).file("G", "", 0, 0, 0, 2, 0);
    for (const DatabaseBytes* db :
         {&other_disks_subdir, &archive_elsewhere, &disks_out_of_order, &disk_outside}) {
        WorkDir dir;
        dir.write("CAT.DIR", db->bytes);
        UtilityRun run;
        EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR"}, std::string(TO_MARKING) + "<Space>W<Enter>"),
                  1);
        EXPECT_TRUE(run.said("Error reading input file"));
        EXPECT_EQ(dir.files(), std::vector<std::string>{"CAT.DIR"});
    }
}

TEST(Dkcleave, InputsThatAreNoDatabaseEndTheRun) {
    DatabaseBytes release1;
    release1.header(0, 1, 0, "1.00").subdir(0, "Root");
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"DISKLORX\n5.33\n", "Not a DISKLORE database!"},
        {release1.bytes, "DISKLORE version 2.0 or later to convert it to a form which this"},
        {"DISKLORE\n5.33\n\x01", "Error reading input file"},
    };
    for (const auto& c : cases) {
        WorkDir dir;
        dir.write("CAT.DIR", c.bytes);
        UtilityRun run;
        EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR"}, "<Enter><Enter><Enter>"), 1);
        EXPECT_TRUE(run.said(c.message)) << c.message;
    }
    WorkDir dir;
    UtilityRun run;
    EXPECT_EQ(run(run_dkcleave, {"*", "NONE.DIR"}, "<Enter><Enter><Enter>"), 1);
    EXPECT_TRUE(run.said("Can't open file"));
}

// The volumes of a database file, in order.
std::vector<std::string> volumes(const std::string& path) {
    std::vector<std::string> names;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return names;
    dbfile::Header h;
    if (dbfile::read_header(f, h) == 0) {
        dbfile::DiskEntry d;
        for (uint32_t i = 0; i < h.disks && dbfile::read_disk(f, h.variant, d) == 0; ++i) {
            std::string v(d.volume, 11);
            v.erase(v.find_last_not_of(' ') + 1);
            names.push_back(v);
        }
    }
    std::fclose(f);
    return names;
}

// A database of `n` disks named by `name(i)`, in that order, with no files.
std::string disks_named(int n, std::string (*name)(int), uint32_t (*free)(int) = nullptr,
                        uint16_t (*date)(int) = nullptr) {
    DatabaseBytes db;
    db.header(n, 1, 0);
    for (int i = 0; i < n; ++i)
        db.disk(name(i), 0, free ? free(i) : 0, 0, 0, date ? date(i) : 0, 'N');
    db.subdir(0, "Root");
    return db.bytes;
}

// On 80 x 25 a page holds 6 columns of 24 names; the keys move as the bottom line says.
TEST(DkcleaveMarking, MovesAcrossColumnsAndPages) {
    const struct {
        const char* keys;
        std::vector<std::string> marked;
    } cases[] = {
        {"<Down><Down><Space>", {"V002"}},
        {"<Up><Space>", {"V023"}},  // wraps to the column's last name
        {"<Right><Space>", {"V024"}},
        {"<Left><Space>", {"V120"}},  // wraps to the last column
        {"<Ctrl-Right><Down><Space>", {"V121"}},
        {"<End><Space><Space>", {"V023", "V024"}},       // Space goes on to the next column
        {"<Ctrl-End><Space><Space>", {"V000", "V143"}},  // and from the last name to the first
        {"<Right><Right><Home><Space>", {"V000"}},
        {"<PgDn><Space>", {"V144"}},
        {"<PgDn><PgDn><Space>", {"V149"}},  // no next page: the last name
        {"<PgDn><Down><Ctrl-Left><PgUp><Space>", {"V000"}},
        {"<PgUp><Space>", {"V000"}},
        {"<Down><Ctrl-Right><Right><Space>", {"V001"}},  // wraps to the first column
        {"<PgDn><Right><Space>", {"V144"}},              // page 2 has one column
        {"xq<F1><Space>", {"V000"}},                     // other keys are ignored
    };
    for (const auto& c : cases) {
        WorkDir dir;
        dir.write("CAT.DIR", disks_named(
                                 150, +[](int i) {
                                     char v[12];
                                     std::snprintf(v, sizeof v, "V%03d", i);
                                     return std::string(v);
                                 }));
        UtilityRun run;
        EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR"}, std::string(TO_MARKING) + c.keys + "W"), 0)
            << c.keys;
        EXPECT_EQ(volumes(dir / "2ND_HALF.DIR"), c.marked) << c.keys;
        EXPECT_TRUE(run.said(
            "space - toggle mark, arrows or PgUp/PgDn - move, S - sort, W - write, A - abort"));
    }
}

// The screen itself: names in 13-character columns, a marked one in the highlight role.
TEST(DkcleaveMarking, ShowsNamesInColumnsAndMarksHighlighted) {
    WorkDir dir;
    dir.write("CAT.DIR", disks_named(
                             30, +[](int i) { return "DISK" + std::to_string(29 - i); }));
    UtilityRun run;
    // Sorted by name: DISK0, DISK1, DISK10 ... DISK19, DISK2, DISK20 ... DISK29, DISK3 down
    // the first column; DISK4 to DISK9 in the second.
    EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR"}, std::string(TO_MARKING) + "<Space>W"), 0);
    EXPECT_TRUE(run.said("DISK0 DISK4"));  // row 0
    EXPECT_EQ(volumes(dir / "2ND_HALF.DIR"), std::vector<std::string>{"DISK0"});
}

// S asks for the sort option until it is 0 to 3, then lists from the first page again.
TEST(DkcleaveMarking, SortOptions) {
    // Names X12 N11 X10 ... X0; free space (7i mod 5) 0 2 4 1 3 ...; dates (i mod 3) 0 1 2 ...
    const struct {
        const char* keys;
        const char* first;
    } cases[] = {
        {"S1<Enter>", "N5"},          // the most free (4: X10 N5 X0), ties by name
        {"S9<Enter>2<Enter>", "N1"},  // latest date first (2), ties by name
        {"S3<Enter>", "X0"},          // the smallest number in the name
        {"S<Enter>", "N1"},           // Enter gives 0: by name
    };
    for (const auto& c : cases) {
        WorkDir dir;
        dir.write(
            "CAT.DIR",
            disks_named(
                13, +[](int i) { return std::string(i % 2 ? "N" : "X") + std::to_string(12 - i); },
                +[](int i) { return static_cast<uint32_t>((i * 7) % 5); },
                +[](int i) { return static_cast<uint16_t>(i % 3); }));
        UtilityRun run;
        EXPECT_EQ(
            run(run_dkcleave, {"*", "CAT.DIR"}, std::string(TO_MARKING) + c.keys + "<Space>W"), 0);
        EXPECT_EQ(volumes(dir / "2ND_HALF.DIR"), std::vector<std::string>{c.first}) << c.keys;
        EXPECT_TRUE(run.said("3 = numeric volume name: 0"));
    }
}

}  // namespace
}  // namespace utilities

namespace utilities {
namespace {

TEST(Dkcleave, WithoutMemoryForTheDiskTableTheRunEnds) {
    WorkDir dir;
    dir.write("CAT.DIR", four_disks(false).bytes);
    testing_support::ScopedEnv memory("DKLMEMORY", "100");
    UtilityRun run;
    EXPECT_EQ(run(run_dkcleave, {"*", "CAT.DIR"}, "<Enter><Enter><Enter>"), 1);
    EXPECT_TRUE(run.said("Not enough memory"));
    EXPECT_EQ(dir.files(), std::vector<std::string>{"CAT.DIR"});
}

}  // namespace
}  // namespace utilities
