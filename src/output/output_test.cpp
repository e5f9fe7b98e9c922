/*
 * Drives the output service with scripted keys and checks what reaches the report file, the
 * printer pipe or the simulated screen. A typical test makes a ScriptedConsole, changes
 * config::settings, queues keys, lets choose_output open the destination, writes text and calls
 * finish_output before it reads the file back. That order matters: the console starts the program
 * afresh, so settings and header names are set after it, and keys are queued before the call that
 * reads them. Disk reports land in the fixture's temporary directory under upper-case names.
 */
#include "output/output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "output/output_test_support.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace output {
namespace {

using test::OutputTest;
using test::name_the_headers;
using test::screen_shows;
using test::stream_report;
using testing_support::ScopedEnv;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// Given to ScriptedConsole by the tests that examine the terminal's raw output instead of the
// screen rows.
constexpr int DOS_METHOD = 0;

// The search resumes one character after the start of the last match, so overlapping matches count
// too: "aa" occurs twice in "aaa".
int count_of(const std::string& text, std::string_view what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Opens a disk file through the questions; `answers` follow the file name.
int open_disk(ScriptedConsole& c, const std::string& name, const std::string& answers) {
    // The whole dialogue is queued before the call, since choose_output reads its answers while it
    // runs. An answer too few or too many shifts the rest to the wrong questions.
    c.term.keys("D" + name + "<Enter>" + answers);
    return choose_output(false, false, false);
}

// The header of the 50-column pages of the paging tests.
std::string header50(int page) {
    // The text is exactly 50 columns wide for a one-digit page: 33 for title and date, 9 blanks, 7
    // for "page" and its blanks, and the digit. A two-digit page would make it 51.
    return "MYDISKS.DIR File Listing  7/ 5/ 4         page   " + std::to_string(page);
}

// Ten lines of paper less one line of margin at top and bottom leave 8 lines per page; the width
// of 50 is the one header50 is laid out for.
void small_pages() {
    config::settings.paper_length = 10;
    config::settings.top_margin = 1;
    config::settings.bottom_margin = 1;
    config::settings.paper_width = 50;
}

// The range is half open: entries(0, 6) gives Entry 0 to Entry 5, and equal bounds give an empty
// string.
std::string entries(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) s += "Entry " + std::to_string(i) + "\n";
    return s;
}

// The date takes nine columns in each of the four styles, so the title and date fill 33 columns
// and the page number has to be pushed to the right edge by blanks alone.
TEST_F(OutputTest, PageHeaderEndsAtTheLineWidthInEveryDateStyle) {
    struct Case {
        uint16_t style;
        const char* text;
    };
    const Case cases[] = {
        {0, "MYDISKS.DIR File Listing  7/ 5/ 4"},
        {1, "MYDISKS.DIR File Listing  5/ 7/ 4"},
        {2, "MYDISKS.DIR File Listing  4/ 7/ 5"},
        {3, "MYDISKS.DIR File Listing  5-Jul- 4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        ScriptedConsole c;
        name_the_headers();
        config::settings.date_style = k.style;
        config::set_date_order();
        // Without a top margin and form feeds the file holds nothing but the header: 80 columns
        // and a new line, the 81 bytes expected below.
        config::settings.top_margin = 0;
        config::settings.use_form_feeds = 0;
        ASSERT_EQ(open_disk(c, "h.txt", "Y"), 0);
        int lines = 0, page = 1;
        // Both counters are passed by reference. The header prints page 1 and leaves page at 2,
        // the number for the next header; lines becomes 1, the header line itself.
        page_header(lines, page, " File Listing", false);
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(page, 2);
        ASSERT_EQ(finish_output(), 0);
        const std::string line = file("H.TXT");
        ASSERT_EQ(line.size(), 81u);
        EXPECT_EQ(line.substr(0, std::strlen(k.text)), k.text);
        EXPECT_EQ(line.substr(72), "page   1\n");
        // The first non-blank after the 33 columns of title and date is the "p" of "page" at
        // column 72, so nothing else stands between them.
        EXPECT_EQ(line.find_first_not_of(' ', std::strlen(k.text)), 72u);
        // A file left over from this case would bring up the overwrite question in the next one,
        // which would swallow the "Y" meant for the headers question.
        std::filesystem::remove(dir_ / "H.TXT");
    }
}

TEST_F(OutputTest, PagesOfAStreamWithAndWithoutFormFeeds) {
    // Header and column header are two of the 8 lines, so six entries fit. The new line of the top
    // margin is added in the expected texts and does not count towards the 8.
    const std::string h1 = header50(1) + "\nName\n";
    const std::string h2 = header50(2) + "\nName\n";
    struct Case {
        uint16_t form_feeds;
        std::string expected;
    };
    const Case cases[] = {
        // lines_per_page 8: header, column headers and six entries fill a page.
        {1, "\n" + h1 + entries(0, 6) + "\f\n" + h2 + entries(6, 10) + "\f"},
        // Without form feeds the rest of the 10-line sheet is filled with new lines.
        {0, "\n" + h1 + entries(0, 6) + "\n\n" + h2 + entries(6, 10)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.form_feeds);
        ScriptedConsole c;
        name_the_headers();
        small_pages();
        config::settings.use_form_feeds = k.form_feeds;
        ASSERT_EQ(open_disk(c, "p.txt", "Y"), 0);
        EXPECT_EQ(state.lines_per_page, 8);
        // Ten entries make two pages, six and four. Without form feeds the first sheet has 1 + 8
        // lines, so one new line completes its ten and the second is the top margin of the next
        // sheet. The last sheet is not filled up.
        EXPECT_EQ(stream_report(10), 0);
        EXPECT_EQ(file("P.TXT"), k.expected);
        std::filesystem::remove(dir_ / "P.TXT");
    }
}

TEST_F(OutputTest, LeftMarginAndBlankLinesAroundHeaders) {
    ScriptedConsole c;
    name_the_headers();
    small_pages();
    // The margin of 4 is taken from the paper width, so 54 columns leave the 50 that header50
    // needs.
    config::settings.paper_width = 54;
    config::settings.left_margin = 4;
    config::settings.blank_lines_between_headers = 1;
    config::settings.blank_lines_after_headers = 1;
    // The first Y asks for headers, the second for the margin, a question that comes up only
    // because left_margin is not zero.
    ASSERT_EQ(open_disk(c, "m.txt", "YY"), 0);
    EXPECT_EQ(state.line_width, 50);
    EXPECT_EQ(stream_report(5), 0);
    // Header, blank, column headers, blank: four lines, then four entries fill the page.
    const std::string page = "\n    " + header50(1) + "\n\n    Name\n\n";
    const std::string page2 = "\n    " + header50(2) + "\n\n    Name\n\n";
    // Only the two header lines are indented in the expected text; the entries start at column 0,
    // since stream_report writes them without a margin of their own.
    EXPECT_EQ(file("M.TXT"), page + entries(0, 4) + "\f" + page2 + entries(4, 5) + "\f");
}

TEST_F(OutputTest, PauseAtPageBreaksAsksBeforeEveryPageAndFeedsNoForms) {
    ScriptedConsole c(DOS_METHOD);
    name_the_headers();
    // The mapping sends the printer port to a plain file that can be read back, and it has to be
    // in place before choose_output opens the port.
    ScopedEnv ports("DKLPORTS", "PRN=" + (dir_ / "prn.txt").string());
    small_pages();
    config::settings.pause_at_page_breaks = 1;
    c.term.keys("P");
    ASSERT_EQ(choose_output(false, false, false), 0);
    // These keys are queued after choose_output has returned, so that the questions cannot consume
    // them.
    c.term.keys("  ");  // one key for each of the two pages
    EXPECT_EQ(stream_report(10), 0);
    EXPECT_FALSE(c.term.input_left());
    EXPECT_EQ(count_of(c.term.output(), "Ready printer"), 2);
    const std::string h1 = header50(1) + "\nName\n";
    const std::string h2 = header50(2) + "\nName\n";
    // With the pause on, neither a form feed nor filling lines end a page: the single new line
    // between the pages is the top margin of the second. The carriage return at the start is sent
    // to printers and is absent from disk files.
    EXPECT_EQ(file("prn.txt"), "\r\n" + h1 + entries(0, 6) + "\n" + h2 + entries(6, 10));
}

TEST_F(OutputTest, DiskFileWithoutHeadersHasNoPageBreaks) {
    ScriptedConsole c;
    small_pages();
    // Twenty entries are far more than the 8-line page of small_pages holds, so a page break would
    // show. The top margin and the closing form feed are missing as well.
    ASSERT_EQ(open_disk(c, "n.txt", "N"), 0);
    EXPECT_FALSE(state.headers);
    EXPECT_EQ(stream_report(20), 0);
    EXPECT_EQ(file("N.TXT"), entries(0, 20));
}

TEST_F(OutputTest, MarginQuestionDefaultsToTheHeadersAnswer) {
    struct Case {
        const char* answers;
        bool headers;
        int margin;
        char shown;  // the answer as it stands on the screen: the default after Enter
    };
    // Enter at the second question repeats the answer to the first, while an explicit key
    // overrides it either way. The margin is charged to the line width only when it was accepted:
    // 80 - 5 = 75 for the first case, 80 for the second.
    const Case cases[] = {
        {"Y<Enter>", true, 5, 'Y'},
        {"N<Enter>", false, 0, 'N'},
        {"YN", true, 0, 'N'},
        {"NY", false, 5, 'Y'},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answers);
        ScriptedConsole c;
        config::settings.left_margin = 5;
        ASSERT_EQ(open_disk(c, "q.txt", k.answers), 0);
        EXPECT_EQ(state.headers, k.headers);
        EXPECT_EQ(state.left_margin, k.margin);
        EXPECT_EQ(state.line_width, 80 - k.margin);
        EXPECT_TRUE(screen_shows(std::string("Do you want left margin allowance in disk file? (Y/N) ") +
                                 k.shown));
        // finish_output comes first because it puts Q.TXT in place; the removal then spares the
        // next case an overwrite question.
        finish_output();
        std::filesystem::remove(dir_ / "Q.TXT");
    }
}

TEST_F(OutputTest, NoMarginQuestionWithoutAMargin) {
    ScriptedConsole c;
    // The single Y answers the headers question. If the margin question came up as well, it would
    // find no key waiting.
    ASSERT_EQ(open_disk(c, "q.txt", "Y"), 0);
    EXPECT_FALSE(screen_shows("left margin"));
    EXPECT_FALSE(c.term.input_left());
    finish_output();
}

TEST_F(OutputTest, ExportHasNoHeadersMarginPagingOrPostScript) {
    struct Case {
        const char* keys;
        char separator;
        const char* quote;
    };
    // The keys are the separator and then the answer on quotes. The letter x is stored in upper
    // case, and Enter at the second question means no quotes.
    const Case cases[] = {
        {";Y", ';', "\""},
        {"xN", 'X', ""},
        {"<Tab><Enter>", '\t', ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        ScriptedConsole c;
        // The margin and both PostScript settings are switched on so that the checks below prove
        // that an export overrides them, not that they were off anyway.
        config::settings.left_margin = 5;
        config::settings.use_postscript = 1;
        config::settings.disk_output_postscript = 1;
        c.term.keys(std::string("E") + k.keys + "x.csv<Enter>");
        ASSERT_EQ(choose_output(false, false, true), 0);
        EXPECT_EQ(state.destination, DEST_EXPORT);
        EXPECT_TRUE(state.export_file);
        EXPECT_FALSE(state.headers);
        EXPECT_FALSE(state.postscript);
        EXPECT_EQ(state.left_margin, 0);
        EXPECT_EQ(state.line_width, 80);
        // A page this long keeps the usual page-overflow test from breaking an export of ordinary
        // size.
        EXPECT_EQ(state.lines_per_page, 63000);
        EXPECT_EQ(state.separator, k.separator);
        EXPECT_EQ(state.quote, k.quote);
        EXPECT_TRUE(screen_shows("Put quotes around all strings? "));
        out_text("a,b\n");
        EXPECT_EQ(finish_output(), 0);
        EXPECT_EQ(file("X.CSV"), "a,b\n");  // no form feed, no PostScript
        std::filesystem::remove(dir_ / "X.CSV");
    }
}

TEST_F(OutputTest, EscapeAtAnyQuestionCancels) {
    // The scripts stop at successive questions: destination, separator, the file name of an
    // export, then the file name of a disk report, both empty and partly typed. Cancelling returns
    // 1 and leaves the screen as destination.
    const char* scripts[] = {"<Esc>", "E<Esc>", "E,N<Esc>", "D<Esc>", "Dname<Esc>"};
    for (const char* keys : scripts) {
        SCOPED_TRACE(keys);
        ScriptedConsole c;
        c.term.keys(keys);
        EXPECT_EQ(choose_output(false, false, true), 1);
        EXPECT_EQ(state.destination, DEST_SCREEN);
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(OutputTest, OnlyTheOfferedAnswersAreTaken) {
    ScriptedConsole c;
    c.term.keys("XE<Up>S");  // Export is not offered here
    ASSERT_EQ(choose_output(false, true, false), 0);
    EXPECT_EQ(state.destination, DEST_SCREEN);
    int asked = 0;
    for (int row = 0; row < 25; ++row)
        asked += screen_row(row).starts_with("Output to Printer, Screen or Disk (P/S/D)? ");
    // Four keys were typed but only three rows hold the prompt: the first prompt and two repeats.
    // One of the three refused keys therefore brings no new row.
    EXPECT_EQ(asked, 3);
    // With the second argument true the page takes the screen's size, one less than its 25 rows
    // and 80 columns.
    EXPECT_EQ(state.lines_per_page, 24);
    EXPECT_EQ(state.line_width, 79);
    EXPECT_EQ(state.left_margin, 0);
}

TEST_F(OutputTest, ScreenDestinationKeepsReportTextOffTheTerminal) {
    ScriptedConsole c(DOS_METHOD);
    config::settings.left_margin = 7;
    // A break left over from earlier work must not abort the new report, so choose_output has to
    // clear the flag.
    console::user_break = 1;
    // No key is queued: with the first argument true the screen is chosen without a question.
    ASSERT_EQ(choose_output(true, false, false), 0);
    EXPECT_EQ(state.destination, DEST_SCREEN);
    EXPECT_EQ(state.left_margin, 0);
    EXPECT_EQ(state.lines_per_page, 66 - 3 - 8);  // the paper's, without screen geometry
    EXPECT_EQ(console::user_break, 0);
    // What was drawn so far is dropped, so that the check sees only what put_line sends.
    c.term.clear_output();
    console::put_line("report text", console::DEST_REPORT);
    EXPECT_EQ(c.term.output(), "");
    EXPECT_EQ(finish_output(), 0);
}

TEST_F(OutputTest, WrappedLineMarkIndentsByWrapIndentAndMargin) {
    ScriptedConsole c;
    config::settings.left_margin = 2;
    config::settings.wrap_indent = 3;
    ASSERT_EQ(open_disk(c, "w.txt", "YY"), 0);
    // The literal is split because a hex escape takes in all hex digits that follow: "\x01cd"
    // would be read as one character. In "ef\x01gh" below the g ends the escape by itself.
    out_text("ab\x01" "cd");
    out_char(1);
    console::put_text("ef\x01gh", console::DEST_REPORT);
    console::put_char(1, console::DEST_REPORT);
    console::move_by(2, console::DEST_REPORT);
    console::new_line(console::DEST_REPORT);
    ASSERT_EQ(finish_output(), 0);
    // Each mark ends the line and indents by 3 + 2 = 5 blanks, whether it comes through out_text,
    // out_char or the console calls. The last line has 7 blanks: the indent and the 2 columns of
    // move_by.
    EXPECT_EQ(file("W.TXT"), "ab\n     cd\n     ef\n     gh\n       \n\f");
}

TEST_F(OutputTest, OpenFailureIsReportedAndCancels) {
    ScriptedConsole c;
    // The Y answers the headers question and the blank dismisses the message, so a missing
    // directory is noticed only when the file is opened, after the questions.
    EXPECT_EQ(open_disk(c, "nodir/x.txt", "Y "), 1);
    EXPECT_TRUE(screen_shows("Unable to open NODIR/X.TXT for output - hit any key"));
    EXPECT_EQ(state.destination, DEST_SCREEN);
    EXPECT_FALSE(c.term.input_left());
}

TEST_F(OutputTest, AnOldFileIsReplacedOnlyByACompleteReport) {
    ScriptedConsole c;
    std::ofstream(dir_ / "OLD.TXT") << "old contents\n";
    // Here the first answer, Y, permits the overwriting and N declines the headers, so the
    // finished file holds just the one line.
    ASSERT_EQ(open_disk(c, "old.txt", "YN"), 0);
    console::put_line("new line", console::DEST_REPORT);
    EXPECT_EQ(file("OLD.TXT"), "old contents\n");  // not yet: the report is not finished
    ASSERT_EQ(finish_output(), 0);
    EXPECT_EQ(file("OLD.TXT"), "new line\n");
}

// Report files named with drive letters: on a drive mapped to a host directory the file lands
// there; on a FAT image the open is refused as a write-protected disk and the image stays as
// it was; nothing is made in the current directory under a name with a colon.
TEST_F(OutputTest, ReportFilesOnDrives) {
    std::filesystem::create_directory(dir_ / "host");
    testing_support::FatImage image(dir_.string(), "e.img", 1440);
    ScopedEnv drives("DKLDRIVES", "D=" + (dir_ / "host").string() + ",E=" + image.path());
    {
        ScriptedConsole c;
        ASSERT_EQ(open_disk(c, "D:\\OUT.TXT", "N"), 0);
        console::put_line("listed", console::DEST_REPORT);
        ASSERT_EQ(finish_output(), 0);
        EXPECT_EQ(file("host/OUT.TXT"), "listed\n");
    }
    // The image is read before the refused open and compared after it, byte for byte, so that a
    // changed directory entry or FAT would show as well.
    const std::string image_bytes = test::contents(image.path());
    {
        ScriptedConsole c;
        c.term.keys("D");
        // The N answers the headers question; the blank after it dismisses the error message.
        c.term.keys("E:\\OUT.TXT<Enter>N ");
        EXPECT_EQ(choose_output(false, false, false), 1);
        EXPECT_TRUE(screen_shows("Can't write, check for disk write protection or printer offline"));
        EXPECT_FALSE(c.term.input_left());
    }
    EXPECT_EQ(test::contents(image.path()), image_bytes);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename());
    // directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"e.img", "host"}));
}

// A report file name that is a directory or a FIFO is refused at the name prompt, never
// opened or replaced.
TEST_F(OutputTest, DirectoriesAndFifosAreNoReportFiles) {
    std::filesystem::create_directory(dir_ / "DIR.TXT");
    // Opening a FIFO for writing blocks until a reader appears, so a program that opened it to
    // find out would hang here; it has to be refused by its file type.
    ASSERT_EQ(mkfifo((dir_ / "FIFO.TXT").c_str(), 0600), 0);
    for (const char* name : {"DIR.TXT", "FIFO.TXT"}) {
        SCOPED_TRACE(name);
        ScriptedConsole c;
        c.term.keys(" ");
        EXPECT_EQ(ask_overwrite(name), 1);
        EXPECT_TRUE(screen_shows("Unable to open " + std::string(name) + " for output - hit any key"));
        EXPECT_FALSE(c.term.input_left());
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "DIR.TXT"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "FIFO.TXT"));
}

TEST_F(OutputTest, AskOverwrite) {
    std::ofstream(dir_ / "THERE.TXT") << "x";
    struct Case {
        const char* name;
        const char* keys;
        int result;
        const char* shown;
    };
    // A result of 0 lets the caller go on, 1 makes it ask for another name. Lower case finds the
    // same file, trailing blanks are accepted but a blank inside the name is not, and Enter is no
    // answer to the overwrite question.
    const Case cases[] = {
        {"THERE.TXT", "Y", 0, "File THERE.TXT already exists, OK to overwrite it (Y/N)? Y"},
        {"there.txt", "N", 1, "File there.txt already exists, OK to overwrite it (Y/N)? N"},
        {"THERE.TXT", "<Enter>Y", 0, "Y or N answer required: Y"},
        {"NEW.TXT", "", 0, nullptr},
        {"NEW.TXT   ", "", 0, nullptr},
        {"A B.TXT", " ", 1, "You don't really want a blank in the middle"},
        {"Q:REPORT.TXT", " ", 1, "Readychk: Invalid drive mode letter Q:"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedConsole c;
        // The drive mapping of the environment the tests run in is kept out, or it might supply a
        // drive Q:.
        ScopedEnv drives("DKLDRIVES", nullptr);
        c.term.keys(k.keys);
        EXPECT_EQ(ask_overwrite(k.name), k.result);
        // A null text marks the names that must pass without the overwrite question.
        if (k.shown) {
            EXPECT_TRUE(screen_shows(k.shown));
        } else {
            EXPECT_FALSE(screen_shows("already exists"));
        }
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(OutputTest, RefusedNamesAreAskedAgain) {
    ScriptedConsole c;
    std::ofstream(dir_ / "THERE.TXT") << "x";
    // The empty name and the N to overwriting each lead back to the name prompt; fresh.txt is
    // accepted and the last N declines headers. That makes the three prompts counted below.
    c.term.keys("D<Enter>there.txt<Enter>Nfresh.txt<Enter>N");
    ASSERT_EQ(choose_output(false, false, false), 0);
    EXPECT_EQ(finish_output(), 0);
    // Nothing was written, yet the file exists: finishing an empty report still creates it.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "FRESH.TXT"));
    EXPECT_EQ(file("THERE.TXT"), "x");
    int asked = 0;
    for (int row = 0; row < 25; ++row) asked += screen_row(row).starts_with("Enter disk file name:");
    EXPECT_EQ(asked, 3);
}

TEST_F(OutputTest, AskAbort) {
    {
        ScriptedConsole c;
        ASSERT_EQ(open_disk(c, "a.txt", "Y"), 0);
        EXPECT_FALSE(ask_abort());  // no break: no question
        EXPECT_FALSE(screen_shows("Abort printing"));
        // The cursor is parked at row 10 so that the checks can tell that a refused abort wipes
        // its question and returns to the start of that row.
        console::go_to(0, 10, console::DEST_SCREEN);
        console::user_break = 1;
        c.term.keys("N");
        EXPECT_FALSE(ask_abort());
        // The flag is cleared along with the refusal; otherwise the next call would ask again
        // without a new break.
        EXPECT_EQ(console::user_break, 0);
        EXPECT_EQ(testing_support::cursor_row(), 10);
        EXPECT_EQ(testing_support::cursor_col(), 0);
        EXPECT_EQ(screen_row(10), "");
        EXPECT_EQ(finish_output(), 0);
    }
    {
        ScriptedConsole c;
        config::settings.use_postscript = 1;
        config::settings.disk_output_postscript = 1;
        ASSERT_EQ(open_disk(c, "b.txt", "Y"), 0);
        out_text("half a report\n");
        console::user_break = 1;
        c.term.keys("Y");
        EXPECT_TRUE(ask_abort());
        EXPECT_TRUE(screen_shows("Abort printing (Y/N)? Y"));
        EXPECT_EQ(state.destination, DEST_SCREEN);
        const std::string written = file("B.TXT");
        // The new line closed the string, added the n procedure and opened the next string. An
        // abort stops right there, so the partial report stays on disk with its last string open.
        EXPECT_TRUE(written.ends_with("(half a report) n\n("));  // no trailer
        EXPECT_EQ(written.find('\f'), std::string::npos);
        EXPECT_EQ(finish_output(), 0);  // nothing left to close
    }
}

TEST_F(OutputTest, PrinterPortsMapToFilesAndPipes) {
    struct Case {
        uint16_t port;
        std::string ports;
        const char* result_file;
        const char* expected;
    };
    const std::string d = dir_.string();
    // Port numbers 0, 2, 3 and 4 select the names PRN, LPT2, LPT3 and EPT, in either case. A value
    // that starts with a bar is a command fed on its standard input, any other a file. In the
    // second case the PRN command must not be run for LPT2, as its failure would show.
    const Case cases[] = {
        {0, "PRN=" + d + "/prn.txt", "prn.txt", "\rtext\n\f"},
        {2, "PRN=|false,lpt2=" + d + "/lpt2.txt", "lpt2.txt", "\rtext\n\f"},
        {3, "LPT3=|cat > " + d + "/piped.txt", "piped.txt", "\rtext\n\f"},
        {4, "EPT=|tr a-z A-Z >" + d + "/upper.txt", "upper.txt", "\rTEXT\n\f"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ports);
        ScriptedConsole c;
        ScopedEnv ports("DKLPORTS", k.ports);
        config::settings.printer_port = k.port;
        c.term.keys("P");
        ASSERT_EQ(choose_output(false, false, false), 0);
        out_text("text\n");
        EXPECT_EQ(finish_output(), 0);
        // The file is read straight after finish_output, so that call has to wait until the
        // command has ended.
        EXPECT_EQ(file(k.result_file), k.expected);
    }
}

TEST_F(OutputTest, AFailingPipeIsAnOutputErrorNotACrash) {
    // The command takes one line and ends with a failure status.
    ScopedEnv ports("DKLPORTS", "PRN=|read line; exit 3");
    {
        ScriptedConsole c;
        c.term.keys("P");
        ASSERT_EQ(choose_output(false, false, false), 0);
        out_text("one line\n");
        // The line itself was taken without an error; the failure comes out only when
        // finish_output closes the pipe, and the blank queued next dismisses its message.
        EXPECT_FALSE(output_failed());
        c.term.keys(" ");
        EXPECT_EQ(finish_output(), 1);
        EXPECT_TRUE(screen_shows("Output error (full disk?) - hit any key"));
        EXPECT_EQ(state.destination, DEST_SCREEN);
    }
    {
        // Far more than a pipe holds: the writes after the command ended fail (no SIGPIPE).
        ScriptedConsole c;
        c.term.keys("P");
        ASSERT_EQ(choose_output(false, false, false), 0);
        const std::string block(4096, 'x');
        // Up to 64 blocks of 4097 bytes, about 256 KB, are offered. The loop ends at the first
        // failure, which has to reach output_failed as a flag while the process lives on.
        for (int i = 0; i < 64 && !output_failed(); ++i) out_text(block + "\n");
        EXPECT_TRUE(output_failed());
        EXPECT_EQ(finish_output(), 1);
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(OutputTest, UnmappedPortsSpoolThroughLprOrGoToAFile) {
    std::filesystem::create_directory(dir_ / "bin");
    {
        // No lpr on the PATH: a file named after the port, with a message.
        ScriptedConsole c;
        ScopedEnv ports("DKLPORTS", nullptr);
        // The PATH names only the empty bin directory, so an lpr installed on the machine cannot
        // be found.
        ScopedEnv path("PATH", (dir_ / "bin").string());
        config::settings.printer_port = 1;
        // The P chooses the printer and the blank dismisses the message about the missing lpr.
        c.term.keys("P ");
        ASSERT_EQ(choose_output(false, false, false), 0);
        EXPECT_TRUE(screen_shows(
            "No lpr found: printing to file LPT1 in the current directory - hit any key"));
        out_text("to the file\n");
        EXPECT_EQ(finish_output(), 0);
        EXPECT_EQ(file("LPT1"), "\rto the file\n\f");
    }
    {
        // An lpr on the PATH takes the printout on its standard input.
        const std::filesystem::path lpr = dir_ / "bin" / "lpr";
        // The script calls cat by its full path because the PATH it inherits holds only the test's
        // own directory. The temporary stream closes at the end of the statement, before the file
        // is run; Linux refuses to execute a file that is open for writing.
        std::ofstream(lpr) << "#!/bin/sh\nexec /bin/cat > \"" << (dir_ / "spooled").string()
                           << "\"\n";
        chmod(lpr.c_str(), 0755);
        ScriptedConsole c;
        // LPT2 is mapped but not the selected port, so this entry must not keep the printout from
        // going to lpr.
        ScopedEnv ports("DKLPORTS", "LPT2=/dev/null");
        ScopedEnv path("PATH", (dir_ / "bin").string());
        c.term.keys("P");
        ASSERT_EQ(choose_output(false, false, false), 0);
        out_text("spooled\n");
        EXPECT_EQ(finish_output(), 0);
        EXPECT_EQ(file("spooled"), "\rspooled\n\f");
    }
}

// Entries 0..7 with pages starting at 2, 4 and 6.
std::vector<uint32_t> marked_entries() {
    // PAGE_START is a flag bit combined with the entry's value. Entry 0 carries none although the
    // first page starts there, so the pager has to treat the start of the list as a page start.
    return {0, 1, 2 | PAGE_START, 3, 4 | PAGE_START, 5, 6 | PAGE_START, 7};
}

TEST_F(OutputTest, ScreenPagerPromptsAndKeys) {
    struct Case {
        int page;  // the counter: one more than the page on the screen
        bool at_end;
        uint16_t inverted;
        const char* keys;
        const char* prompt;
        int result;
        int position;  // after the call
        int page_after;
    };
    // Paging forward leaves position and page alone. Paging back returns the start of the previous
    // page: with counter 4, entries 4 and 5 are shown, so the result is position 2 and counter 2.
    // Home yields -1, not 0, with counter 1. Quitting returns 1 and changes neither; a key that
    // leads past either end is ignored and the next one is read.
    const Case cases[] = {
        {2, false, 0, "xq", "---Top: PgDn or Q for menu---", 1, 2, 2},
        {2, false, 0, "<PgUp><PgDn>", "---Top: PgDn or Q for menu---", 0, 2, 2},
        {4, false, 0, "<PgUp>", "---PgUp/PgDn or Q for menu---", 0, 2, 2},
        {4, false, 0, "<Home>", "---PgUp/PgDn or Q for menu---", 0, -1, 1},
        {4, false, 0, "<Esc>", "---PgUp/PgDn or Q for menu---", 1, 6, 4},
        {3, false, 0, "<PgUp>", "---PgUp/PgDn or Q for menu---", 0, 0, 1},
        {5, true, 0, "<PgDn>Q", "---End: PgUp or Q for menu---", 1, 8, 5},
        {5, true, 0, "<PgUp>", "---End: PgUp or Q for menu---", 0, 4, 3},
        // Inverted: the texts change places and so do the keys.
        {4, false, 1, "<PgDn>", "---PgDn/PgUp or Q for menu---", 0, 2, 2},
        {4, false, 1, "<PgUp>", "---PgDn/PgUp or Q for menu---", 0, 6, 4},
        {2, false, 1, "<PgDn><PgUp>", "---Top: PgUp or Q for menu---", 0, 2, 2},
        {5, true, 1, "<PgUp><PgDn>", "---End: PgDn or Q for menu---", 0, 4, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.prompt) + " " + k.keys);
        ScriptedConsole c;
        config::settings.inverted_page_keys = k.inverted;
        std::vector<uint32_t> list = marked_entries();
        // The entry that did not fit: the one after the page on the screen.
        int position = k.at_end ? 8 : 2 * (k.page - 1);
        int page = k.page;
        c.term.keys(k.keys);
        EXPECT_EQ(screen_pager(position, page, k.at_end, list), k.result);
        EXPECT_EQ(screen_row(24), k.prompt);
        EXPECT_EQ(testing_support::attr_at(0, 24), console::screen.highlight_attr);
        EXPECT_EQ(position, k.position);
        EXPECT_EQ(page, k.page_after);
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(OutputTest, OnePageScreenReportEndsWithTheMenuPrompt) {
    ScriptedConsole c;
    std::vector<uint32_t> list = {0, 1, 2};
    // Position 3 is the size of the list and counter 2 means page 1, so the screen is both top and
    // end and no paging is possible.
    int position = 3;
    int page = 2;
    // The cursor keys do not count as "any key": all three keys are consumed, and the pager
    // returns only at the x.
    c.term.keys("<Up><Left>x");
    EXPECT_EQ(screen_pager(position, page, true, list), 1);
    EXPECT_EQ(screen_row(24), "Hit any key to return to menu...");
    EXPECT_FALSE(c.term.input_left());
}

TEST_F(OutputTest, ScreenHeaderClearsTheScreen) {
    ScriptedConsole c;
    name_the_headers();
    console::put_line("old text", console::DEST_SCREEN);
    ASSERT_EQ(choose_output(true, true, false), 0);
    // The count starts at 5 to show that a new page sets it to 1 instead of adding to it.
    int lines = 5, page = 1;
    page_header(lines, page, " File Listing", true);
    // The screen line is 79 columns wide: 33 for title and date, 38 blanks and 8 for the page
    // number.
    EXPECT_EQ(screen_row(0), "MYDISKS.DIR File Listing  7/ 5/ 4" + std::string(38, ' ') + "page   1");
    EXPECT_EQ(screen_row(1), "");
    EXPECT_FALSE(screen_shows("old text"));
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(page, 2);
    after_column_headers(lines, true);
    EXPECT_EQ(lines, 2);
}

}  // namespace
}  // namespace output
