/*
 * Tests the catalogue model together with its notices: committing records up to the limits,
 * allocating and freeing the arrays, removing disks, and the statistics texts. The fixture resets
 * the global catalog, selection and program state around each test, and its builders append disks,
 * subdirectories and files the way indexing does. A scripted console supplies key presses and
 * holds the screen that the tests read back, while the DKLMEMORY variable sets the free-memory
 * figure. Several tests check that the screen stays blank after a model call, because only the
 * notices may write to it.
 */
#include "catalog/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_notices.h"
#include "catalog/selection_list.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace catalog {
namespace {

using testing_support::ScopedEnv;

using selection::selection;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// The screen rows down to the last one with text.
std::string screen_text() {
    // Trailing blank rows are dropped, but blank rows between texts stay as empty lines, which the
    // statistics test relies on for the gap above the database name. A blank screen gives an empty
    // string.
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(screen_row(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (size_t r = 0; r < rows.size(); ++r) text += (r ? "\n" : "") + rows[r];
    return text;
}

// N is deduced from the field, so one helper serves both the name (9 bytes) and the extension (4
// bytes). At most N - 1 characters are copied over the zeroed field, which leaves a closing NUL
// even when the text is cut.
template <size_t N>
void copy_field(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

// The catalogue, the selection and the program state are globals, so they are reset both before
// and after a test; otherwise records left by one test would show up in the next. Tests call
// allocate first, then add_disk, and only then add subdirectories and files, because those take
// their disk number from the last disk begun.
class CatalogFixture : public ::testing::Test {
protected:
    CatalogFixture() {
        catalog = Catalog{};
        selection = selection::SelectionList{};
        config::program = config::ProgramState{};
    }
    ~CatalogFixture() override {
        catalog = Catalog{};
        selection = selection::SelectionList{};
        config::program = config::ProgramState{};
    }

    // Goes through the settings because allocate_catalog takes its limits from there and writes
    // the capped values back. It returns void since ASSERT_EQ cannot be used in a function that
    // returns a value.
    void allocate(uint32_t files, uint32_t subdirs, uint32_t disks) {
        config::settings.max_files_setting = files;
        config::settings.max_subdirs_setting = subdirs;
        config::settings.max_disks_setting = disks;
        ASSERT_EQ(allocate_catalog(), 0);
    }

    // Builders append to the last disk begun, as indexing does.
    uint16_t add_disk(const char* volume) {
        // There is no count function for disks, so the check comes before the record is filled and
        // nv is raised by hand at the end. The value returned is the new disk's number.
        EXPECT_EQ(check_disk_limit(), 0);
        set_volume(catalog.disks[catalog.nv], volume);
        catalog.disks[catalog.nv].bootable = 'N';
        return catalog.nv++;
    }
    uint16_t add_subdir(const char* path) {
        const uint16_t n = catalog.ns;
        // The record is filled at subdirs[ns] before count_subdir commits it. The disk number is
        // nv - 1, so a disk must have been added already.
        catalog.subdirs[n] = SubdirRecord{static_cast<uint16_t>(catalog.nv - 1), path};
        EXPECT_EQ(count_subdir(), 0);
        return n;
    }
    // For an ordinary file, parent is a subdirectory number, with 0 for the root; for a member it
    // is the file number that add_file returned for the archive. The archive therefore has to be
    // added before its members, which also keeps a member's parent smaller than its own number.
    uint16_t add_file(const char* name, uint16_t parent, bool member = false,
                      const char* comment = nullptr, uint32_t size = 0) {
        const uint16_t n = catalog.nf;
        FileRecord& f = catalog.files[n];
        // Starts from an empty record so that nothing from an earlier use of the slot, such as a
        // comment, survives.
        f = FileRecord{};
        copy_field(f.name, name);
        copy_field(f.ext, "TXT");
        f.disk = catalog.nv - 1;
        f.member = member;
        f.parent = parent;
        f.size = size;
        if (comment) f.comment = comment;
        EXPECT_EQ(count_file(), 0);
        return n;
    }

    // Finds the file record with the given name; -1 when none.
    static int file_named(const char* name) {
        // Only the name is compared, not the extension, and the first match wins, so tests that
        // look files up give them distinct names. The search stops at nf, so a removed file is not
        // found even if its slot still held data.
        for (FileNumber i = 0; i < catalog.nf; ++i)
            if (std::strcmp(catalog.files[i].name, name) == 0) return static_cast<int>(i);
        return -1;
    }

    // As the commands remove a disk: the model's removal, then its notice.
    static int remove_shown(const char* volume, const char* verb, DiskNumber first_disk) {
        const int status = remove_disk(volume, first_disk);
        // The notice appears only after a successful removal, so a blank screen also proves that a
        // failed one said nothing.
        if (status == 0) show_volume_removed(volume, verb);
        return status;
    }

    ScriptedConsole c;
    // Starts with the variable unset, so the default free-memory figure applies until a test sets
    // its own. Being a member, it is in place before the constructor body runs.
    ScopedEnv memory{"DKLMEMORY", nullptr};
};

using CatalogLimits = CatalogFixture;
using CatalogAllocate = CatalogFixture;
using CatalogRemove = CatalogFixture;
using CatalogStatistics = CatalogFixture;

// ---- Limits ------------------------------------------------------------------------------

TEST_F(CatalogLimits, CountFileCommitsOneFewerThanTheCapacity) {
    // A count that would reach the capacity is refused, so a limit of 40 commits 39 records and a
    // limit of 1 commits none.
    for (uint16_t n : {1, 2, 5, 40}) {
        SCOPED_TRACE(n);
        allocate(n, 10, 10);
        add_disk("DISK");
        console::indexing_stopped = 0;
        console::clear_screen(console::DEST_SCREEN);
        // One key is queued for the "hit any key" wait; the check that no input is left shows that
        // the message really took it.
        c.term.keys(" ");
        int committed = 0;
        // The bound lies past the capacity, so the loop ends even if count_file never refuses, and
        // the committed count then fails the test. The assertion inside keeps such a run from
        // writing beyond the array.
        for (int k = 0; k < n + 5; ++k) {
            ASSERT_LT(catalog.nf, catalog.files.size());
            catalog.files[catalog.nf] = FileRecord{};
            if (count_file() != 0) {
                limit_reached(Limit::FILES);
                break;
            }
            ++committed;
        }
        EXPECT_EQ(committed, n - 1);
        EXPECT_EQ(catalog.nf, n - 1);
        EXPECT_TRUE(console::indexing_stopped);
        EXPECT_EQ(screen_text(), "Reached limit of " + std::to_string(n) + " files - hit any key");
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(CatalogLimits, CountSubdirCountsTheRootEntry) {
    // The root entry already takes one place after allocation. With a limit of 2, ns starts at 1
    // and the first count is refused, because it would bring ns to 2. Smaller limits are left out
    // since they have no room for even that attempt.
    for (uint16_t n : {2, 3, 6}) {
        SCOPED_TRACE(n);
        allocate(10, n, 10);
        add_disk("DISK");
        console::indexing_stopped = 0;
        console::clear_screen(console::DEST_SCREEN);
        c.term.keys(" ");
        for (int k = 0; k < n + 5; ++k) {
            ASSERT_LT(catalog.ns, catalog.subdirs.size());
            catalog.subdirs[catalog.ns] = SubdirRecord{0, "\\D"};
            if (count_subdir() != 0) {
                limit_reached(Limit::SUBDIRS);
                break;
            }
        }
        EXPECT_EQ(catalog.ns, n - 1);
        // The refused records were written at subdirs[ns], which starts at 1, so the root entry
        // must be intact.
        EXPECT_EQ(catalog.subdirs[0].path, "Root");
        EXPECT_TRUE(console::indexing_stopped);
        EXPECT_EQ(screen_text(),
                  "Reached limit of " + std::to_string(n) + " subdirectories - hit any key");
    }
}

// Disks differ from files and subdirectories: the check is made before a disk is begun and refuses
// only when nv already equals the capacity. A limit of 3 therefore allows three disks, not two.
TEST_F(CatalogLimits, DisksMayReachTheCapacity) {
    for (uint16_t n : {1, 3}) {
        SCOPED_TRACE(n);
        allocate(10, 10, n);
        console::indexing_stopped = 0;
        console::clear_screen(console::DEST_SCREEN);
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(check_disk_limit(), 0);
            // Raising nv alone is enough here, as the check looks at the count and not at the
            // records.
            ++catalog.nv;
        }
        EXPECT_FALSE(console::indexing_stopped);
        EXPECT_EQ(screen_text(), "");
        // The key is queued before the check but is meant for limit_reached, which waits for it
        // after the check itself has shown nothing.
        c.term.keys(" ");
        EXPECT_EQ(check_disk_limit(), 1);
        EXPECT_EQ(screen_text(), "") << "the model reports; the caller shows";
        limit_reached(Limit::DISKS);
        EXPECT_EQ(catalog.nv, n);
        EXPECT_TRUE(console::indexing_stopped);
        EXPECT_EQ(screen_text(), "Reached limit of " + std::to_string(n) + " disks - hit any key");
    }
}

TEST_F(CatalogLimits, EmptyChecksShowWithoutWaiting) {
    allocate(10, 10, 10);
    // No key is scripted for these calls, because the messages are shown without waiting for one.
    EXPECT_EQ(no_disks(), 1);
    EXPECT_EQ(screen_text(), "No disks in database");
    console::clear_screen(console::DEST_SCREEN);
    EXPECT_EQ(no_files(), 1);
    EXPECT_EQ(screen_text(), "No files in database");

    console::clear_screen(console::DEST_SCREEN);
    add_disk("DISK");
    add_file("A", 0);
    EXPECT_EQ(no_disks(), 0);
    EXPECT_EQ(no_files(), 0);
    EXPECT_EQ(screen_text(), "");
}

// ---- Allocation --------------------------------------------------------------------------

TEST_F(CatalogAllocate, LimitsAreCappedAndWrittenBack) {
    struct Case {
        uint32_t setting;
        uint32_t allocated;
    };
    // Past 16384 the catalogue is the extended one; the numbers keep their top bit for marks.
    const Case cases[] = {{20000, 20000}, {65536, 65536}, {4'294'967'295u, 0x7FFF'FFFF},
                          {16384, 16384}, {16383, 16383}, {7, 7},
                          {0, 1}};
    // Each pass sets all three limits to the same value, so one table covers the lower bound (0
    // becomes 1), values that are kept, and the cap, where 4294967295 becomes 0x7FFFFFFF. The huge
    // sizes can be tested because the arrays report their full capacity without taking the memory
    // ahead.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        allocate(k.setting, k.setting, k.setting);
        EXPECT_EQ(config::settings.max_files_setting, k.allocated);
        EXPECT_EQ(config::settings.max_subdirs_setting, k.allocated);
        EXPECT_EQ(config::settings.max_disks_setting, k.allocated);
        EXPECT_EQ(catalog.max_files, k.allocated);
        EXPECT_EQ(catalog.max_subdirs, k.allocated);
        EXPECT_EQ(catalog.max_disks, k.allocated);
        EXPECT_EQ(catalog.files.size(), k.allocated);
        EXPECT_EQ(catalog.subdirs.size(), k.allocated);
        EXPECT_EQ(catalog.disks.size(), k.allocated);
        // The selection list holds a standard catalogue's entries at once, more as it fills.
        EXPECT_EQ(selection.entries.size(), std::min(k.allocated, STANDARD_LIMIT));
        EXPECT_EQ(selection.capacity, k.allocated);
        // The root entry is made even at a capacity of 1, where it fills the only subdirectory
        // slot.
        EXPECT_EQ(catalog.ns, 1);
        EXPECT_EQ(catalog.subdirs[0].path, "Root");
        EXPECT_EQ(catalog.subdirs[0].disk, 0);
    }
}

TEST_F(CatalogAllocate, ReallocationDiscardsTheData) {
    allocate(10, 10, 10);
    add_disk("DISK");
    add_subdir("\\SUB");
    add_file("A", 1, false, "note");
    // The selection refers to files by number, so it would point at the wrong records after a
    // reallocation. It is made to look in use here to show that allocate_catalog empties it too.
    selection.count = 1;
    selection.subset_valid = true;
    console::clear_screen(console::DEST_SCREEN);

    allocate(20, 5, 3);
    EXPECT_EQ(screen_text(), "") << "the model frees without a word; its callers say so";
    EXPECT_EQ(catalog.nv, 0);
    EXPECT_EQ(catalog.nf, 0);
    EXPECT_EQ(catalog.ns, 1);
    EXPECT_EQ(catalog.subdirs[0].path, "Root");
    EXPECT_EQ(catalog.files.size(), 20u);
    EXPECT_EQ(catalog.subdirs.size(), 5u);
    EXPECT_EQ(catalog.disks.size(), 3u);
    // Slot 0 and subdirectory 1 held strings before, so these checks show that the old texts are
    // gone and not merely that the counts were reset.
    EXPECT_FALSE(catalog.files[0].comment);
    EXPECT_FALSE(catalog.subdirs[1].path);
    EXPECT_FALSE(selection.subset_valid);
    EXPECT_EQ(selection.count, 0);
}

TEST_F(CatalogAllocate, ArraysLargerThanFreeMemoryFail) {
    // The requirement is computed with array_bytes instead of being written as a number, so the
    // test holds the exact boundary even if the record sizes change: one byte less must fail, and
    // the same figure must succeed.
    const std::size_t needed = array_bytes(100, 20, 10);
    memory.set(std::to_string(needed - 1).c_str());
    config::settings.max_files_setting = 100;
    config::settings.max_subdirs_setting = 20;
    config::settings.max_disks_setting = 10;
    EXPECT_EQ(allocate_catalog(), 1);
    EXPECT_EQ(screen_text(), "") << "the caller asks what to do";
    // After a failure max_files is 0, the sign that there are no arrays, and ns is 0 because there
    // is no place for a root entry.
    EXPECT_EQ(catalog.max_files, 0);
    EXPECT_TRUE(catalog.files.empty());
    EXPECT_TRUE(catalog.subdirs.empty());
    EXPECT_TRUE(catalog.disks.empty());
    EXPECT_TRUE(selection.entries.empty());
    EXPECT_EQ(catalog.ns, 0);

    // Exactly enough succeeds.
    memory.set(std::to_string(needed).c_str());
    EXPECT_EQ(allocate_catalog(), 0);
    EXPECT_EQ(catalog.max_files, 100);
    EXPECT_EQ(catalog.ns, 1);
}

TEST_F(CatalogAllocate, DefaultLimitsFitWhereTheyAreChosen) {
    // More than 119000 bytes free gives 3000/600/300, otherwise 1000/200/100.
    struct Case {
        const char* memory;
        uint16_t files, subdirs, disks;
    };
    const Case cases[] = {{"119001", 3000, 600, 300}, {"119000", 1000, 200, 100},
                          {"40000", 1000, 200, 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.memory);
        memory.set(k.memory);
        // The success check inside allocate is the real test: the limits of each row must fit the
        // memory figure beside them, down to 1000/200/100 in 40000 bytes.
        allocate(k.files, k.subdirs, k.disks);
        EXPECT_EQ(catalog.max_files, k.files);
    }
    // A full standard catalog fits the figure used when DKLMEMORY is unset, and so does an
    // extended one: only its standard part is charged ahead.
    memory.set(nullptr);
    allocate(16384, 16384, 16384);
    EXPECT_EQ(catalog.max_subdirs, STANDARD_LIMIT);
    allocate(10'000'000, 1'000'000, 100'000);
    EXPECT_EQ(catalog.max_files, 10'000'000u);
    // Equal results show that each limit is counted only up to 16384, whatever the extended size
    // is.
    EXPECT_EQ(array_bytes(10'000'000, 1'000'000, 100'000), array_bytes(16384, 16384, 16384));
}

TEST_F(CatalogAllocate, FailureReplacesArraysThatWereThere) {
    allocate(10, 10, 10);
    add_disk("DISK");
    add_file("A", 0, false, "note");
    // With too little memory the old arrays are not kept as a fallback: a failed call leaves an
    // empty catalogue, so a caller cannot go on with the earlier data.
    memory.set("10");
    EXPECT_EQ(allocate_catalog(), 1);
    EXPECT_EQ(catalog.max_files, 0);
    EXPECT_EQ(catalog.nv, 0);
    EXPECT_EQ(catalog.nf, 0);
    EXPECT_TRUE(catalog.files.empty());
    EXPECT_TRUE(selection.entries.empty());
}

TEST_F(CatalogAllocate, FreeCatalogReleasesStringsAndCounts) {
    allocate(10, 10, 10);
    add_disk("DISK");
    add_subdir("\\SUB");
    add_file("A", 1, false, "comment");
    catalog.files[0].category = "cat";
    selection.subset_valid = true;
    console::clear_screen(console::DEST_SCREEN);
    // The disk added above makes nv nonzero, which is the condition for the "Freeing" text.
    free_catalog();
    EXPECT_EQ(screen_text(), "Freeing previously used space...");
    EXPECT_EQ(catalog.nf, 0);
    EXPECT_EQ(catalog.nv, 0);
    // Clearing drops the root entry as well, unlike a removal, which keeps it. That is why
    // init_root_subdir has to run before the catalogue is used again.
    EXPECT_EQ(catalog.ns, 0);
    EXPECT_FALSE(catalog.files[0].comment);
    EXPECT_FALSE(catalog.files[0].category);
    EXPECT_FALSE(catalog.subdirs[0].path);
    EXPECT_FALSE(catalog.subdirs[1].path);
    EXPECT_FALSE(selection.subset_valid);
    EXPECT_EQ(catalog.files.size(), 10u);  // the arrays stay

    init_root_subdir();
    EXPECT_EQ(catalog.ns, 1);
    EXPECT_EQ(catalog.subdirs[0].path, "Root");

    console::clear_screen(console::DEST_SCREEN);
    // Only the new line is written this time, and screen_text drops blank rows, so the result is
    // an empty string.
    free_catalog();  // no disks: nothing to say
    EXPECT_EQ(screen_text(), "");
}

// ---- Removal -----------------------------------------------------------------------------

TEST_F(CatalogRemove, OnlyDiskLeavesTheRootEntry) {
    allocate(20, 10, 5);
    add_disk("ONLY");
    add_subdir("\\A");
    add_subdir("\\A\\B");
    add_file("X", 0, false, "c");
    // The member names its archive by file number: X is 0, Z is 1, and M gets parent 1.
    const uint16_t zip = add_file("Z", 2);
    add_file("M", zip, true);
    selection.subset_valid = true;
    EXPECT_EQ(remove_shown("ONLY", "deleted", 0), 0);
    EXPECT_EQ(catalog.nv, 0);
    EXPECT_EQ(catalog.nf, 0);
    // Only the root is left in use, since it belongs to every disk and not to the one removed.
    EXPECT_EQ(catalog.ns, 1);
    EXPECT_EQ(catalog.subdirs[0].path, "Root");
    EXPECT_EQ(catalog.subdirs[0].disk, 0);
    EXPECT_FALSE(catalog.subdirs[1].path);
    EXPECT_FALSE(catalog.files[0].comment);
    EXPECT_TRUE(catalog.modified);
    EXPECT_FALSE(selection.subset_valid);
    // The name is padded to 11 characters, so seven blanks follow ONLY, and then comes the blank
    // before the verb.
    EXPECT_EQ(screen_text(), "Volume ONLY        deleted");
}

// The disk in the middle has subdirectories, an archive and a member, so every kind of number
// after it has to move. Files 4 to 7 and subdirectories 2 and 3 belong to BETA; once they are
// gone, GAMMA's disk number falls by 1, its file numbers by 4 and its subdirectory numbers by 2.
TEST_F(CatalogRemove, MiddleDiskRenumbersWhatFollows) {
    allocate(30, 10, 5);
    add_disk("ALPHA");
    add_file("A1", 0, false, "alpha");
    const uint16_t a_sub = add_subdir("\\A");
    add_file("A2", a_sub);
    const uint16_t a_zip = add_file("AZIP", 0);
    add_file("AM", a_zip, true);

    add_disk("BETA");
    const uint16_t b_sub = add_subdir("\\B");
    const uint16_t b_sub2 = add_subdir("\\B\\C");
    add_file("B1", b_sub, false, "beta");
    add_file("B2", b_sub2);
    const uint16_t b_zip = add_file("BZIP", 0);
    add_file("BM", b_zip, true, "member");

    add_disk("GAMMA");
    const uint16_t g_sub = add_subdir("\\G");
    add_file("G1", 0);
    const uint16_t g_zip = add_file("GZIP", g_sub, false, "keep");
    add_file("GM1", g_zip, true);
    add_file("GM2", g_zip, true, "inside");
    catalog.files[g_zip].category = "archives";

    // Kept so that the slots freed at the end can be checked later; nf goes from 12 to 8.
    const uint16_t files_before = catalog.nf;
    EXPECT_EQ(remove_shown("BETA", "deleted", 0), 0);
    EXPECT_EQ(screen_text(), "Volume BETA        deleted");

    EXPECT_EQ(catalog.nv, 2);
    EXPECT_EQ(volume_of(catalog.disks[0]), "ALPHA      ");
    EXPECT_EQ(volume_of(catalog.disks[1]), "GAMMA      ");
    // BETA's four files are B1, B2, BZIP and the member BM, since members take records of their
    // own.
    EXPECT_EQ(catalog.nf, files_before - 4);
    EXPECT_EQ(catalog.ns, 3);
    EXPECT_EQ(catalog.subdirs[0].path, "Root");
    EXPECT_EQ(catalog.subdirs[1].path, "\\A");
    EXPECT_EQ(catalog.subdirs[1].disk, 0);
    EXPECT_EQ(catalog.subdirs[2].path, "\\G");
    EXPECT_EQ(catalog.subdirs[2].disk, 1);
    EXPECT_FALSE(catalog.subdirs[3].path);

    // The disk before is untouched.
    for (const char* name : {"A1", "A2", "AZIP", "AM"}) {
        SCOPED_TRACE(name);
        ASSERT_GE(file_named(name), 0);
    }
    EXPECT_EQ(file_named("A1"), 0);
    EXPECT_EQ(catalog.files[file_named("A1")].comment, "alpha");
    EXPECT_EQ(catalog.files[file_named("A2")].parent, a_sub);
    EXPECT_TRUE(catalog.files[file_named("AM")].member);
    EXPECT_EQ(catalog.files[file_named("AM")].disk, 0u);
    EXPECT_EQ(catalog.files[file_named("AM")].parent, a_zip);
    for (const char* name : {"B1", "B2", "BZIP", "BM"}) EXPECT_EQ(file_named(name), -1) << name;

    // The disk after moved down one number; subdirectory parents shift by the two removed
    // subdirectories, members' parents still name their archive.
    const int g1 = file_named("G1"), gzip = file_named("GZIP");
    const int gm1 = file_named("GM1"), gm2 = file_named("GM2");
    ASSERT_EQ(g1, 4);
    ASSERT_EQ(gzip, 5);
    ASSERT_EQ(gm1, 6);
    ASSERT_EQ(gm2, 7);
    EXPECT_EQ(catalog.files[g1].disk, 1);
    // Parent 0 is the shared root entry and must not be shifted, although GAMMA's other parents
    // are.
    EXPECT_EQ(catalog.files[g1].parent, 0);
    EXPECT_EQ(catalog.files[gzip].disk, 1);
    // GAMMA's subdirectory was number 4 and is now 2, after \B and \B\C have gone.
    EXPECT_EQ(catalog.files[gzip].parent, g_sub - 2);
    EXPECT_EQ(catalog.files[gzip].comment, "keep");
    EXPECT_EQ(catalog.files[gzip].category, "archives");
    EXPECT_TRUE(catalog.files[gm1].member);
    EXPECT_EQ(catalog.files[gm1].disk, 1u);
    // A member's parent is a file number, so it moves by the four removed files and not by the two
    // subdirectories: GZIP goes from 9 to 5, and both members follow it.
    EXPECT_EQ(catalog.files[gm1].parent, gzip);
    EXPECT_TRUE(catalog.files[gm2].member);
    EXPECT_EQ(catalog.files[gm2].disk, 1u);
    EXPECT_EQ(catalog.files[gm2].parent, gzip);
    EXPECT_EQ(catalog.files[gm2].comment, "inside");

    // Slots past the end are empty records again.
    for (uint16_t i = catalog.nf; i < files_before; ++i) {
        EXPECT_FALSE(catalog.files[i].comment) << i;
        EXPECT_FALSE(catalog.files[i].category) << i;
    }
    EXPECT_TRUE(catalog.modified);
}

// PLAIN keeps its files in the root, so three file records go but no subdirectory does. The later
// parents must then stay as they were, while the disk numbers still fall by one.
TEST_F(CatalogRemove, DiskWithoutSubdirectoriesLeavesParentsAlone) {
    allocate(30, 10, 5);
    add_disk("FIRST");
    const uint16_t s1 = add_subdir("\\ONE");
    add_file("F1", s1);
    add_disk("PLAIN");
    add_file("P1", 0, false, "gone");
    const uint16_t pzip = add_file("PZIP", 0);
    add_file("PM", pzip, true);
    add_disk("THIRD");
    const uint16_t s2 = add_subdir("\\TWO");
    add_file("T1", s2);
    add_file("T2", 0);

    // The verb ends in a blank, which does not appear in the expected row because trailing blanks
    // are not part of the text read back.
    EXPECT_EQ(remove_shown("PLAIN", "replaced ", 0), 0);
    EXPECT_EQ(screen_text(), "Volume PLAIN       replaced");
    EXPECT_EQ(catalog.nv, 2);
    EXPECT_EQ(catalog.ns, 3);
    EXPECT_EQ(catalog.nf, 3);
    EXPECT_EQ(catalog.subdirs[2].path, "\\TWO");
    EXPECT_EQ(catalog.subdirs[2].disk, 1);
    EXPECT_EQ(catalog.files[file_named("F1")].parent, s1);
    // \TWO is still subdirectory 2, so T1 keeps its parent even though T1 itself moves from file 4
    // to file 1.
    EXPECT_EQ(catalog.files[file_named("T1")].parent, s2);
    EXPECT_EQ(catalog.files[file_named("T1")].disk, 1);
    EXPECT_EQ(catalog.files[file_named("T2")].parent, 0);
}

TEST_F(CatalogRemove, SearchStartsAtTheFirstDiskNumber) {
    allocate(20, 10, 5);
    add_disk("SAME");
    add_file("S1", 0);
    add_disk("OTHER");
    add_file("O1", 0);
    add_disk("SAME");
    add_file("S2", 0);

    // Past the only match of OTHER: nothing happens and nothing is shown.
    EXPECT_EQ(remove_shown("OTHER", "deleted", 2), 1);
    EXPECT_EQ(remove_shown("NONE", "deleted", 0), 1);
    EXPECT_EQ(remove_shown("OTHER", "deleted", 9), 1);
    EXPECT_EQ(screen_text(), "");
    EXPECT_EQ(catalog.nv, 3);
    EXPECT_EQ(catalog.nf, 3);
    // A search without a match must not mark the catalogue as changed.
    EXPECT_FALSE(catalog.modified);

    // A later start finds the second disk of a repeated name.
    EXPECT_EQ(remove_shown("SAME", "deleted", 1), 0);
    EXPECT_EQ(catalog.nv, 2);
    EXPECT_EQ(file_named("S1"), 0);
    EXPECT_EQ(file_named("O1"), 1);
    EXPECT_EQ(file_named("S2"), -1);
}

TEST_F(CatalogRemove, NamesCompareAsWholeFields) {
    allocate(20, 10, 5);
    add_disk("DISK1");
    add_disk("DISK10");
    // The blanks typed after the name make no difference, because both sides are compared as 11
    // padded characters. DISK1 must not match DISK10, nor may the shorter DISK match it by its
    // first letters.
    EXPECT_EQ(remove_shown("DISK1      ", "deleted", 0), 0);
    EXPECT_EQ(catalog.nv, 1);
    EXPECT_EQ(volume_of(catalog.disks[0]), "DISK10     ");
    EXPECT_EQ(remove_shown("DISK", "deleted", 0), 1);
}

// ---- Statistics --------------------------------------------------------------------------

TEST_F(CatalogStatistics, EmptyCatalogShowsTheRootEntry) {
    struct Case {
        uint16_t separator;
        const char* expected;
    };
    const Case cases[] = {
        {0,
         "         0  files          (3000 max)\n"
         "         1  subdirectories (600 max)\n"
         "         0  disks          (300 max)\n"
         "   1234567  bytes of (contiguous) memory remaining.\n"
         "\n"
         "Current database name: DISKLORE.DIR"},
        {1,
         "         0  files          (3,000 max)\n"
         "         1  subdirectories (600 max)\n"
         "         0  disks          (300 max)\n"
         " 1,234,567  bytes of (contiguous) memory remaining.\n"
         "\n"
         "Current database name: DISKLORE.DIR"},
    };
    // The figure set here is shown unchanged after allocation, so the arrays' size is not taken
    // off it.
    memory.set("1234567");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.separator);
        config::settings.thousands_separator = k.separator;
        allocate(3000, 600, 300);
        console::clear_screen(console::DEST_SCREEN);
        show_statistics();
        EXPECT_EQ(screen_text(), k.expected);
        // The count starts again from 0 when the screen is cleared, so this is exactly the number
        // of rows that show_statistics adds.
        EXPECT_EQ(console::screen.message_row, 7);
        EXPECT_TRUE(console::screen.work_area_used);
    }
}

TEST_F(CatalogStatistics, CountsAndDatabaseName) {
    memory.set("5000");
    allocate(10, 10, 5);
    add_disk("D");
    add_subdir("\\S");
    add_file("A", 0);
    add_file("B", 1);
    config::program.database_name = "/srv/cat/ARCHIVE.DIR";
    show_statistics();
    EXPECT_EQ(screen_text(),
              "         2  files          (10 max)\n"
              "         2  subdirectories (10 max)\n"
              "         1  disks          (5 max)\n"
              "      5000  bytes of (contiguous) memory remaining.\n"
              "\n"
              "Current database name: /srv/cat/ARCHIVE.DIR");
}

// Each size is rounded up on its own before adding. The five sizes 0, 1, 1024, 1025 and 2048 give
// 0 + 1 + 1 + 2 + 2 = 6, whereas rounding their sum of 4098 bytes would give 5. The largest size,
// 4294967295, gives 4194303 whole kilobytes and a remainder, hence 4194304.
TEST_F(CatalogStatistics, SelectionSizesRoundUpToKilobytes) {
    struct Case {
        std::vector<uint32_t> sizes;
        uint16_t separator;
        const char* expected;
    };
    const Case cases[] = {
        {{1}, 0, "1 files totaling 1 KBytes selected"},
        {{1024}, 0, "1 files totaling 1 KBytes selected"},
        {{0}, 0, "1 files totaling 0 KBytes selected"},
        {{1025}, 0, "1 files totaling 2 KBytes selected"},
        {{0, 1, 1024, 1025, 2048}, 0, "5 files totaling 6 KBytes selected"},
        {{4294967295u}, 0, "1 files totaling 4194304 KBytes selected"},
        {{4294967295u}, 1, "1 files totaling 4,194,304 KBytes selected"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        config::settings.thousands_separator = k.separator;
        // Reallocating also empties the selection, so its count starts from 0 for each row of the
        // table.
        allocate(20, 5, 5);
        add_disk("D");
        for (uint32_t size : k.sizes) {
            const uint16_t n = add_file("F", 0, false, nullptr, size);
            // Bit 15 is a page mark of the listings, not part of the number.
            selection.entries[selection.count++] =
                static_cast<uint16_t>(n | (n % 2 ? selection::ENTRY_MARK : 0));
        }
        selection.subset_valid = true;
        console::clear_screen(console::DEST_SCREEN);
        show_selection_statistics();
        EXPECT_EQ(screen_text(), k.expected);
        EXPECT_EQ(console::screen.message_row, 1);
    }
}

TEST_F(CatalogStatistics, NothingSelected) {
    allocate(20, 5, 5);
    add_disk("D");
    add_file("F", 0, false, nullptr, 100);
    selection.entries[0] = 0;
    selection.count = 1;
    // The list holds an entry, but the flag alone decides whether there is a selection to report.
    selection.subset_valid = false;
    // Earlier output is thrown away so that the search for a bell character covers only the call
    // under test.
    c.term.clear_output();
    show_selection_statistics();
    EXPECT_EQ(screen_text(), "No files selected");
    EXPECT_EQ(c.term.output().find('\a'), std::string::npos);
    EXPECT_FALSE(c.term.input_left());
}

}  // namespace
}  // namespace catalog
