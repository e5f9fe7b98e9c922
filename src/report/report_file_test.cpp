// Report files are written safely through the page loop of the listings: a failure at any
// call of the write loses the old file and leaves nothing behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/screen.h"
#include "output/output.h"
#include "output/output_test_support.h"
#include "report/paged_report.h"
#include "testing/replace_faults.h"
#include "testing/scripted_terminal.h"

namespace report {
namespace {

using output::test::OutputTest;
using testing_support::ScriptedConsole;

// True when a row of the screen holds `text`.
bool shown(const std::string& text) {
    for (int row = 0; row < console::screen.screen_height; ++row)
        if (testing_support::screen_row(row).find(text) != std::string::npos) return true;
    return false;
}

// A report of `count` entries through the page loop of the listings: 0, or 1 when it failed.
int paged_report(std::size_t count) {
    std::vector<uint32_t> entries(count);
    PagedReport report(" File Listing", "Name", entries);
    report.headers();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (report.make_room(i, 1) == PagedReport::Step::DONE) break;
        report.print_line("Entry " + std::to_string(i), 1);
        if (!report.finish_entry()) {
            output::finish_output();
            return 1;
        }
    }
    return output::finish_output();
}

// For every N, the Nth write, fsync, close, link, rename or unlink of a report file fails (a
// full disk, an I/O error, a short write): the old file stays byte for byte, no temporary is
// left, and the report says "Output error (full disk?)" once.
TEST_F(OutputTest, EveryFailingCallOfAReportFileLosesNothing) {
    std::ofstream(dir_ / "OLD.TXT") << "old contents\n";
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            out.push_back(e.path().filename());
        return out;
    };
    int good[6];
    {
        ScriptedConsole c;
        testing_support::ReplaceFaults counting;
        c.term.keys("Dold.txt<Enter>YN");
        ASSERT_EQ(output::choose_output(false, false, false), 0);
        ASSERT_EQ(paged_report(2000), 0);
        for (auto call : testing_support::ALL_REPLACE_CALLS)
            good[static_cast<int>(call)] = counting.count(call);
    }
    EXPECT_GT(good[static_cast<int>(testing_support::ReplaceCall::WRITE)], 3);
    struct Fault {
        int error;
        bool short_write;
    };
    for (auto call : testing_support::ALL_REPLACE_CALLS) {
        for (const Fault fault : {Fault{ENOSPC, false}, Fault{EIO, false}, Fault{ENOSPC, true}}) {
            if (fault.short_write && call != testing_support::ReplaceCall::WRITE) continue;
            for (int n = 1; n <= good[static_cast<int>(call)]; ++n) {
                SCOPED_TRACE(std::string(testing_support::replace_call_name(call)) + " " +
                             std::to_string(n) + (fault.short_write ? " short" : ""));
                std::ofstream(dir_ / "OLD.TXT") << "old contents\n";
                ScriptedConsole c;
                c.term.keys("Dold.txt<Enter>YN");
        ASSERT_EQ(output::choose_output(false, false, false), 0);
                testing_support::ReplaceFaults faulty;
                faulty.fail(call, n, fault.error, fault.short_write);
                c.term.keys(" ");
                EXPECT_EQ(paged_report(2000), 1);
                EXPECT_FALSE(c.term.input_left());
                EXPECT_TRUE(faulty.fired());
                EXPECT_TRUE(shown("Output error (full disk?) - hit any key"));
                EXPECT_EQ(file("OLD.TXT"), "old contents\n");
                EXPECT_EQ(names(), std::vector<std::string>{"OLD.TXT"});
            }
        }
    }
}

}  // namespace
}  // namespace report
