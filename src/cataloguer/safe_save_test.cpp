// Saving a database safely: failures at every call of the save, kills during a large save,
// links, directories, devices and FIFOs under the database's name, and the file-size limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "config/program.h"
#include "config/settings.h"
#include "cataloguer/database_test_support.h"
#include "cataloguer/read_database.h"
#include "cataloguer/write_database.h"
#include "testing/fat_images.h"
#include "testing/replace_faults.h"
#include "testing/scoped_env.h"

namespace cataloguer {
namespace {

namespace fs = std::filesystem;
using catalog::catalog;
using testing_support::ReplaceCall;
using testing_support::ReplaceFaults;
using namespace test_support;

constexpr const char* NAME = "DISKLORE.DIR";

class SafeSave : public DatabaseFileTest {
  protected:
    // A catalog of `files` files on one disk, each with a comment of `comment` bytes; the
    // disk's name tells catalogs apart.
    void fill(const char* volume, int files, int comment) {
        catalog.nv = 0;
        catalog.ns = 1;
        catalog.nf = 0;
        catalog::DiskRecord& d = catalog.disks[catalog.nv++];
        catalog::set_volume(d, volume);
        for (int i = 0; i < files; ++i) {
            catalog::FileRecord& f = catalog.files[catalog.nf++];
            f = catalog::FileRecord{};
            set_field(f.name, "F" + std::to_string(i));
            set_field(f.ext, "TXT");
            f.comment = std::string(comment, static_cast<char>('a' + i % 26));
        }
    }
    // Saves under the current name (Enter at the prompt), answering `keys` afterwards; the
    // last line of the screen.
    std::string save(const std::string& keys = "") {
        clear();
        c.term.keys("<Enter>" + keys);
        write_database();
        EXPECT_FALSE(c.term.input_left()) << "keys left over";
        const std::string screen = screen_text();
        return screen.substr(screen.rfind('\n') + 1);
    }
    // The volume of the database `name` as loaded by the reader; empty when it does not load.
    std::string loaded_volume(const std::string& name) {
        reset();
        allocate(2000, 50, 20);
        config::settings.longest_comment = 1023;
        config::program.database_name = name;
        config::program.no_prompt = true;
        clear();
        read_database(0);
        if (catalog.nv != 1) return "";
        std::string volume(catalog.disks[0].volume, 11);
        return volume.substr(0, volume.find(' '));
    }
};

// The message of a save whose `n`th call of `call` fails.
std::string expected_message(ReplaceCall call, int n) {
    switch (call) {
        case ReplaceCall::WRITE:
        case ReplaceCall::FSYNC:
            return "Error writing file";
        case ReplaceCall::CLOSE:
            return "Error closing file";
        case ReplaceCall::LINK:  // the new file's name, then the old file's second name
            return n == 1 ? "Unable to rename the new file as DISKLORE.DIR, new file not saved"
                          : "Unable to rename DISKLORE.DIR as DISKLORE.BAK, new file not saved";
        case ReplaceCall::RENAME:  // the new file into place, then the old file to the .BAK
            return n == 1 ? "Unable to rename the new file as DISKLORE.DIR, new file not saved"
                          : "Database saved, but unable to rename old file as DISKLORE.BAK";
        case ReplaceCall::UNLINK:
            break;
    }
    return "";
}

// For every N, the Nth write, fsync, close, link, rename or unlink of a save fails (full disk,
// I/O error, a short write): the database and its .BAK are then byte for byte as they were
// (or, when only the .BAK could not take the old file, the new database is complete), no
// temporary is left, and the message says what happened.
TEST_F(SafeSave, EveryFailingCallLosesNothing) {
    allocate(2000, 50, 20);
    for (bool backups : {true, false}) {
        config::settings.create_bak_files = backups;
        fill("OLDBAK", 3, 10);
        save(backups ? "" : "Y");
        fill("OLD", 3, 10);
        save(backups ? "" : "Y");
        const std::string old_database = file_bytes(NAME);
        const std::string old_backup = file_bytes("DISKLORE.BAK");
        const std::vector<std::string> names = files_here();
        fill("NEW", 300, 900);  // several blocks of writes (64 KiB each)
        const std::string answer = backups ? " " : "Y ";

        int good[6];
        {
            ReplaceFaults counting;
            save(backups ? "" : "Y");  // written once to count the calls
            for (ReplaceCall call : testing_support::ALL_REPLACE_CALLS)
                good[static_cast<int>(call)] = counting.count(call);
        }
        const std::string new_database = file_bytes(NAME);
        EXPECT_GT(good[static_cast<int>(ReplaceCall::WRITE)], 3);
        EXPECT_EQ(good[static_cast<int>(ReplaceCall::LINK)], backups ? 2 : 1);

        struct Fault {
            int error;
            bool short_write;
        };
        for (ReplaceCall call : testing_support::ALL_REPLACE_CALLS) {
            for (const Fault fault : {Fault{ENOSPC, false}, Fault{EIO, false}, Fault{ENOSPC, true}}) {
                if (fault.short_write && call != ReplaceCall::WRITE) continue;
                for (int n = 1; n <= good[static_cast<int>(call)]; ++n) {
                    SCOPED_TRACE(std::string(testing_support::replace_call_name(call)) + " " +
                                 std::to_string(n) + (fault.short_write ? " short" : "") +
                                 (backups ? " with backups" : " without"));
                    write_file(NAME, old_database);
                    if (backups) write_file("DISKLORE.BAK", old_backup);
                    catalog.modified = true;
                    ReplaceFaults faulty;
                    faulty.fail(call, n, fault.error, fault.short_write);
                    const std::string message = save(answer);
                    EXPECT_TRUE(faulty.fired());
                    EXPECT_EQ(message, expected_message(call, n) + " - hit any key");
                    EXPECT_EQ(files_here(), names);
                    const bool saved = message.rfind("Database saved", 0) == 0;
                    EXPECT_EQ(file_bytes(NAME), saved ? new_database : old_database);
                    EXPECT_EQ(catalog.modified, !saved);
                    if (backups) {
                        EXPECT_EQ(file_bytes("DISKLORE.BAK"), old_backup);
                    }
                }
            }
        }
        fs::remove("DISKLORE.BAK");
    }
}

// Killed at random points of a large save, many times, the program always leaves a database
// that loads and is the old or the new one, and a .BAK that is one of them too.
TEST_F(SafeSave, KilledSavesLeaveALoadableDatabase) {
    allocate(2000, 50, 20);
    config::settings.longest_comment = 1023;
    fill("FIRST", 1500, 1000);  // about 1.5 MB
    save();
    fill("SECOND", 1500, 1000);
    save();
    std::mt19937 random(14);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(testing_support::kill_at_random_moment(
            [&] {
                config::program.database_name = NAME;
                for (int i = 0;; ++i) {
                    fill(i % 2 ? "FIRST" : "SECOND", 1500, 1000);
                    clear();
                    c.term.keys("<Enter>");
                    write_database();
                }
            },
            random, 60000));
        for (const char* name : {NAME, "DISKLORE.BAK"}) {
            const std::string volume = loaded_volume(name);
            EXPECT_TRUE(volume == "FIRST" || volume == "SECOND") << name << ": " << volume;
            EXPECT_EQ(catalog.nf, 1500) << name;
        }
    }
    // What the kills left does not stand in the way of the next save.
    allocate(2000, 50, 20);
    config::program.database_name = NAME;
    fill("LAST", 2, 2);
    EXPECT_EQ(save(), "Ready");
    EXPECT_EQ(loaded_volume(NAME), "LAST");
}

// A database name that is a symbolic link is saved through it: the file it leads to is
// replaced (the .BAK file, under the name's own .BAK name, beside it), the link stays.
TEST_F(SafeSave, LinksAreSavedThrough) {
    allocate(100, 50, 20);
    fs::create_directory("real");
    fill("OLD", 1, 1);
    config::program.database_name = "real/CAT.DIR";
    EXPECT_EQ(save(), "Ready");
    fs::create_symlink("real/CAT.DIR", NAME);
    config::program.database_name = NAME;
    fill("NEW", 1, 1);
    EXPECT_EQ(save(), "Ready");
    EXPECT_NE(screen_text().find("Old file renamed real/DISKLORE.BAK"), std::string::npos)
        << screen_text();
    EXPECT_TRUE(fs::is_symlink(NAME));
    EXPECT_EQ(loaded_volume("real/CAT.DIR"), "NEW");
    EXPECT_EQ(loaded_volume("real/DISKLORE.BAK"), "OLD");
    EXPECT_FALSE(fs::exists("DISKLORE.BAK"));
    EXPECT_EQ(loaded_volume(NAME), "NEW");
}

// A directory (with a file inside), a FIFO or a device under the database's name, or under its
// .BAK name, is refused with the open message before any question or write: nothing is
// renamed, replaced or made. A FIFO does not hang the save or the load. Devices are made only
// here, in the test's own directory, and only when the test may (as root).
TEST_F(SafeSave, DirectoriesDevicesAndFifosAreRefused) {
    allocate(100, 50, 20);
    fill("D", 1, 1);
    struct Case {
        const char* kind;
        const char* name;
        bool backups;
        const char* message;
    };
    const Case cases[] = {
        {"directory", "X.DIR", true, "Unable to open file X.DIR for output"},
        {"directory", "X.DIR", false, "Unable to open file X.DIR for output"},
        {"fifo", "X.DIR", true, "Unable to open file X.DIR for output"},
        {"fifo", "X.DIR", false, "Unable to open file X.DIR for output"},
        {"device", "X.DIR", true, "Unable to open file X.DIR for output"},
        {"directory", "X.BAK", true, "Unable to erase old .BAK file, new file not saved"},
        {"fifo", "X.BAK", true, "Unable to erase old .BAK file, new file not saved"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " " + k.name);
        if (std::string(k.kind) == "device" && geteuid() != 0) continue;
        for (const std::string& name : files_here()) fs::remove_all(name);
        if (std::string(k.kind) == "directory") {
            fs::create_directory(k.name);
            write_file(std::string(k.name) + "/INSIDE", "kept");
        } else if (std::string(k.kind) == "fifo") {
            ASSERT_EQ(mkfifo(k.name, 0600), 0);
        } else {
            ASSERT_EQ(mknod(k.name, S_IFCHR | 0600, makedev(1, 3)), 0);
        }
        const std::vector<std::string> before = files_here();
        config::settings.create_bak_files = k.backups;
        config::program.database_name = "X.DIR";
        catalog.modified = true;
        EXPECT_EQ(save(" "), k.message + std::string(" - hit any key"));
        EXPECT_EQ(files_here(), before);
        EXPECT_TRUE(catalog.modified);
        struct stat st;
        ASSERT_EQ(lstat(k.name, &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
        if (std::string(k.kind) == "directory") {
            EXPECT_EQ(file_bytes(std::string(k.name) + "/INSIDE"), "kept");
        }
        if (std::string(k.name) == "X.DIR") {
            // Nor is it loaded: it is not a file to be found.
            fill("KEPT", 1, 1);
            config::program.database_name = "X.DIR";
            config::program.no_prompt = true;
            clear();
            catalog.modified = false;
            c.term.keys("N ");  // not merged
            read_database(0);
            const std::string screen = screen_text();
            EXPECT_EQ(screen.substr(screen.find("File")), "File X.DIR not found, any in-memory\n"
                                     "data preserved, default name updated - hit any key");
            EXPECT_EQ(catalog.nv, 1);
            fill("D", 1, 1);
        }
    }
}

// A file-size limit (`ulimit -f`) reached while saving fails the write; the program goes on
// with the catalogue unsaved and the old file kept.
TEST_F(SafeSave, FileSizeLimitFailsTheWrite) {
    allocate(2000, 50, 20);
    fill("OLD", 1, 1);
    save();
    const std::string old_database = file_bytes(NAME);
    fill("NEW", 500, 100);
    catalog.modified = true;
    std::string message;
    ASSERT_TRUE(testing_support::with_file_size_limit(10000, [&] { message = save(" "); }));
    EXPECT_EQ(message, "Error writing file - hit any key");
    EXPECT_EQ(file_bytes(NAME), old_database);
    EXPECT_TRUE(catalog.modified);
}

}  // namespace
}  // namespace cataloguer

namespace cataloguer {
namespace {

// Started in a directory whose name has a blank, the default database name saves; a blank in
// the file's own name is still refused.
TEST_F(SafeSave, BlanksInDirectoriesAreOrdinary) {
    fs::create_directory("My Catalogue");
    const std::string dir = (dir_ / "My Catalogue").string();
    fill("D", 1, 1);
    config::program.database_name = dir + "/DISKLORE.DIR";
    EXPECT_EQ(save(), "Ready");
    EXPECT_EQ(loaded_volume(dir + "/DISKLORE.DIR"), "D");
    config::program.database_name = dir + "/MY DB.DIR";
    EXPECT_EQ(save(" "), "of the file name do you? - hit any key");
}

}  // namespace
}  // namespace cataloguer

namespace cataloguer {
namespace {

// A database that could not be read in this run is not lost to two saves over it: the first
// save asks before replacing it; once the user says yes, later saves do not ask.
TEST_F(SafeSave, AFileThatCouldNotBeReadIsReplacedOnlyAfterAQuestion) {
    allocate(100, 50, 20);
    const std::string damaged = DatabaseBytes().header(1, 1, 5).disk("OLD", 0, 0, 0, 0, 0, 'N').bytes;
    write_file(NAME, damaged);
    c.term.keys(" ");
    EXPECT_EQ(loaded_volume(NAME), "");  // "Error reading database, nv, ns, nf = ..."
    fill("NEW", 1, 1);
    config::program.database_name = NAME;
    EXPECT_EQ(save("N "), "Database not saved - hit any key");
    EXPECT_NE(screen_text().find("DISKLORE.DIR could not be read, OK to replace it (Y/N)? N"),
              std::string::npos)
        << screen_text();
    EXPECT_EQ(file_bytes(NAME), damaged);
    EXPECT_EQ(save("Y"), "Ready");
    EXPECT_EQ(file_bytes("DISKLORE.BAK"), damaged);
    EXPECT_EQ(save(), "Ready");  // no question this time
    EXPECT_EQ(loaded_volume(NAME), "NEW");
}

}  // namespace
}  // namespace cataloguer

namespace cataloguer {
namespace {

// Database names with drive letters go through the drive layer: on a drive mapped to a host
// directory the file is that directory's (found whatever its case); on a FAT image it is read
// through the FAT reader, and writing it is refused as a write-protected disk, the image left
// byte for byte; a letter that names nothing fails the drive check.
TEST_F(SafeSave, NamesOnDrivesGoThroughTheDriveLayer) {
    allocate(100, 50, 20);
    fs::create_directory("host");
    testing_support::FatImage image(dir_.string(), "e.img", 1440, "IMAGE");
    testing_support::ScopedEnv drives(
        "DKLDRIVES", "D=" + (dir_ / "host").string() + ",E=" + image.path());

    fill("OND", 1, 1);
    config::program.database_name = "D:\\CAT.DIR";
    EXPECT_EQ(save(), "Ready");
    EXPECT_EQ(loaded_volume("host/CAT.DIR"), "OND");
    fs::rename("host/CAT.DIR", "host/cat.dir");
    EXPECT_EQ(loaded_volume("D:\\CAT.DIR"), "OND");
    EXPECT_FALSE(fs::exists("D:\\CAT.DIR"));

    image.put("CAT.DIR", file_bytes("host/cat.dir"));
    EXPECT_EQ(loaded_volume("E:\\CAT.DIR"), "OND");
    const std::string image_bytes = file_bytes(image.path());
    fill("NEW", 1, 1);
    config::program.database_name = "E:\\CAT.DIR";
    EXPECT_EQ(save(" "), "Can't write, check disk for write protection - hit any key");
    EXPECT_EQ(file_bytes(image.path()), image_bytes);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"e.img", "host"}));

    config::program.database_name = "Q:\\CAT.DIR";
    EXPECT_EQ(save(" "), "Readychk: Invalid drive mode letter Q: - hit any key");
}

}  // namespace
}  // namespace cataloguer

namespace cataloguer {
namespace {

// Started in a directory whose path is far longer than 255 characters, the default name is
// held whole: the save and the load use that directory, never a cut name elsewhere. A name
// longer than any path is refused with a message, not cut.
TEST_F(SafeSave, LongDirectoriesAreNeverCut) {
    fs::path deep = dir_;
    for (int i = 0; i < 8; ++i) deep /= std::string(45, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const std::string name = deep.string() + "/DISKLORE.DIR";
    ASSERT_GT(name.size(), 369u);
    fill("DEEP", 1, 1);
    config::program.database_name = name;
    EXPECT_EQ(save(), "Ready");
    EXPECT_EQ(config::program.database_name, name);
    EXPECT_TRUE(fs::exists(deep / "DISKLORE.DIR"));
    EXPECT_EQ(loaded_volume(name), "DEEP");
    EXPECT_EQ(files_here(), std::vector<std::string>{"a" + std::string(44, 'a')});

    config::program.database_name = std::string(5000, 'x');
    clear();
    c.term.keys(" ");
    write_database();
    EXPECT_EQ(screen_text(), "File name too long: more than 4095 characters - hit any key");
    EXPECT_EQ(config::program.database_name.size(), 5000u);
}

}  // namespace
}  // namespace cataloguer
