/*
 * Runs the disk access code against a scripted terminal and FAT disk images, then compares the
 * screen text, the catalog and the critical error state with what is expected. A typical test maps
 * drive letters to images or host directories with a DriveMap, queues the keystrokes, calls the
 * function and reads the screen back. An empty key queue at the end shows that the expected
 * prompts really took their keys. The code under test works on global state, so the fixture resets
 * the catalog, the program state and the critical error around each test. Labels are also read
 * back with mlabel, independently of the program's own reader.
 */
#include "indexing/disk_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "indexing/list_directory.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/screen.h"
#include "platform/drives.h"
#include "testing/fat_images.h"
#include "testing/scripted_terminal.h"
#include "testing/scoped_env.h"
#include "platform/critical_error.h"
#include "console/drive_ready.h"

namespace indexing {
namespace {

using testing_support::DriveMap;

using testing_support::FatImage;
using testing_support::run_command;
using testing_support::ScratchDir;
using testing_support::screen_row;
using testing_support::ScriptedConsole;

// The screen rows down to the last one with text.
std::vector<std::string> screen_rows() {
    // Blank rows at the bottom are dropped, but blank rows further up stay as empty strings, which
    // is why several expected lists begin with one. A blank screen gives an empty vector.
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(screen_row(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The answer comes from the bytes of the image through mtools and not from the program. It is
// returned raw, so expectations must include the leading blank, the padding of the label to 11
// characters and the line feed.
std::string label_of(const std::string& image) {
    return run_command("mlabel -s -i '" + image + "' ::");
}

// Runs `action` when the program first reads a key: the moment a user at the retry question
// puts the disk in.
class ActOnFirstKey final : public platform::Terminal {
  public:
    // Registers itself in place of `inner`, which has to outlive this object: calls are forwarded
    // to it, and the destructor makes it the terminal again.
    ActOnFirstKey(platform::Terminal& inner, std::function<void()> action)
        : inner_(inner), action_(std::move(action)) {
        platform::set_terminal(this);
    }
    ~ActOnFirstKey() override { platform::set_terminal(&inner_); }
    void write(std::string_view bytes) override { inner_.write(bytes); }
    void flush() override { inner_.flush(); }
    int read_byte(int timeout_ms) override {
        // The exchange empties action_ before the action runs, so it happens once even if the
        // action itself leads to another key read. It runs before the byte is fetched, so the
        // change on disk is there when the program acts on the answer.
        if (action_) std::exchange(action_, nullptr)();
        return inner_.read_byte(timeout_ms);
    }
    platform::TermSize size() const override { return inner_.size(); }

  private:
    platform::Terminal& inner_;
    std::function<void()> action_;
};

// An image that the program cannot open for writing. Root opens any file for writing
// whatever its mode, so the file is made immutable as well; that bit is taken off again
// before the scratch directory goes.
class WriteProtected {
  public:
    // The mode is changed first and then tested. Only if the file still opens for writing is the
    // immutable bit tried, and immutable_ records whether that worked, so the destructor takes off
    // only what was put on.
    explicit WriteProtected(std::string path) : path_(std::move(path)) {
        chmod(path_.c_str(), 0444);
        if (writable()) immutable_ = set_immutable(true);
    }
    ~WriteProtected() {
        // The order matters: the mode of an immutable file cannot be changed, so the bit has to go
        // before chmod.
        if (immutable_) set_immutable(false);
        chmod(path_.c_str(), 0644);
    }
    // Tries a real open for writing instead of looking at the mode bits, because the mode says
    // nothing about what root may do.
    bool writable() const {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    }

  private:
    bool set_immutable(bool on) {
        // Opening for reading is enough for the flag calls, and a file with mode 0444 may not open
        // for anything more.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // The flags are read, altered in one bit and written back, so other attributes of the file
        // survive. If reading them failed, `ok` is false and nothing is written.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    std::string path_;
    bool immutable_ = false;
};

// Gives each test an empty catalog with small limits, a fixed date and no critical handler. The
// console and scratch directory are members, so they exist before the constructor body runs and
// are still there while the destructor body resets the globals.
class DiskAccess : public ::testing::Test {
  protected:
    DiskAccess() {
        platform::critical_error = 0;
        platform::restore_critical_handler();
        catalog::catalog = catalog::Catalog{};
        config::program = config::ProgramState{};
        config::program.today = {126, 12, 22};  // the scripted clock's day, 22 Dec 2026
        config::settings.max_files_setting = 40;
        config::settings.max_subdirs_setting = 10;
        config::settings.max_disks_setting = 3;
        // Comes after the limits have been set and the old catalog has been replaced; a nonzero
        // result would mark the test as failed.
        EXPECT_EQ(catalog::allocate_catalog(), 0);
    }
    ~DiskAccess() override {
        platform::critical_error = 0;
        platform::restore_critical_handler();
        catalog::catalog = catalog::Catalog{};
        config::program = config::ProgramState{};
    }
    ScriptedConsole c;
    ScratchDir d;
};

// The FAT date format: years since 1980 from bit 9, the month from bit 5, the day in the low five
// bits. Here 46 * 512 + 12 * 32 + 22 = 23958.
constexpr uint16_t TODAY = (2026 - 1980) << 9 | 12 << 5 | 22;
// In the FAT time format the hour starts at bit 11, so ten o'clock with no minutes or seconds is
// 20480.
constexpr uint16_t TEN_O_CLOCK = 10 << 11;

// ---- The trap and its names ---------------------------------------------------------------

TEST_F(DiskAccess, ErrorNamesByCode) {
    // Codes in gaps of the table, past its end and below zero must all give "Unknown" and not
    // index outside it. The backslashes in the printer entry keep the question marks from forming
    // a trigraph; the text itself has three plain question marks.
    const std::pair<int, const char*> cases[] = {
        {0, "Write protect"},
        {1, "Unknown unit"},
        {2, "Drive not ready"},
        {7, "Unknown media type"},
        {9, "Printer out of paper (?\?\?)"},
        {12, "General failure"},
        {13, "Unknown"},
        {15, "Invalid disk change"},
        {17, "Sharing buffer overflow"},
        {18, "Unknown"},
        {127, "Unknown"},
        {-1, "Unknown"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(platform::critical_error_name(code), name) << code;
}

// Walks the trap through its states in order: without a handler, with one, after restoring and
// after installing again. Each step relies on the value that the step before left in
// critical_error.
TEST_F(DiskAccess, TrapRecordsCriticalStatusesOnlyWhileInstalled) {
    // The status is handed back unchanged, so callers can wrap a drive call in the trap and still
    // test its result.
    EXPECT_EQ(platform::trap_critical(platform::DOS_NOT_READY), platform::DOS_NOT_READY);
    EXPECT_EQ(platform::critical_error, 0) << "no handler, nothing recorded";

    platform::install_critical_handler();
    EXPECT_TRUE(platform::critical_handler_installed());
    platform::trap_critical(platform::DOS_OK);
    platform::trap_critical(platform::DOS_CANNOT_CREATE);
    platform::trap_critical(platform::DRIVE_ABSENT);
    EXPECT_EQ(platform::critical_error, 0) << "refusals without a critical error";
    // critical_error holds the code plus one, which leaves 0 free to mean no error. Write protect
    // has code 0 and is stored as 1; the read fault is stored as 12, and so has code 11.
    platform::trap_critical(platform::DOS_WRITE_PROTECT);
    EXPECT_EQ(platform::critical_error, 1);
    platform::trap_critical(platform::DOS_READ_FAULT);
    EXPECT_EQ(platform::critical_error, 12);

    platform::restore_critical_handler();
    EXPECT_FALSE(platform::critical_handler_installed());
    EXPECT_EQ(platform::critical_error, 12) << "restoring keeps the code for the report";
    // Installing the handler clears an old code, so an error from an earlier operation cannot be
    // taken for one of the next.
    platform::install_critical_handler();
    EXPECT_EQ(platform::critical_error, 0);
}

// ---- report_disk_error ---------------------------------------------------------------------

TEST_F(DiskAccess, ReportWithoutRecordNamesTheErrorAndLeavesTheCatalog) {
    // The stored values are one above the code. The value 40 therefore stands for code 39, which
    // has no name, and the report must still form a sentence.
    const std::pair<int, const char*> cases[] = {
        {platform::DOS_NOT_READY + 1, "Drive not ready error reading disk."},
        {40, "Unknown error reading disk."},
    };
    for (const auto& [value, line] : cases) {
        SCOPED_TRACE(line);
        // The cases share one console, so the text of the previous case has to go before the rows
        // are compared.
        console::clear_screen(console::DEST_SCREEN);
        catalog::DiskRecord disk;
        catalog::set_volume(disk, "MINE");
        platform::install_critical_handler();
        platform::critical_error = value;
        c.term.keys(" ");
        report_disk_error(true, disk);
        EXPECT_EQ(screen_rows(), (std::vector<std::string>{line, " - hit any key"}));
        // Only the report is highlighted; the attribute in use afterwards must be the normal one
        // again, or later text would be highlighted too.
        EXPECT_EQ(testing_support::attr_at(0, 0), console::role_attribute(console::ROLE_HIGHLIGHT));
        EXPECT_EQ(console::screen.text_attr, console::role_attribute(console::ROLE_NORMAL));
        EXPECT_FALSE(platform::critical_handler_installed());
        // With no_record set, the record passed in keeps its name and the disk count stays at 0.
        EXPECT_EQ(catalog::volume_of(disk), "MINE       ");
        EXPECT_EQ(catalog::catalog.nv, 0);
        EXPECT_FALSE(c.term.input_left());
    }
}

// Sets up the state in the middle of indexing: one counted disk at index 0 and the disk being
// built at index 1, which equals nv. The report has to count the second without touching the
// first.
TEST_F(DiskAccess, ReportWithRecordKeepsTheDiskAsSickDisk) {
    catalog::set_volume(catalog::catalog.disks[0], "KEPT");
    catalog::catalog.nv = 1;
    catalog::DiskRecord& building = catalog::catalog.disks[1];
    catalog::set_volume(building, "NEWDISK");
    building.total_bytes = 1457664;
    platform::install_critical_handler();
    platform::critical_error = platform::DOS_SECTOR_NOT_FOUND + 1;
    c.term.keys(" ");
    report_disk_error(false, building);

    EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                                 "Sector not found error reading disk.",
                                 "Volume name changed to \"Sick Disk\" in database.",
                                 "Any previous indexing of this disk has been preserved.",
                                 "Suggest reviewing and then deleting database entry for",
                                 "volume \"Sick Disk\" - hit any key",
                             }));
    EXPECT_EQ(catalog::catalog.nv, 2);
    // The name is nine characters and is padded with two blanks to the label length of 11. The
    // size entered before the error must survive the renaming.
    EXPECT_EQ(catalog::volume_of(catalog::catalog.disks[1]), "Sick Disk  ");
    EXPECT_EQ(catalog::catalog.disks[1].total_bytes, 1457664u);
    EXPECT_EQ(catalog::volume_of(catalog::catalog.disks[0]), "KEPT       ");
    EXPECT_TRUE(catalog::catalog.modified);
    EXPECT_FALSE(platform::critical_handler_installed());
    EXPECT_FALSE(c.term.input_left());
}

// ---- Readychk ------------------------------------------------------------------------------

TEST_F(DiskAccess, ReadyDriveAsksNothing) {
    FatImage img(d.path, "a.img", 1440, "READY");
    DriveMap map("A=" + img.path());
    // Both a full search spec and a bare drive letter in lower case are accepted. No keys are
    // queued, because a ready drive must not ask anything.
    EXPECT_EQ(console::Readychk("A:\\*.*"), 0);
    EXPECT_EQ(console::Readychk("a:"), 0);
    EXPECT_EQ(screen_rows(), std::vector<std::string>{});
    EXPECT_EQ(platform::critical_error, 0);
    EXPECT_FALSE(platform::critical_handler_installed());
}

TEST_F(DiskAccess, EmptyDriveOffersRetryUntilNo) {
    FatImage img(d.path, "one.img", 1440, "ONE");
    // Two ways for a drive to be empty: its image file is missing, or its queue of disks has moved
    // past the last one. The program must treat both alike.
    struct Case {
        const char* name;
        std::string drives;
        char letter;
        bool past_queue;
    };
    const Case cases[] = {
        {"missing image", "B=" + d.path + "/absent.img", 'B', false},
        {"queue past its end", "A=" + img.path() + ";", 'A', true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DriveMap map(k.drives);
        if (k.past_queue) {
            platform::drive_next_disk(k.letter);  // the first disk goes in
            platform::drive_next_disk(k.letter);  // and the next, of which there is none
        }
        console::clear_screen(console::DEST_SCREEN);
        // The first answer asks for a retry, which fails again and repeats the question; the
        // second cancels. That is why the message is expected twice.
        c.term.keys("yn");
        const std::string spec = std::string(1, k.letter) + ":\\*.*";
        EXPECT_EQ(console::Readychk(spec), 1);
        const std::string message =
            std::string("Error reading drive ") + k.letter + ":, is disk properly inserted?";
        EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                                     message,
                                     "Hit Y to retry, N to cancel operation: Y",
                                     message,
                                     "Hit Y to retry, N to cancel operation: N",
                                 }));
        // Cancelling leaves the not-ready code in place, so the caller can still see why the check
        // returned 1.
        EXPECT_EQ(platform::critical_error, platform::DOS_NOT_READY + 1);
        EXPECT_FALSE(c.term.input_left());
    }
}

TEST_F(DiskAccess, RetryAfterTheDiskIsInsertedContinues) {
    FatImage img(d.path, "later.img", 1440, "LATER");
    const std::string slot = d.path + "/a.img";
    DriveMap map("A=" + slot);
    c.term.keys("y");
    // The image is made under another name and renamed to the mapped path when the first key is
    // read. The first check thus finds no disk and the retry finds one, and the earlier error must
    // be cleared by then.
    ActOnFirstKey insert(c.term, [&] { std::filesystem::rename(img.path(), slot); });
    EXPECT_EQ(console::Readychk("A:"), 0);
    EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                                 "Error reading drive A:, is disk properly inserted?",
                                 "Hit Y to retry, N to cancel operation: Y",
                             }));
    EXPECT_EQ(platform::critical_error, 0);
}

TEST_F(DiskAccess, DriveThatDoesNotExist) {
    // Only A: is mapped, so Q: does not exist at all. Retrying could not help there, so the
    // program names the letter, waits for a key and returns 1 without a retry question or a
    // critical error.
    DriveMap map("A=" + d.path);
    c.term.keys(" ");
    EXPECT_EQ(console::Readychk("Q:\\*.*"), 1);
    EXPECT_EQ(screen_rows(),
              std::vector<std::string>{"Readychk: Invalid drive mode letter Q: - hit any key"});
    EXPECT_EQ(platform::critical_error, 0);
    EXPECT_FALSE(c.term.input_left());
}

// ---- write_label ---------------------------------------------------------------------------

TEST_F(DiskAccess, WriteLabelRenamesOrCreatesWithTodayAndTheTime) {
    // An image with a label must report a change and one without must report a new label, while
    // the result, the stamp and the label on the image are the same for both.
    struct Case {
        const char* old_label;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"OLDNAME",
         {"", "Enter desired volume name: NEW DISK", "Volume label changed to NEW DISK"}},
        {"", {"", "Enter desired volume name: NEW DISK", "New volume label NEW DISK    written"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.old_label);
        FatImage img(d.path, "l.img", 1440, k.old_label);
        DriveMap map("A=" + img.path());
        console::clear_screen(console::DEST_SCREEN);
        // Typed in lower case on purpose: the name must arrive in upper case on the screen, in the
        // result and on the disk.
        c.term.keys("new disk<Enter>");
        EXPECT_EQ(write_label('A'), "NEW DISK   ");
        EXPECT_EQ(screen_rows(), k.rows);
        EXPECT_EQ(label_of(img.path()), " Volume label is NEW DISK   \n");
        // mlabel does not show the date and time of the label, so these are read through the drive
        // layer.
        platform::VolumeLabelInfo info;
        ASSERT_EQ(platform::drive_read_label('A', info), platform::DOS_OK);
        EXPECT_EQ(info.date, TODAY);
        EXPECT_EQ(info.time, TEN_O_CLOCK);
        // Both cases use the same file name, so the first image is removed before the second is
        // made.
        std::filesystem::remove(img.path());
    }
}

TEST_F(DiskAccess, WriteLabelRefusedReportsAndWritesNothing) {
    FatImage labelled(d.path, "labelled.img", 1440, "KEEPME");
    FatImage bare(d.path, "bare.img", 1440);
    // Declared after the images so that they are destroyed first: the protection is lifted while
    // the image files are still there.
    WriteProtected p1(labelled.path()), p2(bare.path());
    // Both images must really refuse writing. Otherwise only the directory case runs, and the test
    // is reported as skipped at the end and not as passed.
    const bool protectable = !p1.writable() && !p2.writable();
    struct Case {
        std::string drive;  // what A: is
        const char* message;
        int critical;
        std::string label_after;  // what mlabel says of the image afterwards
    };
    std::vector<Case> cases = {
        // A host directory has nowhere to keep a label; DOS refuses that without a critical
        // error.
        {d.path, "Unable to write volume name", 0, ""},
    };
    if (protectable) {
        cases.push_back({labelled.path(), "Unable to change volume name",
                         platform::DOS_WRITE_PROTECT + 1, " Volume label is KEEPME     \n"});
        cases.push_back({bare.path(), "Unable to write volume name",
                         platform::DOS_WRITE_PROTECT + 1, " Volume has no label\n"});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.drive);
        DriveMap map("A=" + k.drive);
        console::clear_screen(console::DEST_SCREEN);
        // The blank after Enter answers the "hit any key" that follows the failure message.
        c.term.keys("fresh<Enter> ");
        EXPECT_EQ(write_label('A'), std::nullopt);
        EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                                     "",
                                     "Enter desired volume name: FRESH",
                                     std::string(k.message) + " - hit any key",
                                 }));
        EXPECT_EQ(platform::critical_error, k.critical);
        EXPECT_FALSE(platform::critical_handler_installed());
        // mlabel cannot read a host directory, so that case has no label to compare.
        if (!k.label_after.empty()) {
            EXPECT_EQ(label_of(k.drive), k.label_after);
        }
        EXPECT_FALSE(c.term.input_left());
    }
    if (!protectable) GTEST_SKIP() << "images cannot be write-protected here (no chmod, no chattr)";
}

TEST_F(DiskAccess, WriteLabelNeedsANameAndAReadyDrive) {
    FatImage img(d.path, "a.img", 1440, "KEEPME");
    DriveMap map("A=" + img.path() + ",B=" + d.path + "/absent.img");
    // Three ways to end without a label: an empty entry, Esc in the middle of typing, and a drive
    // that is not ready. In the last case the name is asked for first, as the order of the rows
    // shows.
    struct Case {
        char drive;
        const char* keys;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {'A', "<Enter>", {"", "Enter desired volume name:"}},
        {'A', "ab<Esc>", {"", "Enter desired volume name: AB*** Command aborted ***"}},
        {'B',
         "x<Enter>n",
         {"", "Enter desired volume name: X", "Error reading drive B:, is disk properly inserted?",
          "Hit Y to retry, N to cancel operation: N"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        console::clear_screen(console::DEST_SCREEN);
        c.term.keys(k.keys);
        EXPECT_EQ(write_label(k.drive), std::nullopt);
        EXPECT_EQ(screen_rows(), k.rows);
        EXPECT_FALSE(c.term.input_left());
    }
    // Neither the empty entry nor the aborted one may have touched the label of the disk in A:.
    EXPECT_EQ(label_of(img.path()), " Volume label is KEEPME     \n");
}

// ---- The commands --------------------------------------------------------------------------

TEST_F(DiskAccess, LabelDiskShowsThePresentLabelThenWrites) {
    // The present label, or the lack of one, has to be shown before the new name is asked for.
    struct Case {
        const char* old_label;
        const char* shown;
    };
    const Case cases[] = {{"FIRST", "Volume name: FIRST"}, {"", "Disk is not labeled"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        FatImage img(d.path, "b.img", 1440, k.old_label);
        // A: is a host directory, which cannot hold a label, so the test passes only if the
        // command follows the labeling drive setting to B:.
        DriveMap map("A=" + d.path + ",B=" + img.path());
        config::settings.labeling_drive = {"B:\\", "B:\\*.*"};
        console::clear_screen(console::DEST_SCREEN);
        console::screen.menu_intact = true;
        c.term.keys("second<Enter>");
        label_disk();
        const std::vector<std::string> rows = screen_rows();
        // Checked with ASSERT because the lines below index into the rows.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[1], k.shown);
        EXPECT_EQ(rows[2], "Enter desired volume name: SECOND");
        EXPECT_FALSE(console::screen.menu_intact);
        EXPECT_EQ(label_of(img.path()), " Volume label is SECOND     \n");
        std::filesystem::remove(img.path());
    }
}

// The single key "n" is enough: the readiness check comes before the label is read, so no name is
// asked for.
TEST_F(DiskAccess, LabelDiskOnAnEmptyDriveStopsAtTheRetryQuestion) {
    DriveMap map("A=" + d.path + "/absent.img");
    c.term.keys("n");
    label_disk();
    EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                                 "Error reading drive A:, is disk properly inserted?",
                                 "Hit Y to retry, N to cancel operation: N",
                             }));
    EXPECT_FALSE(c.term.input_left());
}

// The free space comes from the FAT, which is there; the root directory that holds the label
// lies past the end of the cut image.
TEST_F(DiskAccess, LabelDiskReportsAnUnreadableRoot) {
    FatImage img(d.path, "a.img", 1440, "CUT");
    // Leaves sectors 0 to 18, 9728 bytes: on a 1.44 MB disk these are the boot sector and two FATs
    // of nine sectors each. The root directory starts at sector 19, the first one missing.
    std::filesystem::resize_file(img.path(), 19 * 512);
    DriveMap map("A=" + img.path());
    c.term.keys(" ");
    label_disk();
    EXPECT_EQ(screen_rows(),
              (std::vector<std::string>{"Sector not found error reading disk.", " - hit any key"}));
    // Reporting the error restores the handler but does not clear the code, so callers can test it
    // after the report.
    EXPECT_EQ(platform::critical_error, platform::DOS_SECTOR_NOT_FOUND + 1);
    EXPECT_FALSE(platform::critical_handler_installed());
    EXPECT_FALSE(c.term.input_left());
}

TEST_F(DiskAccess, ListDirectoryOfOnePathAndSpec) {
    FatImage img(d.path, "a.img", 1440, "DOCS");
    img.mkdir("DOCS");
    img.put("DOCS/README.TXT", "read me");
    img.put("DOCS/NOTES.TXT", "notes");
    img.put("DOCS/PICTURE.GIF", "GIF89a");
    DriveMap map("A=" + img.path());
    // The path is typed in lower case and must appear in upper case, first in the input line and
    // then as the heading of the listing. The last blank answers the prompt at the end.
    c.term.keys("a:\\docs\\*.txt<Enter> ");
    list_directory();
    const std::vector<std::string> rows = screen_rows();
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Hit return for all files on disk A, or enter path and file spec");
    EXPECT_EQ(rows[1], "A:\\DOCS\\*.TXT");
    EXPECT_EQ(rows[2], "A:\\DOCS\\*.TXT");
    // The files come in the order in which they were put into the directory, not sorted by name.
    EXPECT_EQ(rows[3], "  README.TXT");
    EXPECT_EQ(rows[4], "  NOTES.TXT");
    EXPECT_EQ(rows.back(), "Hit any key to return to menu...");
    EXPECT_FALSE(console::screen.menu_intact);
    EXPECT_FALSE(c.term.input_left());
}

// Listing uses the same walk as indexing, so this guards against the walk leaving disks, files or
// subdirectories behind in the catalog.
TEST_F(DiskAccess, ListDirectoryOfTheWholeDiskRecordsNothing) {
    FatImage img(d.path, "a.img", 1440, "WHOLE");
    img.mkdir("DOCS");
    img.put("ROOT.TXT", "x");
    img.put("DOCS/README.TXT", "read me");
    DriveMap map("A=" + img.path());
    c.term.keys("<Enter> ");
    list_directory();
    std::vector<std::string> rows = screen_rows();
    const auto label = std::find(rows.begin(), rows.end(), "Volume label is WHOLE");
    // Makes sure that five rows follow the label line, the ones compared next: two headings, each
    // with its file, and a blank row.
    ASSERT_LE(label + 6, rows.end());
    EXPECT_EQ(
        std::vector<std::string>(label + 1, label + 6),
        (std::vector<std::string>{"A:\\*.*", "  ROOT.TXT", "A:\\DOCS\\*.*", "  README.TXT", ""}));
    EXPECT_EQ(rows.back(), "Hit any key to return to menu...");
    EXPECT_EQ(catalog::catalog.nv, 0);
    EXPECT_EQ(catalog::catalog.nf, 0);
    // One entry remains although DOCS was visited too: entry 0 is the one indexing uses for the
    // root.
    EXPECT_EQ(catalog::catalog.ns, 1);
    EXPECT_FALSE(c.term.input_left());
}

TEST_F(DiskAccess, ListDirectoryPagesShowEveryLineBelowTheMenu) {
    FatImage img(d.path, "a.img", 1440, "PAGES");
    std::vector<std::string> lines = {"Volume label is PAGES      ", "A:\\*.*"};
    for (int i = 1; i <= 40; ++i) {
        // Counting from 101 to 140 gives names of equal length, so the rows line up and each file
        // is easy to tell from the others.
        const std::string name = "F" + std::to_string(100 + i) + ".TXT";
        img.put(name, "x");
        lines.push_back("  " + name);
    }
    DriveMap map("A=" + img.path());
    // As the main menu leaves the screen: the menu above row 18, messages scrolling below it.
    console::screen.message_top = console::screen.scroll_top = 18;
    console::go_to(0, 18, console::DEST_SCREEN);
    c.term.keep_screens = true;
    // The whole disk, then a key at each of two "--More--" pauses and at the last prompt.
    c.term.keys("<Enter>");
    // Each round waits for a prompt to appear before it queues the key, so the screen is captured
    // at the pause; keys queued all at once would not be tied to the pauses.
    for (int pause = 0; pause < 3; ++pause) {
        c.term.wait_for_prompt();
        c.term.keys(" ");
    }
    list_directory();
    EXPECT_FALSE(c.term.input_left());

    // Each line is on the screen at one of the pauses.
    for (const std::string& line : lines) {
        std::string trimmed = line;
        while (trimmed.back() == ' ') trimmed.pop_back();
        bool seen = false;
        // A line may show on more than one captured screen, since the text scrolls; once is
        // enough. A line that scrolled away between two pauses would be on none of them.
        for (const auto& rows : c.term.screens)
            seen = seen || std::find(rows.begin(), rows.end(), trimmed) != rows.end();
        EXPECT_TRUE(seen) << trimmed;
    }
    // A different count would mean that a page holds more or fewer lines than expected, so the
    // index used next depends on it.
    ASSERT_EQ(c.term.screens.size(), 4u);  // the path prompt, two pauses, the last prompt
    EXPECT_EQ(c.term.screens[1][24], "--More-- - hit any key");
}

// No drive is mapped, because Esc must end the command before any drive is read. The text typed so
// far stays on the screen.
TEST_F(DiskAccess, ListDirectoryEscReturnsAtOnce) {
    c.term.keys("a:<Esc>");
    list_directory();
    EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                                 "Hit return for all files on disk A, or enter path and file spec",
                                 "A:",
                             }));
    EXPECT_FALSE(c.term.input_left());
}

}  // namespace
}  // namespace indexing
