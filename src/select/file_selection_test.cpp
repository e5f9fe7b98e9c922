/*
 * Drives select_files with scripted keystrokes over a small catalogue and compares the return
 * value, the file numbers left in the selection list and the text on the screen. The catalogue,
 * the settings, the criteria and the list are globals, so the fixture puts them back to their
 * defaults and fills them again. A test that uses a console creates it first, then builds the
 * catalogue, then sets its own criteria or settings, because each of these steps wipes what the
 * later ones set. Keys are queued before the call that consumes them, and the tests mostly end by
 * checking that none are left.
 */
#include "select/file_selection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_test_support.h"
#include "catalog/selection_list.h"
#include "config/settings.h"
#include "platform/dos_errors.h"
#include "platform/host_directory.h"
#include "select/file_match.h"
#include "testing/fat_images.h"
#include "testing/scripted_terminal.h"

namespace selection {
namespace {

using catalog::FileRecord;
using catalog::test_support::member_on;

// Disk "ALPHA" (0): its ".ID" entry, README.DOC with the comment "Monthly report", OLD.BAK,
// PACK.ZIP holding OLD.BAK. Disk "A" (1): its ".ID" entry, DOCUMENT.TXT in \WORK, NOTES.TXT
// with the category "docs". Disk "BETA" (2): REPORT.TXT, without comment.
class Select : public ::testing::Test {
  protected:
    void SetUp() override { build_catalog(); }
    // Also after a ScriptedConsole, which starts the program afresh.
    static void build_catalog() {
        // Records are appended below, so without this reset a second build within one test would
        // double the files and shift every expected number.
        reset();
        catalog::Catalog& c = catalog::catalog;
        c.disks.resize(3);
        catalog::set_volume(c.disks[0], "ALPHA");
        catalog::set_volume(c.disks[1], "A");
        catalog::set_volume(c.disks[2], "BETA");
        c.nv = 3;
        // Index 0 serves as the root for files of all three disks; index 1 is \WORK on disk 1,
        // which DOCUMENT.TXT names as its parent.
        c.subdirs = {{0, "Root"}, {1, "\\WORK"}};
        c.ns = 2;
        add("", "", 0, 0);                                      // 0
        add("README", "DOC", 0, 0).comment = "Monthly report";  // 1
        add("OLD", "BAK", 0, 0);                                // 2
        add("PACK", "ZIP", 0, 0);                               // 3
        // For a member the parent is the file number of its archive, not a subdirectory index. The
        // 3 is PACK.ZIP, so inserting a record above it means changing this number too.
        add("OLD", "BAK", member_on(0), 3);                     // 4
        add("", "", 1, 0);                                      // 5
        add("DOCUMENT", "TXT", 1, 1);                           // 6
        add("NOTES", "TXT", 1, 0).category = "docs";            // 7
        add("REPORT", "TXT", 2, 0);                             // 8
        // Comes after the last add because the list gets its room from the number of files at this
        // moment.
        allocate_selection_list(static_cast<uint16_t>(c.files.size()));
    }
    void TearDown() override { reset(); }
    static void reset() {
        catalog::catalog = catalog::Catalog{};
        config::settings = config::Settings{};
        criteria = SelectionCriteria{};
        release_selection_list();
    }
    // Returns the stored record, not the local copy, so that a caller can set a comment or
    // category in the same statement. Use the reference before the next add, whose push_back may
    // move the records.
    static FileRecord& add(const char* name, const char* ext, catalog::test_support::DiskOf disk,
                           uint32_t parent) {
        FileRecord f;
        // Bounded by the size of the field: a longer name would be cut and still end in a null.
        std::snprintf(f.name, sizeof f.name, "%s", name);
        std::snprintf(f.ext, sizeof f.ext, "%s", ext);
        catalog::test_support::set_disk(f, disk);
        f.parent = parent;
        catalog::catalog.files.push_back(f);
        catalog::catalog.nf = static_cast<catalog::FileNumber>(catalog::catalog.files.size());
        return catalog::catalog.files[catalog::catalog.files.size() - 1];
    }
    // Takes just the first count entries, since the list has room for more than is selected. The
    // tests compare the result as a vector, so the order of the numbers matters as well as their
    // presence.
    static std::vector<uint16_t> selected() {
        return {selection.entries.begin(), selection.entries.begin() + selection.count};
    }
};

// Looks at one row at a time, so a text that runs over onto the next row is not found. An empty
// text is found on the first row, which makes the check pass for a case that expects no particular
// message.
bool screen_shows(std::string_view text) {
    for (int row = 0; row < 25; ++row)
        if (testing_support::screen_row(row).find(text) != std::string::npos) return true;
    return false;
}

// One run of select_files: the keys to type, the value it must return (0 for a selection made, 1
// for a cancelled run or one that matched nothing), and the list afterwards.
struct PromptCase {
    const char* script;
    int result;
    std::vector<uint16_t> expected;
    const char* shown;  // a text on the screen afterwards
};

// Questions come in the order in which the options were typed, and commas or blanks may separate
// them. The two rows with 17 and -3 show that the order also changes the result: README.DOC (1)
// matches REPORT through its comment and lies on ALPHA. With 17 first it is taken before the disk
// is looked at; with -3 first it is rejected, which leaves REPORT.TXT (8).
TEST_F(Select, OptionPromptSelectsByTheTypedOptions) {
    const PromptCase cases[] = {
        {"<Enter>", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "9 files match selection criteria"},
        {"3<Enter>A*<Enter>", 0, {0, 1, 2, 3, 4, 5, 6, 7}, "8 files match"},
        {"3<Enter>A<Enter>", 0, {5, 6, 7}, "3 files match"},  // padded: only the disk "A"
        {"9<Enter><Enter>", 0, {0, 2, 3, 4, 5, 6, 7, 8}, "8 files match"},
        {"-9<Enter><Enter>", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "9 files match"},
        {"1<Enter>*.BAK<Enter><Enter>", 0, {2, 4}, "2 files match"},  // members too
        {"14 1<Enter>*.BAK<Enter><Enter>", 0, {2}, "Members of archive files will be excluded"},
        {"2<Enter>\\W*<Enter>", 0, {6}, "1 files match"},
        {"17<Enter>REPORT<Enter><Enter>", 0, {1, 8}, "2 files match"},
        // 17 passes a file at once: the disk rejection after it is not applied to it.
        {"17,-3<Enter>REPORT<Enter><Enter>ALPHA<Enter>", 0, {1, 8}, "2 files match"},
        {"-3,17<Enter>ALPHA<Enter>REPORT<Enter><Enter>", 0, {8}, "1 files match"},
        {"16<Enter>PACK.ZIP<Enter>", 0, {3, 4}, "2 files match"},
        {"4,-5<Enter>O<Enter>T<Enter>", 0, {1, 2, 4}, "3 files match"},
    };
    for (const PromptCase& c : cases) {
        // A console for each case, so that keys or screen text left by one case cannot make the
        // next one pass.
        testing_support::ScriptedConsole console;
        build_catalog();
        criteria = SelectionCriteria{};
        console.term.keys(c.script);
        EXPECT_EQ(select_files(SELECT_PROMPT), c.result) << c.script;
        EXPECT_EQ(selected(), c.expected) << c.script;
        EXPECT_TRUE(screen_shows(c.shown)) << c.script;
        // Keys left over would mean that fewer questions were asked than the script answers.
        EXPECT_FALSE(console.term.input_left()) << c.script;
    }
}

// "Selection list" of the default options is the text the prompt opens on, shown and edited
// as a copy.
TEST_F(Select, TheConfiguredOptionListIsShownInThePrompt) {
    testing_support::ScriptedConsole console;
    build_catalog();
    // Set after build_catalog, whose reset would put the default settings back.
    config::settings.selection_list = "3";
    criteria = SelectionCriteria{};
    // The first Enter accepts the "3" already in the line; "A" then answers the question of option
    // 3 and selects the files of disk 1.
    console.term.keys("<Enter>A<Enter>");
    EXPECT_EQ(select_files(SELECT_PROMPT), 0);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{5, 6, 7}));
    // Stays as it is when the prompt is not found, so the failure says what was missing. The
    // answer is read from the row below the prompt, which is why the loop starts at row 1 and
    // looks back one.
    std::string answer_row = "(no prompt)";
    for (int row = 1; row < 25; ++row)
        if (testing_support::screen_row(row - 1).starts_with("Enter/edit list of desired"))
            answer_row = testing_support::screen_row(row);
    EXPECT_EQ(answer_row, "3");
    EXPECT_EQ(config::settings.selection_list, "3");
    EXPECT_FALSE(console.term.input_left());
}

// Refused lists show their message and the menu again; Esc anywhere leaves the list as it was.
TEST_F(Select, RefusedListsAskAgainAndEscCancels) {
    // After a refusal the menu waits again, so those scripts end with Esc. A token that is no
    // number is refused before any question ("3,x"), whereas a repeated option is noticed only
    // when its turn comes: "1,1" first asks for the file specs of the first 1. In the last row
    // nothing matches, so the old list is replaced by an empty one and the final Enter answers the
    // message.
    const PromptCase cases[] = {
        {"18<Enter><Esc>", 1, {7}, "Illegal selection option 18"},
        {"19<Enter><Esc>", 1, {7}, "Illegal selection option 19"},
        {"20<Enter><Esc>", 1, {7}, "Illegal selection option 20"},
        {"-11<Enter><Esc>", 1, {7}, "Illegal selection option -11"},
        {"1,1<Enter>*.BAK<Enter><Enter><Esc>", 1, {7}, "Duplicate selection option 1"},
        {"3,x<Enter><Esc>", 1, {7}, "Error, bad selection option x"},
        {"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0<Enter><Esc>",
         1,
         {7},
         "Too many selection options"},
        {"3<Enter><Esc>", 1, {7}, "Command aborted"},
        {"8<Enter><Enter>", 1, {7}, ""},  // no number typed: cancelled without a message
        {"16<Enter><Enter>", 1, {7}, ""},
        {"3<Enter>NONE<Enter><Enter>", 1, {}, "No files match selection criteria"},
    };
    for (const PromptCase& c : cases) {
        testing_support::ScriptedConsole console;
        build_catalog();
        criteria = SelectionCriteria{};
        // File 7 stands in the list beforehand, so that an untouched list can be told from an
        // emptied one.
        selection.entries[0] = 7;
        selection.count = 1;
        // Without a valid subset options 18 and 19 are illegal, which the first two cases rely on.
        selection.subset_valid = false;
        console.term.keys(c.script);
        EXPECT_EQ(select_files(SELECT_PROMPT), c.result) << c.script;
        EXPECT_EQ(selected(), c.expected) << c.script;
        EXPECT_TRUE(screen_shows(c.shown)) << c.script;
        EXPECT_FALSE(console.term.input_left()) << c.script;
        // Neither a refusal, a cancelled run nor an empty result may turn the list into a subset
        // for 18 and 19.
        EXPECT_FALSE(selection.subset_valid) << c.script;
    }
}

// One console and one catalogue serve all the calls, because each step works on the list the step
// before it left; rebuilding in between would lose the subset.
TEST_F(Select, PreviousSubsetCanBeNarrowedOrExtended) {
    testing_support::ScriptedConsole console;
    build_catalog();
    console.term.keys("3<Enter>A<Enter>");
    ASSERT_EQ(select_files(SELECT_PROMPT), 0);
    ASSERT_EQ(selected(), (std::vector<uint16_t>{5, 6, 7}));
    // With a valid subset each option is allowed alone, but not both together. The Esc that
    // follows keeps the subset, so the next call can still add to it.
    console.term.keys("18,19<Enter><Esc>");
    EXPECT_EQ(select_files(SELECT_PROMPT), 1);
    EXPECT_TRUE(screen_shows("Can't both add to and select from previous subset"));
    EXPECT_TRUE(screen_shows("18 - select from previous subset"));
    EXPECT_TRUE(screen_shows("19 - add to previous subset"));

    // Adds REPORT.TXT (8) to 5, 6 and 7.
    console.term.keys("19,1<Enter>REPORT.*<Enter><Enter>");
    ASSERT_EQ(select_files(SELECT_PROMPT), 0);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{5, 6, 7, 8}));
    // Narrows 5 to 8 by extension: the ".ID" entry 5 has none and drops out.
    console.term.keys("18,1<Enter>*.TXT<Enter><Enter>");
    ASSERT_EQ(select_files(SELECT_PROMPT), 0);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{6, 7, 8}));

    // A run that matches nothing drops the subset, and with it options 18 and 19.
    console.term.keys("18,3<Enter>BETA<Enter>");
    // Leaves just file 8, which is on BETA, so the search for ALPHA within this subset finds
    // nothing.
    EXPECT_EQ(select_files(SELECT_PROMPT), 0);
    console.term.keys("18,3<Enter>ALPHA<Enter><Enter>");  // the last key answers the message
    EXPECT_EQ(select_files(SELECT_PROMPT), 1);
    EXPECT_FALSE(selection.subset_valid);
    // Opens the menu once more just to see which options it offers.
    console.term.keys("<Esc>");
    EXPECT_EQ(select_files(SELECT_PROMPT), 1);
    EXPECT_FALSE(screen_shows("18 - select"));
    EXPECT_FALSE(console.term.input_left());
}

TEST_F(Select, ListingsExcludeIdEntriesWhateverTheOptions) {
    testing_support::ScriptedConsole console;
    build_catalog();
    // A flag of the criteria, not a typed option: the plain Enter would select all nine files, and
    // the flag takes out the ".ID" entries 0 and 5.
    criteria.exclude_id_entries = true;
    console.term.keys("<Enter>");
    ASSERT_EQ(select_files(SELECT_PROMPT), 0);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{1, 2, 3, 4, 6, 7, 8}));
}

// The quick searches store their one option and ask only its question.
TEST_F(Select, StoredModeAsksOnlyTheStoredOptions) {
    // An empty line ends the strings. MONTH finds README.DOC inside its comment without regard to
    // case, while BETA adds nothing although a disk has that name, so disk names are not searched.
    // NOTES and REPORT together give file 1 by its comment and files 7 and 8 by their names.
    const PromptCase cases[] = {
        {"DOC<Enter><Enter>", 0, {1, 6, 7}, "3 files match"},  // extension, name, category
        {"MONTH<Enter>BETA<Enter><Enter>", 0, {1}, "1 files match"},
        {"NOTES<Enter>REPORT<Enter><Enter>", 0, {1, 7, 8}, "3 files match"},  // the union
        {"<Enter>TXT<Enter><Enter>", 0, {6, 7, 8}, "3 files match"},  // asked again while empty
        {"NOTES<Enter><Esc>", 1, {7}, "Command aborted"},             // Esc at the second string
    };
    for (const PromptCase& c : cases) {
        testing_support::ScriptedConsole console;
        build_catalog();
        criteria = SelectionCriteria{};
        // Stored mode shows no menu, so the option has to be in the criteria before the call.
        criteria.options = {17};
        selection.entries[0] = 7;
        selection.count = 1;
        console.term.keys(c.script);
        EXPECT_EQ(select_files(SELECT_STORED), c.result) << c.script;
        EXPECT_EQ(selected(), c.expected) << c.script;
        EXPECT_TRUE(screen_shows(c.shown)) << c.script;
        EXPECT_TRUE(screen_shows("Enter universal search strings (one per line, no * needed):"));
        EXPECT_FALSE(console.term.input_left()) << c.script;
    }
    testing_support::ScriptedConsole console;
    build_catalog();
    // No keys are queued here: a stored option cannot be retyped, so the call has to return by
    // itself.
    selection.subset_valid = false;
    criteria.options = {18};  // no subset: refused without asking again
    EXPECT_EQ(select_files(SELECT_STORED), 1);
    EXPECT_TRUE(screen_shows("Illegal selection option 18"));
}

TEST_F(Select, QuickFindKeepsItsFileSpecsForTheNextSearch) {
    testing_support::ScriptedConsole console;
    build_catalog();
    criteria.options = {1};
    console.term.keys("NOTES.*<Enter><Enter>");
    ASSERT_EQ(select_files(SELECT_STORED), 0);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{7}));
    // The criteria are deliberately not reset between the calls. No pattern is typed this time, so
    // finding file 7 again shows that NOTES.* was still in the grid.
    console.term.keys("<Tab><F10>");  // the grid shows the previous patterns
    ASSERT_EQ(select_files(SELECT_STORED), 0);
    EXPECT_EQ(selected(), (std::vector<uint16_t>{7}));
}

// What is typed at the quick-find question is upper-cased as host names are: café.txt typed
// finds the host file café.txt, which the drive shows as CAFÉ.TXT; so do the lower-case and
// the unaccented-capital forms DOS gives the same letters.
TEST_F(Select, QuickFindTakesTheDosCapitalsOfWhatIsTyped) {
    testing_support::ScratchDir dir;
    std::ofstream(dir.path + "/caf\xC3\xA9.txt") << "x";
    std::ofstream(dir.path + "/na\xC3\xAFve.doc") << "x";
    std::vector<platform::HostEntry> entries;
    ASSERT_EQ(platform::list_host_directory(dir.path, entries), platform::DOS_OK);
    // Files are added below in the order of this listing, so the expected numbers need café.txt
    // listed first (0) and naïve.doc second (1).
    ASSERT_EQ(entries.size(), 2u);

    struct Case {
        const char* typed;  // UTF-8, as the terminal sends it
        std::vector<uint16_t> found;
    };
    // The accented letter counts as one character for "?", although it is two bytes in UTF-8. A
    // plain E does not stand for É, so cafe.txt finds nothing, whereas naive.doc matches because ï
    // is shown as I.
    const Case cases[] = {
        {"caf\xC3\xA9.txt", {0}}, {"CAF\xC3\x89.TXT", {0}},
        {"caf?.*", {0}},          {"na\xC3\xAFve.doc", {1}},  // i-diaeresis has no capital: I
        {"naive.doc", {1}},       {"cafe.txt", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        testing_support::ScriptedConsole console;
        // Only the reset, not build_catalog: this test makes its own catalogue of one disk from
        // the host entries.
        reset();
        catalog::Catalog& c = catalog::catalog;
        c.disks.resize(1);
        catalog::set_volume(c.disks[0], "HOME");
        c.nv = 1;
        c.subdirs = {{0, "Root"}};
        c.ns = 1;
        for (const platform::HostEntry& e : entries) {
            // Splits at the first dot and relies on there being one, as both host files have.
            const std::size_t dot = e.entry.name.find('.');
            add(e.entry.name.substr(0, dot).c_str(), e.entry.name.substr(dot + 1).c_str(), 0, 0);
        }
        allocate_selection_list(4);
        criteria.options = {1};
        // Nothing found is said and waits for a key.
        console.term.keys(std::string(k.typed) + "<Enter><Enter>" + (k.found.empty() ? " " : ""));
        const int result = select_files(SELECT_STORED);
        EXPECT_EQ(selected(), k.found);
        EXPECT_EQ(result, k.found.empty() ? 1 : 0);
    }
}

}  // namespace
}  // namespace selection
