#include "report/file_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "output/ghostscript_test_support.h"
#include "output/output_test_support.h"
#include "report/listing_test_support.h"
#include "report/volume_listing.h"
#include "testing/scripted_terminal.h"

namespace report {
namespace {

using config::settings;
using test_support::dos_date;
using test_support::dos_time;
using testing_support::screen_row;

// Disk WORK: its ".ID" entry, README.TXT in \DOCS with a comment and a category, PACK.ZIP
// holding NOTES.TXT. Disk SPARE: a copy of README.TXT.
class ListFiles : public test_support::ListingTest {
  protected:
    ListFiles() {
        config::settings.max_files_setting = 100;  // room for three screen pages
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        const uint16_t work = add_disk("WORK", dos_date(1994, 3, 5));
        const uint16_t spare = add_disk("SPARE", dos_date(1994, 3, 6));
        add_subdir(work, "Root");
        const uint16_t docs = add_subdir(work, "\\DOCS");
        add_file("", "", work);
        catalog::FileRecord& readme =
            add_file("README", "TXT", work, docs, 1234, dos_date(1994, 3, 5), dos_time(10, 30, 0));
        readme.comment = "Read me first";
        readme.category = "docs";
        const uint16_t pack = number_of(
            add_file("PACK", "ZIP", work, 0, 900, dos_date(1994, 2, 1), dos_time(9, 0, 0)));
        add_file("NOTES", "TXT", catalog::test_support::member_on(work), pack, 300,
                 dos_date(1994, 1, 1), dos_time(8, 0, 0));
        add_file("README", "TXT", spare, 0, 1234, dos_date(1994, 3, 5), dos_time(10, 30, 0));
        catalog::catalog.disks[work].total_bytes = 362496;
        catalog::catalog.disks[spare].total_bytes = 1457664;
    }
    static bool screen_shows(std::string_view text) {
        for (int row = 0; row < 25; ++row)
            if (screen_row(row).find(text) != std::string::npos) return true;
        return false;
    }

    // README.* sorted by disk name into LIST.TXT without the time and subdirectory columns;
    // `answers` follow the file name.
    std::string sorted_readme_list(const std::string& answers) {
        settings.show_time = 0;
        settings.show_seconds = 0;
        settings.show_subdirectory = 0;
        console_.term.keys("1<Enter>README.*<Enter><Enter>3<Enter>Dlist.txt<Enter>" + answers);
        list_files(LIST_SORTED);
        return scratch_.file("LIST.TXT");
    }

    output::test::ScratchCurrentDirectory scratch_;
};

TEST_F(ListFiles, QuickFindListsTheMatchesOnTheScreen) {
    console_.term.keys("*.TXT<Enter><Enter>");
    console_.term.keys("<Space>");  // "Hit any key to return to menu..."
    list_files(LIST_QUICK_FIND);
    EXPECT_EQ(screen_row(0),
              "MYDISKS.DIR File Listing  7/ 5/ 4                                      page   1");
    EXPECT_EQ(screen_row(1), "  File name     Size     Last updated     Disk volume Subdirectory");
    // The category comes first; the comment wraps at its blank onto a continuation line.
    EXPECT_EQ(screen_row(2),
              "README   TXT    1234   3/ 5/94  10:30:00  WORK         \\DOCS  docs  Read me");
    EXPECT_EQ(screen_row(3), "first");
    EXPECT_EQ(screen_row(4),
              "NOTES    TXT     300   1/ 1/94   8:00:00  WORK         Root  PACK.ZIP");
    EXPECT_EQ(screen_row(5), "README   TXT    1234   3/ 5/94  10:30:00  SPARE        Root");
    EXPECT_EQ(screen_row(24), "Hit any key to return to menu...");
    EXPECT_FALSE(console_.term.input_left());
}

// A comment with CR, the control codes of the screen calls (1 wrap, 9 normal, 11 fresh line,
// 12 highlight) and a volume name with BEL: under both kinds of screen method each byte is
// one glyph in its place, the entry stays on one row and the terminal gets no control.
TEST_F(ListFiles, DiskDataInAListingShowsAsGlyphs) {
    using S = config::Settings;
    catalog::Catalog& c = catalog::catalog;
    catalog::set_volume(c.disks[0], "WO\aRK");
    c.files[1].comment = "x\rVIRUS   EXE\x01\x09\x0b\x0c!";
    c.files[1].category.reset();
    const std::string row = "README   TXT  WO•RK        x♪VIRUS   EXE☺○♂♀!";
    for (const int method : {config::METHOD_VGA, config::METHOD_DOS}) {
        SCOPED_TRACE(method);
        console::select_screen_method(method);
        test_support::only_fields({&S::show_volume, &S::show_comment});
        console_.term.clear_output();
        console_.term.keys("README.TXT<Enter><Enter>");
        console_.term.keys("<Space>");  // "Hit any key to return to menu..."
        list_files(LIST_QUICK_FIND);
        if (method == config::METHOD_VGA) {
            EXPECT_EQ(screen_row(2), row);
            EXPECT_EQ(screen_row(3), "README   TXT  SPARE");
            EXPECT_EQ(console::screen.current_role, console::ROLE_NORMAL);
        } else {
            const std::string out = console_.term.output();
            EXPECT_NE(out.find(row + "\n"), std::string::npos) << out;
            EXPECT_FALSE(console_.term.beeped());
            EXPECT_EQ(out.find("\rVIRUS"), std::string::npos);
        }
    }
    EXPECT_FALSE(console_.term.input_left());
}

// What the command-line listing writes to `out`, read back through `read_fd` when it is given.
std::string matching_files_written(std::FILE* out, int read_fd) {
    common::FileSpecList specs;
    common::append_spec(specs, "*", "TXT");
    EXPECT_EQ(list_matching_files(out, specs, false, ',', false), 0);
    std::string bytes;
    char buf[4096];
    if (read_fd >= 0) {
        for (ssize_t n; (n = read(read_fd, buf, sizeof buf)) > 0;) bytes.append(buf, n);
    } else {
        std::rewind(out);
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) bytes.append(buf, n);
    }
    return bytes;
}

// A name holding 0x9B (the C1 CSI: with "2J" after it, a clear screen) and a comment with ESC:
// a terminal is sent their glyphs, a file or a pipe the CP437 bytes as the database holds them.
TEST_F(ListFiles, CommandLineListingSendsATerminalGlyphs) {
    using S = config::Settings;
    test_support::only_fields({&S::show_comment});
    catalog::FileRecord& f = catalog::catalog.files[1];
    std::strcpy(f.name,
                "\x9b"
                "2J");
    f.comment = "\x1b[31mred\x01";
    f.category.reset();

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string raw = matching_files_written(file, -1);
    std::fclose(file);
    EXPECT_NE(raw.find("\x9b"
                       "2J      TXT  \x1b[31mred\n"),
              std::string::npos)
        << raw;

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw_mode{};
    tcgetattr(slave, &raw_mode);
    cfmakeraw(&raw_mode);
    tcsetattr(slave, TCSANOW, &raw_mode);
    std::FILE* tty = fdopen(slave, "w");
    fcntl(master, F_SETFL, O_NONBLOCK);
    const std::string shown = matching_files_written(tty, master);
    std::fclose(tty);
    close(master);
    EXPECT_NE(shown.find("¢2J      TXT  ←[31mred☺\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find('\x9b'), std::string::npos);  // a lone C1 byte, not UTF-8's continuation
}

TEST_F(ListFiles, SortedListingPagesWithPgDnAndPgUp) {
    for (int i = 0; i < 40; ++i)
        add_file(("F" + std::to_string(100 + i)).c_str(), "DAT", 1, 0, static_cast<uint32_t>(i));
    // Everything, sorted by name descending, to the screen: 22 lines a page below the two
    // header lines, so 45 entries make three pages.
    console_.term.keys("<Enter>-1<Enter>S");
    console_.term.keys("<PgDn>");
    console_.term.keys("<PgDn>");
    console_.term.keys("<PgUp>");
    console_.term.keys("q");
    // Each key is read at a pager prompt; the rows are checked afterwards on the last screen.
    list_files(LIST_SORTED);
    EXPECT_EQ(screen_row(0).substr(0, 24), "MYDISKS.DIR File Listing");
    EXPECT_TRUE(screen_row(0).ends_with("page   2"));
    // The first page holds 21 entries, as the first README takes two lines.
    EXPECT_EQ(screen_row(2).substr(0, 12), "F123     DAT");
    EXPECT_EQ(screen_row(24), "---PgUp/PgDn or Q for menu---");
    EXPECT_FALSE(console_.term.input_left());
}

TEST_F(ListFiles, A24RowTerminalPagesByItsOwnRows) {
    console_.term.term_size = {80, 24};
    console::select_screen_method(4);
    ASSERT_EQ(console::screen.screen_height, 24);
    EXPECT_EQ(settings.screen_height, 25);  // the setting stays as it was
    for (int i = 0; i < 40; ++i)
        add_file(("F" + std::to_string(100 + i)).c_str(), "DAT", 1, 0, static_cast<uint32_t>(i));
    console_.term.keys("<Enter>-1<Enter>S");
    console_.term.wait_for_prompt();
    console_.term.keys("<PgDn>");
    console_.term.wait_for_prompt();
    console_.term.keys("q");
    list_files(LIST_SORTED);
    // 21 lines a page below the headers: the first page holds 20 entries, README taking two.
    EXPECT_TRUE(screen_row(0).ends_with("page   2"));
    EXPECT_EQ(screen_row(2).substr(0, 12), "F124     DAT");
    EXPECT_EQ(screen_row(22).substr(0, 12), "F104     DAT");
    EXPECT_EQ(screen_row(23), "---PgUp/PgDn or Q for menu---");
    EXPECT_EQ(console_.term.output().find("The terminal is"), std::string::npos);
    EXPECT_FALSE(console_.term.input_left());
}

TEST_F(ListFiles, PagerPromptsAtTheTopAndTheEnd) {
    for (int i = 0; i < 30; ++i) add_file(("G" + std::to_string(i)).c_str(), "DAT", 1);
    // Esc typed while the listing prints would ask to abort it, so each page key is typed
    // once its prompt waits.
    console_.term.keys("<Enter><Enter>S");
    console_.term.wait_for_prompt();
    console_.term.keys("x");  // ignored at the top
    console_.term.keys("<PgDn>");
    console_.term.wait_for_prompt();
    console_.term.keys("<Esc>");
    list_files(LIST_SORTED);
    EXPECT_EQ(screen_row(24), "---End: PgUp or Q for menu---");
    EXPECT_TRUE(screen_row(0).ends_with("page   2"));
    EXPECT_EQ(screen_row(2).substr(0, 3), "G16");  // 21 entries on the first page
    EXPECT_FALSE(console_.term.input_left());

    settings.inverted_page_keys = 1;
    console_.term.keys("<Enter><Enter>S");
    console_.term.wait_for_prompt();
    console_.term.keys("<Esc>");
    list_files(LIST_SORTED);
    EXPECT_EQ(screen_row(24), "---Top: PgUp or Q for menu---");
}

TEST_F(ListFiles, DiskFileAndExportLandInTheNamedFiles) {
    // Without headers; a blank line where the disk changes (the default answer to the
    // question).
    EXPECT_EQ(sorted_readme_list("N<Enter>"),
              "README   TXT    1234   3/ 5/94  SPARE\n"
              "\n"
              "README   TXT    1234   3/ 5/94  WORK         docs  Read me first\n");
    EXPECT_TRUE(screen_shows("How many blank lines do you want when first sort key changes? 1"));

    console_.term.keys("2<Enter>\\DOCS<Enter><Enter>E;Yexport.csv<Enter>");
    list_files(LIST_SORTED);
    EXPECT_EQ(scratch_.file("EXPORT.CSV"),
              "\"README\";\"TXT\";1234;3;5;94;\"WORK       \";\"\";\"docs\";\"Read me first\"\n");
}

// With the margin allowance every line starts after the left margin, a continuation line after
// the margin and the wrap indentation as well.
TEST_F(ListFiles, DiskFileLinesKeepTheLeftMargin) {
    settings.paper_width = 40;
    settings.left_margin = 3;
    settings.wrap_indent = 2;
    EXPECT_EQ(sorted_readme_list("NY<Enter>"),
              "   README   TXT    1234   3/ 5/94  SPARE\n"
              "\n"
              "   README   TXT    1234   3/ 5/94  WORK\n"
              "     docs  Read me first\n");
    EXPECT_TRUE(screen_shows("Do you want left margin allowance in disk file? (Y/N)"));
}

TEST_F(ListFiles, DuplicateListingShowsOnlyTheRepeatedFiles) {
    console_.term.keys("<Enter>YYNS<Space>");
    list_files(LIST_DUPLICATES);
    EXPECT_EQ(screen_row(0).substr(0, 34), "MYDISKS.DIR Duplicate File Listing");
    EXPECT_EQ(screen_row(2).substr(0, 8), "README  ");
    EXPECT_EQ(screen_row(3).substr(0, 8), "README  ");
    EXPECT_EQ(screen_row(4), "first");  // the comment of the second copy, wrapped
    EXPECT_EQ(screen_row(5), "");
    EXPECT_FALSE(console_.term.input_left());
}

// Option 17 finds ".ID" entries by their comments, and passes what it finds at once; the
// three listings that compare files leave them out all the same.
TEST_F(ListFiles, SearchStringListingsNeverListIdEntries) {
    catalog::Catalog& c = catalog::catalog;
    c.files[0].comment = "host machine";  // WORK's own entry
    const uint16_t spare = 1;
    add_file("", "ID", spare).comment = "host backup";
    add_file("", "ID", 0, 1).comment = "host docs";  // the .ID entry of \DOCS
    add_file("HOSTS", "", 0, 0, 10, dos_date(1994, 3, 1));
    add_file("HOSTS", "", spare, 0, 10, dos_date(1994, 3, 1));
    add_file("HOSTNAME", "", 0, 0, 5, dos_date(1994, 3, 1));
    struct Case {
        int kind;
        const char* keys;
        std::vector<std::string> names;  // the first 12 cells of each listed line
    };
    const Case cases[] = {
        {LIST_DUPLICATES, "17<Enter>host<Enter><Enter>YYNS<Space>",
         {"HOSTS       ", "HOSTS       "}},
        {LIST_UNIQUE, "17<Enter>host<Enter><Enter>YYNS<Space>", {"HOSTNAME    "}},
        {LIST_UNBACKED, "work<Enter>17<Enter>host<Enter><Enter>S<Space>", {"HOSTNAME    "}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        console_.term.keys(k.keys);
        list_files(k.kind);
        for (size_t i = 0; i < k.names.size(); ++i)
            EXPECT_EQ(screen_row(2 + static_cast<int>(i)).substr(0, 12), k.names[i]) << i;
        EXPECT_EQ(screen_row(2 + static_cast<int>(k.names.size())), "");
        EXPECT_FALSE(console_.term.input_left());
    }
}

// README.TXT has a copy as new as itself on SPARE; the archive and its member have none.
TEST_F(ListFiles, NotBackedUpListingShowsFilesWithoutACurrentCopy) {
    console_.term.keys("work<Enter><Enter>S<Space>");
    list_files(LIST_UNBACKED);
    EXPECT_EQ(screen_row(0).substr(0, 42), "MYDISKS.DIR Unbacked up files on WORK     ");
    EXPECT_EQ(screen_row(2).substr(0, 12), "NOTES    TXT");
    EXPECT_EQ(screen_row(3).substr(0, 12), "PACK     ZIP");
    EXPECT_EQ(screen_row(4), "");
    EXPECT_FALSE(console_.term.input_left());
    EXPECT_FALSE(selection::criteria.backup_check_active);
}

TEST_F(ListFiles, EscBeforeTheOutputListsNothing) {
    console_.term.keys("<Enter><Esc>");
    list_files(LIST_SORTED);
    console_.term.keys("<Enter><Enter><Esc>");
    list_files(LIST_SORTED);
    EXPECT_FALSE(screen_shows("File Listing"));
    EXPECT_FALSE(console_.term.input_left());
}

TEST_F(ListFiles, MergeShowsOnlyTheRepeatedVolumeNames) {
    add_disk("WORK", dos_date(1995, 1, 1));
    console_.term.keys("<Space>");
    vollist(VOLUMES_DUPLICATE);
    EXPECT_EQ(screen_row(0).substr(0, 36), "MYDISKS.DIR Duplicate Volume Listing");
    EXPECT_EQ(screen_row(2).substr(0, 11), "WORK       ");
    EXPECT_EQ(screen_row(3).substr(0, 11), "WORK       ");
    EXPECT_EQ(screen_row(4), "");

    catalog::catalog.nv = 2;  // the names are unique again
    console::clear_screen(console::DEST_SCREEN);
    vollist(VOLUMES_DUPLICATE);
    EXPECT_TRUE(screen_shows("No duplicated volume names found"));
}

// A file listing and a volume listing written as PostScript to disk files render as pages
// with ink on them.
TEST_F(ListFiles, PostScriptListingsRenderInGhostscript) {
    if (!output::test::ghostscript_available()) GTEST_SKIP() << "ghostscript (gs) is not installed";
    settings.use_postscript = 1;
    settings.disk_output_postscript = 1;
    console_.term.keys("<Enter><Enter>Dlist.ps<Enter>Y");
    list_files(LIST_SORTED);
    console_.term.keys("0NDvolumes.ps<Enter>Y");
    vollist(VOLUMES_ASKED);
    for (const char* name : {"LIST.PS", "VOLUMES.PS"}) {
        const std::string ps = (scratch_.dir / name).string();
        ASSERT_TRUE(std::filesystem::exists(ps)) << name;
        int status = 0;
        output::test::run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" + ps +
                      ".png' '" + ps + "' 2>&1",
                  status);
        EXPECT_EQ(status, 0) << name;
        const std::string ppm =
            output::test::run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r36 -sOutputFile=- '" + ps +
                          "' 2>/dev/null",
                      status);
        EXPECT_EQ(status, 0) << name;
        const std::vector<long> pages = output::test::inked_pixels(ppm);
        ASSERT_EQ(pages.size(), 1u) << name;
        EXPECT_GT(pages[0], 200) << name;
    }
    EXPECT_FALSE(console_.term.input_left());
}

}  // namespace
}  // namespace report
