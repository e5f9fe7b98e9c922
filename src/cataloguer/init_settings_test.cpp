/*
 * Runs the settings code against scripted key presses and checks the limits, catalog contents and
 * screen rows it leaves behind. The settings hold the limits asked for and the catalog the
 * capacities allocated; tests make the two differ, call the code, and see which side gave way. All
 * of this is global state, so the fixture resets it around every test, and tests that loop over
 * cases with data reset it again. Keys are queued before the call, because the questions read them
 * while it runs.
 */
#include "cataloguer/init_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "catalog/catalog.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/screen.h"
#include "catalog/selection_list.h"
#include "testing/scripted_terminal.h"
#include "testing/scoped_env.h"

namespace cataloguer {

using namespace config;  // the settings these files read, write and edit
namespace {

using testing_support::ScopedEnv;

namespace fs = std::filesystem;
using catalog::catalog;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

struct Limits {
    uint32_t files, subdirs, disks;
    bool operator==(const Limits&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Limits; a failed comparison then prints 20000/10/10.
void PrintTo(const Limits& l, std::ostream* os) {
    *os << l.files << "/" << l.subdirs << "/" << l.disks;
}

Limits setting_limits() {
    return {settings.max_files_setting, settings.max_subdirs_setting, settings.max_disks_setting};
}
Limits catalog_limits() {
    return {catalog.max_files, catalog.max_subdirs, catalog.max_disks};
}
// Changes only what is asked for; the catalog keeps its capacities until the next allocation.
void set_limits(Limits l) {
    settings.max_files_setting = l.files;
    settings.max_subdirs_setting = l.subdirs;
    settings.max_disks_setting = l.disks;
}

class InitSettings : public ::testing::Test {
  protected:
    InitSettings() {
        std::string pattern = (fs::temp_directory_path() / "disklore-init-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so the pattern must be a writable string.
        dir_ = mkdtemp(pattern.data());
        // Comes before config_name is set, since it replaces the whole program state.
        reset();
        // No configuration file exists there.
        config::program.config_name = (dir_ / "DISKLORE.CNF").string();
    }
    ~InitSettings() override {
        reset();
        // reset() leaves the settings alone, so they are put back to their defaults here for the
        // next test.
        settings = Settings{};
        fs::remove_all(dir_);
    }
    static void reset() {
        catalog = catalog::Catalog{};
        selection::selection = selection::SelectionList{};
        config::program = config::ProgramState{};
    }
    // Arrays of the given capacities holding one disk with one file.
    static void load_one_disk(Limits l) {
        // The limits come first because the allocation takes its sizes from the settings. The
        // counts nv and nf are then set by hand to match the entries filled in.
        set_limits(l);
        ASSERT_EQ(catalog::allocate_catalog(), 0);
        catalog::set_volume(catalog.disks[0], "GAMES");
        catalog.disks[0].bootable = 'N';
        catalog.nv = 1;
        std::snprintf(catalog.files[0].name, sizeof catalog.files[0].name, "README");
        catalog.nf = 1;
    }

    ScriptedConsole c;
    ScopedEnv memory{"DKLMEMORY", nullptr};

  private:
    fs::path dir_;
};

TEST_F(InitSettings, StartUpLimitsFollowTheFreeMemory) {
    struct Case {
        const char* memory;
        Limits limits;
    };
    // One byte apart, on either side of the step: 119000 still gives the small limits, 119001 the
    // larger ones.
    const Case cases[] = {
        {"119000", {1000, 200, 100}},
        {"119001", {3000, 600, 300}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.memory);
        memory.set(k.memory);
        // Values found in neither case, so a match below shows that the call replaced them.
        set_limits({7, 8, 9});
        c.term.keys(" <Esc>");  // for the message that no configuration file was found
        EXPECT_EQ(init_settings(0), 0);
        EXPECT_EQ(setting_limits(), k.limits);
        EXPECT_EQ(catalog_limits(), k.limits);
        EXPECT_EQ(catalog.ns, 1);
        EXPECT_EQ(screen_row(0),
                  "Configuration file " + config::program.config_name + " not found.");
        EXPECT_EQ(screen_row(1), "Configuration unchanged - hit any key");
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(InitSettings, ShortMemoryAsksWhetherToGiveUpAndStaysOnNo) {
    // Gives the call a catalog to free, which is what puts the "Freeing" message on row 0.
    load_one_disk({10, 10, 10});
    // The exact need for the new limits: one byte less must fail, and exactly this much must
    // succeed further down.
    const std::size_t needed = catalog::array_bytes(100, 20, 10);
    memory.set(std::to_string(needed - 1).c_str());
    set_limits({100, 20, 10});
    c.term.keys("N");
    EXPECT_EQ(allocate_or_give_up(), 1);
    EXPECT_FALSE(c.term.input_left());
    EXPECT_EQ(screen_row(0), "Freeing previously used space...");
    EXPECT_EQ(screen_row(1), "Not enough memory.  Do you want to give up and return to DOS? N");
    // The old catalog is freed before the new one is tried, so answering No still loses the data.
    EXPECT_EQ(catalog.max_files, 0u);
    EXPECT_EQ(catalog.nv, 0u);
    EXPECT_TRUE(catalog.files.empty());
    EXPECT_TRUE(selection::selection.entries.empty());

    // No key is queued this time, so the retry has to succeed without a question.
    memory.set(std::to_string(needed).c_str());
    EXPECT_EQ(allocate_or_give_up(), 0);
    EXPECT_EQ(catalog_limits(), (Limits{100, 20, 10}));
    EXPECT_EQ(catalog.ns, 1u);
}

TEST_F(InitSettings, GivingUpEndsTheProgram) {
    // This style starts the test program afresh for the child instead of only forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Should the call return, the child ends with status 0 and the expected 1 is missed; the text
    // on stderr then shows why.
    EXPECT_EXIT(
        {
            ScriptedConsole inner;
            ScopedEnv tiny("DKLMEMORY", "10");
            inner.term.keys("Y");
            allocate_or_give_up();
            std::fputs("returned\n", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

// Past 16384 the catalogue is the extended one: 20000 stays 20000.
TEST_F(InitSettings, ALimitPastTheStandardOnesIsKept) {
    // An allocated but empty catalog: with nv at 0, changed limits reallocate without the question
    // about erasing.
    set_limits({10, 10, 10});
    ASSERT_EQ(catalog::allocate_catalog(), 0);
    settings.max_files_setting = 20000;
    EXPECT_EQ(init_settings(5), 0);
    EXPECT_EQ(setting_limits(), (Limits{20000, 10, 10}));
    EXPECT_EQ(catalog_limits(), (Limits{20000, 10, 10}));
    EXPECT_EQ(catalog.files.size(), 20000u);
    EXPECT_EQ(screen_row(0), "");  // nothing was asked

    // "Allocate Memory and display status": the statistics show the limits allocated.
    set_limits({1'000'000, 250'000, 70'000});
    EXPECT_EQ(init_settings(6), 0);
    EXPECT_EQ(catalog_limits(), (Limits{1'000'000, 250'000, 70'000}));
    std::string shown;
    // All 25 rows are joined, so the checks don't depend on where the statistics place a line.
    for (int row = 0; row < 25; ++row) shown += screen_row(row) + "\n";
    EXPECT_NE(shown.find("files          (1000000 max)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("subdirectories (250000 max)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("disks          (70000 max)"), std::string::npos) << shown;
}

TEST_F(InitSettings, ChangingLimitsWithDataInMemoryAsksToEraseIt) {
    struct Case {
        const char* answer;
        char shown;  // the answer as the question line shows it
        bool erased;
    };
    const Case cases[] = {
        {"n", 'N', false},
        {"<Enter>", 'N', false},  // No is the default
        {"y", 'Y', true},
    };
    const Limits old_limits{10, 10, 10}, new_limits{20, 30, 40};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        reset();
        load_one_disk(old_limits);
        // Set after the disk is loaded, so the settings and the catalog disagree while nv is 1,
        // which is what raises the question.
        set_limits(new_limits);
        console::clear_screen(console::DEST_SCREEN);
        c.term.keys(k.answer);
        EXPECT_EQ(init_settings(5), 0);
        EXPECT_EQ(screen_row(0), "Size limits cannot be changed with a database in memory.");
        EXPECT_EQ(screen_row(1), std::string("Do you want to erase data in memory? ") + k.shown);
        // Only a Yes goes on to free the old arrays; after a No nothing is reallocated and the row
        // stays blank.
        EXPECT_EQ(screen_row(2), k.erased ? "Freeing previously used space..." : "");
        EXPECT_FALSE(c.term.input_left());
        if (k.erased) {
            EXPECT_EQ(setting_limits(), new_limits);
            EXPECT_EQ(catalog_limits(), new_limits);
            EXPECT_EQ(catalog.disks.size(), 40u);
            EXPECT_EQ(catalog.nv, 0);
            EXPECT_EQ(catalog.nf, 0);
            EXPECT_EQ(catalog.ns, 1);
            EXPECT_EQ(catalog.subdirs[0].path, "Root");
        } else {
            // A No puts the settings back to the catalog's capacities, so 20/30/40 becomes
            // 10/10/10 again.
            EXPECT_EQ(setting_limits(), old_limits);
            EXPECT_EQ(catalog_limits(), old_limits);
            EXPECT_EQ(catalog.nv, 1);
            // The volume name comes back padded with blanks to 11 characters.
            EXPECT_EQ(catalog::volume_of(catalog.disks[0]), "GAMES      ");
            EXPECT_EQ(catalog.nf, 1);
            EXPECT_STREQ(catalog.files[0].name, "README");
        }
    }
}

TEST_F(InitSettings, UnchangedLimitsKeepTheDataWithoutAsking) {
    load_one_disk({10, 10, 10});
    EXPECT_EQ(init_settings(5), 0);  // a question here would run out of keys
    EXPECT_EQ(catalog.nv, 1);
    EXPECT_EQ(catalog.nf, 1);
    EXPECT_EQ(screen_row(0), "");
}

TEST_F(InitSettings, Mode6ShowsTheStatistics) {
    struct Case {
        uint16_t files_limit;  // the setting when the statistics are asked for
        const char* files_line;
        const char* disks_line;
    };
    const Case cases[] = {
        // Unchanged limits keep the data.
        {10, "         1  files          (10 max)", "         1  disks          (30 max)"},
        // Without arrays, as a failed allocation leaves the catalog, it allocates first.
        {50, "         0  files          (50 max)", "         0  disks          (30 max)"},
    };
    memory.set("500000");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.files_limit);
        reset();
        // Only the first case has data. In the second, max_files is 0 after the reset and differs
        // from 50, so the call allocates, and with nv at 0 it asks nothing.
        if (k.files_limit == 10) load_one_disk({10, 20, 30});
        set_limits({k.files_limit, 20, 30});
        console::clear_screen(console::DEST_SCREEN);
        EXPECT_EQ(init_settings(6), 0);
        EXPECT_EQ(screen_row(0), k.files_line);
        // One subdirectory in both cases, even without a disk: a fresh allocation already counts
        // the root.
        EXPECT_EQ(screen_row(1), "         1  subdirectories (20 max)");
        EXPECT_EQ(screen_row(2), k.disks_line);
        // The amount set in DKLMEMORY, shown unreduced whichever limits were allocated.
        EXPECT_EQ(screen_row(3), "    500000  bytes of (contiguous) memory remaining.");
        EXPECT_EQ(screen_row(4), "");
        EXPECT_EQ(screen_row(5), "Current database name: DISKLORE.DIR");
    }
}

}  // namespace
}  // namespace cataloguer
