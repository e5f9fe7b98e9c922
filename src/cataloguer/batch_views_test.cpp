// --ls, --tree and --du of the built program on the shipped demo floppies, as a user runs
// them after indexing the images.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cataloguer/batch_test_support.h"
#include "testing/fat_images.h"

namespace cataloguer {
namespace {

namespace fs = std::filesystem;

using test_support::Outcome;

// The constructor indexes the demo images into a scratch directory. GoogleTest builds a new
// fixture for each TEST_F, so every test starts from its own freshly written catalogue and may
// leave files there.
class DemoCatalogue : public ::testing::Test {
  protected:
    DemoCatalogue() {
        // Built from this source file's own path. run_disklore changes directory before the shell
        // expands the argument, so the path has to be absolute to reach the images.
        const fs::path demo = fs::path(__FILE__).parent_path() / "../../tests/fixtures/demo";
        // The quotes end before /disk*.img: the directory may contain spaces, while the shell
        // still expands the wildcard.
        const Outcome o = run("--index '" + demo.string() + "'/disk*.img");
        EXPECT_EQ(o.status, 0) << o.err;
    }

    // Each run overwrites out.txt and err.txt in the scratch directory, but their text is already
    // held in the returned Outcome, so earlier results stay usable.
    Outcome run(const std::string& args) const {
        return test_support::run_disklore(dir_.path, args);
    }

    testing_support::ScratchDir dir_;
};

// The arguments also cover how names are matched: "utilities" finds UTILITIES, and 'P*:/scans'
// finds PICTURES:\SCANS through a wildcard and a forward slash. In --du a directory's line
// includes what lies below it, so GAMES shows 22 bytes with the 11 of SAVES among them, and the
// total is 22, not the sum of the lines.
TEST_F(DemoCatalogue, ListAndTreeShowTheDisksAsIndexed) {
    const struct {
        const char* args;
        const char* out;
    } cases[] = {
        {"--ls",
         "DISK3:             <DIR>\n"
         "PICTURES:          <DIR>\n"
         "UTILITIES:         <DIR>\n"},
        {"--ls utilities",
         "UTILITIES:\\\n"
         "DOCS               <DIR>\n"
         "README   TXT          51   9/ 4/94  10:30\n"
         "TOOLS    ZIP         246   9/ 1/94  12:00\n"
         "  HELLO    BAT        12   5/17/93  18:20\n"
         "  CHAPTERS TXT        22  12/22/26   1:10\n"},
        {"--ls 'DISK3:\\GAMES\\SAVES' 'P*:/scans'",
         "DISK3:\\GAMES\\SAVES\n"
         "TWO      TXT          11   3/ 1/92   0:00\n"
         "\n"
         "PICTURES:\\SCANS\n"
         "PHOTO    JPG        5931   7/14/94  14:00  [100x75x24 bits]\n"
         "SCAN     PCX         308   7/14/94  14:00  [40x30x16777216]\n"},
        {"--tree UTILITIES 'DISK3:\\GAMES'",
         "UTILITIES:\\\n"
         "|-- DOCS\\\n"
         "|   `-- MANUAL.TXT\n"
         "|-- README.TXT\n"
         "`-- TOOLS.ZIP\n"
         "    |-- HELLO.BAT\n"
         "    `-- CHAPTERS.TXT\n"
         "\n"
         "1 subdirectories, 3 files, 2 archive members\n"
         "\n"
         "DISK3:\\GAMES\n"
         "|-- SAVES\\\n"
         "|   `-- TWO.TXT\n"
         "`-- ONE.TXT\n"
         "\n"
         "1 subdirectories, 2 files, 0 archive members\n"},
        {"--du DISK3",
         "11\t1\tDISK3:\\GAMES\\SAVES\n"
         "22\t2\tDISK3:\\GAMES\n"
         "22\t2\tDISK3:\\\n"
         "22\t2\ttotal\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 0) << c.args << ": " << o.err;
        EXPECT_EQ(o.out, c.out) << c.args;
        EXPECT_EQ(o.err, "") << c.args;
    }
    // Both names are reported in one run, so a failed argument doesn't stop the next one from
    // being looked up.
    const Outcome missing = run("--tree 'NO DISK' 'UTILITIES:\\NONE'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "disklore: NO DISK: no such volume\ndisklore: UTILITIES:\\NONE: not found\n");
}

// The totals of --du against the sizes the export records give: every file that is neither a
// ".ID" entry nor an archive member, per disk and in all.
TEST_F(DemoCatalogue, UsageTotalsEqualTheSumOfTheExportRecords) {
    const Outcome exported = run("--export");
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::map<std::string, uint64_t> bytes;
    std::map<std::string, int> files;
    std::istringstream lines(exported.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> field;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, ',');) field.push_back(f);
        // Field 11 is read below. getline yields no field after a trailing comma, so a short
        // record has to stop the test here.
        ASSERT_GE(field.size(), 12u) << line;
        if (field[1] == ".ID" || !field[11].empty()) continue;
        // Drops the opening quote, the padding and the closing quote. In "DISK3   " the last
        // character that is neither blank nor quote is at index 5, and five characters from index
        // 1 give DISK3.
        std::string disk = field[9].substr(1, field[9].find_last_not_of(" \""));
        bytes[disk] += std::stoull(field[2]);
        ++files[disk];
        bytes["total"] += std::stoull(field[2]);
        ++files["total"];
    }
    const Outcome du = run("--du");
    ASSERT_EQ(du.status, 0) << du.err;
    std::string expected;
    for (const char* disk : {"DISK3", "PICTURES", "UTILITIES"})
        expected += std::to_string(bytes[disk]) + "\t" + std::to_string(files[disk]) + "\t" + disk +
                    ":\\\n";
    expected +=
        std::to_string(bytes["total"]) + "\t" + std::to_string(files["total"]) + "\ttotal\n";
    EXPECT_EQ(du.out, expected);
    // A fixed count catches a file missing from both the export and --du, which comparing the two
    // would not show.
    EXPECT_EQ(files["total"], 9);
}

// The page goes where it is told only once complete; usage and write errors give their
// statuses, and nothing but messages reaches standard error in a pipe (no progress line).
TEST_F(DemoCatalogue, HtmlPageIsWrittenWholeOrReported) {
    const Outcome o = run("--html page.html");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    const std::string page = test_support::program_output(dir_.path + "/page.html");
    EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
    EXPECT_NE(page.find("<title>Catalogue DISKLORE.DIR</title>"), std::string::npos);
    // The last 8 characters are the closing tag and its newline. A page shorter than that makes
    // substr throw, which also fails the test.
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");

    // Status 2 stands for wrong usage, here no file name or two of them; a page that cannot be
    // written gives 1.
    EXPECT_EQ(run("--html").status, 2);
    EXPECT_EQ(run("--html a.html b.html").status, 2);
    const Outcome nowhere = run("--html no/such/dir/page.html");
    EXPECT_EQ(nowhere.status, 1);
    // Only the start of the message is compared; the reason inside the parentheses is left open.
    EXPECT_EQ(nowhere.err.find("disklore: no/such/dir/page.html: cannot be written ("), 0u)
        << nowhere.err;
    fs::create_directory(dir_.path + "/adir");
    EXPECT_EQ(run("--html adir").err, "disklore: adir: cannot be written (not a file)\n");
}

}  // namespace
}  // namespace cataloguer
