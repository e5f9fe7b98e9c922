#include "report/column_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/settings.h"
#include "report/printing_test_support.h"
#include "testing/scripted_terminal.h"

namespace report {
namespace {

using config::settings;
using test_support::dos_date;
using test_support::only_fields;
using testing_support::screen_row;

bool screen_shows(std::string_view text) {
    for (int row = 0; row < 25; ++row)
        if (screen_row(row).find(text) != std::string::npos) return true;
    return false;
}

TEST(ColumnGeometry, WidthAndTotal) {
    struct Case {
        int line_width, count, width, total;
    };
    const Case cases[] = {
        {80, 3, 25, 79}, {80, 6, 11, 76}, {80, 2, 39, 80}, {80, 1, 80, 80}, {68, 3, 21, 67},
    };
    for (const Case& c : cases) {
        const ColumnGeometry g = column_geometry(c.line_width, c.count);
        EXPECT_EQ(g.width, c.width) << c.line_width << "/" << c.count;
        EXPECT_EQ(g.total, c.total) << c.line_width << "/" << c.count;
    }
}

// Disk ALPHA with eight files A1..A8 of 100 bytes and more, the second with a comment that
// wraps; disk BETA with B1 and its own comment. Pages of 10 lines: the header line, the column
// header and 8 lines of entries.
class Columns : public test_support::PrintingTest {
  protected:
    Columns() {
        const uint16_t alpha = add_counted_disk("ALPHA", 1457664, 2000, 8, 0, dos_date(1994, 3, 5));
        const uint16_t beta = add_counted_disk("BETA", 362496, 0, 1, 0, dos_date(1995, 6, 1));
        for (int i = 1; i <= 8; ++i) {
            catalog::FileRecord& f =
                add_file(("A" + std::to_string(i)).c_str(), "TXT", alpha, 0, 100u * i);
            if (i == 2) f.comment = "a comment long enough to wrap";
        }
        add_file("", "ID", beta).comment = "Games from the nineties";
        add_file("B1", "EXE", beta, 0, 5000);
        only_fields({&config::Settings::show_size, &config::Settings::show_comment});
        settings.paper_length = 12;
        settings.top_margin = 1;
        settings.bottom_margin = 1;
        settings.blank_lines_between_headers = 0;
        settings.blank_lines_after_headers = 0;
        settings.wrap_indent = 2;
        plain_definition();
    }
};

TEST_F(Columns, SixColumnsOfEightyAreTooNarrow) {
    console_.term.keys("6<Enter>Dcols.txt<Enter>Y<Space>");
    print_columns(COLUMNS_FILES);
    EXPECT_TRUE(screen_shows("Columns too narrow"));
    EXPECT_FALSE(console_.term.input_left());
    EXPECT_FALSE(std::filesystem::exists(scratch_.dir / "COLS.TXT"));
}

TEST_F(Columns, ThreeColumnsOfEighty) {
    settings.paper_width = 80;
    // Sorted by name; no blank lines between names.
    console_.term.keys("3<Enter>Dcols.txt<Enter>Y<Enter>1<Enter><Enter>");
    print_columns(COLUMNS_FILES);
    EXPECT_FALSE(console_.term.input_left());
    // Columns of 25 with two blanks between them, the header across all 79; each column
    // holds the 8 lines below the two header lines.
    EXPECT_EQ(file("COLS.TXT"),
              "\n"
              "MYDISKS.DIR File Listing  7/ 5/ 4                                      page   1\n"
              "  File name     Size         File name     Size         File name     Size\n"
              "BETA                       A5       TXT     500\n"
              "  Games from the nineties  A6       TXT     600\n"
              "A1       TXT     100       A7       TXT     700\n"
              "A2       TXT     200  a    A8       TXT     800\n"
              "  comment long enough to   B1       EXE    5000\n"
              "  wrap\n"
              "A3       TXT     300\n"
              "A4       TXT     400\n");
}

TEST_F(Columns, TheQuestionShowsTheCountUsedLastTime) {
    console_.term.keys("3<Enter>Dcols.txt<Enter>Y<Enter>1<Enter><Enter>");
    print_columns(COLUMNS_FILES);
    console_.term.keys("<Esc>");
    print_columns(COLUMNS_DUPLICATES);
    EXPECT_TRUE(screen_shows("How many columns for duplicate files: 3"));
    EXPECT_FALSE(console_.term.input_left());
}

TEST_F(Columns, AWrappedEntryMovesWholeToTheNextColumn) {
    settings.blank_lines_after_headers = 3;  // 5 lines of entries a column
    console_.term.keys("3<Enter>Dcols.txt<Enter>Y<Enter>1<Enter><Enter>");
    print_columns(COLUMNS_FILES);
    // A2 needs three lines where two are left: it starts the second column.
    EXPECT_EQ(file("COLS.TXT"),
              "\n"
              "MYDISKS.DIR File Listing  7/ 5/ 4                                      page   1\n"
              "  File name     Size         File name     Size         File name     Size\n"
              "\n\n\n"
              "BETA                       A2       TXT     200  a    A5       TXT     500\n"
              "  Games from the nineties    comment long enough to   A6       TXT     600\n"
              "A1       TXT     100         wrap                     A7       TXT     700\n"
              "                           A3       TXT     300       A8       TXT     800\n"
              "                           A4       TXT     400       B1       EXE    5000\n");
}

// On the screen the columns take the screen's width and its rows, a page at a time at the
// pager, which goes back as in every screen listing.
TEST_F(Columns, OnTheScreenColumnsFitTheScreenAndPageAtThePager) {
    settings.paper_width = 132;  // the paper's width does not reach the screen
    settings.paper_length = 66;
    catalog::catalog.files[1].comment = std::string(40, 'x') + " " + std::string(50, 'y');
    for (int i = 1; i <= 28; ++i) {  // more than a screen page of one column
        const std::string name = (i < 10 ? "C0" : "C") + std::to_string(i);
        add_file(name.c_str(), "DAT", 1, 0, 10u * i);
    }
    console_.term.keep_screens = true;
    console_.term.keys("1<Enter>S<Enter>1<Enter>");
    for (const char* key : {"<PgDn>", "<PgUp>", "<PgDn>", "q"}) {
        console_.term.wait_for_prompt();
        console_.term.keys(key);
    }
    print_columns(COLUMNS_FILES);
    EXPECT_FALSE(console_.term.input_left());
    const auto& screens = console_.term.screens;
    auto shown = [&](const std::string& prompt) {
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (screens[i].size() > 24 && screens[i][24] == prompt) return static_cast<int>(i);
        return -1;
    };
    const int top = shown("---Top: PgDn or Q for menu---");
    const int end = shown("---End: PgUp or Q for menu---");
    ASSERT_GE(top, 0);
    ASSERT_GT(end, top);
    EXPECT_TRUE(screens[top][0].ends_with("page   1")) << screens[top][0];
    EXPECT_EQ(screens[top][0].size(), 79u);
    EXPECT_EQ(screens[top][2], "BETA                  Games from the nineties");
    EXPECT_EQ(screens[top][4], "A2       TXT     200  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(screens[top][5], "  yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy");
    EXPECT_EQ(screens[top][23], "C11      DAT     110");  // the rows above the prompt
    EXPECT_TRUE(screens[end][0].ends_with("page   2")) << screens[end][0];
    EXPECT_EQ(screens[end][2], "C12      DAT     120");
    // PgUp shows the first page again, PgDn the second.
    ASSERT_GE(screens.size(), static_cast<std::size_t>(end + 3));
    EXPECT_EQ(screens[end + 1], screens[top]);
    EXPECT_EQ(screens[end + 2], screens[end]);
    for (const std::vector<std::string>& rows : screens)
        for (const std::string& row : rows) EXPECT_LE(row.size(), 79u) << row;
}

// Covers 40 columns wide with a margin of 2 and 12 lines long: one column of 34, the frame
// and 10 lines inside it, of which the head takes 3 (5 with the disk's comment).
class Covers : public Columns {
  protected:
    Covers() {
        PrinterDefinition& def = printer_definition;
        def.cover_width = 40;
        def.cover_margin = 2;
        def.cover_length = 12;
        def.cover_page_advance = "\f";
        def.cover_init = "<covers>";
        def.deinit = "<deinit>";
    }
    std::string print_covers() {
        // All disks; by disk and then name, without blank lines between names.
        console_.term.keys("1<Enter>Dcovers.txt<Enter>Y<Enter>1<Enter><Enter>");
        print_columns(COLUMNS_COVERS);
        EXPECT_FALSE(console_.term.input_left());
        return file("COVERS.TXT");
    }
};

TEST_F(Covers, OneFramedCoverPerDiskAndTheHeadRepeated) {
    // The second cover of ALPHA repeats its head; BETA's head shows its comment.
    EXPECT_EQ(print_covers(),
              "<covers>"
              "  +------------------------------------+\n"
              "  | ALPHA        1457K,  2K free       |\n"
              "  | 3/ 5/94  8 files                   |\n"
              "  |                                    |\n"
              "  | A1       TXT     100               |\n"
              "  | A2       TXT     200  a comment    |\n"
              "  |   long enough to wrap              |\n"
              "  | A3       TXT     300               |\n"
              "  | A4       TXT     400               |\n"
              "  | A5       TXT     500               |\n"
              "  | A6       TXT     600               |\n"
              "  +------------------------------------+\n"
              "\f"
              "  +------------------------------------+\n"
              "  | ALPHA        1457K,  2K free       |\n"
              "  | 3/ 5/94  8 files                   |\n"
              "  |                                    |\n"
              "  | A7       TXT     700               |\n"
              "  | A8       TXT     800               |\n"
              "  |                                    |\n"
              "  |                                    |\n"
              "  |                                    |\n"
              "  |                                    |\n"
              "  |                                    |\n"
              "  +------------------------------------+\n"
              "\f"
              "  +------------------------------------+\n"
              "  | BETA         362K,  0K free        |\n"
              "  | 6/ 1/95  1 files                   |\n"
              "  |                                    |\n"
              "  | Games from the nineties            |\n"
              "  |                                    |\n"
              "  | B1       EXE    5000               |\n"
              "  |                                    |\n"
              "  |                                    |\n"
              "  |                                    |\n"
              "  |                                    |\n"
              "  +------------------------------------+\n"
              "\f<deinit>");
}

// On the screen a cover is framed across the screen's width and is a page of the pager: the
// printer's cover size and page advance are for paper.
TEST_F(Covers, OnTheScreenEachCoverIsAPageAsWideAsTheScreen) {
    console_.term.keep_screens = true;
    console_.term.keys("1<Enter>S<Enter>1<Enter>");
    for (const char* key : {"<PgDn>", "q"}) {
        console_.term.wait_for_prompt();
        console_.term.keys(key);
    }
    print_columns(COLUMNS_COVERS);
    EXPECT_FALSE(console_.term.input_left());
    const auto& screens = console_.term.screens;
    ASSERT_GE(screens.size(), 2u);
    const std::vector<std::string>& alpha = screens[screens.size() - 2];
    const std::vector<std::string>& beta = screens.back();
    const std::string rule = "+" + std::string(77, '-') + "+";
    EXPECT_EQ(alpha[0], rule);
    EXPECT_EQ(alpha[1].substr(0, 9), "| ALPHA  ");
    EXPECT_EQ(alpha[1].back(), '|');
    EXPECT_EQ(alpha[1].size(), 79u);
    EXPECT_EQ(alpha[23], rule);  // the frame closes above the pager's prompt
    EXPECT_EQ(alpha[24], "---Top: PgDn or Q for menu---");
    EXPECT_EQ(beta[0], rule);
    EXPECT_EQ(beta[1].substr(0, 8), "| BETA  ");
    EXPECT_EQ(beta[4], "| Games from the nineties" + std::string(53, ' ') + "|");
    EXPECT_EQ(beta[24], "---End: PgUp or Q for menu---");
}

TEST_F(Covers, AbortAfterTheFirstLine) {
    console_.term.keys("1<Enter>Dcovers.txt<Enter>Y<Enter>1<Enter><Enter><Esc>Y");
    print_columns(COLUMNS_COVERS);
    EXPECT_FALSE(console_.term.input_left());
    EXPECT_TRUE(screen_shows("Abort printing (Y/N)? Y"));
    // The head and one line of the first cover; no bottom rule, advance or deinit.
    EXPECT_EQ(file("COVERS.TXT"),
              "<covers>  +------------------------------------+\n"
              "  | ALPHA        1457K,  2K free       |\n"
              "  | 3/ 5/94  8 files                   |\n"
              "  |                                    |\n"
              "  | A1       TXT     100               |\n");
}

TEST_F(Covers, AdvanceOfTheSingleByteZeroIsLeftOut) {
    printer_definition.cover_page_advance = std::string(1, '\0');
    const std::string covers = print_covers();
    EXPECT_EQ(covers.find('\f'), std::string::npos);
    EXPECT_EQ(covers.find('\0'), std::string::npos);
    EXPECT_NE(covers.find("  +------------------------------------+\n  +---"), std::string::npos);
}

// The covers of the PostScript example definition: ghostscript takes the file, one page per
// disk, each with the long rules of its frame and the text inside.
TEST_F(Columns, PostScriptCoversRenderWithTheirFrames) {
    if (!output::test::ghostscript_available()) GTEST_SKIP() << "ghostscript (gs) is not installed";
    load_shipped_definition("postscr.def");
    settings.use_postscript = 1;
    settings.disk_output_postscript = 1;
    console_.term.keys("2<Enter>Dcovers.ps<Enter>Y<Enter>1<Enter><Enter>");
    print_columns(COLUMNS_COVERS);
    EXPECT_FALSE(console_.term.input_left());
    const std::string ps = file("COVERS.PS");
    EXPECT_NE(ps.find(") L\ngsave 12 \ndup scale .05 setlinewidth"), std::string::npos);
    int status = 0;
    const std::string ppm = render("COVERS.PS", 72, status);
    EXPECT_EQ(status, 0);
    const std::vector<long> pages = output::test::inked_pixels(ppm);
    ASSERT_EQ(pages.size(), 2u);
    // 60 lines of 12 points and 76 columns of 6 points at 72 dots an inch: the sides run
    // down most of 720 dots, the top and bottom across most of 456.
    const output::test::InkRuns runs = output::test::longest_ink_runs(ppm);
    EXPECT_GT(runs.vertical, 650);
    EXPECT_GT(runs.horizontal, 420);
    // Text inside the frame: far more ink than the four rules alone.
    EXPECT_GT(pages[0], 2 * (runs.vertical + runs.horizontal) + 500);

    // Without the frame strings there are no rules.
    printer_definition.box_side = printer_definition.box_top = "";
    printer_definition.box_upper_left = printer_definition.box_upper_right = "";
    printer_definition.box_lower_left = printer_definition.box_lower_right = "";
    console_.term.keys("2<Enter>Dcovers.ps<Enter>YY<Enter>1<Enter><Enter>");
    print_columns(COLUMNS_COVERS);
    const output::test::InkRuns bare = output::test::longest_ink_runs(render("COVERS.PS", 72, status));
    EXPECT_EQ(status, 0);
    EXPECT_LT(bare.vertical, 30);
    EXPECT_LT(bare.horizontal, 100);
}

}  // namespace
}  // namespace report
