/*
 * Checks the generated PostScript first as exact bytes from the builders, then as files written
 * through choose_output and finish_output, and last by rendering a report with Ghostscript. Plain
 * tests that change the global settings or state put them back by hand, while those on OutputTest
 * leave that to TearDown. Keys are queued before choose_output reads them, and a file is compared
 * after finish_output, because until then text may still be in the stream's buffer.
 */
#include "output/postscript.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "config/settings.h"
#include "console/screen.h"
#include "output/ghostscript_test_support.h"
#include "output/output.h"
#include "output/output_test_support.h"
#include "testing/scripted_terminal.h"

namespace output {
namespace {

using test::OutputTest;
using test::inked_pixels;
using test::run;
using testing_support::ScriptedConsole;

// Spelled out in full instead of being built from the procedure table, so a changed byte in that
// table fails the comparison. It stops where the lines that depend on the settings begin.
const std::string PROLOG_START =
    "\x04\n"
    "/p\n"
    "{\t/y currentpoint exch pop def y pgtop lt\n"
    " {0.0 coffset sub 0 translate\n"
    " /temp coffset def\n"
    " /coffset noffset def\n"
    " /noffset temp def\n"
    " coffset 0 translate\n"
    " copypage erasepage newpath 0 pgtop moveto} if\n"
    "} def\n"
    "/n\n"
    "{ spacing 0 3 -1 roll ashow\n"
    " 0 linepitch rmoveto\n"
    " /y currentpoint exch pop def\n"
    " y 0 lt\n"
    " { p }\n"
    " { 0 y moveto } ifelse\n"
    "} def\n"
    "/r\n"
    "{ spacing 0 3 -1 roll ashow\n"
    " /y currentpoint exch pop def\n"
    " 0 y moveto\n"
    "} def\n"
    "/L { spacing 0 3 -1 roll ashow } def\n";

// Follows the settings lines, including the optional rotation, and ends with the parenthesis that
// opens the first string.
const std::string PROLOG_END =
    "clippath pathbbox\n"
    "/pgtop exch def\n"
    "pop /y exch def y translate\n"
    "/pgtop pgtop y sub linepitch add def\n"
    "coffset 0 translate\n"
    "newpath 0 pgtop moveto\n(";

TEST(PostScript, PrologBytes) {
    // The default font of 10 points and 2 points of extra spacing give the pitch of 12 expected
    // below.
    config::settings = config::Settings{};
    EXPECT_EQ(postscript_prolog(), PROLOG_START +
                                       "/Courier findfont 10 scalefont setfont\n"
                                       "/linepitch -12 def\n"
                                       "/spacing 0 def\n/coffset 4 def\n/noffset 4 def\n" +
                                       PROLOG_END);
    // 8 plus 3 gives a pitch of 11, written as -11 because moving down the page lowers y.
    // Landscape adds its line between the offsets and the measuring of the page.
    config::settings.font_size_points = 8;
    config::settings.extra_line_spacing_points = 3;
    config::settings.landscape_output = 1;
    EXPECT_EQ(line_pitch(), 11);
    EXPECT_EQ(postscript_prolog(), PROLOG_START +
                                       "/Courier findfont 8 scalefont setfont\n"
                                       "/linepitch -11 def\n"
                                       "/spacing 0 def\n/coffset 4 def\n/noffset 4 def\n"
                                       "90 rotate\n" +
                                       PROLOG_END);
    config::settings = config::Settings{};
}

TEST(PostScript, Trailer) {
    EXPECT_EQ(postscript_trailer(), ") L currentpoint exch sub pgtop lt {p} if\n\x04");
}

TEST(PostScript, EncodeChar) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The explicit length 4 keeps the leading NUL in the string, which would otherwise end it at
    // once. The literal after \x01 is split because b is a hex digit and would be read as part of
    // the escape.
    const Case cases[] = {
        {"(A\\B)", "\\(A\\\\B\\)"},
        {"plain ~ text", "plain ~ text"},
        {"\x82t\xff", "?t?"},
        {std::string("\0\t\r\x1b", 4), "????"},
        {"\x7f", "\x7f"},
        {"a\nb", "a) n\n(b"},
        {"a\fb", "a) n p\n(b"},
        {"a\x01" "b", "a) n\n(     b"},  // indentation 3 and left margin 2
    };
    config::settings = config::Settings{};
    config::settings.wrap_indent = 3;
    state.left_margin = 2;
    for (const Case& k : cases) {
        std::string out;
        // The cast gives the encoder the byte value, so \x82 arrives as 130 and not as a negative
        // number where char is signed.
        for (char c : k.in) encode_char(static_cast<uint8_t>(c), out);
        EXPECT_EQ(out, k.out) << k.in;
    }
    state = OutputState{};
    config::settings = config::Settings{};
}

// Opens a PostScript disk file with headers through the output questions.
int open_postscript_file(ScriptedConsole& c, const std::string& name) {
    // A disk file becomes PostScript when both settings are on; either one alone leaves it plain.
    config::settings.use_postscript = 1;
    config::settings.disk_output_postscript = 1;
    // D picks the disk, the name follows, and the last key answers the headers question with yes.
    c.term.keys("D" + name + "<Enter>Y");
    return choose_output(false, false, false);
}

TEST_F(OutputTest, OneLineListingIsPrologOneStringAndTrailer) {
    ScriptedConsole c;
    ASSERT_EQ(open_postscript_file(c, "one.ps"), 0);
    EXPECT_TRUE(state.postscript);
    // The new line that ends this text closes the string with n and opens an empty one. The form
    // feed closes that with n p and opens another, which the trailer closes, so the expected bytes
    // hold two empty strings.
    console::put_line("only (line)", console::DEST_REPORT);
    ASSERT_EQ(finish_output(), 0);
    // The final form feed of a report with headers ejects through the encoder too.
    EXPECT_EQ(file("ONE.PS"), postscript_prolog() + "only \\(line\\)) n\n() n p\n(" +
                                  postscript_trailer());
}

TEST_F(OutputTest, PostScriptOnlyWhereTheSettingsAskForIt) {
    struct Case {
        uint16_t use_postscript;
        uint16_t disk_too;
        const char* keys;
        bool postscript;
    };
    // The first two cases turn on one setting each. The last three have both on and differ in the
    // destination: of these the disk file alone is PostScript, and the S and E choices stay plain.
    const Case cases[] = {
        {1, 0, "Dx.txt<Enter>Y", false},
        {0, 1, "Dx.txt<Enter>Y", false},
        {1, 1, "Dx.txt<Enter>Y", true},
        {1, 1, "S", false},
        {1, 1, "E,Nx.txt<Enter>", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        ScriptedConsole c;
        config::settings.use_postscript = k.use_postscript;
        config::settings.disk_output_postscript = k.disk_too;
        c.term.keys(k.keys);
        ASSERT_EQ(choose_output(false, false, true), 0);
        EXPECT_EQ(state.postscript, k.postscript);
        out_text("x\n");
        ASSERT_EQ(finish_output(), 0);
        // The S case writes no X.TXT, so there is nothing to read back or remove.
        if (k.keys[0] != 'S') {
            EXPECT_EQ(file("X.TXT").starts_with("\x04\n/p\n"), k.postscript);
            // The next case may use the same name and has to start without this one's output.
            std::filesystem::remove(dir_ / "X.TXT");
        }
    }
}

TEST_F(OutputTest, BoxStrings) {
    {
        ScriptedConsole c;
        ASSERT_EQ(open_postscript_file(c, "box.ps"), 0);
        const std::string before = file("BOX.PS");
        // The fragment has no parentheses or backslashes, so it passes through the encoder as it
        // stands.
        write_box_string("0 0 moveto 72 0 rlineto");
        out_text("after");
        // The stream is still buffered; finish it without headers' form feed to read it.
        state.headers = false;
        ASSERT_EQ(finish_output(), 0);
        // The 12 after gsave is the default line pitch, left on the operand stack for the
        // fragment. The reopened string starts with a space, which is why one comes before
        // "after".
        EXPECT_EQ(file("BOX.PS"), postscript_prolog() +
                                      ") L\ngsave 12 \n0 0 moveto 72 0 rlineto stroke grestore\n( "
                                      "after" +
                                      postscript_trailer());
    }
    {
        ScriptedConsole c;
        c.term.keys("Dplain.txt<Enter>N");
        ASSERT_EQ(choose_output(false, false, false), 0);
        // All four bytes must come back as they are; encode_char would have put a backslash before
        // the parenthesis and turned the escape and 0xC4 into question marks.
        write_box_string("\x1b(B\xc4");
        ASSERT_EQ(finish_output(), 0);
        EXPECT_EQ(file("PLAIN.TXT"), "\x1b(B\xc4");
    }
}

TEST_F(OutputTest, GhostscriptRendersAPostScriptReport) {
    if (!test::ghostscript_available()) GTEST_SKIP() << "ghostscript (gs) is not installed";
    int status = 0;
    ScriptedConsole c;
    // Page length 66 less margins 3 and 8: 55 lines a page, so 70 entries take two pages.
    ASSERT_EQ(open_postscript_file(c, "report.ps"), 0);
    ASSERT_EQ(test::stream_report(70), 0);
    const std::string ps = (dir_ / "REPORT.PS").string();
    const std::string png = (dir_ / "page%d.png").string();
    // Ghostscript replaces %d in the output name with the page number, which gives page1.png for
    // the first page.
    run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" + png + "' '" + ps +
            "' 2>&1",
        status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "page1.png"));
    // Here the images come back through standard output, so messages must stay out of them: -q
    // silences the normal ones and the error stream is dropped.
    const std::string ppm = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r36 "
                                "-sOutputFile=- '" + ps + "' 2>/dev/null",
                                status);
    EXPECT_EQ(status, 0);
    // One count per page. At 36 dots an inch a 10-point line is about five pixels high, so the
    // limits below are just floors that tell a printed page from a blank one.
    const std::vector<long> pages = inked_pixels(ppm);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_GT(pages[0], 1000);
    EXPECT_GT(pages[1], 100);
    EXPECT_GT(pages[0], pages[1]);  // 55 lines against 15
}

}  // namespace
}  // namespace output
