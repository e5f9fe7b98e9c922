/*
 * Tests the indexing run from the outside: each test builds floppy images or host directories,
 * maps drive letters to them, scripts the keys a user would press, calls diskadd() and then checks
 * the global catalog and the text on the screen. The fixture gives a test a fresh catalog and a
 * scripted console, and its index() helper feeds the keys and checks that the run used them up.
 * The catalog, selection list, program state and walk state are shared globals, so they are reset
 * between tests and, inside looping tests, before each case, after which allocate_catalog() has to
 * run again. A derived fixture repeats a run with one failing read at a time and compares the
 * records with those of a good run.
 */
#include "indexing/index_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/extractor.h"
#include "indexing/directory_walk.h"
#include "platform/drives.h"
#include "testing/fat_images.h"
#include "testing/read_faults.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"
#include "testing/without_read_override.h"

namespace indexing {
namespace {

using testing_support::DriveMap;

using catalog::catalog;
using config::settings;
using testing_support::FatImage;
using testing_support::run_command;
using testing_support::ScratchDir;
using testing_support::ScriptedConsole;

// 1994-09-04 13:45:30 local time, and its DOS packed form.
std::time_t sample_time() {
    // The tm fields count years from 1900 and months from 0, so 94 and 8 mean September 1994. A
    // tm_isdst of -1 lets mktime() work out daylight saving itself, which keeps the local clock
    // time at 13:45:30 in any time zone.
    std::tm tm{};
    tm.tm_year = 94;
    tm.tm_mon = 8;
    tm.tm_mday = 4;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 30;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
// A DOS date holds the years since 1980 from bit 9 up, the month from bit 5 and the day below: 14
// stands for 1994, giving 7168 + 288 + 4 = 7460.
constexpr uint16_t SAMPLE_DATE = (14 << 9) | (9 << 5) | 4;
// A DOS time holds seconds in steps of two, so 30 seconds are stored as 15. The sample uses an
// even second because an odd one would not survive the packing.
constexpr uint16_t SAMPLE_TIME = (13 << 11) | (45 << 5) | 15;

// Data bytes of a 1440 KB floppy as mkfs.fat lays it out: 2880 sectors less the boot sector,
// two FATs of 9 sectors and 14 sectors of root directory, one sector per cluster.
constexpr uint32_t FLOPPY_DATA_BYTES = (2880 - 1 - 18 - 14) * 512;

// "bytes free" as mdir counts it, independently of our FAT reader.
uint32_t mdir_free_bytes(const FatImage& img) {
    // The number is found by walking left from the last " bytes free" over digits and blanks,
    // because mdir groups digits with blanks. From "1 457 664 bytes free" the filter below keeps
    // 1457664; blanks that merely pad the number on the left are dropped the same way.
    const std::string out = img.mdir();
    const std::size_t at = out.rfind(" bytes free");
    std::size_t start = at;
    while (start > 0 &&
           (std::isdigit(static_cast<unsigned char>(out[start - 1])) || out[start - 1] == ' '))
        --start;
    std::string digits;
    for (std::size_t i = start; i < at; ++i)
        if (out[i] != ' ') digits += out[i];
    return static_cast<uint32_t>(std::stoul(digits));
}

// Every record of the catalog as "parent:NAME.EXT", members as "^archive:NAME.EXT".
std::vector<std::string> records() {
    std::vector<std::string> out;
    // For an ordinary record the number before the colon is an index into catalog.subdirs, 0 being
    // the root. For an archive member it is an index into catalog.files, so "^1:INNER.DOC" lies in
    // the archive held by record 1.
    for (uint16_t k = 0; k < catalog.nf; ++k) {
        const catalog::FileRecord& f = catalog.files[k];
        const bool member = f.member;
        out.push_back((member ? "^" : "") + std::to_string(f.parent) + ":" + f.name + "." + f.ext);
    }
    return out;
}

// The position of a path in this list is the parent number that records() prints, so
// "1:README.TXT" belongs to the path at index 1. Entry 0 is "Root", which is there even when no
// disk is.
std::vector<std::string> subdir_paths() {
    std::vector<std::string> out;
    for (uint16_t j = 0; j < catalog.ns; ++j) out.push_back(*catalog.subdirs[j].path);
    return out;
}

// Volume names come back blank-padded to 11 characters, which is why the expected names in the
// tests carry trailing blanks.
std::string volume(uint16_t d) {
    return std::string(catalog::volume_of(catalog.disks[d]));
}

// Finds the first match at or after `from`. Every directory entry record has an empty name and the
// extension "ID", so a search from 1 skips the root's entry and finds the first subdirectory's. A
// miss marks the test as failed but still returns 0, a valid index, so the caller carries on with
// the first record.
uint16_t record_of(const std::string& name, const std::string& ext, uint16_t from = 0) {
    for (uint16_t k = from; k < catalog.nf; ++k)
        if (catalog.files[k].name == name && catalog.files[k].ext == ext) return k;
    ADD_FAILURE() << "no record " << name << "." << ext;
    return 0;
}

// Fixture for the indexing tests: an empty catalog with room for 100 files, 20 subdirectories and
// 10 disks, a console whose keys are scripted, and a scratch directory for images.
class IndexDisk : public ::testing::Test {
  protected:
    IndexDisk() : c(0) {
        reset_state();
        // The date is fixed so that the date a disk was indexed can be checked exactly. The year
        // counts from 1900, so this is 22 December 2026, and the packed form expected later has
        // 2026 - 1980 = 46 as its year.
        config::program.today = {126, 12, 22};
        settings.max_files_setting = 100;
        settings.max_subdirs_setting = 20;
        settings.max_disks_setting = 10;
        // The limits go into the settings ahead of this call; the test about limits keeps the same
        // order when it sets up a smaller catalog.
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        // Drops whatever the set-up printed, so that count_of() starts from nothing.
        c.term.clear_output();
    }
    ~IndexDisk() override { reset_state(); }
    // Puts fresh values into the four globals a run works on. The catalog is then unallocated, so
    // allocate_catalog() must follow before the next run. Drive queues are not touched here;
    // platform::reset_drives() is the call for those.
    static void reset_state() {
        catalog = catalog::Catalog{};
        selection::selection = selection::SelectionList{};
        config::program = config::ProgramState{};
        walk = WalkState{};
    }

    std::string text() const { return c.term.plain_output(); }
    // Counts matches in the output since the last clear_output(). The search resumes one character
    // after each hit, so overlapping matches would count separately.
    std::size_t count_of(const std::string& s) const {
        const std::string t = text();
        std::size_t n = 0;
        for (std::size_t at = t.find(s); at != std::string::npos; at = t.find(s, at + 1)) ++n;
        return n;
    }
    // Queues all the keys first and then runs diskadd() to its end. Keys left over mean that a
    // prompt the test expected did not come, so the check catches a missing question even when the
    // catalog looks right.
    int index(int mode, std::string_view keys) {
        c.term.keys(keys);
        const int result = diskadd(mode);
        EXPECT_FALSE(c.term.input_left()) << "keys left over";
        return result;
    }

    ScriptedConsole c;
    ScratchDir d;
};

// Tests count this prompt to see how often the run came round to asking for a disk: two disks and
// a final "n" make three.
constexpr const char* NEXT_DISK_A =
    "Hit space bar to read next disk from drive A, any other key if done: ";

// The floppy most tests index: a program, two files created out of name order, a
// subdirectory with a file and an empty subdirectory below it.
FatImage alpha_image(const std::string& dir, const std::string& name = "a.img") {
    // The order of the put() calls is the order of the directory entries. Z.TXT goes in before
    // A.TXT so that a walk which sorted by name would give a different record list. The empty
    // DOCS/OLD brings out the "No files match" message.
    FatImage img(dir, name, 1440, "ALPHA");
    img.put("COMMAND.COM", "command", sample_time());
    img.put("Z.TXT", "last letter", sample_time());
    img.put("A.TXT", "first", sample_time());
    img.mkdir("DOCS");
    img.put("DOCS/README.TXT", "read me", sample_time());
    img.mkdir("DOCS/OLD");
    return img;
}

TEST_F(IndexDisk, TwoImagesFromAQueueBecomeTwoDisksWithTheirRecordsInDosOrder) {
    FatImage a = alpha_image(d.path);
    FatImage b(d.path, "b.img", 1440, "BETA");
    b.put("NOTES.TXT", std::string(1000, 'n'));
    DriveMap map("A=" + d.path + "/*.img");
    // The label's date and time are read straight from the image beforehand, to have something to
    // compare the root's ".ID" entry with.
    platform::VolumeLabelInfo alpha_label;
    ASSERT_EQ(platform::drive_read_label('A', alpha_label), platform::DOS_OK);
    // Reading the label has already used drive A:. The reset lets the run start with the queue at
    // its first image, so that ALPHA becomes disk 0.
    platform::reset_drives();

    // The first space reads a.img, the second b.img, and "n" at the third prompt ends the run.
    index(0,
          " "
          " "
          "n");

    ASSERT_EQ(catalog.nv, 2) << text();
    EXPECT_EQ(volume(0), "ALPHA      ");
    EXPECT_EQ(volume(1), "BETA       ");
    EXPECT_EQ(records(),
              (std::vector<std::string>{"0:.ID", "0:COMMAND.COM", "0:Z.TXT", "0:A.TXT", "1:.ID",
                                        "1:README.TXT", "2:.ID", "0:.ID", "0:NOTES.TXT"}));
    EXPECT_EQ(subdir_paths(), (std::vector<std::string>{"Root", "\\DOCS", "\\DOCS\\OLD"}));
    // ALPHA supplies seven records: four in the root, two in \DOCS and one for the empty
    // \DOCS\OLD. Records from 7 on belong to BETA. Parent numbers cannot tell the disks apart,
    // since both roots use subdirectory 0.
    for (uint16_t k = 0; k < catalog.nf; ++k) EXPECT_EQ(catalog.files[k].disk, k < 7 ? 0 : 1) << k;
    EXPECT_EQ(catalog.subdirs[1].disk, 0);
    EXPECT_EQ(catalog.subdirs[2].disk, 0);

    // The root ".ID" entry carries the label's date and time; subdirectory ones carry none.
    EXPECT_EQ(catalog.files[0].date, alpha_label.date);
    EXPECT_EQ(catalog.files[0].time, alpha_label.time);
    EXPECT_NE(alpha_label.date, 0);
    EXPECT_EQ(catalog.files[4].date, 0);
    const catalog::FileRecord& z = catalog.files[2];
    EXPECT_EQ(z.date, SAMPLE_DATE);
    EXPECT_EQ(z.time, SAMPLE_TIME);
    EXPECT_EQ(z.size, 11u);
    EXPECT_FALSE(z.comment);
    EXPECT_FALSE(z.category);

    const catalog::DiskRecord& da = catalog.disks[0];
    // The four files are COMMAND.COM, Z.TXT, A.TXT and README.TXT. The three ".ID" entries are
    // records but not counted files, and the root is not counted among the subdirectories.
    EXPECT_EQ(da.file_count, 4);
    EXPECT_EQ(da.subdir_count, 2);
    EXPECT_EQ(da.bootable, 'Y');
    EXPECT_EQ(da.total_bytes, FLOPPY_DATA_BYTES);
    // The expected value comes from mdir, so an error in the program's own reading of the FAT
    // cannot cancel itself out.
    EXPECT_EQ(da.free_bytes, mdir_free_bytes(a));
    EXPECT_EQ(da.date_indexed, (46 << 9) | (12 << 5) | 22);
    const catalog::DiskRecord& db = catalog.disks[1];
    EXPECT_EQ(db.file_count, 1);
    EXPECT_EQ(db.subdir_count, 0);
    EXPECT_EQ(db.bootable, 'N');
    EXPECT_EQ(db.free_bytes, mdir_free_bytes(b));
    EXPECT_TRUE(catalog.modified);

    EXPECT_EQ(count_of(NEXT_DISK_A), 3u);
    EXPECT_EQ(count_of("Volume name: ALPHA      \n"), 1u);
    EXPECT_EQ(count_of("Volume name: BETA       \n"), 1u);
    EXPECT_EQ(count_of("Indexing..."), 2u);
    EXPECT_EQ(count_of("No files match A:\\DOCS\\OLD\\*.*"), 1u);
}

TEST_F(IndexDisk, DrivesAlternateAndEachQueueMovesOnOnlyAtItsOwnNextDisk) {
    FatImage a1(d.path, "a1.img", 1440, "A-ONE");
    FatImage a2(d.path, "a2.img", 1440, "A-TWO");
    ScratchDir other;
    FatImage b(other.path, "b.img", 1440, "B-ONE");
    // Drive B: has a single image in a directory of its own, while the pattern for A: matches
    // a1.img and a2.img. The run ends at the second prompt for B:, before that queue would have to
    // supply another disk.
    DriveMap map("A=" + d.path + "/a*.img,B=" + b.path());
    settings.second_index_drive = {"B:\\", "B:\\*.*"};

    // Three spaces read A:, B: and A: again, and "n" answers the second prompt for B:. If one
    // drive's turn also moved the other queue on, A-TWO would not come third.
    index(0, "   n");

    ASSERT_EQ(catalog.nv, 3);
    EXPECT_EQ(volume(0), "A-ONE      ");
    EXPECT_EQ(volume(1), "B-ONE      ");
    EXPECT_EQ(volume(2), "A-TWO      ");
    EXPECT_EQ(count_of("Hit space bar to read next disk from drive B, any other key if done: "),
              2u);
}

TEST_F(IndexDisk, ReindexingAsksWhichQuestionFitsAndNoLeavesTheCatalogAsItWas) {
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());
    struct Case {
        const char* name;
        void (*change)();  // done to the first indexing before the second one
        const char* question;
    };
    // Each change alters only what the catalog remembers; the image stays the same. Flipping the
    // lowest bit of the stored time is the smallest possible difference and already makes it a
    // different disk. A zero date counts as no date, and a first record that is not the ".ID"
    // entry leaves no date to compare.
    const Case cases[] = {
        {"same label date", [] {}, "This looks like a previously cataloged disk, re-index? "},
        {"other label time", [] { catalog.files[0].time ^= 1; },
         "This volume name is already in the database, but judging by the\n"
         "volume date, this appears to be a different disk, index anyway? "},
        {"no label date", [] { catalog.files[0].date = 0; },
         "This volume is already in the database (date not available), replace it? "},
        {"no .ID entry first", [] { std::strcpy(catalog.files[0].name, "X"); },
         "This volume is already in the database (date not available), replace it? "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reset_state();
        ASSERT_EQ(catalog::allocate_catalog(), 0);
        // The disk is not in the catalog yet, so the first run has nothing to ask about; here "n"
        // answers the next-disk prompt. In the second run below, with asking switched on, the same
        // "n" answers the re-index question.
        settings.ask_before_replacing = 0;
        index(0, " n");
        ASSERT_EQ(catalog.nv, 1);
        k.change();
        // Taken after the change, because one case renames the first record and that name has to
        // be part of what "unchanged" is compared with.
        const std::vector<std::string> before = records();
        settings.ask_before_replacing = 1;
        c.term.clear_output();
        index(0, " n");
        EXPECT_EQ(count_of(k.question), 1u);
        EXPECT_EQ(catalog.nv, 1);
        EXPECT_EQ(records(), before);
    }
}

TEST_F(IndexDisk, ReindexingReplacesTheDiskAndCarriesCommentsAndCategoriesOver) {
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());
    // With the automatic category on, a record that inherits nothing gets "FLOPPY". That shows
    // below on NEW.TXT, while A.TXT keeps its "LETTERS" instead of being given the automatic one.
    settings.auto_category = 1;
    settings.auto_category_string = "FLOPPY";
    index(0, " n");
    ASSERT_EQ(catalog.nv, 1);
    catalog.files[0].comment = "the alpha disk";
    // Starts at record 1 to pass over the root's own ".ID" entry, so this is the entry of \DOCS.
    catalog.files[record_of("", "ID", 1)].comment = "docs folder";
    catalog.files[record_of("README", "TXT")].comment = "read this";
    catalog.files[record_of("A", "TXT")].category = "LETTERS";
    catalog.files[record_of("Z", "TXT")].comment = "gone";
    // Z.TXT changes size: it is still the same name in the same place, so it keeps its note.
    a.put("Z.TXT", "a longer last letter", sample_time());
    a.put("NEW.TXT", "new");
    settings.ask_before_replacing = 1;
    c.term.clear_output();

    index(0,
          " y"
          "n");

    EXPECT_EQ(count_of("This looks like a previously cataloged disk, re-index? "), 1u);
    EXPECT_EQ(count_of("Volume ALPHA       replaced "), 1u);
    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(volume(0), "ALPHA      ");
    // NEW.TXT pushes the records behind it on by one: the \DOCS entry moves from 4 to 5 and
    // README.TXT from 5 to 6. Comments carried over by record number would therefore land on the
    // wrong files; they have to follow name and place.
    EXPECT_EQ(records(), (std::vector<std::string>{"0:.ID", "0:COMMAND.COM", "0:Z.TXT", "0:A.TXT",
                                                   "0:NEW.TXT", "1:.ID", "1:README.TXT", "2:.ID"}));
    EXPECT_EQ(catalog.files[0].comment, "the alpha disk");
    EXPECT_EQ(catalog.files[5].comment, "docs folder");
    EXPECT_EQ(catalog.files[6].comment, "read this");
    EXPECT_EQ(catalog.files[2].comment, "gone");
    EXPECT_EQ(catalog.files[3].category, "LETTERS");
    EXPECT_EQ(catalog.files[4].category, "FLOPPY");
    EXPECT_FALSE(catalog.files[4].comment);
    EXPECT_EQ(catalog.disks[0].file_count, 5);
    // Root, \DOCS and \DOCS\OLD. Had the replaced disk's subdirectories stayed behind, there would
    // be five.
    EXPECT_EQ(catalog.ns, 3);
}

// What the stand-in archive reader finds in each archive: name, extension, size, date.
struct Member {
    const char* name;
    const char* ext;
    uint32_t size;
    uint16_t date;
};
// The reader is called through a table of plain functions and cannot be handed test data, so it
// takes its members from this global. A test fills it before each run that should find something
// different.
std::vector<Member> archive_members;

// Adds the members as an archive reader does: right after the archive's own record.
extract::ExtractResult member_stand_in(std::string_view, std::string_view, uint16_t) {
    // The archive's own record is the last one counted when the reader is called. Its index has to
    // be taken before the loop, since every count_file() moves nf on.
    const uint16_t archive = static_cast<uint16_t>(catalog.nf - 1);
    for (const Member& m : archive_members) {
        // The slot at nf is filled first and becomes part of the catalog only with count_file().
        // Assigning a blank record clears what an earlier use of the slot may have left, such as a
        // comment.
        catalog::FileRecord& f = catalog.files[catalog.nf];
        f = catalog::FileRecord{};
        std::strcpy(f.name, m.name);
        std::strcpy(f.ext, m.ext);
        f.size = m.size;
        f.date = m.date;
        // The disk being read is not counted yet, so nv is the number it is going to have.
        f.disk = catalog.nv;
        f.member = true;
        f.parent = archive;
        // A non-zero result means that the record could not be counted; the reader passes this on
        // as a stop instead of trying the remaining members.
        if (catalog::count_file() != 0) return extract::EXTRACT_STOPPED;
    }
    return extract::EXTRACT_DONE;
}

// Puts the stand-in reader into the ZIP and ARC entries and the originals back.
class MemberStandIn {
  public:
    MemberStandIn()
        : zip_(extract::extractor_table[config::EXT_ZIP]),
          arc_(extract::extractor_table[config::EXT_ARC]),
          saved_zip_(zip_.extractor),
          saved_arc_(arc_.extractor) {
        // ARC is replaced along with ZIP because one test renames PACK.ZIP to PACK.ARC and expects
        // the same members in it.
        zip_.extractor = arc_.extractor = member_stand_in;
    }
    // The table is global, so the originals must go back even when a failed ASSERT leaves the test
    // early; the destructor sees to that.
    ~MemberStandIn() {
        zip_.extractor = saved_zip_;
        arc_.extractor = saved_arc_;
    }

  private:
    // These references have to stay declared ahead of the saved pointers: members are initialised
    // in the order of declaration, and the saved pointers are read through the references.
    extract::ExtractorEntry& zip_;
    extract::ExtractorEntry& arc_;
    extract::Extractor saved_zip_, saved_arc_;
};

TEST_F(IndexDisk, CommentsFollowFilesIntoArchivesWhenSizeAndDateAgree) {
    MemberStandIn stand_in;
    FatImage a(d.path, "a.img", 1440, "ARCHIVES");
    // The contents set the sizes that matter later: "hello" has 5 bytes and "six b." has 6.
    a.put("MOVED.TXT", "hello", sample_time());
    a.put("RESIZED.TXT", "six b.", sample_time());
    a.put("PACK.ZIP", "zip data");
    DriveMap map("A=" + a.path());
    archive_members = {{"INNER", "DOC", 100, 7}};
    index(0, " n");
    catalog.files[record_of("MOVED", "TXT")].comment = "moved note";
    catalog.files[record_of("RESIZED", "TXT")].comment = "resized note";
    catalog.files[record_of("PACK", "ZIP")].comment = "pack note";
    catalog.files[record_of("INNER", "DOC")].comment = "inner note";

    // Both files went into the archive; only one kept its size and date there.
    run_command("mdel -i '" + a.path() + "' ::MOVED.TXT ::RESIZED.TXT");
    // MOVED.TXT turns up in the archive with its old 5 bytes and date, so its comment follows.
    // RESIZED.TXT has the old date but 7 bytes instead of 6, and that one difference is enough to
    // lose its comment.
    archive_members = {{"INNER", "DOC", 100, 7},
                       {"MOVED", "TXT", 5, SAMPLE_DATE},
                       {"RESIZED", "TXT", 7, SAMPLE_DATE}};
    index(0, " n");

    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(records(), (std::vector<std::string>{"0:.ID", "0:PACK.ZIP", "^1:INNER.DOC",
                                                   "^1:MOVED.TXT", "^1:RESIZED.TXT"}));
    EXPECT_EQ(catalog.files[1].comment, "pack note");
    EXPECT_EQ(catalog.files[2].comment, "inner note");
    EXPECT_EQ(catalog.files[3].comment, "moved note");
    EXPECT_FALSE(catalog.files[4].comment);
    // PACK.ZIP and its three members: members count as files of the disk.
    EXPECT_EQ(catalog.disks[0].file_count, 4);
}

TEST_F(IndexDisk, AnArchiveThatChangedFormatKeepsItsNotesOnlyWhenItsExtensionIsIgnored) {
    MemberStandIn stand_in;
    archive_members = {{"INNER", "DOC", 100, 7}};
    for (uint16_t ignore : {0, 1}) {
        SCOPED_TRACE(ignore);
        reset_state();
        ASSERT_EQ(catalog::allocate_catalog(), 0);
        // Each pass needs its own image, because the archive in it gets renamed.
        ScratchDir fresh;
        FatImage a(fresh.path, "a.img", 1440, "ARCHIVES");
        a.put("PACK.ZIP", "zip data");
        DriveMap map("A=" + a.path());
        index(0, " n");
        catalog.files[record_of("PACK", "ZIP")].comment = "pack note";
        catalog.files[record_of("INNER", "DOC")].comment = "inner note";
        // Only the extension changes. The member list stays the same too, so the setting alone
        // decides whether PACK.ARC is taken for the old PACK.ZIP.
        run_command("mren -i '" + a.path() + "' ::PACK.ZIP ::PACK.ARC");
        settings.ignore_archive_extension = ignore;

        index(0, " n");

        ASSERT_EQ(catalog.nv, 1);
        EXPECT_EQ(records(), (std::vector<std::string>{"0:.ID", "0:PACK.ARC", "^1:INNER.DOC"}));
        // A missing comment reads as "-" here. INNER.DOC has the same name, size and date in both
        // runs, yet without the setting its note is lost together with the archive's: a member is
        // matched only when its archive is.
        EXPECT_EQ(catalog.files[1].comment.value_or("-"), ignore ? "pack note" : "-");
        EXPECT_EQ(catalog.files[2].comment.value_or("-"), ignore ? "inner note" : "-");
    }
}

TEST_F(IndexDisk, UnlabelledDiskOffersTheNameOptions) {
    struct Case {
        const char* name;
        const char* keys;
        const char* volume;  // nullptr: nothing indexed
        bool not_written;    // "Name used but not written to disk"
        // How often the next-disk prompt appears: twice when the run goes on after the choice,
        // once when Enter at the menu ends it.
        std::size_t prompts;
    };
    const Case cases[] = {
        {"E upper-cases",
         " e"
         "MyDisk<Enter>"
         "n",
         "MYDISK     ", true, 2},
        {"^E keeps case",
         " <Ctrl-E>"
         "MyDisk<Enter>"
         "n",
         "MyDisk     ", false, 2},
        {"E with no name asks again",
         " e<Enter>"
         "n",
         nullptr, false, 2},
        {"D lists and asks again",
         " d"
         "n",
         nullptr, false, 2},
        {"Enter returns", " <Enter>", nullptr, false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reset_state();
        ASSERT_EQ(catalog::allocate_catalog(), 0);
        ScratchDir fresh;
        FatImage img(fresh.path, "blank.img", 1440);
        img.put("ONE.TXT", "1");
        DriveMap map("A=" + img.path());
        c.term.clear_output();
        index(0, k.keys);
        // The count of one also covers the choices that index nothing: after an empty name or a
        // listing, the run returns to the next-disk prompt and does not show this menu again.
        EXPECT_EQ(count_of("No volume name found, enter\n"
                           "    L  - to write a label on the disk in drive A\n"
                           "    E  - to enter a name to use without writing on disk\n"
                           "    ^E - to enter a mixed-case name\n"
                           "    D  - to list directory\n"
                           "    ENTER - to return to menu\n"
                           "Enter option L,E,^E,D,ENTER: "),
                  1u);
        EXPECT_EQ(count_of(NEXT_DISK_A), k.prompts);
        EXPECT_EQ(count_of("Name used but not written to disk"), k.not_written ? 1u : 0u);
        if (k.volume) {
            ASSERT_EQ(catalog.nv, 1);
            EXPECT_EQ(volume(0), k.volume);
            EXPECT_EQ(records(), (std::vector<std::string>{"0:.ID", "0:ONE.TXT"}));
            EXPECT_EQ(catalog.files[0].date, 0);  // no label: the entry has no date
        } else {
            EXPECT_EQ(catalog.nv, 0);
            EXPECT_EQ(catalog.nf, 0);
        }
        // Tied to the case's name: the one that begins with "D" is the listing, and only there may
        // the file name appear on the screen.
        EXPECT_EQ(count_of("  ONE.TXT\n"), std::string(k.name).starts_with("D") ? 1u : 0u);
    }
}

TEST_F(IndexDisk, OptionLWritesTheLabelAndIndexesUnderIt) {
    FatImage img(d.path, "blank.img", 1440);
    img.put("ONE.TXT", "1");
    DriveMap map("A=" + img.path());

    // The label is typed in lower case and has to come out upper-cased, both in the catalog and on
    // the disk.
    index(0,
          " l"
          "newlabel<Enter>"
          "n");

    EXPECT_EQ(count_of("New volume label NEWLABEL    written\n"), 1u);
    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(volume(0), "NEWLABEL   ");
    EXPECT_EQ(count_of("Name used but not written to disk"), 0u);
    // mlabel reads the image with other code than the program's, so this shows that the label
    // really reached the disk and not just the catalog.
    EXPECT_NE(run_command("mlabel -s -i '" + img.path() + "' ::").find("NEWLABEL"),
              std::string::npos);
    platform::VolumeLabelInfo label;
    ASSERT_EQ(platform::drive_read_label('A', label), platform::DOS_OK);
    EXPECT_EQ(catalog.files[0].date, label.date);
    EXPECT_EQ(catalog.files[0].time, label.time);
}

TEST_F(IndexDisk, ManualNamesOverrideTheLabel) {
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());

    // "n" declines mixed-case labels. The first space reads the disk and Enter accepts ALPHA; the
    // second space reads the same image again, which becomes a second disk because "Other" is a
    // new name. The last "n" ends the run.
    index(4,
          "n"
          " <Enter>"
          " "
          "Other<Enter>"
          "n");

    EXPECT_EQ(count_of("Indexing with manual name override.  Do you want mixed-case labels? "), 1u);
    EXPECT_EQ(count_of("Volume label is ALPHA       enter name in database if different: "), 2u);
    // Two, because a label accepted with plain Enter is treated like a typed name. For the same
    // reason the entry checked below has no date.
    EXPECT_EQ(count_of("Name used but not written to disk"), 2u);
    ASSERT_EQ(catalog.nv, 2);
    EXPECT_EQ(volume(0), "ALPHA      ");
    EXPECT_EQ(volume(1), "OTHER      ");
    // A typed name stands for no label, so the disk's entry has no label date.
    EXPECT_EQ(catalog.files[0].date, 0);
}

TEST_F(IndexDisk, DummyEntriesRecordTheDiskWithOrWithoutItsTree) {
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());

    index(1, " n");
    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(records(), std::vector<std::string>{"0:.ID"});
    EXPECT_EQ(catalog.ns, 1);
    EXPECT_EQ(catalog.disks[0].file_count, 1);
    EXPECT_EQ(catalog.disks[0].subdir_count, 0);
    // No file names are looked at for a dummy entry, so whether the disk can start a system stays
    // unknown: neither 'Y' nor 'N'.
    EXPECT_EQ(catalog.disks[0].bootable, '?');

    reset_state();
    ASSERT_EQ(catalog::allocate_catalog(), 0);
    settings.dummy_entries_subdir_tree = 1;
    index(1, " n");
    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(records(), (std::vector<std::string>{"0:.ID", "1:.ID", "2:.ID"}));
    EXPECT_EQ(subdir_paths(), (std::vector<std::string>{"Root", "\\DOCS", "\\DOCS\\OLD"}));
    // Still 1 although there are now three records: the added subdirectory entries raise only the
    // subdirectory count.
    EXPECT_EQ(catalog.disks[0].file_count, 1);
    EXPECT_EQ(catalog.disks[0].subdir_count, 2);
    // Two, because the screen was not cleared between the two dummy runs.
    EXPECT_EQ(count_of("Making dummy entries into database (file names not entered)"), 2u);

    reset_state();
    ASSERT_EQ(catalog::allocate_catalog(), 0);
    settings.make_id_entries = 0;
    c.term.clear_output();
    // No keys are given: the run has to stop at the message before it asks for any disk.
    index(1, "");
    EXPECT_EQ(count_of("Must enable .ID entries to make dummy entries"), 1u);
    EXPECT_EQ(count_of(NEXT_DISK_A), 0u);
    EXPECT_EQ(catalog.nv, 0);
}

TEST_F(IndexDisk, StartingSubdirectoryIsNormalisedAndWalkedFrom) {
    FatImage a = alpha_image(d.path);
    a.put("DOCS/OLD/ANCIENT.TXT", "old");
    DriveMap map("A=" + a.path());
    // Blanks at the end, a forward slash, lower case and a missing leading backslash all have to
    // be put right; the result is written back into the setting as "A:\DOCS".
    settings.index_start_path = "A:docs/  ";

    index(0, " n");

    EXPECT_EQ(settings.index_start_path, "A:\\DOCS");
    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(subdir_paths(), (std::vector<std::string>{"Root", "\\DOCS", "\\DOCS\\OLD"}));
    // The starting subdirectory has no ".ID" entry of its own.
    EXPECT_EQ(records(),
              (std::vector<std::string>{"0:.ID", "1:README.TXT", "2:.ID", "2:ANCIENT.TXT"}));
    EXPECT_EQ(catalog.disks[0].file_count, 2);
    EXPECT_EQ(catalog.disks[0].subdir_count, 2);
    // COMMAND.COM lies in the root, outside the part that is walked, so the same disk that gives
    // 'Y' as a whole gives 'N' here.
    EXPECT_EQ(catalog.disks[0].bootable, 'N');

    reset_state();
    ASSERT_EQ(catalog::allocate_catalog(), 0);
    settings.index_start_path = "A:\\NOWHERE";
    c.term.clear_output();
    index(0,
          " "
          " ");
    EXPECT_EQ(count_of("Starting subdirectory not found"), 1u);
    EXPECT_EQ(catalog.nv, 0);
    EXPECT_EQ(catalog.nf, 0);
    // Only Root is left: a starting path that does not exist must leave no subdirectory behind in
    // the catalog.
    EXPECT_EQ(catalog.ns, 1);
}

TEST_F(IndexDisk, AMissingImageOrAnUnmappedLetterEndsTheRun) {
    DriveMap map("A=" + d.path + "/missing.img");
    // The space asks for the disk, and "n" declines the retry, which ends the run without another
    // next-disk prompt.
    index(0, " n");
    EXPECT_EQ(count_of("Error reading drive A:, is disk properly inserted?\n"), 1u);
    EXPECT_EQ(count_of("Hit Y to retry, N to cancel operation: "), 1u);
    EXPECT_EQ(catalog.nv, 0);

    settings.first_index_drive = {"Q:\\", "Q:\\*.*"};
    c.term.clear_output();
    index(0, "  ");
    EXPECT_EQ(count_of("Readychk: Invalid drive mode letter Q:"), 1u);
    EXPECT_EQ(count_of(NEXT_DISK_A), 0u);
    EXPECT_EQ(catalog.nv, 0);
}

TEST_F(IndexDisk, ALimitEndsTheRunAndKeepsThePartlyReadDisk) {
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());
    reset_state();
    settings.max_files_setting = 5;
    settings.max_disks_setting = 1;
    ASSERT_EQ(catalog::allocate_catalog(), 0);

    index(0,
          " "
          " ");

    EXPECT_EQ(count_of("Reached limit of 5 files"), 1u);
    EXPECT_EQ(count_of(NEXT_DISK_A), 1u);
    ASSERT_EQ(catalog.nv, 1);
    // With a limit of 5, four records remain: the root's entry and the three files. The entry of
    // \DOCS would have been the fifth. The disk itself is still counted, with the three files read
    // so far.
    EXPECT_EQ(records(),
              (std::vector<std::string>{"0:.ID", "0:COMMAND.COM", "0:Z.TXT", "0:A.TXT"}));
    EXPECT_EQ(catalog.disks[0].file_count, 3);

    // The next run finds no room before it asks for a disk.
    index(0, " ");
    EXPECT_EQ(count_of("Reached limit of 5 files"), 2u);
    EXPECT_EQ(count_of(NEXT_DISK_A), 1u);
    reset_state();
    settings.max_files_setting = 100;
    ASSERT_EQ(catalog::allocate_catalog(), 0);
    c.term.clear_output();
    // With the one disk in, the run stops where it would ask for the next.
    index(0, " " " ");
    EXPECT_EQ(count_of("Reached limit of 1 disks"), 1u);
    EXPECT_EQ(count_of(NEXT_DISK_A), 1u);
    EXPECT_EQ(catalog.nv, 1);
}

TEST_F(IndexDisk, ACriticalErrorDuringTheWalkKeepsTheDiskAsSickDisk) {
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());
    index(0, " n");
    ASSERT_EQ(catalog.nv, 1);
    catalog.files[record_of("README", "TXT")].comment = "kept";
    // DOCS now points past the end of the volume: listing it is a "Sector not found".
    {
        std::fstream f(a.path(), std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), {});
        // A FAT directory entry starts with the 11-character name followed by the attribute byte,
        // where 0x10 marks a directory. Including that byte makes sure that the match is the entry
        // itself and not the same letters elsewhere.
        const std::size_t at = bytes.find("DOCS       \x10");
        ASSERT_NE(at, std::string::npos);
        // Bytes 26 and 27 of an entry hold the first cluster, low byte first, so the two bytes
        // written make 0x0FF0 = 4080. The floppy has only 2847 data clusters. The enclosing block
        // closes the stream, so the change is in the file before the next run reads it.
        f.seekp(static_cast<std::streamoff>(at + 26));
        f.write("\xF0\x0F", 2);
    }
    settings.ask_before_replacing = 0;
    c.term.clear_output();

    index(0,
          " "
          " ");

    EXPECT_EQ(count_of("Sector not found error reading disk.\n"), 1u);
    EXPECT_EQ(count_of("Volume name changed to \"Sick Disk\" in database."), 1u);
    // Two disks, although asking before replacing is off: a run that failed must not replace the
    // good ALPHA, so what it read is kept beside it under another name.
    ASSERT_EQ(catalog.nv, 2);
    EXPECT_EQ(volume(0), "ALPHA      ");
    EXPECT_EQ(volume(1), "Sick Disk  ");
    EXPECT_EQ(catalog.files[record_of("README", "TXT")].comment, "kept");
    // What was read before the fault stays with the sick disk.
    const uint16_t first = record_of("", "ID", 7);
    EXPECT_EQ(catalog.files[first].disk, 1);
    EXPECT_EQ(catalog.disks[1].file_count, 3);
    EXPECT_EQ(catalog.disks[1].bootable, 'Y');
}

TEST_F(IndexDisk, ListingModeShowsTheWholeDiskAndRecordsNothing) {
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());

    // No keys at all: this mode lists the disk without the next-disk prompt and without asking
    // anything.
    index(2, "");

    EXPECT_NE(text().find("Volume label is ALPHA      \n"
                          "A:\\*.*\n  COMMAND.COM\n  Z.TXT\n  A.TXT\n"
                          "A:\\DOCS\\*.*\n  README.TXT\n"
                          "A:\\DOCS\\OLD\\*.*\nNo files match A:\\DOCS\\OLD\\*.*\n"),
              std::string::npos)
        << text();
    EXPECT_EQ(count_of(NEXT_DISK_A), 0u);
    EXPECT_EQ(count_of("Indexing..."), 0u);
    EXPECT_EQ(catalog.nv, 0);
    EXPECT_EQ(catalog.nf, 0);
    EXPECT_EQ(catalog.ns, 1);
    EXPECT_FALSE(catalog.modified);
}

TEST_F(IndexDisk, DescriptionFilesBecomeCommentsOfFilesAndSubdirectories) {
    FatImage a = alpha_image(d.path);
    // The names are in mixed case and must still match the upper-case records. "docs" is a
    // subdirectory, so its text belongs on that directory's ".ID" entry.
    a.put("DESCRIPT.ION", "a.txt The first letter\r\ndocs Documents\r\nCOMMAND.COM Shell\r\n");
    a.attrib("DESCRIPT.ION", "+h");
    // Here the lines end in a bare line feed and the last one has no line end at all; its
    // description must not be lost.
    a.put("DOCS/DESCRIPT.ION", "README.TXT Start here\nOLD Old things");
    DriveMap map("A=" + a.path());
    settings.extract_description_files = 1;

    index(0, " n");

    EXPECT_EQ(catalog.files[record_of("A", "TXT")].comment, "The first letter");
    EXPECT_EQ(catalog.files[record_of("COMMAND", "COM")].comment, "Shell");
    EXPECT_FALSE(catalog.files[record_of("Z", "TXT")].comment);
    EXPECT_EQ(catalog.files[record_of("", "ID", 1)].comment, "Documents");
    EXPECT_EQ(catalog.files[record_of("README", "TXT")].comment, "Start here");
    EXPECT_EQ(catalog.files[catalog.nf - 1].comment, "Old things");  // the \DOCS\OLD entry
    EXPECT_FALSE(catalog.files[0].comment);
}

TEST_F(IndexDisk, AutoCommentHandsTheNewDisksRecordsOver) {
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());
    settings.auto_comment = 1;

    index(0, " n");

    ASSERT_EQ(catalog.nv, 1);
    // The catalog holds just this one disk, so the list must contain every record, in catalog
    // order.
    ASSERT_EQ(selection::selection.count, catalog.nf);
    for (uint16_t k = 0; k < catalog.nf; ++k) EXPECT_EQ(selection::selection.entries[k], k);
}

// ---- Failing reads ---------------------------------------------------------------------------

// ---- Host directories and queues -----------------------------------------------------------

// Makes a file below `root` with `content`.
void host_file(const std::string& root, const std::string& rel, const std::string& content = "x") {
    const std::string path = root + "/" + rel;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before any caller can go on to read it.
    std::ofstream(path) << content;
}

// A host directory as drive D:, the first indexing drive; it has no label, so the disk is
// named HOME with option E.
constexpr const char* INDEX_AS_HOME = " eHOME<Enter>";

// Answers the prompts of an indexing run as a user who indexes one disk does: Space for the
// first disk and at messages, N for more disks and at the retry question, a name for a disk
// without a label, Esc at anything else.
void answer_like_a_user(ScriptedConsole& c, int& disks_asked) {
    // Called whenever the console waits. Keys still queued are the answer to the current prompt,
    // and adding more would answer a later prompt with the wrong key.
    if (c.term.input_left()) return;
    const std::string out = c.term.plain_output();
    // Only the last line counts, since earlier prompts are still in the output and would match as
    // well.
    const std::string last = out.substr(out.find_last_of('\n') + 1);
    if (last.find("any other key if done") != std::string::npos)
        c.term.keys(disks_asked++ == 0 ? " " : "n");
    else if (last.find("hit any key") != std::string::npos)
        c.term.keys(" ");
    else if (last.find("Hit Y to retry") != std::string::npos)
        c.term.keys("n");
    else if (last.find("Enter option L,E,^E,D,ENTER") != std::string::npos)
        c.term.keys("eHOME<Enter>");
    else
        c.term.keys("<Esc>");
}

// Fixture for runs with a failing read. Which prompts come up depends on the read that fails, so
// the keys cannot be scripted beforehand; they are chosen prompt by prompt while the run goes on.
class IndexDiskReadFaults : public IndexDisk {
  protected:
    // The records of an indexing run of the first drive whose `nth` read of `file` fails as
    // `fault` (none for 0), and how many reads of it were made.
    std::vector<std::string> index_with(const std::string& file, testing_support::ReadFault fault,
                                        int nth, int& reads) {
        catalog = catalog::Catalog{};
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        walk = WalkState{};
        // Every run has to begin with the same image and make the same reads, or the number of a
        // failing read would mean something different each time.
        platform::reset_drives();
        c.term.clear_output();
        testing_support::ReadFaults faults;
        faults.only(file);
        // The fault is set before diskadd() and stays in force as long as `faults` lives, so the
        // run sees it from its first read on.
        faults.fail(nth, fault);
        int disks_asked = 0;
        c.term.on_wait = [&] { answer_like_a_user(c, disks_asked); };
        diskadd(MODE_INDEX);
        // The handler refers to the local disks_asked, so it must be gone before this function
        // returns.
        c.term.on_wait = nullptr;
        reads = faults.count();
        return records();
    }

    // Fails each read of `file` that a good run makes in turn, as an error, a short read and
    // a read of zeros. What the catalogue then holds is what the good run found (`good_count`
    // records, those of `always` among them whatever fails), less what the failed read would
    // have given; an error or a short read that costs records shows `message`. Returns the
    // figures of the runs.
    std::string fail_every_read(const std::string& file, std::size_t good_count,
                                const std::vector<std::string>& always,
                                const std::string& message) {
        using testing_support::ReadFault;
        int good_reads = 0;
        // The good run supplies both the records to compare with and the number of reads to fail;
        // 0 means that no read fails.
        const std::vector<std::string> good = index_with(file, ReadFault::ERROR, 0, good_reads);
        EXPECT_EQ(good.size(), good_count) << text();
        int runs = 0, reported = 0, whole = 0;
        testing_support::for_each_read_fault(good_reads, [&](ReadFault fault, int nth) {
            int reads = 0;
            const std::vector<std::string> found = index_with(file, fault, nth, reads);
            ++runs;
            // A damaged read may cost records but must not invent any: everything found has to be
            // in the good run too.
            for (const std::string& r : found)
                EXPECT_NE(std::find(good.begin(), good.end(), r), good.end()) << r << text();
            for (const std::string& r : always)
                EXPECT_NE(std::find(found.begin(), found.end(), r), found.end()) << text();
            if (found == good) ++whole;
            const bool shown = count_of(message) == 1;
            if (shown) ++reported;
            // A block of zeros arrives as a successful read and can pass for real data, so lost
            // records need no message in that case. After an error or a short read they do.
            if (fault != ReadFault::ZEROS && found != good) {
                EXPECT_TRUE(shown) << text();
            }
        });
        return std::to_string(good_reads) + " reads in a good run; " + std::to_string(runs) +
               " runs with one failed read: " + std::to_string(reported) + " reported, " +
               std::to_string(whole) + " with every record found";
    }
};

// A failed read of an image is a critical error: the disk keeps what was read before it.
TEST_F(IndexDiskReadFaults, EveryFailedReadOfAnImageIsReportedAndRecordsNothingFromIt) {
    // Seven records are those of ALPHA. Nothing is listed as always present, because the very
    // first read can already be the one that fails.
    FatImage a = alpha_image(d.path);
    DriveMap map("A=" + a.path());
    std::printf("image: %s\n", fail_every_read(a.path(), 7, {}, " error reading disk.\n").c_str());
}

// A failed read of an archive in a host directory is the archive's damage; the walk goes on
// to the files after it.
TEST_F(IndexDiskReadFaults, EveryFailedReadOfAnArchiveIsReportedAndTheWalkGoesOn) {
    // The fixture is located from this source file's own path, so the test does not depend on the
    // directory it is started in.
    const std::string zip = d.path + "/members.zip";
    std::filesystem::copy_file(
        std::filesystem::path(__FILE__).parent_path() / "../../tests/fixtures/zip/members.zip",
        zip);
    // Both files come after the archive in the walk, so finding them shows that it went on. The 11
    // records are the root's entry, the archive, its 6 members, Z_AFTER.TXT, the entry of \SUB and
    // INNER.TXT.
    host_file(d.path, "z_after.txt", "after");
    host_file(d.path, "sub/inner.txt", "inner");
    DriveMap map("D=" + d.path);
    settings.first_index_drive = {"D:\\", "D:\\*.*"};
    // The archive's 6 members among the 11 records.
    std::printf("archive: %s\n", fail_every_read(zip, 11, {"0:Z_AFTER.TXT", "1:INNER.TXT"},
                                                 "D:\\MEMBERS.ZIP is corrupted")
                                     .c_str());
}

TEST_F(IndexDisk, HostDirectoryLinksBackIntoTheTreeAreNotWalked) {
    host_file(d.path, "real.txt", "12345");
    host_file(d.path, "sub/inner.txt");
    // These two links lead back to the root, one directly and one from below; following either
    // would never end. The link to a file is indexed like a file, while the one that points
    // nowhere gives no record.
    std::filesystem::create_directory_symlink(".", d.path + "/current");
    std::filesystem::create_directory_symlink("..", d.path + "/sub/up");
    std::filesystem::create_symlink("real.txt", d.path + "/zlink.txt");
    std::filesystem::create_symlink("nowhere.txt", d.path + "/dangling.txt");
    DriveMap map("D=" + d.path);
    settings.first_index_drive = {"D:\\", "D:\\*.*"};

    index(0, std::string(INDEX_AS_HOME) + "n");

    ASSERT_EQ(catalog.nv, 1) << text();
    EXPECT_EQ(volume(0), "HOME       ");
    EXPECT_EQ(subdir_paths(), (std::vector<std::string>{"Root", "\\SUB"}));
    EXPECT_EQ(records(), (std::vector<std::string>{"0:.ID", "0:REAL.TXT", "0:ZLINK.TXT", "1:.ID",
                                                   "1:INNER.TXT"}));
    EXPECT_EQ(catalog.files[record_of("ZLINK", "TXT")].size, 5u);  // the file it points to
    // An endless walk would have stopped at the file or subdirectory limit, so the absence of that
    // message shows that there was none.
    EXPECT_EQ(count_of("Reached limit"), 0u);
}

TEST_F(IndexDisk, AnUnreadableHostDirectoryIsAReadFaultNotAnEmptyDirectory) {
    host_file(d.path, "a.txt");
    host_file(d.path, "secret/inside.txt");
    host_file(d.path, "zz/z.txt");
    chmod((d.path + "/secret").c_str(), 0);
    DriveMap map("D=" + d.path);
    settings.first_index_drive = {"D:\\", "D:\\*.*"};
    {
        // A user with the right to read everything, such as root, would get into the directory
        // despite its mode. This drops that right for the length of the block.
        testing_support::WithoutReadOverride ordinary_user;
        index(0, std::string(INDEX_AS_HOME) + " ");
    }
    // Gives the access back so that the scratch directory can be removed afterwards.
    chmod((d.path + "/secret").c_str(), 0755);

    EXPECT_EQ(count_of("Read fault error reading disk.\n"), 1u) << text();
    EXPECT_EQ(count_of("No files match D:\\SECRET\\*.*"), 0u);
    ASSERT_EQ(catalog.nv, 1);
    EXPECT_EQ(volume(0), "Sick Disk  ");
    // The entry of \SECRET is recorded before its listing fails, so it stays. \ZZ would come later
    // and is never reached.
    EXPECT_EQ(records(), (std::vector<std::string>{"0:.ID", "0:A.TXT", "1:.ID"}));
}

TEST_F(IndexDisk, AQueueMovesPastABadImageAtTheNextRun) {
    // 1474560 bytes are the 2880 sectors of 512 bytes of a 1440 KB floppy: the size is right and
    // only the content is wrong. The name sorts ahead of b_good.img, so the queue offers it first.
    host_file(d.path, "a_bad.img", std::string(1474560, '\0'));  // no boot sector
    FatImage good(d.path, "b_good.img", 1440, "GOOD");
    good.put("G.TXT", "g");
    DriveMap map("A=" + d.path + "/*.img");

    // Retrying reads the same image again.
    index(0, " yn");
    EXPECT_EQ(count_of("Error reading drive A:, is disk properly inserted?\n"), 2u);
    EXPECT_EQ(catalog.nv, 0);

    // The next run's first disk is the next image.
    c.term.clear_output();
    // The drives are deliberately not reset between the two runs: the queue has to remember that
    // its first image was already used.
    index(0, " n");
    ASSERT_EQ(catalog.nv, 1) << text();
    EXPECT_EQ(volume(0), "GOOD       ");
    EXPECT_EQ(count_of("Error reading drive A:"), 0u);
}

TEST_F(IndexDisk, AQueuePatternThatMatchesNothingSaysSo) {
    DriveMap map("A=" + d.path + "/*.none");
    index(0, " n");
    EXPECT_EQ(count_of("DKLDRIVES: A=" + d.path + "/*.none matches no file"), 1u) << text();
    EXPECT_EQ(count_of("Error reading drive A:, is disk properly inserted?\n"), 1u);
}

// The pattern matches nothing until the user copies an image there at "Hit Y to retry"; Y
// then finds it, and the disk is indexed.
TEST_F(IndexDisk, AnImageCopiedIntoAnEmptyQueueIsFoundAtTheRetry) {
    DriveMap map("A=" + d.path + "/none*.img");
    // The image is made while the retry question is waiting, and the check that it does not exist
    // yet keeps this to once. The returned object is dropped at once; the run needs only the file
    // it leaves on the disk.
    c.term.on_wait = [&] {
        if (count_of("Hit Y to retry") == 1 && !std::filesystem::exists(d.path + "/none1.img"))
            alpha_image(d.path, "none1.img");
    };
    index(0, " yn");
    c.term.on_wait = nullptr;
    EXPECT_EQ(count_of("Error reading drive A:, is disk properly inserted?\n"), 1u) << text();
    ASSERT_EQ(catalog.nv, 1) << text();
    EXPECT_EQ(volume(0), "ALPHA      ");
}

TEST_F(IndexDisk, CommentsOfLongNamedHostFilesStayWithTheirFilesWhenOthersAreAdded) {
    host_file(d.path, "file number 1.txt", "one");
    host_file(d.path, "file number 2.txt", "the second file");
    DriveMap map("D=" + d.path);
    settings.first_index_drive = {"D:\\", "D:\\*.*"};
    settings.ask_before_replacing = 0;
    index(0, std::string(INDEX_AS_HOME) + "n");
    ASSERT_EQ(catalog.nv, 1);
    ASSERT_EQ(catalog.nf, 3u);
    // "the second file" is 15 bytes long. The file is told by its size because its short name is
    // made up by the program and the order of the two records is not taken for granted.
    const uint16_t second = catalog.files[1].size == 15 ? 1 : 2;
    const std::string alias = catalog.files[second].name;
    catalog.files[second].comment = "the one with the comment";

    // Sorts ahead of the other two. If short names were handed out by position, this file would
    // take one of theirs and the comment would move to the wrong file.
    host_file(d.path, "file number 0.txt", "zero");
    index(0, std::string(INDEX_AS_HOME) + "n");

    ASSERT_EQ(catalog.nv, 1) << text();
    uint16_t commented = 0;
    for (uint16_t k = 0; k < catalog.nf; ++k)
        if (catalog.files[k].comment) commented = k;
    // Record 0 is the root's entry, which got no comment, so 0 here means that no comment
    // survived.
    ASSERT_NE(commented, 0);
    EXPECT_EQ(catalog.files[commented].name, alias);
    EXPECT_EQ(catalog.files[commented].size, 15u);
    EXPECT_EQ(*catalog.files[commented].comment, "the one with the comment");
}

// Re-indexing a host directory after files came: every comment stays on the file it was
// written for (told by its size here), or is left behind when that file's short name changed;
// none is carried to another file. Names without a CP437 form (three, then a fourth that
// sorts first) and names that differ only in case (a new one that sorts first).
TEST_F(IndexDisk, ReindexingNeverCarriesACommentToAnotherFile) {
    struct Scenario {
        std::vector<std::string> first;  // indexed and commented
        std::vector<std::string> added;
        bool all_kept;  // every commented file keeps its short name and so its comment
    };
    // In the first scenario the new file must not disturb the short names of the three old ones.
    // In the second, README.Txt sorts ahead of readme.txt and may take its short name; the comment
    // may then be lost, but must not appear on the new file.
    const Scenario scenarios[] = {
        {{"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE4\xB8\xAD\xE6\x96\x87.txt",
          "\xE6\xBC\xA2\xE5\xAD\x97.txt"},
         {"\xE4\xB8\x80\xE4\xBA\x8C.txt"},
         true},
        {{"readme.txt"}, {"README.Txt"}, false},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.first[0]);
        ScratchDir dir;
        // Each file gets a different size, so the size tells which file a record stands for,
        // whatever short name it was given.
        std::map<uint32_t, std::string> comment_of_size;
        uint32_t size = 1;
        for (const std::string& name : sc.first) {
            host_file(dir.path, name, std::string(size, 'x'));
            comment_of_size[size] = "comment of " + name;
            ++size;
        }
        DriveMap map("D=" + dir.path);
        settings.first_index_drive = {"D:\\", "D:\\*.*"};
        settings.ask_before_replacing = 0;
        // Only the comments typed for files: long names as comments are not what moves here.
        settings.reserved_numbers[config::LONG_NAMES_NUMBER] = config::LONG_NAMES_NEVER;
        index(0, std::string(INDEX_AS_HOME) + "n");
        ASSERT_EQ(catalog.nf, sc.first.size() + 1);  // and the root's .ID entry
        // Records with an empty name are passed over, so the root's ".ID" entry gets no comment
        // even if its size should match one of the files.
        for (uint16_t k = 0; k < catalog.nf; ++k)
            if (comment_of_size.count(catalog.files[k].size) && catalog.files[k].name[0])
                catalog.files[k].comment = comment_of_size[catalog.files[k].size];

        // The sizes go on from where the first files stopped: with three files of 1 to 3 bytes the
        // added one has 4. No new file can therefore be found in comment_of_size.
        for (const std::string& name : sc.added)
            host_file(dir.path, name, std::string(size++, 'y'));
        index(0, std::string(INDEX_AS_HOME) + "n");
        ASSERT_EQ(catalog.nv, 1) << text();
        ASSERT_EQ(catalog.nf, sc.first.size() + sc.added.size() + 1);
        std::size_t kept = 0;
        for (uint16_t k = 0; k < catalog.nf; ++k) {
            const catalog::FileRecord& f = catalog.files[k];
            if (!f.comment) continue;
            // A commented record whose size is not in the map is one of the added files, which
            // means that a comment was carried to the wrong file.
            ASSERT_TRUE(comment_of_size.count(f.size)) << *f.comment << " on a new file";
            EXPECT_EQ(*f.comment, comment_of_size[f.size]);
            ++kept;
        }
        // Where short names may change, the number kept is left open, and only the check above on
        // each surviving comment applies.
        if (sc.all_kept) {
            EXPECT_EQ(kept, sc.first.size());
        }
    }
}

}  // namespace
}  // namespace indexing
