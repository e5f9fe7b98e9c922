/*
 * Runs the directory walk against small FAT disk images, and once against a plain host directory,
 * and checks what it leaves in the catalog, on the screen and in the stop flags. A walking test
 * builds its disk, maps it to a drive letter through DKLDRIVES, starts walk_disk(), dklifl() or
 * filedirx(), then compares records(), subdir_paths() and text() with literal expectations. The
 * catalog, the settings, the walk state, the console flags and the extractor tables are
 * program-wide, so the fixture clears the catalog, walk state and flags through allocate(), and
 * StandIns puts back the table entries it replaced. A test that walks more than once must call
 * allocate() before any walk whose records are to be counted from zero.
 */
#include "indexing/directory_walk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/extractor.h"
#include "indexing/disk_access.h"
#include "platform/drives.h"
#include "testing/fat_images.h"
#include "testing/scripted_terminal.h"
#include "testing/scoped_env.h"
#include "platform/critical_error.h"

namespace indexing {
namespace {

using testing_support::ScopedEnv;

using catalog::catalog;
using config::settings;
using testing_support::FatImage;
using testing_support::ScratchDir;
using testing_support::ScriptedConsole;

// Renders each counted record as "parent:NAME.EXT", where the parent is an index into
// subdir_paths(). An ".ID" entry has an empty name, so the one of subdirectory 1 reads "1:.ID". A
// record filled in at catalog.nf but not yet counted does not appear.
std::vector<std::string> records() {
    std::vector<std::string> out;
    for (uint16_t k = 0; k < catalog.nf; ++k)
        out.push_back(std::to_string(catalog.files[k].parent) + ":" + catalog.files[k].name + "." +
                      catalog.files[k].ext);
    return out;
}

// Position in the result is the subdirectory number: index 0 is "Root", and index 1 is the parent
// that "1:" means in records().
std::vector<std::string> subdir_paths() {
    std::vector<std::string> out;
    for (uint16_t j = 0; j < catalog.ns; ++j) out.push_back(*catalog.subdirs[j].path);
    return out;
}

// Overwrites bytes of an image file at the first place where `find` occurs (after `from`).
void patch(const std::string& path, const std::string& find, std::size_t offset,
           const std::string& bytes, std::size_t from = 0) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // The stream buffer iterators leave the stream's own state alone, so reaching the end of the
    // file here sets no flag that would make the later write fail.
    const std::string image((std::istreambuf_iterator<char>(f)), {});
    const std::size_t at = image.find(find, from);
    // A failed ASSERT returns from this helper only; the calling test goes on with the image
    // unpatched.
    ASSERT_NE(at, std::string::npos) << find;
    // `offset` counts from the match, not from `from`. The seek is also what allows the file
    // stream to change from reading to writing.
    f.seekp(static_cast<std::streamoff>(at + offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The first-cluster field of a directory entry, as stored.
std::string cluster_of(const std::string& path, const std::string& entry_name) {
    std::ifstream f(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(f)), {});
    // The first match wins, so the caller passes the blank-padded 11-character name together with
    // its attribute byte to hit a directory entry and not file data. The field is the two bytes at
    // offset 26 of the entry; an absent entry gives an empty string, which the caller must check
    // before patching with it.
    const std::size_t at = image.find(entry_name);
    return at == std::string::npos ? std::string() : image.substr(at + 26, 2);
}

// The walk as the indexing run starts it: disk catalog.nv under construction, the root as
// the current subdirectory, the critical-error trap in place.
class Walk : public ::testing::Test {
  protected:
    Walk() : c(0) {
        allocate(100, 20);
        c.term.clear_output();
    }
    // Covers a test that ends between installing and restoring the trap, and leaves no records or
    // walk state behind for the next test.
    ~Walk() override {
        platform::restore_critical_handler();
        catalog = catalog::Catalog{};
        walk = WalkState{};
    }
    // Starts a fresh catalog with the given limits; the limits must be in the settings before
    // allocate_catalog() runs. Clearing both stop flags matters as much as clearing the records: a
    // flag left over from an earlier walk would be taken for the result of the next one. It
    // returns void because ASSERT_EQ needs that, which is why the constructor calls it rather than
    // holding the assertion itself.
    void allocate(uint16_t files, uint16_t subdirs) {
        catalog = catalog::Catalog{};
        settings.max_files_setting = files;
        settings.max_subdirs_setting = subdirs;
        settings.max_disks_setting = 10;
        ASSERT_EQ(catalog::allocate_catalog(), 0);
        walk = WalkState{};
        console::indexing_stopped = 0;
        console::user_break = 0;
    }
    // The trap is in place only while dklifl() runs. The dummy argument is fixed to false, so a
    // test of the subdirectories-only walk has to call dklifl() itself.
    void walk_disk(int mode = MODE_INDEX, const std::string& path = "A:\\") {
        platform::install_critical_handler();
        dklifl(path, mode, false);
        platform::restore_critical_handler();
    }
    // The terminal output without its control sequences and carriage returns, so that expectations
    // can be written as plain lines ending in "\n".
    std::string text() const {
        std::string out;
        const std::string& raw = c.term.output();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\033' && i + 1 < raw.size() && raw[i + 1] == '[') {
                // Skips "ESC [", then the parameters up to the final byte, which lies between '@'
                // and '~'. For "\033[1;31mHi" the index stops on 'm', the loop's own increment
                // passes it, and "Hi" is kept. A sequence cut off at the end of the output just
                // ends the loop.
                i += 2;
                while (i < raw.size() && !(raw[i] >= '@' && raw[i] <= '~')) ++i;
                continue;
            }
            if (raw[i] != '\r') out += raw[i];
        }
        return out;
    }
    bool shows(const std::string& s) const { return text().find(s) != std::string::npos; }

    ScriptedConsole c;
    ScratchDir d;
};

// The root's file search finds nothing, yet the descent into SUB must still happen. No "0:.ID" is
// expected: the walk itself adds an ".ID" entry for a subdirectory, not for the root.
TEST_F(Walk, ARootWithOnlySubdirectoriesSaysNoFilesMatchAndIsStillWalked) {
    FatImage img(d.path, "a.img", 1440, "ROOTLESS");
    img.mkdir("SUB");
    img.put("SUB/F.TXT", "f");
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());

    walk_disk();

    EXPECT_TRUE(shows("No files match A:\\*.*\n")) << text();
    EXPECT_EQ(subdir_paths(), (std::vector<std::string>{"Root", "\\SUB"}));
    EXPECT_EQ(records(), (std::vector<std::string>{"1:.ID", "1:F.TXT"}));
    // Record 1 is F.TXT and subdirectory 1 is \SUB; both must belong to the disk still under
    // construction.
    EXPECT_EQ(catalog.files[1].disk, catalog.nv);
    EXPECT_EQ(catalog.subdirs[1].disk, catalog.nv);
}

// Hidden and system entries depend on one setting, files with a cleared archive bit on the other,
// and the read-only bit on neither. Each combination is walked twice, once to record and once to
// list, and both must choose the same files.
TEST_F(Walk, AttributesDecideWhatIsRecordedAndListed) {
    FatImage img(d.path, "a.img", 1440, "ATTRS");
    img.put("PLAIN.TXT", "p");
    img.put("READONLY.TXT", "r");
    img.attrib("READONLY.TXT", "+r");
    img.put("SAVED.TXT", "s");
    img.attrib("SAVED.TXT", "-a");
    img.put("HIDDEN.TXT", "h");
    img.attrib("HIDDEN.TXT", "+h");
    img.put("IO.SYS", "s");
    img.attrib("IO.SYS", "+s");
    img.mkdir("HDIR");
    img.put("HDIR/IN.TXT", "i");
    img.attrib("HDIR", "+h");
    img.mkdir("BACKED");
    img.put("BACKED/OLD.TXT", "o");
    img.attrib("BACKED/OLD.TXT", "-a");
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());

    struct Case {
        uint16_t hidden, ignore_backed_up;
        std::vector<std::string> recorded;
        bool backed_dir_empty;  // "No files match A:\BACKED\*.*"
    };
    // A skipped directory takes no number: with hidden entries off BACKED is subdirectory 1, with
    // them on HDIR takes 1 and BACKED becomes 2. In the last case BACKED keeps its ".ID" entry
    // although its only file is passed over, and the search reports that no files match.
    const Case cases[] = {
        {0, 0, {"0:PLAIN.TXT", "0:READONLY.TXT", "0:SAVED.TXT", "1:.ID", "1:OLD.TXT"}, false},
        {1,
         0,
         {"0:PLAIN.TXT", "0:READONLY.TXT", "0:SAVED.TXT", "0:HIDDEN.TXT", "0:IO.SYS", "1:.ID",
          "1:IN.TXT", "2:.ID", "2:OLD.TXT"},
         false},
        {0, 1, {"0:PLAIN.TXT", "0:READONLY.TXT", "1:.ID"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "hidden " << k.hidden << " backed up " << k.ignore_backed_up);
        settings.index_hidden_files = k.hidden;
        settings.ignore_backed_up_files = k.ignore_backed_up;
        allocate(100, 20);
        c.term.clear_output();
        walk_disk();
        EXPECT_EQ(records(), k.recorded);
        EXPECT_EQ(shows("No files match A:\\BACKED\\*.*\n"), k.backed_dir_empty);

        // The listing shows exactly the files that indexing records.
        c.term.clear_output();
        // Empties the catalog again, so that the zero count checked below is the listing's own and
        // not affected by the indexing run before it.
        allocate(100, 20);
        walk_disk(MODE_LIST);
        std::string listed;
        // Cuts the "N:" prefix with substr(2), which holds only while parent numbers have one
        // digit: "2:OLD.TXT" becomes "OLD.TXT". The ".ID" entries are left out because the listing
        // shows files only.
        for (const std::string& r : k.recorded)
            if (r.find(".ID") == std::string::npos) listed += r.substr(2) + " ";
        std::string shown;
        // The names stand in the order the walk meets them, since the joined strings are compared
        // whole. The two leading blanks and the newline pin a full line; without the blanks
        // "IN.TXT" would also be found inside "PLAIN.TXT".
        for (const char* name : {"PLAIN.TXT", "READONLY.TXT", "SAVED.TXT", "HIDDEN.TXT", "IO.SYS",
                                 "IN.TXT", "OLD.TXT"})
            if (shows(std::string("  ") + name + "\n")) shown += std::string(name) + " ";
        EXPECT_EQ(shown, listed);
        EXPECT_EQ(catalog.nf, 0);
    }
}

// Stand-in extractors that note each call and what the walk had committed by then.
std::vector<std::string> calls;
// Reads the last counted record, so "own=" proves that the walk had already counted the file's
// record when it called the extractor. If the call came first, the name of the preceding file
// would show up here. At least one record must have been counted.
std::string noted(const char* who, std::string_view spec, std::string_view name, uint16_t setting) {
    const catalog::FileRecord& own = catalog.files[catalog.nf - 1];
    return std::string(who) + " " + std::string(spec) + " " + std::string(name) + " " +
           std::to_string(setting) + " own=" + own.name + "." + own.ext;
}
extract::ExtractResult zip_stand_in(std::string_view spec, std::string_view name, uint16_t setting) {
    calls.push_back(noted("ZIP", spec, name, setting));
    return extract::EXTRACT_DONE;
}
extract::ExtractResult arc_stand_in(std::string_view spec, std::string_view name, uint16_t setting) {
    calls.push_back(noted("ARC", spec, name, setting));
    return extract::EXTRACT_DONE;
}
extract::ExtractResult volumes_stand_in(std::string_view spec, std::string_view name, uint16_t setting) {
    calls.push_back(noted("A??", spec, name, setting));
    return extract::EXTRACT_DONE;
}
// Each self-extracting reader knows only programs whose name begins with its own letter.
template <char LETTER>
extract::ExtractResult sfx_stand_in(std::string_view spec, std::string_view name, uint16_t setting) {
    // The call is noted before the answer is given, so readers that decline show up in the list
    // too. For "ZPROG.EXE" the 'A' instance notes the call and answers EXTRACT_NOT_MINE, and the
    // 'Z' instance then claims it.
    calls.push_back(noted((std::string("sfx-") + LETTER).c_str(), spec, name, setting));
    return name[0] == LETTER ? extract::EXTRACT_DONE : extract::EXTRACT_NOT_MINE;
}

// Puts stand-ins into the tables and the originals back.
class StandIns {
  public:
    StandIns() {
        // The order is a contract with the destructor: places 0 to 2 hold the ZIP, ARC and volume
        // extractors, places 3 to 5 the three self-extracting readers.
        saved_ = {extract::extractor_table[config::EXT_ZIP].extractor,
                  extract::extractor_table[config::EXT_ARC].extractor,
                  extract::extractor_table[config::EXT_ARJ_VOLUMES].extractor,
                  extract::sfx_table[0].extractor,
                  extract::sfx_table[1].extractor,
                  extract::sfx_table[2].extractor};
        extract::extractor_table[config::EXT_ZIP].extractor = zip_stand_in;
        extract::extractor_table[config::EXT_ARC].extractor = arc_stand_in;
        extract::extractor_table[config::EXT_ARJ_VOLUMES].extractor = volumes_stand_in;
        extract::sfx_table[0].extractor = sfx_stand_in<'A'>;  // ARJ
        extract::sfx_table[1].extractor = sfx_stand_in<'L'>;  // LZH
        extract::sfx_table[2].extractor = sfx_stand_in<'Z'>;  // ZIP
        calls.clear();
    }
    // The tables outlive the test, so the originals must return even when an assertion ends it
    // early.
    ~StandIns() {
        extract::extractor_table[config::EXT_ZIP].extractor = saved_[0];
        extract::extractor_table[config::EXT_ARC].extractor = saved_[1];
        extract::extractor_table[config::EXT_ARJ_VOLUMES].extractor = saved_[2];
        for (int i = 0; i < 3; ++i) extract::sfx_table[i].extractor = saved_[3 + i];
    }

  private:
    std::vector<extract::Extractor> saved_;
};

// Covers the hand-over rules: empty files are offered to nobody, a setting of 0 turns an extractor
// off, and any other value is passed on to it unchanged.
TEST_F(Walk, FilesGoToTheirExtractorsAndProgramsToTheSelfExtractingReadersInOrder) {
    FatImage img(d.path, "a.img", 1440, "ARCHIVES");
    img.put("EMPTY.ZIP", "");
    img.put("DATA.ZIP", "zip bytes");
    img.put("OFF.ARC", "arc bytes");
    img.put("SET.A01", "volume");
    img.put("EMPTY.EXE", "");
    img.put("NONE.EXE", "program");   // known to no reader: offered to each enabled one
    img.put("ZPROG.EXE", "program");  // the ZIP reader knows it
    img.put("APROG.EXE", "program");  // the ARJ reader knows it: the search stops there
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());
    StandIns stand_ins;
    // ZIP and its self-extracting reader get 2 rather than 1, so that the expected calls show the
    // setting's value arriving and not merely that it was on.
    settings.extractor_enabled[config::EXT_ARC] = 0;
    settings.extractor_enabled[config::EXT_ZIP] = 2;
    settings.sfx_enabled[config::SFX_ARJ] = 1;
    settings.sfx_enabled[config::SFX_LZH] = 0;
    settings.sfx_enabled[config::SFX_ZIP] = 2;

    walk_disk();

    // NONE.EXE reaches 'A' and 'Z' but not the disabled 'L'. APROG.EXE is claimed by 'A', so there
    // is no "sfx-Z" line for it. EMPTY.ZIP, OFF.ARC and EMPTY.EXE cause no call at all.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "ZIP A:\\*.* DATA.ZIP 2 own=DATA.ZIP",
                         "A?? A:\\*.* SET.A01 1 own=SET.A01",
                         "sfx-A A:\\*.* NONE.EXE 1 own=NONE.EXE",
                         "sfx-Z A:\\*.* NONE.EXE 2 own=NONE.EXE",
                         "sfx-A A:\\*.* ZPROG.EXE 1 own=ZPROG.EXE",
                         "sfx-Z A:\\*.* ZPROG.EXE 2 own=ZPROG.EXE",
                         "sfx-A A:\\*.* APROG.EXE 1 own=APROG.EXE",
                     }));
    EXPECT_EQ(catalog.nf, 8);  // every file is recorded, opened or not
}

TEST_F(Walk, TheExtractorTablesHoldTheFormatsInTheirSearchOrder) {
    std::string patterns, sfx;
    for (const auto& e : extract::extractor_table) patterns += std::string(e.pattern) + " ";
    for (const auto& e : extract::sfx_table) sfx += std::string(e.pattern) + " ";
    EXPECT_EQ(patterns, "ARC ARK LBR LZH LZS PAK PKA ZIP ZOO A?? GIF SDN BMP PCX TIF HYP JPG ");
    EXPECT_EQ(sfx, "ARJ LZH ZIP ");
    // The entries are reached through the config indices, so these pointers tie a table position
    // to the setting of the same index. An entry inserted in one place only would break the
    // pairing.
    EXPECT_EQ(extract::extractor_table[config::EXT_JPG].enabled,
              &settings.extractor_enabled[config::EXT_JPG]);
    EXPECT_EQ(extract::sfx_table[config::SFX_LZH].enabled, &settings.sfx_enabled[config::SFX_LZH]);

    struct Case {
        const char* ext;
        const char* found;  // "-": none
    };
    const Case cases[] = {{"ZIP", "ZIP"}, {"zip", "ZIP"}, {"ARJ", "A??"},
                          {"A", "A??"},   {"A01", "A??"}, {"ZI", "-"},
                          {"ZIPX", "-"},  {"", "-"},      {"EXE", "-"}};
    for (const Case& k : cases) {
        const extract::ExtractorEntry* e = extract::find_extractor(k.ext);
        EXPECT_STREQ(e ? e->pattern : "-", k.found) << k.ext;
    }
    settings.extractor_enabled[config::EXT_ARJ_VOLUMES] = 0;
    EXPECT_EQ(extract::find_extractor("ARJ"), nullptr);
    // A turned-off ARC is not read as an ARJ volume either, though "A??" matches it.
    settings.extractor_enabled[config::EXT_ARJ_VOLUMES] = 1;
    settings.extractor_enabled[config::EXT_ARC] = 0;
    EXPECT_EQ(extract::find_extractor("ARC"), nullptr);
    // Carry-over compares with the patterns themselves.
    EXPECT_TRUE(extract::is_extractor_extension("ZIP"));
    EXPECT_TRUE(extract::is_extractor_extension("A??"));
    EXPECT_FALSE(extract::is_extractor_extension("ARJ"));
}

TEST_F(Walk, ListingAddsNothingAndEscStopsTheDescent) {
    FatImage img(d.path, "a.img", 1440, "LISTED");
    img.put("ONE.TXT", "1");
    img.mkdir("SUB");
    img.put("SUB/TWO.TXT", "2");
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());

    walk_disk(MODE_LIST);
    EXPECT_TRUE(shows("A:\\*.*\n  ONE.TXT\nA:\\SUB\\*.*\n  TWO.TXT\n")) << text();
    EXPECT_EQ(catalog.nf, 0);
    // Only the root remains: SUB was searched and shown without being added as a subdirectory.
    EXPECT_EQ(catalog.ns, 1);

    c.term.clear_output();
    // The key is waiting before the walk starts, so the root's search line still appears but the
    // walk never goes down into SUB.
    c.term.keys("<Esc>");
    walk_disk(MODE_LIST);
    EXPECT_TRUE(shows("A:\\*.*\n"));
    EXPECT_FALSE(shows("SUB"));
    EXPECT_TRUE(console::user_break);
    EXPECT_TRUE(console::indexing_stopped);
}

// The Esc typed at a known reading of the clock, and the files recorded by then.
testing_support::ScriptedTerminal* esc_terminal = nullptr;
int esc_at_reading = 0;
int clock_readings = 0;
int files_when_esc_typed = -1;

// Called at each clock reading; the counter equals the target just once, so Esc is typed a single
// time. The record count of that moment is kept for measuring how far the walk ran on.
void type_esc_at_its_reading() {
    if (++clock_readings != esc_at_reading) return;
    esc_terminal->keys("<Esc>");
    files_when_esc_typed = catalog.nf;
}

TEST_F(Walk, EscTypedDuringALongWalkStopsItWithinOneLookForAKey) {
    constexpr int FILES = 600;
    for (int k = 0; k < FILES; ++k)
        std::ofstream(d.path + "/F" + std::to_string(k) + ".TXT");
    ScopedEnv drives("DKLDRIVES", "A=" + d.path);
    platform::reset_drives();
    // Room for more than all 600 files, so that the file limit cannot end the walk before Esc
    // does.
    allocate(FILES + 10, 20);
    // One millisecond per entry: the terminal is looked at only every interval's worth.
    esc_terminal = &c.term;
    esc_at_reading = 100;
    clock_readings = 0;
    files_when_esc_typed = -1;
    testing_support::set_test_monotonic_clock(1, type_esc_at_its_reading);

    walk_disk();

    // Esc comes at reading 100 and there is about one reading per file; the margin of ten allows
    // for readings not tied to a recorded file. If the key was never typed, the initial -1 fails
    // here.
    ASSERT_GE(files_when_esc_typed, 90);
    EXPECT_TRUE(console::indexing_stopped);
    EXPECT_TRUE(console::user_break);
    // At one millisecond per entry, the records added after the key measure the delay in
    // milliseconds. More than zero shows that the keyboard is not polled for every entry; the
    // upper bound shows that it is polled once per interval.
    const int read_after_esc = catalog.nf - files_when_esc_typed;
    EXPECT_GT(read_after_esc, 0);
    EXPECT_LE(read_after_esc, static_cast<int>(console::BREAK_CHECK_INTERVAL_MS));
    EXPECT_LT(catalog.nf, FILES);
    EXPECT_FALSE(c.term.input_left());
}

// Each case makes the walk run into a different limit and checks that the records and paths
// gathered before it survive, with indexing_stopped set.
TEST_F(Walk, LimitsAndLowMemoryStopTheWalkAndKeepWhatWasRead) {
    FatImage img(d.path, "a.img", 1440, "LIMITS");
    img.put("F1.TXT", "1");
    img.put("F2.TXT", "2");
    img.put("F3.TXT", "3");
    img.put("F4.TXT", "4");
    img.mkdir("A");
    img.put("A/A1.TXT", "a");
    img.mkdir("B");
    img.put("B/B1.TXT", "b");
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());

    struct Case {
        const char* name;
        uint16_t files, subdirs;
        const char* memory;  // DKLMEMORY, nullptr: the default
        bool dummy;          // subdirectories only
        const char* keys;
        std::vector<std::string> messages;
        std::vector<std::string> recorded;
        std::vector<std::string> paths;
    };
    // A limit is reached before its last slot is counted: 4 files leave three records, and 3
    // subdirectories leave Root and \A. In the second case all four root files are present because
    // a directory's files are recorded before its subdirectories are entered.
    const Case cases[] = {
        {"file limit",
         4,
         20,
         nullptr,
         false,
         " ",
         {"Reached limit of 4 files - hit any key"},
         {"0:F1.TXT", "0:F2.TXT", "0:F3.TXT"},
         {"Root"}},
        {"subdirectory limit",
         100,
         3,
         nullptr,
         false,
         " ",
         {"Reached limit of 3 subdirectories"},
         {"0:F1.TXT", "0:F2.TXT", "0:F3.TXT", "0:F4.TXT", "1:.ID", "1:A1.TXT"},
         {"Root", "\\A"}},
        {"low memory",
         100,
         20,
         "4095",
         false,
         " ",
         {"Almost out of memory, directory partially processed - hit any key"},
         {"0:F1.TXT"},
         {"Root"}},
        // "A" and "B" with their NULs and the closing one take 5 bytes.
        {"name list outgrows memory",
         100,
         20,
         "4",
         true,
         "  ",
         {"Out of memory in filedirx - hit any key", "Out of memory in routine dklifl"},
         {},
         {"Root"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        allocate(k.files, k.subdirs);
        std::optional<ScopedEnv> memory;
        // Only a case that names an amount touches the variable, and the optional goes out of
        // scope with each pass, before the next case begins.
        if (k.memory) memory.emplace("DKLMEMORY", k.memory);
        c.term.clear_output();
        // The keys are queued ahead because the messages wait for one. The input_left() check at
        // the end of the pass then shows that the walk took every queued key.
        c.term.keys(k.keys);
        platform::install_critical_handler();
        dklifl("A:\\", MODE_INDEX, k.dummy);
        platform::restore_critical_handler();
        for (const std::string& m : k.messages) EXPECT_TRUE(shows(m)) << m << "\n" << text();
        EXPECT_EQ(records(), k.recorded);
        EXPECT_EQ(subdir_paths(), k.paths);
        EXPECT_TRUE(console::indexing_stopped);
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(Walk, NameListsForTheFilePicker) {
    FatImage img(d.path, "a.img", 1440, "PICKER");
    img.mkdir("SUB");
    img.put("SUB/ONE.TXT", "1");
    img.put("SUB/TWO.DOC", "2");
    img.mkdir("SUB/INNER");
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());

    const std::optional<DirList> files = filedirx("A:\\SUB\\*.*", SEARCH_FILES, MODE_NAMES);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->names, (std::vector<std::string>{"ONE.TXT", "TWO.DOC"}));
    // The picker's list keeps ".." among the subdirectories, while the same search in MODE_INDEX
    // below must drop it: a walk that followed ".." would climb back to the parent and go round
    // without end.
    const std::optional<DirList> dirs = filedirx("A:\\SUB\\*.*", SEARCH_SUBDIRS, MODE_NAMES);
    ASSERT_TRUE(dirs);
    EXPECT_EQ(dirs->names, (std::vector<std::string>{"..", "INNER"}));
    const std::optional<DirList> walked = filedirx("A:\\SUB\\*.*", SEARCH_SUBDIRS, MODE_INDEX);
    ASSERT_TRUE(walked);
    EXPECT_EQ(walked->names, std::vector<std::string>{"INNER"});
    EXPECT_EQ(catalog.nf, 0);
}

// Compares the label query with drive_read_label() and with a disk that has no label. The patch
// looks for the label from byte 512 on, past the boot sector, and includes the attribute byte 8,
// so it changes the directory entry.
TEST_F(Walk, LabelQueryAndDisplay) {
    FatImage labelled(d.path, "a.img", 1440, "MY DISK");
    FatImage blank(d.path, "b.img", 1440);
    // A label byte 0xFF is shown by DOS as a blank.
    patch(labelled.path(), "MY DISK    \x08", 1, "\xFF", 512);
    ScopedEnv drives("DKLDRIVES", "A=" + labelled.path() + ",B=" + blank.path());
    platform::VolumeLabelInfo info;
    ASSERT_EQ(platform::drive_read_label('A', info), platform::DOS_OK);

    const std::optional<DirList> a = filedirx("A:\\*.*", SEARCH_LABEL, MODE_INDEX);
    ASSERT_TRUE(a);
    // "MY DISK" with its Y turned into 0xFF reads as M, two blanks, DISK and four blanks of
    // padding: 11 characters.
    EXPECT_EQ(a->label, "M  DISK    ");
    EXPECT_EQ(walk.label_date, info.date);
    EXPECT_EQ(walk.label_time, info.time);
    EXPECT_FALSE(filedirx("B:\\*.*", SEARCH_LABEL, MODE_INDEX));
    // A query that finds no label must clear the date and time, or the values of disk A would be
    // carried over to B.
    EXPECT_EQ(walk.label_date, 0);
    EXPECT_EQ(walk.label_time, 0);

    // In list mode the label is only displayed: even the labelled disk returns nothing, and its
    // date is not stored.
    EXPECT_FALSE(filedirx("A:", SEARCH_LABEL, MODE_LIST));
    EXPECT_EQ(walk.label_date, 0);
    EXPECT_FALSE(filedirx("B:", SEARCH_LABEL, MODE_LIST));
    EXPECT_TRUE(shows("Volume label is M  DISK    \nVolume is not labeled\n")) << text();
}

TEST_F(Walk, HostileNamesAndADirectoryThatContainsItself) {
    FatImage img(d.path, "a.img", 1440, "HOSTILE");
    img.put("AB.TXT", "x");
    img.mkdir("DOCS");
    img.put("DOCS/X.TXT", "x");
    img.mkdir("DOCS/SUB");
    // A name byte 0xFF is a blank; SUB points back at DOCS, so the tree never ends.
    patch(img.path(), "AB      TXT", 1, "\xFF");
    // The trailing byte 0x10 is the directory attribute; it keeps the search on the directory's
    // own entry.
    const std::string docs = cluster_of(img.path(), "DOCS       \x10");
    ASSERT_EQ(docs.size(), 2u);
    // SUB now starts at the cluster of DOCS, so opening it shows X.TXT and SUB again at every
    // level.
    patch(img.path(), "SUB        \x10", 26, docs);
    ScopedEnv drives("DKLDRIVES", "A=" + img.path());
    // The path length has to be what ends the descent, not a catalog limit. "\DOCS" has 5
    // characters and each "\SUB" adds 4, so 62 levels reach 253: about 63 subdirectories with two
    // records each, well under 200 and 400. The fixture's 20 subdirectories would run out first.
    allocate(400, 200);

    walk_disk();

    // The blank that came from 0xFF belongs to the name and is kept, while the padding after it is
    // cut.
    EXPECT_EQ(catalog.files[0].name, std::string("A "));
    EXPECT_EQ(catalog.files[0].ext, std::string("TXT"));
    // A path that is too long skips that one subdirectory; it does not stop the walk.
    EXPECT_FALSE(console::indexing_stopped);
    std::size_t longest = 0;
    // Starts at 1 because entry 0 holds "Root", which is not a path.
    for (uint16_t j = 1; j < catalog.ns; ++j)
        longest = std::max(longest, catalog.subdirs[j].path->size());
    EXPECT_LE(longest, 254u);
    // The lower bound shows that the walk went down until the length limit applied, and did not
    // give up at some smaller depth.
    EXPECT_GT(longest, 240u);
    EXPECT_TRUE(shows("Path too long, subdirectory skipped: A:\\DOCS\\SUB\\SUB")) << text();
}

}  // namespace
}  // namespace indexing
