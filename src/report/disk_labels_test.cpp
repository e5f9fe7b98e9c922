/*
 * Runs the label command from start to finish: scripted keys go in, and the file or the screen
 * that comes out is compared with the expected text. The fixture sets up four disks and a plain
 * printer definition, and the tests then alter single fields of printer_definition. Keys are
 * queued before print_labels() is called, because the command reads them as its questions come. A
 * check that no key is left over shows that it asked as many questions as the script answers.
 */
#include "report/disk_labels.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "report/printing_test_support.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace report {
namespace {

using config::settings;
using test_support::dos_date;
using testing_support::screen_row;

// Four disks of one or two files each; DISK2 has a comment on its own ".ID" entry and a
// subdirectory.
class Labels : public test_support::PrintingTest {
  protected:
    // SMALL goes in before BIG, so the largest-first order on the label can't come from the order
    // of entry. The counts given here are the ones a label prints. DISK4's entry has no comment,
    // so its label shows the two head lines alone.
    Labels() {
        const uint16_t d1 = add_counted_disk("DISK1", 362496, 1024, 2, 0, dos_date(1994, 3, 5));
        const uint16_t d2 = add_counted_disk("DISK2", 1457664, 500000, 1, 1, dos_date(1995, 12, 31));
        const uint16_t d3 = add_counted_disk("DISK3", 730112, 0, 1, 0, dos_date(1996, 1, 2));
        const uint16_t d4 = add_counted_disk("DISK4", 1213952, 1213952, 0, 0, dos_date(1996, 1, 3));
        add_file("SMALL", "TXT", d1, 0, 12, dos_date(1994, 1, 1));
        add_file("BIG", "EXE", d1, 0, 123456, dos_date(1993, 6, 7));
        add_file("", "ID", d2).comment = "Letters to the bank";
        const uint16_t docs = add_subdir(d2, "\\DOCS");
        add_file("NOTE", "DOC", d2, docs, 2048, dos_date(1995, 12, 30));
        add_file("GAME", "COM", d3, 0, 999, dos_date(1990, 2, 3));
        add_file("", "ID", d4);
        PrinterDefinition& def = plain_definition();
        def.label_columns = 3;
        def.label_width = 32;
        def.label_separation = 2;
        def.label_printable_length = 6;
        def.label_length = 8;
    }
    // All disks, to LABELS.TXT, no alignment record.
    std::string print_all() {
        // Enter alone takes all disks, where other tests type 1, Enter and a name. D and the file
        // name choose the destination, and the last N declines the alignment record.
        console_.term.keys("<Enter>Dlabels.txt<Enter>YN");
        print_labels();
        EXPECT_FALSE(console_.term.input_left());
        return file("LABELS.TXT");
    }
};

// The six printable lines are two of head, one blank and three for the rest. DISK2 fills those
// three with its comment, a blank and NOTE.DOC, which is listed although it lies in a
// subdirectory. DISK1 needs only two, so on the sixth line DISK2's text stands alone behind 34
// blanks. DISK4 is alone in its row and still takes all 8 lines.
TEST_F(Labels, ThreeColumnsAndFourDisksMakeTwoRows) {
    // Each label starts 34 columns after the one before; a row is 6 lines, then 2 of gap.
    EXPECT_EQ(print_all(),
              "DISK1        362K, 1K free        DISK2        1457K, 500K free     "
              "DISK3        730K, 0K free\n"
              "3/ 5/94  2 files                  12/31/95  1 files,  1 subdirs     "
              "1/ 2/96  1 files\n"
              "\n"
              "BIG      EXE   123456   6/ 7/93   Letters to the bank               "
              "GAME     COM      999   2/ 3/90\n"
              "SMALL    TXT       12   1/ 1/94\n"
              "                                  NOTE     DOC     2048  12/30/95\n"
              "\n"
              "\n"
              "DISK4        1213K, 1213K free\n"
              "1/ 3/96  0 files\n"
              "\n\n\n\n"
              "\n\n");
}

TEST_F(Labels, ALabelShowsTheLargestFilesThatFitAndTheId) {
    // Sizes rise with i, so F4 with 400 bytes is added last and must still print right after GAME
    // with 999; F1 to F3 find no room.
    for (int i = 1; i <= 4; ++i)
        add_file(("F" + std::to_string(i)).c_str(), "DAT", 2, 0, static_cast<uint32_t>(i * 100),
                 dos_date(1996, 1, 1));
    PrinterDefinition& def = printer_definition;
    def.label_columns = 1;
    def.label_printable_length = 7;
    def.label_length = 7;
    def.label_id = "Shelf 4";
    // The label prints this stored count, so it is raised to match the five files now on DISK3.
    catalog::catalog.disks[2].file_count = 5;
    settings.date_style = 3;
    config::set_date_order();
    // DISK3 only: GAME and the four files; two lines are left for them above the id.
    console_.term.keys("1<Enter>DISK3<Enter>Dlabels.txt<Enter>YN");
    print_labels();
    EXPECT_FALSE(console_.term.input_left());
    EXPECT_EQ(file("LABELS.TXT"),
              "DISK3        730K, 0K free\n"
              " 2-Jan-96  5 files\n"
              "\n"
              "GAME     COM      999   3-Feb-90\n"
              "F4       DAT      400   1-Jan-96\n"
              "\n"
              "Shelf 4\n");

    // Without files the id follows the head after one blank line.
    console_.term.keys("1<Enter>DISK4<Enter>Dlabels.txt<Enter>YYN");
    print_labels();
    // Nothing of DISK3 is left, so the second run replaces the file of the first rather than
    // adding to it. Blank lines below the id keep the label at seven lines.
    EXPECT_EQ(file("LABELS.TXT"),
              "DISK4        1213K, 1213K free\n"
              " 3-Jan-96  0 files\n"
              "\n"
              "\n"
              "Shelf 4\n"
              "\n"
              "\n");
}

// Compared with the usual YN there are three more Y answers: one for the margin question and two
// that each print a sample. The sample fills both columns although only one disk is chosen.
TEST_F(Labels, AlignmentRecordsUntilTheAnswerIsNo) {
    PrinterDefinition& def = printer_definition;
    def.label_columns = 2;
    def.label_printable_length = 7;
    def.label_length = 7;
    def.label_margin = 3;
    def.label_init = "<init>";
    def.deinit = "<deinit>";
    // The label margin takes the place of the left margin, so the margin question comes.
    console_.term.keys("1<Enter>DISK3<Enter>Dlabels.txt<Enter>YYYYN");
    print_labels();
    EXPECT_FALSE(console_.term.input_left());
    // The margin goes before every line, the empty ones too.
    const std::string sample =
        "   DISKLORESMP   360K, 123K free     DISKLORESMP   360K, 123K free\n"
        "   01/01/80  222 files, 2 subdirs    01/01/80  222 files, 2 subdirs\n"
        "   \n"
        "   Comment about this disk           Comment about this disk\n"
        "   \n"
        "   Filename Ext   123456  01/01/80   Filename Ext   123456  01/01/80\n"
        "   Filename Ext   123456  01/01/80   Filename Ext   123456  01/01/80\n";
    // The init string comes once, before the first sample, and the deinit string once, after the
    // last label. DISK3 has four lines, the third one empty, and three lines of bare margin fill
    // it up to seven. Its empty right-hand column adds no trailing blanks.
    EXPECT_EQ(file("LABELS.TXT"), "<init>" + sample + sample +
                                      "   DISK3        730K, 0K free\n"
                                      "   1/ 2/96  1 files\n"
                                      "   \n"
                                      "   GAME     COM      999   2/ 3/90\n"
                                      "   \n   \n   \n"
                                      "<deinit>");
}

// A label of one line has room for the size line alone. DISK4's entry has an empty comment, so it
// is the entry that counts and not its text. The disks passed over leave no blank line behind.
TEST_F(Labels, OneLineLabelsTakeOnlyTheDisksWithIdEntries) {
    PrinterDefinition& def = printer_definition;
    def.label_columns = 1;
    def.label_printable_length = 1;
    def.label_length = 1;
    console_.term.keys("<Enter>Dlabels.txt<Enter>YN");
    print_labels();
    EXPECT_EQ(file("LABELS.TXT"),
              "DISK2        1457K, 500K free\n"
              "DISK4        1213K, 1213K free\n");
}

// Esc while the first row prints: the next disk asks, and yes stops there without the deinit
// string.
TEST_F(Labels, AbortStopsAfterTheRowInHand) {
    printer_definition.label_columns = 3;
    printer_definition.deinit = "<deinit>";
    console_.term.keys("<Enter>Dlabels.txt<Enter>YN<Esc>Y");
    print_labels();
    EXPECT_FALSE(console_.term.input_left());
    const std::string labels = file("LABELS.TXT");
    // With three columns DISK1 to DISK3 share the row in hand, which makes DISK4 the first disk
    // that can be stopped.
    EXPECT_NE(labels.find("DISK1 "), std::string::npos);
    EXPECT_EQ(labels.find("DISK4"), std::string::npos);
    EXPECT_EQ(labels.find("<deinit>"), std::string::npos);
}

TEST_F(Labels, ToTheScreen) {
    PrinterDefinition& def = printer_definition;
    def.label_columns = 2;
    console_.term.keys("1<Enter>DISK1<Enter>SN<Space>");
    print_labels();
    EXPECT_FALSE(console_.term.input_left());
    // DISK1 is the only disk chosen, so its file line has no neighbour and can be compared with a
    // whole screen row.
    bool shown = false;
    for (int row = 0; row < 25; ++row)
        shown = shown || screen_row(row) == "BIG      EXE   123456   6/ 7/93";
    EXPECT_TRUE(shown);
    EXPECT_EQ(screen_row(24), "Hit any key to return to menu...");
}

// On the screen the labels side by side are as many as the screen's width holds, and the
// rows are pages of the pager: three label rows of eight lines a screen of 25 rows.
TEST_F(Labels, OnTheScreenLabelsFitTheWidthAndPageAtThePager) {
    // Ten disks in all. Two labels of 32 with 2 between them take 66 columns and a third would
    // need 100, so the definition's three columns drop to two. That makes five label rows: the
    // first page holds DISK1 to DISK6 in 24 lines, with the prompt on the last screen row, and the
    // second page holds the other four disks.
    for (const char* name : {"DISK5", "DISK6", "DISK7", "DISK8", "DISK9", "DISKA"})
        add_file("", "ID", add_counted_disk(name, 362496, 0, 0, 0, dos_date(1996, 1, 4)));
    console_.term.keep_screens = true;
    console_.term.keys("<Enter>SN");
    // Each key waits for a prompt of its own, so the four keys answer four pages: first, second,
    // first, second.
    for (const char* key : {"<PgDn>", "<PgUp>", "<PgDn>", "q"}) {
        console_.term.wait_for_prompt();
        console_.term.keys(key);
    }
    print_labels();
    EXPECT_FALSE(console_.term.input_left());
    const auto& screens = console_.term.screens;
    // The pages are counted from the back, so screens kept before the first page don't shift them.
    ASSERT_GE(screens.size(), 4u);
    const std::vector<std::string>& first = screens[screens.size() - 4];
    const std::vector<std::string>& second = screens[screens.size() - 3];
    EXPECT_EQ(first[0], "DISK1        362K, 1K free        DISK2        1457K, 500K free");
    EXPECT_EQ(first[8].substr(0, 5), "DISK3");
    EXPECT_EQ(first[16].substr(0, 5), "DISK5");
    EXPECT_EQ(first[24], "---Top: PgDn or Q for menu---");
    EXPECT_EQ(second[0].substr(0, 5), "DISK7");
    EXPECT_EQ(second[8], "DISK9        362K, 0K free        DISKA        362K, 0K free");
    EXPECT_EQ(second[24], "---End: PgUp or Q for menu---");
    EXPECT_EQ(screens[screens.size() - 2], first);  // PgUp
    EXPECT_EQ(screens.back(), second);
    for (const std::vector<std::string>& rows : screens)
        for (const std::string& row : rows) EXPECT_LE(row.size(), 79u) << row;
}

// Esc is the only key given and must be used up: the command asks once, then ends without creating
// an output file.
TEST_F(Labels, NothingWithoutDefinitions) {
    printer_definition.loaded = false;
    testing_support::ScopedEnv env("DKLPRINT", nullptr);
    console_.term.keys("<Esc>");
    print_labels();
    EXPECT_FALSE(console_.term.input_left());
    EXPECT_FALSE(std::filesystem::exists(scratch_.dir / "LABELS.TXT"));
}

// The text checks come first: DISK1's size line has 26 characters, so 14 blanks bring DISK2 to the
// 40-column step. Rendering then shows that the file also runs as PostScript. Without Ghostscript
// both parts are skipped.
TEST_F(Labels, PostScriptLabelsRender) {
    if (!output::test::ghostscript_available()) GTEST_SKIP() << "ghostscript (gs) is not installed";
    load_shipped_definition("postscr.def");
    settings.use_postscript = 1;
    settings.disk_output_postscript = 1;
    console_.term.keys("<Enter>Dlabels.ps<Enter>YN");
    print_labels();
    EXPECT_FALSE(console_.term.input_left());
    // Labels 36 wide, 4 apart; the id after each label's files.
    EXPECT_NE(file("LABELS.PS").find("(DISK1        362K, 1K free              DISK2"), std::string::npos);
    EXPECT_NE(file("LABELS.PS").find("(Catalogued with Disklore) n"), std::string::npos);
    int status = 0;
    const std::vector<long> pages = output::test::inked_pixels(render("LABELS.PS", 36, status));
    EXPECT_EQ(status, 0);
    // One page with a minimum of ink catches output that runs without an error yet draws next to
    // nothing.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0], 300);
}

}  // namespace
}  // namespace report
