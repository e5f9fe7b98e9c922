#include "cataloguer/batch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "cataloguer/batch_test_support.h"
#include "cataloguer/read_database.h"
#include "cataloguer/write_database.h"
#include "common/file_spec.h"
#include "config/program.h"
#include "config/settings.h"
#include "indexing/directory_walk.h"
#include "indexing/index_disk.h"
#include "platform/drives.h"
#include "platform/memory.h"
#include "platform/short_names.h"
#include "report/file_listing.h"
#include "select/file_match.h"
#include "setup/config_file.h"
#include "testing/database_bytes.h"
#include "testing/fat_images.h"
#include "testing/replace_faults.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace cataloguer {
namespace {

namespace fs = std::filesystem;
using catalog::catalog;
using testing_support::FatImage;
using testing_support::ReplaceCall;
using testing_support::ReplaceFaults;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;
using testing_support::ScriptedConsole;

std::string file_bytes(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so a comparison of two missing files
    // would succeed.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using test_support::Outcome;

// Three floppies (the third without a label) and a host directory, as a shelf holds them.
class Batch : public ::testing::Test {
  protected:
    Batch() {
        reset();
        // Taken before the change of directory, so that the destructor can go back.
        saved_cwd_ = fs::current_path();
        fs::current_path(dir_.path);
        FatImage one(dir_.path, "one.img", 1440, "ONE");
        one.put("README.TXT", "read me");
        one.mkdir("DOCS");
        one.put("DOCS/GUIDE.TXT", std::string(3000, 'g'));
        FatImage two(dir_.path, "two.img", 720, "TWO");
        two.put("GAME.EXE", std::string(5000, 'x'));
        two.put("NOTES.TXT", "notes");
        FatImage three(dir_.path, "three.img", 1440, "");
        three.put("DATA.DAT", "1234");
        fs::create_directories(dir_.path + "/shelf/sub");
        std::ofstream(dir_.path + "/shelf/letter.txt") << "dear";
        std::ofstream(dir_.path + "/shelf/sub/budget.xls") << "0,1";
    }
    ~Batch() override {
        // Leaves the scratch directory before the members are destroyed, as dir_ goes after this
        // body has run.
        fs::current_path(saved_cwd_);
        reset();
    }
    static void reset() {
        catalog = catalog::Catalog{};
        selection::selection = selection::SelectionList{};
        config::program = config::ProgramState{};
        config::settings = config::Settings{};
        indexing::walk = indexing::WalkState{};
        platform::reset_drives();
    }

    // The built program in the scratch directory, with the given arguments.
    Outcome run(const std::string& args) const {
        return test_support::run_disklore(dir_.path, args);
    }

    // The menus' state at start-up without a configuration file: default settings, today's
    // date, an empty catalogue.
    void start_like_the_program() {
        config::set_default_settings(platform::free_memory());
        // The program reads the real clock; the scripted console's clock is a fixed one.
        const std::time_t now = std::time(nullptr);
        const std::tm* t = std::localtime(&now);
        // tm_mon counts from 0, hence the + 1; the year stays as years since 1900, so 2001 is 101.
        config::program.today = {t->tm_year, t->tm_mon + 1, t->tm_mday};
        ASSERT_EQ(catalog::allocate_catalog(), 0);
    }

    // "Start Indexing" on drive A: holding `source`, typing `keys`.
    void index_through_the_menu(const std::string& source, const std::string& keys) {
        ScopedEnv drives("DKLDRIVES", ("A=" + source).c_str());
        platform::reset_drives();
        console_.term.keys(keys);
        indexing::diskadd(indexing::MODE_INDEX);
        // Keys left over mean that the dialogue asked fewer questions than the script expects.
        EXPECT_FALSE(console_.term.input_left()) << source;
        platform::reset_drives();
    }

    // Loads into this process's catalogue, which start_like_the_program must have allocated. The
    // stream is handed to load_database and not closed here.
    void load(const std::string& name) {
        std::FILE* in = std::fopen(name.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(load_database(in, name), 0);
    }

    ScratchDir dir_;
    ScriptedConsole console_;

  private:
    fs::path saved_cwd_;
};

TEST_F(Batch, IndexingFromTheCommandLineEqualsIndexingThroughTheMenus) {
    const Outcome o = run("--index one.img two.img three.img shelf --database BATCH.DIR");
    EXPECT_EQ(o.status, 0) << o.err;
    // The byte counts follow from the fixture: 7 + 3000 = 3007 for ONE, 5000 + 5 = 5005 for TWO, 4
    // for THREE and 4 + 3 = 7 for SHELF. The last two have no label and take their names from
    // three.img and shelf.
    EXPECT_EQ(o.out,
              "ONE\t2\t1\t3007\n"
              "TWO\t2\t0\t5005\n"
              "THREE\t1\t0\t4\n"
              "SHELF\t2\t1\t7\n");
    EXPECT_EQ(o.err, "");

    // The batch run was another process, so the catalogue here is still empty and the same four
    // sources can be indexed in the same order.
    start_like_the_program();
    index_through_the_menu(dir_.path + "/one.img", " n");
    index_through_the_menu(dir_.path + "/two.img", " n");
    // Sources without a label need their name typed; it matches the one the batch run derived from
    // the file name.
    index_through_the_menu(dir_.path + "/three.img", " Ethree<Enter>n");
    index_through_the_menu(dir_.path + "/shelf", " Eshelf<Enter>n");
    ASSERT_EQ(catalog.nv, 4);
    config::program.database_name = "MENU.DIR";
    console_.term.keys("<Enter>");
    write_database();
    EXPECT_FALSE(catalog.modified);

    const std::string batch = file_bytes(dir_.path + "/BATCH.DIR");
    // Without this, two missing files would compare as equal.
    ASSERT_FALSE(batch.empty());
    EXPECT_EQ(batch, file_bytes(dir_.path + "/MENU.DIR"));
}

TEST_F(Batch, FindAndExportPrintWhatTheDiskFileListingAndTheExportWrite) {
    // Without --database the program uses DISKLORE.DIR in the scratch directory; the later runs
    // and load read that same file.
    ASSERT_EQ(run("--index one.img two.img shelf").status, 0);
    const Outcome found = run("--find '*.txt' 'g*.*'");
    EXPECT_EQ(found.status, 0) << found.err;
    const Outcome exported = run("--export --separator ';' --quote");
    EXPECT_EQ(exported.status, 0) << exported.err;

    // The same through the sorted listing, kept in database order by a stable sort on the
    // disk number, to a disk file without headers and to an export file.
    start_like_the_program();
    config::settings.stable_sorts = 1;
    load("DISKLORE.DIR");
    console_.term.keys("1<Enter>*.TXT<Enter>G*.*<Enter><Enter>4<Enter>Dfind.txt<Enter>N");
    console_.term.keys("<BS>0<Enter>");
    report::list_files(report::LIST_SORTED);
    EXPECT_FALSE(console_.term.input_left());
    selection::criteria = selection::SelectionCriteria{};  // a fresh spec list to type into
    console_.term.keys("1<Enter>*.*<Enter><Enter>4<Enter>E;Yexport.csv<Enter>");
    report::list_files(report::LIST_SORTED);
    EXPECT_FALSE(console_.term.input_left());

    // The listing pads the name to eight columns and adds a blank before the extension: "README"
    // is followed by three blanks, "GAME" by five.
    EXPECT_NE(found.out.find("README   TXT"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("GAME     EXE"), std::string::npos) << found.out;
    EXPECT_EQ(found.out.find("DATA"), std::string::npos) << found.out;
    EXPECT_EQ(found.out, file_bytes(dir_.path + "/FIND.TXT"));
    EXPECT_NE(exported.out.find("\"BUDGET\";\"XLS\""), std::string::npos) << exported.out;
    EXPECT_EQ(exported.out, file_bytes(dir_.path + "/EXPORT.CSV"));
}

// Patterns come from the shell in UTF-8 and take the DOS capitals, as typed at the question;
// so does the name of a source without a label.
TEST_F(Batch, FindTakesPatternsInTheCapitalsOfTheCodePage) {
    fs::create_directories(dir_.path + "/d\xC3\xA9j\xC3\xA0");
    std::ofstream(dir_.path + "/d\xC3\xA9j\xC3\xA0/caf\xC3\xA9.txt") << "x";
    const Outcome indexed = run("--index 'd\xC3\xA9j\xC3\xA0'");
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    // Found or not: the exit status says it, whatever the listing's encoding.
    for (const char* pattern : {"caf\xC3\xA9.txt", "CAF\xC3\x89.*", "c*.txt"})
        EXPECT_EQ(run(std::string("--find '") + pattern + "'").status, 0) << pattern;
    EXPECT_EQ(run("--find 'cafe.txt'").status, 1);

    start_like_the_program();
    load("DISKLORE.DIR");
    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(catalog::volume_of(catalog.disks[0]), "D\x90JA       ");
    EXPECT_EQ(std::string(catalog.files[catalog.nf - 1].name), "CAF\x90");
}

TEST_F(Batch, ADamagedImageIsReportedAndTheOthersAreIndexed) {
    std::ofstream(dir_.path + "/bad.img") << std::string(4096, '\xF6');
    // One run mixes good sources with three kinds of failure: an unreadable image, a missing file
    // and a pattern without matches. The quotes leave the pattern to the program's own expansion.
    const Outcome o = run("--index one.img bad.img missing.img '*.nothing' two.img");
    EXPECT_EQ(o.status, 1);
    // Only the disks that were indexed get a line, in the order of the command line.
    EXPECT_EQ(o.out, "ONE\t2\t1\t3007\nTWO\t2\t0\t5005\n");
    EXPECT_NE(o.err.find("disklore: bad.img: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("disklore: missing.img: not found"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("disklore: *.nothing: matches nothing"), std::string::npos) << o.err;

    // Shows that the good disks were saved although the run above ended with status 1.
    const Outcome volumes = run("--volumes");
    EXPECT_EQ(volumes.status, 0);
    EXPECT_EQ(volumes.out.substr(0, 3), "ONE");
    EXPECT_NE(volumes.out.find("\nTWO "), std::string::npos) << volumes.out;
}

// What a source meets on the way, though it is indexed, goes to standard error after the
// source's name, one message a line, and the run ends with status 1.
TEST_F(Batch, EveryMessageOfAnIndexedSourceIsReported) {
    fs::create_directories(dir_.path + "/broken");
    std::ofstream(dir_.path + "/broken/cut.zip", std::ios::binary)
        << file_bytes(fs::path(__FILE__).parent_path() / "../../tests/fixtures/zip/members.zip")
               .substr(0, 300);  // its central directory cut off
    std::string deep = dir_.path + "/deep";
    for (int level = 0; level < 30; ++level) deep += "/abcdefgh";  // 9 characters a level
    fs::create_directories(deep);
    fs::create_directories(dir_.path + "/many");
    for (int i = 0; i < 12; ++i) std::ofstream(dir_.path + "/many/f" + std::to_string(i));
    // Ten files at the most, from the configuration file.
    config::set_default_settings(platform::free_memory());
    config::settings.max_files_setting = 10;
    config::program.config_name = dir_.path + "/SMALL.CNF";
    console_.term.keys("<Enter>");
    ASSERT_EQ(setup::save_config(), 0);

    std::string too_long = "A:";
    for (int level = 0; level < 29; ++level) too_long += "\\ABCDEFGH";
    const struct {
        const char* args;
        std::string out, err;
    } cases[] = {
        {"--index broken", "BROKEN\t1\t0\t300\n",
         "disklore: broken: A:\\CUT.ZIP is corrupted, continued on another disk or not a ZIP "
         "archive\n"},
        // Every subdirectory that fits is indexed: a batch run never waits at a full page.
        {"--index deep", "DEEP\t0\t28\t0\n",
         "disklore: deep: Path too long, subdirectory skipped: " + too_long + "\n"},
        {"--index many --config SMALL.CNF", "MANY\t8\t0\t0\n",
         "disklore: many: Reached limit of 10 files\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(std::string(c.args) + " --database " + std::to_string(&c - cases));
        EXPECT_EQ(o.status, 1) << c.args;
        EXPECT_EQ(o.out, c.out) << c.args;
        EXPECT_EQ(o.err, c.err) << c.args;
    }
}

// A database loaded with a warning: the listing is printed, the warning goes to standard error
// after the database's name, and the status is 1.
TEST_F(Batch, AWarningOfTheLoadIsReported) {
    testing_support::DatabaseBytes db;
    db.header(1, 1, 1)
        .disk("LONG", 0, 0, 1, 0, 0, 'N')
        .subdir(0, "Root")
        .file("NOTE", "TXT", 0, 0, 5, 0, 0, std::string(100, 'c'));  // longer than the 64 allowed
    std::ofstream(dir_.path + "/LONG.DIR", std::ios::binary) << db.bytes;
    const Outcome o = run("--volumes --database LONG.DIR");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out.substr(0, 4), "LONG");
    EXPECT_EQ(o.err, "disklore: " + dir_.path +
                         "/LONG.DIR: Warning, long comment(s) were found and truncated\n");
}

// A find holds only the files it lists, yet prints what a listing of the whole catalogue
// prints and says what the whole load says: archives named for their members (one of them
// after another file, which needs the whole load), repaired records, a comment cut short.
TEST_F(Batch, FindPrintsWhatAListingOfTheWholeCataloguePrints) {
    const uint32_t m = testing_support::STANDARD_MEMBER_FLAG;
    testing_support::DatabaseBytes db;
    db.header(2, 2, 8)
        .disk("FIRST", 0, 0, 4, 1, 0, 'N')
        .disk("SECOND", 0, 0, 4, 1, 0, 'N')
        .subdir(0, "Root")
        .subdir(1, "\\SUB")
        .file("ARC", "ZIP", 0x1A21, 0x6000, 100, 0, 0, "archive")
        .file("INNER", "TXT", 0x1A21, 0x6000, 10, m | 0, 0, "first member")
        .file("OTHER", "TXT", 0x1A22, 0x6000, 20, 0, 0)
        .file("LATE", "DOC", 0x1A23, 0x6000, 30, m | 0, 0)  // its archive is not the last file
        .file("BEYOND", "TXT", 0x1A24, 0x6000, 40, 1, 5)    // no subdirectory 5
        .file("DOC", "TXT", 0x1A25, 0x6000, 50, 1, 1, std::string(100, 'c'))
        .file("PACK", "ARJ", 0x1A26, 0x6000, 60, 1, 1)
        .file("PACKED", "DOC", 0x1A26, 0x6000, 70, m | 1, 6);
    std::ofstream(dir_.path + "/K.DIR", std::ios::binary) << db.bytes;
    const std::string warnings = run("--volumes --database K.DIR").err;
    ASSERT_NE(warnings.find("truncated"), std::string::npos) << warnings;
    for (const char* pattern : {"inner.txt", "*.doc", "*.*", "pack*.*", "none.*", "?????.TXT"}) {
        SCOPED_TRACE(pattern);
        const Outcome found = run(std::string("--find '") + pattern + "' --database K.DIR");
        reset();
        start_like_the_program();
        console_.term.on_wait = [&] {
            if (!console_.term.input_left()) console_.term.keys(" ");
        };
        load("K.DIR");
        common::FileSpecList specs;
        const common::FileSpec spec = common::split_file_spec(platform::long_name_upper(pattern));
        common::append_spec(specs, common::spec_name(spec), common::spec_ext(spec));
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        report::list_matching_files(out, specs, false, ',', false);
        console_.term.on_wait = nullptr;
        std::rewind(out);
        std::string want;
        for (int c; (c = std::fgetc(out)) != EOF;) want += static_cast<char>(c);
        std::fclose(out);
        EXPECT_EQ(found.out, want);
        EXPECT_EQ(found.status, 1);  // the load's warnings
        EXPECT_EQ(found.err, warnings);
    }
}

// A configuration file named that is not there, or one that is damaged: the run goes on with
// the defaults, the messages go to standard error after the file's name, and the status is 1.
// Without a file of the default name nothing is said.
TEST_F(Batch, AConfigurationFileThatCannotBeReadIsReported) {
    std::ofstream(dir_.path + "/BAD.CNF", std::ios::binary) << "DISKLORE configuration, cut";
    const std::string bad = dir_.path + "/BAD.CNF", missing = dir_.path + "/NONE.CNF";
    const struct {
        const char* config;
        std::string err;
    } cases[] = {
        {"BAD.CNF", "disklore: " + bad + ": Error reading configuration file " + bad + "\n" +
                        "disklore: " + bad +
                        ": possibly created by a previous version of DISKLORE?\n"},
        {"NONE.CNF", "disklore: " + missing + ": Configuration file " + missing +
                         " not found. Configuration unchanged\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(std::string("--index one.img --config ") + c.config);
        EXPECT_EQ(o.status, 1) << c.config;
        EXPECT_EQ(o.out, "ONE\t2\t1\t3007\n") << c.config;
        EXPECT_EQ(o.err, c.err) << c.config;
    }
    const Outcome o = run("--volumes");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
}

// The new database is saved but the old one could not become the .BAK file: the menus'
// message, on standard error after the database's name, and status 1.
// A message naming a file of the disk reaches a terminal as glyphs: the archive's name holds
// 0x9B (the C1 CSI, cent in the PC code page), which a terminal would take as a control.
TEST_F(Batch, MessagesReachATerminalAsGlyphs) {
    fs::create_directories(dir_.path + "/cent");
    std::ofstream(dir_.path + "/cent/\xC2\xA2.zip", std::ios::binary)
        << file_bytes(fs::path(__FILE__).parent_path() / "../../tests/fixtures/zip/members.zip")
               .substr(0, 300);
    const Outcome piped = run("--index cent");
    EXPECT_NE(piped.err.find("A:\\\x9B.ZIP is corrupted"), std::string::npos) << piped.err;
    const std::string shown =
        testing_support::run_command("cd '" + dir_.path +
                                     "' && script -q -e -c \"'" DISKLORE_PROGRAM
                                     "' --index cent --database T.DIR; true\" /dev/null");
    EXPECT_NE(shown.find("A:\\\xC2\xA2.ZIP is corrupted"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x9B'), std::string::npos) << shown;
}

TEST_F(Batch, ABackupThatCouldNotBeRenamedIsReported) {
    ASSERT_EQ(run("--index one.img").status, 0);
    const std::string old_database = file_bytes(dir_.path + "/DISKLORE.DIR");
    for (const int error : {ENOSPC, EIO}) {
        SCOPED_TRACE(error);
        fs::remove(dir_.path + "/DISKLORE.BAK");
        // The run in a child process of its own, with the second rename (the old file's to
        // the backup's name) failing.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::freopen((dir_.path + "/out.txt").c_str(), "w", stdout);
            std::freopen((dir_.path + "/err.txt").c_str(), "w", stderr);
            ReplaceFaults faults;
            faults.fail(ReplaceCall::RENAME, 2, error);
            char* argv[] = {const_cast<char*>("disklore"), const_cast<char*>("--index"),
                            const_cast<char*>("two.img")};
            const int status = run_batch(3, argv);
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(faults.fired() ? status : 99);
        }
        int raw = 0;
        ASSERT_EQ(waitpid(child, &raw, 0), child);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        EXPECT_EQ(file_bytes(dir_.path + "/out.txt"), "TWO\t2\t0\t5005\n");
        EXPECT_EQ(file_bytes(dir_.path + "/err.txt"),
                  "disklore: " + dir_.path + "/DISKLORE.DIR: Database saved, but unable to " +
                      "rename old file as " + dir_.path + "/DISKLORE.BAK\n");
        EXPECT_NE(file_bytes(dir_.path + "/DISKLORE.DIR"), old_database);
        EXPECT_FALSE(fs::exists(dir_.path + "/DISKLORE.BAK"));
    }
}

TEST_F(Batch, ADatabaseThatCannotBeLoadedIsLeftAsItWas) {
    // The explicit length of 20 (9 + 5 + 6 bytes) is needed because of the zero bytes; without it
    // the string would end at the first one.
    const std::string damaged = std::string("DISKLORE\n5.33\n\x02\0\x01\0\x05\0", 20) + "SHORT";
    std::ofstream(dir_.path + "/DISKLORE.DIR", std::ios::binary) << damaged;
    const Outcome o = run("--index one.img");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot be loaded"), std::string::npos) << o.err;
    // Loading comes before indexing, so no disk line may appear.
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(file_bytes(dir_.path + "/DISKLORE.DIR"), damaged);
    EXPECT_FALSE(fs::exists(dir_.path + "/DISKLORE.BAK"));
}

// A database named on a drive mapped to a FAT image is read through the FAT reader, as the
// menus' load reads it; a save into the image is refused as on a write-protected disk.
TEST_F(Batch, ADatabaseOnAnImageDriveIsReadAndNeverWritten) {
    ASSERT_EQ(run("--index one.img two.img --database T.DIR").status, 0);
    const Outcome on_host = run("--volumes --database T.DIR");
    ASSERT_EQ(on_host.status, 0) << on_host.err;
    FatImage store(dir_.path, "store.img", 1440, "STORE");
    store.put("T.DIR", file_bytes(dir_.path + "/T.DIR"));
    const std::string image = file_bytes(store.path());
    ScopedEnv drives("DKLDRIVES", ("B=" + store.path()).c_str());

    const Outcome o = run("--volumes --database 'B:\\T.DIR'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, on_host.out);
    EXPECT_EQ(o.err, "");
    const Outcome found = run("--find '*.TXT' --database T.DIR");
    EXPECT_NE(found.out.find("README"), std::string::npos) << found.out;
    EXPECT_EQ(run("--find '*.TXT' --database 'b:/t.dir'").out, found.out);

    const Outcome save = run("--index three.img --database 'B:\\T.DIR'");
    EXPECT_EQ(save.status, 1);
    EXPECT_EQ(save.out, "THREE\t1\t0\t4\n");
    EXPECT_EQ(save.err,
              "disklore: B:\\T.DIR: not saved (Can't write, check disk for write protection)\n");
    EXPECT_EQ(file_bytes(store.path()), image);

    const Outcome missing = run("--volumes --database 'B:\\NONE.DIR'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "disklore: B:\\NONE.DIR: no such database\n");
}

TEST_F(Batch, ExitStatuses) {
    const struct {
        const char* args;
        int status;
    } cases[] = {
        {"--help", 0},
        {"--index", 2},                 // no source
        {"--volumes extra", 2},         // no operands taken
        {"--find *.TXT --frobnicate", 2},
        {"--bogus", 2},
        {"--find '*.TXT'", 1},          // no database yet
        {"--volumes", 1},
    };
    // These rows rely on there being no database in the scratch directory yet, so they have to run
    // before the --index below creates one.
    for (const auto& c : cases) EXPECT_EQ(run(c.args).status, c.status) << c.args;
    EXPECT_NE(run("--help").out.find("--index SOURCE..."), std::string::npos);

    ASSERT_EQ(run("--index one.img").status, 0);
    EXPECT_EQ(run("--find '*.TXT'").status, 0);
    // The database exists now, so status 1 here comes from finding no match and not from a missing
    // file.
    EXPECT_EQ(run("--find '*.NONE'").status, 1);
    EXPECT_EQ(run("--export").status, 0);
}

// The configured limits hold in a batch run: a limit reached is said on standard error with
// the program's message, and the status is 1 (what fitted is kept and saved). --no-limits
// lifts them for the run; a catalogue past the standard limits is saved extended, said too.
TEST_F(Batch, LimitsReachedAreReportedAndNoLimitsLiftsThem) {
    fs::create_directories(dir_.path + "/big");
    for (int i = 0; i < 16'400; ++i) std::ofstream(dir_.path + "/big/f" + std::to_string(i));

    const Outcome limited = run("--index big --database LIMITED.DIR");
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.err, "disklore: big: Reached limit of 3000 files\n");
    EXPECT_EQ(file_bytes(dir_.path + "/LIMITED.DIR").substr(0, 9), "DISKLORE\n");

    const Outcome lifted = run("--index big --no-limits --database ALL.DIR");
    EXPECT_EQ(lifted.status, 0) << lifted.err;
    EXPECT_EQ(lifted.out, "BIG\t16400\t0\t0\n");
    EXPECT_NE(lifted.err.find("ALL.DIR: saved as Disklore/Extended, which older programs cannot "
                              "read\n"),
              std::string::npos)
        << lifted.err;
    EXPECT_EQ(file_bytes(dir_.path + "/ALL.DIR").substr(0, 9), "ZUDAVAZE\n");

    // The configuration is not changed, and the extended file loads as it was saved.
    EXPECT_FALSE(fs::exists(dir_.path + "/DISKLORE.CNF"));
    const Outcome found_plain = run("--find F16399 --database ALL.DIR");
    EXPECT_EQ(found_plain.status, 1) << "3000 files configured: the file does not load";
    const Outcome found = run("--find F16399 --no-limits --database ALL.DIR");
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.out.find("F16399"), std::string::npos) << found.out;
}

}  // namespace
}  // namespace cataloguer
