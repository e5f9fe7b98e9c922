#include "select/view_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "catalog/catalog.h"
#include "catalog/catalog_test_support.h"
#include "config/settings.h"
#include "console/screen.h"
#include "testing/fat_images.h"
#include "testing/read_faults.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace selection {
namespace {

using catalog::catalog;
using config::settings;
using testing_support::cells_text;
using testing_support::FatImage;
using testing_support::screen_row;

constexpr int STATUS_ROW = 24;
constexpr const char* MORE = "HOME for top-of-file, F10 to return, any other to continue";
constexpr const char* AT_END = "At end-of-file, HOME for top-of-file or F10 to return";

// A floppy labelled ALPHA in drive A: and a catalog disk of that name with \DOCS; each test
// puts its files on both.
class ViewFile : public ::testing::Test {
  protected:
    ViewFile() : image(scratch.path, "alpha.img", 1440, "ALPHA"), map("A=" + image.path()) {
        catalog = catalog::Catalog{};
        catalog.disks.resize(1);
        catalog::set_volume(catalog.disks[0], "ALPHA");
        catalog.nv = 1;
        catalog.subdirs = {{0, "Root"}, {0, "\\DOCS"}};
        catalog.ns = 2;
        image.mkdir("DOCS");
    }
    ~ViewFile() override { catalog = catalog::Catalog{}; }

    // A catalog record for NAME.EXT in \DOCS (parent 1) or the root (0).
    static catalog::FileNumber record(const char* name, const char* ext, uint32_t parent,
                                      catalog::test_support::DiskOf disk = 0) {
        catalog::test_support::append_file(name, ext, disk, parent);
        return catalog.nf - 1;
    }
    void view(uint16_t file, const char* keys) {
        console.term.keys(keys);
        view_file(file);
        EXPECT_FALSE(console.term.input_left()) << keys;
    }
    static std::string window_row(int i) { return screen_row(14 + i); }

    testing_support::ScriptedConsole console;
    testing_support::ScratchDir scratch;
    FatImage image;
    testing_support::DriveMap map;
};

TEST_F(ViewFile, ShowsATextWithTabsThenTheEndOfFile) {
    image.put("DOCS/TABS.TXT", "one\ttwo\t\t\tthree\r\n\t\tindented\r\n\r\nlast");
    const uint16_t file = record("TABS", "TXT", 1);
    // At the end of the file only F10 and Home count: the x is not taken as "next window".
    view(file, "x<F10>");
    EXPECT_EQ(window_row(0), "one two  three");
    EXPECT_EQ(window_row(1), "indented");
    EXPECT_EQ(window_row(2), "");
    EXPECT_EQ(window_row(3), "last");
    for (int i = 4; i < 9; ++i) EXPECT_EQ(window_row(i), "") << i;
    EXPECT_EQ(cells_text(10, STATUS_ROW, 53), AT_END);
}

TEST_F(ViewFile, PagesByWindowsAndHomeStartsAgain) {
    std::string text;
    for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\r\n";
    image.put("README.TXT", text);
    const uint16_t file = record("README", "TXT", 0);  // the root: A:README.TXT

    view(file, "<F10>");
    EXPECT_EQ(window_row(0), "line 1");
    EXPECT_EQ(window_row(8), "line 9");  // 25 rows: nine lines a window
    EXPECT_EQ(screen_row(23), "");
    EXPECT_EQ(cells_text(10, STATUS_ROW, 58), MORE);

    view(file, "<Space><Space><F10>");
    EXPECT_EQ(window_row(0), "line 19");
    EXPECT_EQ(window_row(1), "line 20");
    EXPECT_EQ(window_row(2), "");
    EXPECT_EQ(cells_text(10, STATUS_ROW, 53), AT_END);

    view(file, "<Space><Space><Home><F10>");
    EXPECT_EQ(window_row(0), "line 1");
    EXPECT_EQ(cells_text(10, STATUS_ROW, 58), MORE);
}

TEST_F(ViewFile, WindowFollowsTheScreenHeight) {
    console.term.term_size = {80, 24};
    ::console::screen.screen_height = 24;
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "L" + std::to_string(i) + "\n";
    image.put("README.TXT", text);
    view(record("README", "TXT", 0), "<F10>");
    EXPECT_EQ(window_row(7), "L8");
    EXPECT_EQ(screen_row(22), "");  // eight lines, rows 14 to 21
    EXPECT_EQ(cells_text(10, 23, 58), MORE);
}

TEST_F(ViewFile, LongLinesComeIn79CharacterPieces) {
    const std::string line = std::string(79, 'a') + std::string(79, 'b') + "ccc";
    image.put("LONG.TXT", line + "\r\nnext\r\n");
    view(record("LONG", "TXT", 0), "<F10>");
    EXPECT_EQ(window_row(0), std::string(79, 'a'));
    EXPECT_EQ(window_row(1), std::string(79, 'b'));
    EXPECT_EQ(window_row(2), "ccc");
    EXPECT_EQ(window_row(3), "next");
}

// Every byte value, as a binary file: what reaches the window is glyphs only.
TEST_F(ViewFile, BinaryBytesShowAsGlyphsNeverAsControls) {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    image.put("DATA.BIN", bytes);
    view(record("DATA", "BIN", 0), "<Space><Space><Space><Space><F10>");
    for (int row = 14; row < 23; ++row)
        for (int col = 0; col < 80; ++col) {
            const uint8_t c = testing_support::char_at(col, row);
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << col << "," << row << ": " << int(c);
        }
    EXPECT_EQ(cells_text(10, STATUS_ROW, 53), AT_END);
}

TEST_F(ViewFile, HighBitIsStrippedWhenSet) {
    // 0xC9 0xCD 0xBB are box drawing, shown as blanks; stripped they are "IM;". 0x82 is a
    // letter, stripped a control byte.
    image.put("HIGH.TXT", "A\xC9\xCD\xBB" "B \x82t\r\n");
    const uint16_t file = record("HIGH", "TXT", 0);
    view(file, "<F10>");
    EXPECT_EQ(cells_text(0, 14, 7), "A  B \x82t");
    settings.strip_high_bit = 1;
    view(file, "<F10>");
    EXPECT_EQ(window_row(0), "AIM;B  t");
    settings.strip_high_bit = 0;
}

struct RefusalCase {
    const char* label;  // of the disk in the drive, "" for none
    bool member;
    uint16_t parent;
    const char* message;  // on the last row, "" when the file is shown
};

TEST_F(ViewFile, RefusesMembersWrongDisksAndMissingFiles) {
    const RefusalCase cases[] = {
        {"ALPHA", true, 0, "Sorry, viewing member of archive members not implemented - hit any key"},
        {"BETA", false, 1, "Wrong disk, label is BETA        - hit any key"},
        {"", false, 1, ""},  // a disk without a label is taken
        {"ALPHA", false, 0, "File A:HERE.TXT not found - hit any key"},
    };
    int n = 0;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.message);
        FatImage disk(scratch.path, "disk" + std::to_string(++n) + ".img", 1440, c.label);
        disk.mkdir("DOCS");
        disk.put("DOCS/HERE.TXT", "here\r\n");
        testing_support::DriveMap drive("A=" + disk.path());
        catalog.nf = 0;
        const uint16_t archive = record("PACK", "ZIP", 1);
        const uint16_t file =
            c.member ? record("HERE", "TXT", archive, catalog::test_support::member_on(0))
                     : record("HERE", "TXT", c.parent);
        view(file, *c.message ? "x" : "<F10>");
        if (*c.message) {
            EXPECT_EQ(screen_row(STATUS_ROW), c.message);
        } else {
            EXPECT_EQ(window_row(0), "here");
        }
    }
}

// A queue in drive A: is looked at in its current image; a host directory has no label, so any
// disk's file is looked for there.
TEST_F(ViewFile, QueuesAndHostDirectoriesAsTheFirstDrive) {
    FatImage second(scratch.path, "beta.img", 1440, "BETA");
    second.put("NOTE.TXT", "on beta\r\n");
    image.put("NOTE.TXT", "on alpha\r\n");
    catalog.disks.resize(2);
    catalog::set_volume(catalog.disks[1], "BETA");
    catalog.nv = 2;
    const uint16_t on_alpha = record("NOTE", "TXT", 0, 0);
    const uint16_t on_beta = record("NOTE", "TXT", 0, 1);
    {
        testing_support::DriveMap queue("A=" + scratch.path + "/*.img");  // alpha.img first
        view(on_alpha, "<F10>");
        EXPECT_EQ(window_row(0), "on alpha");
        view(on_beta, "x");
        EXPECT_EQ(screen_row(STATUS_ROW), "Wrong disk, label is ALPHA       - hit any key");
    }
    const std::string host = scratch.path + "/host";
    testing_support::run_command("mkdir '" + host + "' && printf 'from the host\\r\\n' > '" +
                                 host + "/note.txt'");
    testing_support::DriveMap directory("A=" + host);
    view(on_beta, "<F10>");
    EXPECT_EQ(window_row(0), "from the host");
}

// The Nth read of a viewed file fails, for every read of a good view in turn, as an error, a
// short read and a read of zeros: the viewer shows only text of the file (the line an error
// cuts as far as it was read), and when an error or a short read costs lines it says so
// before the end of the file.
TEST_F(ViewFile, EveryFailedReadIsReportedAndShowsNothingOfIt) {
    using testing_support::ReadFault;
    const std::string host = scratch.path + "/host";
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + std::string(64, '.') + "\r\n";
    testing_support::run_command("mkdir '" + host + "'");
    std::ofstream(host + "/long.txt", std::ios::binary) << text;
    testing_support::DriveMap directory("A=" + host);
    const uint16_t file = record("LONG", "TXT", 0, 0);
    // Every line the viewer showed, paging to the end of the file.
    const auto view_with = [&](ReadFault fault, int nth, int& reads, bool& told) {
        testing_support::ReadFaults faults;
        faults.only(host + "/long.txt");
        faults.fail(nth, fault);
        std::set<std::string> shown;
        told = false;
        console.term.on_wait = [&] {
            for (int i = 0; i < 9; ++i)
                if (!window_row(i).empty()) shown.insert(window_row(i));
            const std::string status = screen_row(STATUS_ROW);
            told = told || status == "Read fault error reading disk - hit any key";
            if (!console.term.input_left())
                console.term.keys(status.find("At end-of-file") != std::string::npos ? "<F10>"
                                                                                     : " ");
        };
        view_file(file);
        console.term.on_wait = nullptr;
        reads = faults.count();
        return shown;
    };
    int good_reads = 0;
    bool told = false;
    const std::set<std::string> good = view_with(ReadFault::ERROR, 0, good_reads, told);
    ASSERT_EQ(good.size(), 400u);
    EXPECT_FALSE(told);
    int runs = 0, reported = 0;
    testing_support::for_each_read_fault(good_reads, [&](ReadFault fault, int nth) {
        int reads = 0;
        const std::set<std::string> shown = view_with(fault, nth, reads, told);
        ++runs;
        reported += told;
        // The line the failure cut shows what was read of it; zeros are blanks, with the
        // line's rest after them.
        for (const std::string& line : shown) {
            if (fault == ReadFault::ZEROS) {
                EXPECT_NE(text.find(line), std::string::npos) << line;
                continue;
            }
            EXPECT_TRUE(std::any_of(good.begin(), good.end(), [&](const std::string& g) {
                return g.compare(0, line.size(), line) == 0;
            })) << line;
        }
        if (fault != ReadFault::ZEROS && shown != good) {
            EXPECT_TRUE(told);
        }
    });
    std::printf("viewer: %d reads in a good view; %d runs with one failed read: %d reported\n",
                good_reads, runs, reported);
}

}  // namespace
}  // namespace selection
