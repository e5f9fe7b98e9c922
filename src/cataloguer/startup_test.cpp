/*
 * Drives the start-up and exit functions through a scripted console: a test queues the keys, calls
 * the function, then reads the screen rows and the global state. Environment variables and the
 * clock are set by the tests, so results do not hang on the machine's own. The tests reset
 * startup_state first, because its once-a-run flags would otherwise carry over from an earlier
 * test. Paths that end the process run under EXPECT_EXIT, in a child whose exit code is the
 * result.
 */
#include "cataloguer/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

using namespace cataloguer;
using catalog::allocate_catalog;
using config::program;
using config::ProgramState;
using config::today_packed;
using testing_support::ScopedEnv;
using testing_support::ScriptedConsole;
using testing_support::screen_row;

namespace {

// Runs choose_file_names as the program would be started in C:\WORK\ with these arguments.
struct Names {
    std::string config;
    std::string database;
    bool no_prompt;
};

// Starts from a fresh ProgramState, so names from an earlier case cannot leak in, and unsets
// DKLICNF so that the tester's own environment cannot change the configuration name. A null
// dklidir leaves DKLIDIR unset.
Names start_in_work(std::vector<std::string> args, const char* dklidir = nullptr) {
    program = ProgramState{};
    ScopedEnv data_directory("DKLIDIR", dklidir);
    ScopedEnv no_config_name("DKLICNF", nullptr);
    std::vector<char*> argv = {const_cast<char*>("disklore")};
    // The pointers lead into args, which is held by value and not changed again, so they stay
    // valid through the call.
    for (auto& a : args) argv.push_back(a.data());
    choose_file_names(static_cast<int>(argv.size()), argv.data(), std::string("C:\\WORK\\"));
    return {program.config_name, program.database_name, program.no_prompt};
}

}  // namespace

TEST(StartupFileNames, EnvironmentAndCommandLine) {
    ScriptedConsole con;
    startup_state = StartupState{};
    struct Case {
        std::vector<std::string> args;
        const char* dklidir;
        Names expect;
    };
    const Case cases[] = {
        {{}, nullptr, {"C:\\WORK\\DISKLORE.CNF", "C:\\WORK\\DISKLORE.DIR", false}},
        {{}, "D:\\DATA\\", {"C:\\WORK\\DISKLORE.CNF", "D:\\DATA\\DISKLORE.DIR", false}},
        {{}, "D:\\DATA", {"C:\\WORK\\DISKLORE.CNF", "D:\\DATA.DIR", false}},
        {{"MY", "="}, nullptr, {"C:\\WORK\\MY.CNF", "C:\\WORK\\MY.DIR", true}},
        {{"*", "B:\\CAT\\"}, nullptr, {"C:\\WORK\\DISKLORE.CNF", "B:\\CAT\\DISKLORE.DIR", true}},
        {{"-"}, nullptr, {"C:\\WORK\\DISKLORE.CNF", "C:\\WORK\\DISKLORE.DIR", false}},
        {{"OTHER.CFG", "-"}, nullptr, {"C:\\WORK\\OTHER.CFG", "C:\\WORK\\OTHER.DIR", true}},
    };
    for (const auto& c : cases) {
        Names got = start_in_work(c.args, c.dklidir);
        EXPECT_EQ(got.config, c.expect.config);
        EXPECT_EQ(got.database, c.expect.database);
        EXPECT_EQ(got.no_prompt, c.expect.no_prompt);
    }
}

TEST(StartupFileNames, ThirdArgumentIsReportedAndIgnored) {
    ScriptedConsole con;
    startup_state = StartupState{};
    con.term.keys(" ");  // the warning waits until it has been read
    // Four arguments give a single message: it names EXTRA, and the loop stops before MORE.
    Names got = start_in_work({"MY", "DB", "EXTRA", "MORE"});
    EXPECT_EQ(got.config, "C:\\WORK\\MY.CNF");
    EXPECT_EQ(got.database, "C:\\WORK\\DB.DIR");
    EXPECT_EQ(screen_row(0),
              "Extra command line parameter(s) starting with EXTRA ignored - hit any key");
    // The space has been used up, which shows that the message did wait for a key.
    EXPECT_FALSE(con.term.input_left());
}

TEST(StartupFileNames, UnknownDirectoryIsReportedAndNamesStayValid) {
    ScriptedConsole con;
    startup_state = StartupState{};
    program = ProgramState{};
    ScopedEnv no_config_name("DKLICNF", nullptr);
    ScopedEnv no_data_directory("DKLIDIR", nullptr);
    char* argv[] = {const_cast<char*>("disklore")};
    con.term.keys(" ");
    // With no directory to put in front, the names stay bare, to be taken relative to wherever the
    // program runs.
    choose_file_names(1, argv, std::nullopt);
    EXPECT_EQ(screen_row(0), "Unable to determine current working directory - hit any key");
    EXPECT_EQ(program.config_name, "DISKLORE.CNF");
    EXPECT_EQ(program.database_name, "DISKLORE.DIR");
}

TEST(StartupDate, BeforeNinetyFourAsks) {
    ScriptedConsole con;
    startup_state = StartupState{};
    testing_support::set_test_clock({2000, 1, 1, 12, 0, 0});
    check_date();  // asks nothing: the script has no keys
    EXPECT_EQ(program.today.year, 100);
    // Packed as in a DOS date: years since 1980 from bit 9, the month from bit 5, the day below.
    // For 1 January 2000 that is 20 * 512 + 32 + 1 = 10273.
    EXPECT_EQ(today_packed(), (20 << 9) | (1 << 5) | 1);

    // The last year that still asks: 93 is below the limit of 94. The y lets check_date return, so
    // the stored year can be read afterwards.
    testing_support::set_test_clock({1993, 1, 1, 12, 0, 0});
    con.term.keys("y");
    check_date();
    EXPECT_EQ(screen_row(0), "You have not initialized the date properly.  This will mess up the");
    EXPECT_EQ(program.today.year, 93);
}

TEST(StartupDate, RefusingEndsTheProgram) {
    // Code 1 comes from check_date itself; had it returned, the statement would end without an
    // exit and the test would fail.
    EXPECT_EXIT(
        {
            ScriptedConsole con;
    startup_state = StartupState{};
            testing_support::set_test_clock({1993, 1, 1, 12, 0, 0});
            con.term.keys("n");
            check_date();
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(StartupQuit, QuestionsByWhatIsUnsaved) {
    struct Case {
        int quick;
        bool unsaved;
        const char* keys;
        bool exits;
        const char* warning;  // first message row, or "" for none
    };
    // Enter takes the default answer, so the same key leaves the program when nothing is unsaved
    // and stays in it when something is.
    const Case cases[] = {
        {1, false, "", true, nullptr},        // quick quit, nothing unsaved: at once
        {0, false, "<Enter>", true, ""},      // quit still asks, Enter answers Y
        {1, true, "<Enter>", false, "Warning: in-memory data has not been saved to disk"},
        {1, true, "y", true, "Warning: in-memory data has not been saved to disk"},
        {0, true, "n", false, "Warning: in-memory data has not been saved to disk"},
    };
    for (const auto& c : cases) {
        // Runs in the child process of EXPECT_EXIT, so the catalog and settings changed here do
        // not reach the next case.
        auto run = [&] {
            ScriptedConsole con;
    startup_state = StartupState{};
            config::settings.max_files_setting = 10;
            config::settings.max_subdirs_setting = 10;
            config::settings.max_disks_setting = 10;
            // The limits above must be set first, as the catalog is allocated for them.
            allocate_catalog();
            catalog::catalog.nv = c.unsaved ? 1 : 0;
            catalog::catalog.modified = c.unsaved;
            con.term.keys(c.keys);
            // Either ends the child with code 0 or returns, and only after a return are the screen
            // rows looked at.
            quit(c.quick);
            // Back at the menu: the exit code tells the parent whether the questions were right.
            bool asked = false;
            // The question's row depends on whether a warning stands above it, so the first five
            // rows are searched.
            for (int r = 0; r < 5; ++r) asked = asked || screen_row(r).find("Return to DOS? ") == 0;
            bool warned = screen_row(0) == "Warning: in-memory data has not been saved to disk";
            catalog::catalog.nv = 0;
            // 7 means that the question was shown and the warning was there just when expected, 8
            // that one of these was wrong. Both differ from quit's own 0, so staying cannot pass
            // for leaving. A null warning and an empty one both stand for none.
            std::exit(asked && warned == (c.warning && *c.warning) ? 7 : 8);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(c.exits ? 0 : 7), "")
            << "quick=" << c.quick << " unsaved=" << c.unsaved << " keys=" << c.keys;
    }
}

TEST(StartupShell, PromptChangesOnlyOnce) {
    ScriptedConsole con;
    startup_state = StartupState{};
    // A program that ends at once, so push_to_dos comes back without any keys.
    ScopedEnv shell("COMSPEC", "/bin/true");
    ScopedEnv prompt("PROMPT", "$p$g");
    config::settings.change_dos_prompt = 1;
    push_to_dos();
    EXPECT_STREQ(std::getenv("PROMPT"), "type EXIT to return to Disklore$_$p$g");
    push_to_dos();
    // Same text as after the first call: the hint has not been put in front a second time.
    EXPECT_STREQ(std::getenv("PROMPT"), "type EXIT to return to Disklore$_$p$g");
}

TEST(StartupShell, ProcessorThatCannotRunIsReported) {
    ScriptedConsole con;
    startup_state = StartupState{};
    ScopedEnv shell("COMSPEC", "/nonexistent/command.com");
    // For the message that reports the failed start, which waits until it has been read.
    con.term.keys(" ");
    push_to_dos();
    // The message fills the last row exactly, so the screen has scrolled under it.
    bool shown = false;
    // The text is 42 + 24 + 14 = 80 characters long. All 25 rows are searched, so the test does
    // not depend on how far the screen moved.
    for (int r = 0; r < 25; ++r)
        shown = shown || screen_row(r) ==
                             "Error executing program or unable to load "
                             "/nonexistent/command.com - hit any key";
    EXPECT_TRUE(shown);
}

TEST(StartupMenuCheck, NoDatabaseOnceAndLowMemoryWarning) {
    ScriptedConsole con;
    startup_state = StartupState{};
    config::settings.max_files_setting = 10;
    config::settings.max_subdirs_setting = 10;
    config::settings.max_disks_setting = 10;
    // Unset while the catalog is allocated; the 3000 set afterwards is the figure that the warning
    // quotes.
    ScopedEnv memory("DKLMEMORY", nullptr);
    allocate_catalog();
    memory.set("3000");  // the heap has run low since
    // Set beforehand to show that menu_check clears it.
    console::user_break = 1;
    menu_check();
    EXPECT_EQ(screen_row(0), "No database loaded");
    EXPECT_EQ(screen_row(24), "Warning, only 3000 bytes of memory left");
    EXPECT_FALSE(console::user_break);
    // Wipes the first messages, so that whatever the rows hold after the second call was written
    // by that call.
    console::clear_screen(console::DEST_SCREEN);
    // With the low figure gone the memory warning stays away too, which leaves the last row blank.
    memory.set(nullptr);
    menu_check();
    EXPECT_EQ(screen_row(0), "");  // said once a run
    EXPECT_EQ(screen_row(24), "");
}
