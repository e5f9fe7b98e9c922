/*
 * Drives the comment import with scripted keystrokes against a small catalog and checks the
 * comments, categories and screen text that come out. The import takes no arguments and works on
 * the global catalog, so the fixture fills that before a test and clears it afterwards. A typical
 * test writes a list file to the scratch directory, strings together the answers in the order the
 * questions come, and hands them to run. Checks name records by index, so they depend on the order
 * in which the fixture adds them.
 */
#include "comments/dkimport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "catalog/selection_list.h"
#include "select/sorting.h"
#include "catalog/catalog_test_support.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace comments {
namespace {

using catalog::catalog;
using catalog::FileRecord;
using config::settings;

// Records 0-6: README.TXT on disks 0 and 1, README.DOC, NOTES.TXT with a comment and a
// category, MAKEFILE without extension, MAKEFILE.TXT, and ZED.TXT.
class Import : public ::testing::Test {
  protected:
    // Clears the globals first, so that nothing an earlier test left shifts the indexes. The order
    // of the add calls fixes the record numbers: the second README.TXT is record 5 because four
    // others come between.
    Import() : console(0) {
        reset();
        catalog.disks.resize(2);
        catalog::set_volume(catalog.disks[0], "ALPHA");
        catalog::set_volume(catalog.disks[1], "BETA");
        catalog.nv = 2;
        catalog.subdirs = {{0, "Root"}};
        catalog.ns = 1;
        add("README", "TXT", 0);
        add("README", "DOC", 0);
        FileRecord& notes = add("NOTES", "TXT", 0);
        notes.comment = "Kept comment";
        notes.category = "kept";
        add("MAKEFILE", "", 0);
        add("MAKEFILE", "TXT", 0);
        add("README", "TXT", 1);
        add("ZED", "TXT", 1);
        selection::allocate_selection_list(16);
    }
    ~Import() override { reset(); }
    // Puts back the catalog, the selection list and the sort keys, all of which outlive a fixture
    // object. Constructor and destructor both call it.
    static void reset() {
        catalog = catalog::Catalog{};
        selection::release_selection_list();
        selection::sort_keys = selection::SortKeys{};
    }
    static FileRecord& add(const char* name, const char* ext, catalog::DiskNumber disk) {
        return catalog::test_support::append_file(name, ext, disk, 0);
    }
    // An empty optional means the record has no comment, which is how the tests check that a
    // record was left alone.
    static std::optional<std::string> comment(int k) { return catalog.files[k].comment.optional(); }
    static std::optional<std::string> category(int k) {
        return catalog.files[k].category.optional();
    }

    // A list file in the scratch directory; its name as typed.
    std::string list(const std::string& name, const std::string& content) {
        // Binary mode keeps CR LF and control bytes as the test wrote them. The temporary stream
        // closes at the end of the statement, so the file is complete before the import opens it.
        std::ofstream(dir.path + "/" + name, std::ios::binary) << content;
        return dir.path + "/" + name;
    }
    // The name prompt keeps the last name: Ctrl-End empties it first.
    static std::string name_keys(const std::string& name) {
        return "<Ctrl-End>" + name + "<Enter>";
    }
    // Queues the whole dialogue before the import starts. A leftover key fails the test, so a
    // question that is no longer asked shows up here even when the records come out right.
    void run(const std::string& keys) {
        console.term.keys(keys);
        dkimport();
        EXPECT_FALSE(console.term.input_left()) << keys;
    }
    std::string text() const { return console.term.plain_output(); }
    bool said(const std::string& s) const { return text().find(s) != std::string::npos; }
    // Counts occurrences by restarting the search one character after each hit.
    std::size_t times_said(const std::string& s) const {
        const std::string t = text();
        std::size_t n = 0;
        for (std::size_t at = t.find(s); at != std::string::npos; at = t.find(s, at + 1)) ++n;
        return n;
    }

    testing_support::ScriptedConsole console;
    testing_support::ScratchDir dir;
};

// fn.ext at column 1, comments from 13, no categories, no common category, then the replace
// answer and no second pass.
std::string fn_ext_keys(const std::string& name, const char* replace) {
    // Yes/no questions take a single key without Enter; columns and texts end with Enter. After
    // the name, the answers are: default for stripping high bits, y for NAME.EXT in one column,
    // default name column, 13 for the comment, no category column, no common category, the replace
    // key, and the default for another pass. The last answer must stay a seven-character
    // "<Enter>", because two tests cut it off by length.
    return "<Ctrl-End>" + name + "<Enter>" + "<Enter>" + "y" + "<Enter>" + "13<Enter>" +
           "<Enter>" + "<Enter>" + replace + "<Enter>";
}

// The comment column 13 makes 13 characters the shortest line looked at, so "short" counts as
// input but not as a line with a name. Two comments are added although NOTES.TXT is refused,
// because README.TXT matches records 0 and 5.
TEST_F(Import, ANameSetsTheCommentOfEveryRecordOfThatName) {
    const std::string file = list("FILES.BBS",
                                  "README.TXT  The read-me file\r\n"
                                  "NOTES.TXT   New notes\r\n"
                                  "short\r\n");
    run(fn_ext_keys(file, "n"));
    EXPECT_EQ(comment(0), "The read-me file");
    EXPECT_EQ(comment(5), "The read-me file");  // on the other disk too
    EXPECT_FALSE(comment(1));                   // README.DOC
    EXPECT_EQ(comment(2), "Kept comment");      // replace N keeps it
    EXPECT_TRUE(catalog.modified);
    EXPECT_TRUE(said("\n\n3 input lines\n2 appeared to have a filename and comment\n"
                     "2 comments added to database\n0 categories added to database\n"));
    EXPECT_FALSE(selection::selection.subset_valid);
}

// The category survives the replacement because the list has no category column and no common
// category was given.
TEST_F(Import, ReplaceYesOverwritesExistingComments) {
    const std::string file = list("FILES.BBS", "NOTES.TXT   New notes\n");
    run(fn_ext_keys(file, "y"));
    EXPECT_EQ(comment(2), "New notes");
    EXPECT_EQ(category(2), "kept");
    EXPECT_TRUE(said("1 comments added to database"));
}

// The first dot in the line is the one in "v1.0", at offset 29 from the name. Being beyond offset
// 8 it is taken as text, so the extension is empty and only record 3 matches.
TEST_F(Import, ANameWithoutADotWithinEightCharactersHasNoExtension) {
    const std::string file = list("FILES.BBS", "MAKEFILE    Builds it all, v1.0\n");
    run(fn_ext_keys(file, "n"));
    EXPECT_EQ(comment(3), "Builds it all, v1.0");
    EXPECT_FALSE(comment(4));  // MAKEFILE.TXT
}

TEST_F(Import, ACommentLeftOfTheNameEndsBeforeIt) {
    const std::string file = list("LIST.TXT", "A fine manual       README.TXT\n");
    // Name column 21 is offset 20, which becomes the end of the comment starting at offset 0; the
    // blanks before the name are then trimmed.
    run("<Ctrl-End>" + file + "<Enter><Enter>y21<Enter>1<Enter><Enter><Enter>n<Enter>");
    EXPECT_EQ(comment(0), "A fine manual");
}

TEST_F(Import, NameAndExtensionColumnsApartWithCategoriesAndTheirBounds) {
    // name 1, extension 10, comment 15, category 40: the comment ends before the category.
    const std::string file = list("LIST.TXT",
                                  "README   TXT  Read this first          Docs\n"
                                  "ZED      TXT  Last one                 \n"
                                  "notes    txt  lower case names         Text\n");
    // With a category column given, the common category is not asked for, so y answers the replace
    // question directly. Both Enters after n accept the default name and extension columns.
    run("<Ctrl-End>" + file + "<Enter><Enter>n<Enter><Enter>15<Enter>40<Enter>y<Enter>");
    EXPECT_EQ(comment(0), "Read this first");
    EXPECT_EQ(category(0), "Docs");
    EXPECT_EQ(comment(6), "Last one");
    EXPECT_FALSE(category(6));
    EXPECT_EQ(comment(2), "lower case names");
    EXPECT_EQ(category(2), "Text");
    // README.TXT counts twice, for records 0 and 5, giving 2 + 1 + 1 comments; ZED.TXT has a blank
    // category, leaving 2 + 1 categories.
    EXPECT_TRUE(said("4 comments added to database\n3 categories added to database"));
}

TEST_F(Import, ACommonCategoryGoesWithEveryCommentAdded) {
    const std::string file = list("FILES.BBS",
                                  "README.TXT  Manual\n"
                                  "NOTES.TXT   Notes\n");
    run("<Ctrl-End>" + file + "<Enter><Enter>y<Enter>13<Enter><Enter>Imported<Enter>n<Enter>");
    EXPECT_EQ(category(0), "Imported");
    EXPECT_EQ(category(5), "Imported");
    EXPECT_EQ(category(2), "kept");  // no comment added there, and replace is N
    EXPECT_FALSE(category(1));
}

TEST_F(Import, TwoPassesOverDifferentFilesSortOnce) {
    const std::string first = list("ONE.BBS", "README.TXT  From the first list\n");
    const std::string second = list("TWO.BBS", "ZED.TXT     From the second list\n");
    const std::string pass_one = fn_ext_keys(first, "n");
    // Cuts the final "<Enter>" and answers y instead, which leads to a second round of the same
    // questions.
    run(pass_one.substr(0, pass_one.size() - 7) + "y" + fn_ext_keys(second, "n"));
    EXPECT_EQ(comment(0), "From the first list");
    EXPECT_EQ(comment(6), "From the second list");
    EXPECT_EQ(times_said("Sorting..."), 1u);
    EXPECT_EQ(times_said("Processing..."), 2u);
}

TEST_F(Import, ShowsTheFirstLinesUnderARuler) {
    std::string content = "README.TXT  Manual\n\xFFZ\n" + std::string(80, 'w') + "\n";
    for (int i = 1; i <= 20; ++i) content += "LINE" + std::to_string(i) + "\n";
    const std::string file = list("FILES.BBS", content);
    // Not stripped, so 0xFF stays itself and shows as a blank.
    run("<Ctrl-End>" + file + "<Enter>n" + "y<Enter>13<Enter><Enter><Enter>n<Enter>");
    // A line as wide as the screen counts twice: 15 rows hold 14 lines.
    EXPECT_TRUE(said("Beginning lines of comment file (and ruler):\nREADME.TXT  Manual\n Z\n" +
                     std::string(80, 'w')));
    // The rows add up as 1 + 1 + 2 for the first three lines and 11 for LINE1 to LINE11, so the
    // ruler must follow LINE11.
    EXPECT_TRUE(said("\nLINE11\n....+....1....+....2....+....3....+....4....+....5....+....6"
                     "....+....7....+....8\n"));
    EXPECT_FALSE(said("LINE12\n"));
}

TEST_F(Import, AFileThatDoesNotOpenIsReportedAndAnotherAskedFor) {
    const std::string file = list("FILES.BBS", "README.TXT  Manual\n");
    // The x dismisses the error message; the name prompt then returns and the normal dialogue
    // starts over.
    run("<Ctrl-End>" + dir.path + "/NOSUCH.BBS<Enter>x" + fn_ext_keys(file, "n"));
    EXPECT_TRUE(said("Can't open " + dir.path + "/NOSUCH.BBS"));
    EXPECT_EQ(comment(0), "Manual");
}

// Covers three ways out: Esc at the name, an empty name, and Esc at a later column question. None
// may reach the processing stage.
TEST_F(Import, EscOrNoNameEndsTheImport) {
    run("<Ctrl-End><Esc>");
    run("<Ctrl-End><Enter>");
    const std::string file = list("FILES.BBS", "README.TXT  Manual\n");
    run("<Ctrl-End>" + file + "<Enter><Enter>y<Esc>");
    EXPECT_FALSE(comment(0));
    EXPECT_FALSE(said("Processing..."));
}

TEST_F(Import, ReadsAListFromAFloppyImage) {
    testing_support::FatImage image(dir.path, "lists.img", 1440, "LISTS");
    image.put("FILES.BBS", "README.TXT  From the floppy\r\n");
    // Maps drive B: to the image, so the typed DOS path is read from the floppy's file system.
    testing_support::DriveMap map("B=" + image.path());
    run(fn_ext_keys("B:\\FILES.BBS", "n"));
    EXPECT_EQ(comment(0), "From the floppy");
}

// Lines longer than the buffer, every byte value, no final line end.
TEST_F(Import, HostileListsImportWithinTheBounds) {
    std::string content = "README.TXT  " + std::string(1500, 'x') + "\r\n";
    for (int b = 0; b < 256; ++b) content += static_cast<char>(b);
    content += "\nZED.TXT     Bin\x01\x7F\xFF \r\n\033]0;owned\a\r\nNOTES.TXT   Last line, no end";
    const std::string file = list("BAD.BBS", content);
    settings.longest_comment = 40;
    // This dialogue strips high bits, so the 0xFF after "Bin" reaches the parser as 0x7F and is
    // trimmed as such.
    run(fn_ext_keys(file, "y"));
    EXPECT_EQ(comment(0), std::string(40, 'x'));
    EXPECT_EQ(comment(6), "Bin");  // trailing control bytes and 0xFF go
    EXPECT_EQ(comment(2), "Last line, no end");
    for (uint16_t k = 0; k < catalog.nf; ++k) {
        if (catalog.files[k].comment) {
            EXPECT_LE(catalog.files[k].comment->size(), 40u);
        }
    }
    // The long line is two pieces of the 1023-character reader, the bytes line has a line
    // feed (byte 10) inside: 2 + 2 + 1 + 1 + 1.
    EXPECT_TRUE(said("7 input lines\n"));
    // The preview showed the escape sequence's bytes, but as glyphs.
    EXPECT_EQ(console.term.output().find("\033]0;owned"), std::string::npos);
    // Byte 27 must appear as the arrow glyph; sent raw, it would start a terminal control
    // sequence.
    EXPECT_TRUE(said("←]0;owned"));
}

TEST_F(Import, HighBitsAreStrippedWhenAsked) {
    const std::string file = list("FILES.BBS", "README.TXT  \xC1\xE2\xE3\n");
    run("<Ctrl-End>" + file + "<Enter>n" + "y<Enter>13<Enter><Enter><Enter>n<Enter>");
    EXPECT_EQ(comment(0), "\xC1\xE2\xE3");
    // The second run needs y for replace, since the first already set this comment. Clearing bit 7
    // turns C1 E2 E3 into 41 62 63, "Abc".
    run("<Ctrl-End>" + file + "<Enter><Enter>" + "y<Enter>13<Enter><Enter><Enter>y<Enter>");
    EXPECT_EQ(comment(0), "Abc");
}

TEST_F(Import, OutOfMemoryEndsTheImportKeepingWhatWasSet) {
    const std::string file = list("FILES.BBS", "README.TXT  Manual\n");
    testing_support::ScopedEnv memory("DKLMEMORY", "6");
    const std::string keys = fn_ext_keys(file, "n");
    // The dialogue stops before the question about another pass; x answers the message instead.
    run(keys.substr(0, keys.size() - 7) + "x");  // the message waits; no further question
    EXPECT_TRUE(said("Out of memory in dkimport - hit any key"));
    EXPECT_FALSE(said("input lines"));
    EXPECT_FALSE(comment(0));
}

TEST_F(Import, NoFilesNoImport) {
    // Only the count is zeroed and no keys are queued: the import has to stop before its first
    // question.
    catalog.nf = 0;
    comments::dkimport();
    EXPECT_TRUE(said("No files in database"));
}

}  // namespace
}  // namespace comments
