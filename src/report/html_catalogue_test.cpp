/*
 * Builds small catalogues in memory, writes each as a page to a temporary stream, and searches the
 * resulting text for exact JSON rows and for markup that must or must not be there. The expected
 * row numbers follow from the order in which the page writer emits directories and files, so a
 * change of that order shows up here.
 */
#include "report/html_catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "report/listing_test_support.h"

namespace report {
namespace {

// Moves on by one character after each hit, so overlapping hits count: "aa" occurs twice in "aaa".
int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class HtmlCatalogue : public test_support::ListingTest {
  protected:
    // Passes no progress function, which also exercises the writer without a callback.
    std::string page(const std::string& title) {
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(write_html_catalogue(out, title, nullptr), 0);
        return test_support::stream_text(out);
    }
};

// Texts from a disk may hold anything; none may end the script element that carries the
// catalogue or start markup in the page.
TEST_F(HtmlCatalogue, TextsFromTheCatalogueCannotEndItsScriptOrAddMarkup) {
    const uint16_t disk = add_disk("</SCRIPT>");
    add_file("A", "TXT", disk, 0, 5).comment = "</script><script>alert(1)</script><!--";
    // The CP437 bytes 82 and E9 are an e with acute accent and a capital theta; the quotes and the
    // backslash need JSON escapes.
    add_file("B", "TXT", disk, 0, 6).category = "\x82t\xE9 \"quoted\" \\";
    const std::string html = page("Shelf <b>&</b>");

    EXPECT_EQ(occurrences(html, "</script>"), 2);  // the catalogue's element and the code's
    EXPECT_EQ(occurrences(html, "<script"), 2);
    // Inside a script element "<!--" can change how a later end tag is read, so it must not come
    // through either.
    EXPECT_EQ(occurrences(html, "<!--"), 0);
    EXPECT_NE(html.find("<title>Shelf &lt;b&gt;&amp;&lt;/b&gt;</title>"), std::string::npos);
    // The row reads directory 0, name, extension, size 5, an empty date, then the comment with
    // each '<' escaped and '>' left alone.
    EXPECT_NE(html.find("[0,\"A\",\"TXT\",5,\"\",\"\\u003c/script>\\u003cscript>alert(1)"),
              std::string::npos);
    // CP437 as UTF-8, JSON escapes for the quote and the backslash.
    EXPECT_NE(html.find("\"\u00E9t\u0398 \\\"quoted\\\" \\\\\""), std::string::npos);
    // The 11 bytes are 5 + 6, summed from the two files, while the 0 before them is the count in
    // the disk's record. The search for "</script>" above is case-sensitive, so the upper-case
    // disk name is checked here.
    EXPECT_NE(html.find("[\"\\u003c/SCRIPT>\",null,null,0,11,\"\",0]"), std::string::npos);
}

// The positions in the arrays carry the links: the root is row 0, DOCS row 1, and OLD names row 1
// as its parent.
TEST_F(HtmlCatalogue, DirectoriesComeAfterTheirParentsAndMembersAfterTheirArchive) {
    const uint16_t disk = add_disk("ONE");
    const uint16_t docs = add_subdir(disk, "\\DOCS");
    add_subdir(disk, "\\DOCS\\OLD");
    const catalog::FileNumber zip = number_of(add_file("PACK", "ZIP", disk, docs, 9));
    // For a member the parent is the number of its archive's record, not a subdirectory.
    add_file("IN", "TXT", catalog::test_support::member_on(disk), zip, 3);
    const std::string html = page("t");
    EXPECT_NE(html.find("\"dirs\":[\n[-1,\"\",null,null],\n[0,\"DOCS\",null,null],\n"
                        "[1,\"OLD\",null,null]],"),
              std::string::npos)
        << html;
    // PACK is row 0 of "files" and has -1 for its archive; IN points back to row 0 and repeats
    // directory 1, where the archive lies.
    EXPECT_NE(html.find("\"files\":[\n[1,\"PACK\",\"ZIP\",9,\"\",null,null,-1],\n"
                        "[1,\"IN\",\"TXT\",3,\"\",null,null,0]],"),
              std::string::npos)
        << html;
}

}  // namespace
}  // namespace report
