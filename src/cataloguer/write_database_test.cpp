#include "cataloguer/write_database.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_test_support.h"
#include "cataloguer/commands.h"
#include "cataloguer/database_test_support.h"
#include "cataloguer/read_database.h"
#include "config/program.h"
#include "config/settings.h"

namespace cataloguer {
namespace {

using catalog::catalog;
using catalog::FileRecord;
using catalog::SubdirRecord;
using catalog::test_support::member_on;
using namespace test_support;

constexpr const char* NAME = "DISKLORE.DIR";

void add_disk(std::string_view volume, uint32_t total, uint32_t free, uint16_t files,
              uint16_t subdirs, uint16_t date, char bootable) {
    catalog::DiskRecord& d = catalog.disks[catalog.nv++];
    catalog::set_volume(d, volume);
    d.total_bytes = total;
    d.free_bytes = free;
    d.file_count = files;
    d.subdir_count = subdirs;
    d.date_indexed = date;
    d.bootable = bootable;
}

void add_subdir(uint16_t disk, std::optional<std::string> path) {
    catalog.subdirs[catalog.ns++] = SubdirRecord{disk, std::move(path)};
}

// `name_bytes` is the whole 9-byte field, so that bytes after the terminator can be set.
void add_file(std::string_view name_bytes, std::string_view ext, uint16_t date, uint16_t time,
              uint32_t size, catalog::test_support::DiskOf disk, uint32_t parent,
              std::optional<std::string> comment = std::nullopt,
              std::optional<std::string> category = std::nullopt) {
    FileRecord& f = catalog.files[catalog.nf++];
    f = FileRecord{};
    std::memcpy(f.name, name_bytes.data(), std::min<std::size_t>(name_bytes.size(), 8));
    set_field(f.ext, ext);
    f.date = date;
    f.time = time;
    f.size = size;
    catalog::test_support::set_disk(f, disk);
    f.parent = parent;
    f.comment = std::move(comment);
    f.category = std::move(category);
}

// Every kind of record with every field away from zero: disks bootable, not and unread, a
// subdirectory without a path, ".ID" entries of a disk and of a subdirectory, an archive and
// its member, a name with bytes after its terminator, texts present and absent.
void fill_every_kind() {
    add_disk("GAMES", 1457664, 1024, 4, 1, 0x1A2B, 'Y');
    add_disk("work disk", 0x89ABCDEF, 0x01234567, 0xFFFF, 2, 0xFFFF, 'N');
    add_disk("DUMMY", 0, 0, 1, 0, 0x1A2D, '?');
    add_subdir(1, "\\DOS");  // entry 0 is the root made with the arrays
    add_subdir(1, "\\DOCS");
    add_subdir(1, std::nullopt);
    add_file("", "ID", 0x1A00, 0x6000, 0, 0, 0, "Games disk", "fun");
    add_file("COMMAND", "COM", 0x1A01, 0x6001, 54619, 0, 0, std::nullopt, "system");
    add_file(std::string("AB\0XYZ", 6), "Z", 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0, "odd name");
    add_file("GAMES", "ZIP", 0x1A02, 0x6002, 300000, 0, 0, "archive");
    add_file("DOOM", "EXE", 0x1A03, 0x6003, 700000, member_on(0), 3, "member", "shooter");
    add_file("", "ID", 0, 0, 0, 1, 2, "docs");
    add_file("README", "TXT", 0x1A04, 0x6004, 1234, 1, 2, std::string(200, 'c'),
             std::string(64, 'k'));
    add_file("UNREAD", "", 0, 0, 0, 2, 0);
}

// The same catalog in the file layout, from the tables.
std::string every_kind_bytes() {
    DatabaseBytes b;
    b.header(3, 4, 8)
        .disk("GAMES", 1457664, 1024, 4, 1, 0x1A2B, 'Y')
        .disk("work disk", 0x89ABCDEF, 0x01234567, 0xFFFF, 2, 0xFFFF, 'N')
        .disk("DUMMY", 0, 0, 1, 0, 0x1A2D, '?')
        .subdir(0, "Root")
        .subdir(1, "\\DOS")
        .subdir(1, "\\DOCS")
        .subdir(1, "")
        .file("", "ID", 0x1A00, 0x6000, 0, 0, 0, "Games disk", "fun")
        .file("COMMAND", "COM", 0x1A01, 0x6001, 54619, 0, 0, std::nullopt, "system")
        .file("AB", "Z", 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0, "odd name", std::nullopt, false,
              std::string("XYZ", 3))
        .file("GAMES", "ZIP", 0x1A02, 0x6002, 300000, 0, 0, "archive")
        .file("DOOM", "EXE", 0x1A03, 0x6003, 700000, STANDARD_MEMBER_FLAG | 0, 3, "member",
              "shooter")
        .file("", "ID", 0, 0, 0, 1, 2, "docs")
        .file("README", "TXT", 0x1A04, 0x6004, 1234, 1, 2, std::string(200, 'c'),
              std::string(64, 'k'))
        .file("UNREAD", "", 0, 0, 0, 2, 0);
    return b.bytes;
}

// Every stored byte of the catalog in use (not the selection marks, which are never stored).
std::vector<std::string> every_byte() {
    std::vector<std::string> out;
    auto bytes = [](const void* p, std::size_t n) {
        return std::string(static_cast<const char*>(p), n);
    };
    out.push_back(std::to_string(catalog.nv) + "/" + std::to_string(catalog.ns) + "/" +
                  std::to_string(catalog.nf));
    for (catalog::DiskNumber d = 0; d < catalog.nv; ++d) {
        const auto& k = catalog.disks[d];
        out.push_back(bytes(k.volume, sizeof k.volume) + std::to_string(k.total_bytes) + " " +
                      std::to_string(k.free_bytes) + " " + std::to_string(k.file_count) + " " +
                      std::to_string(k.subdir_count) + " " + std::to_string(k.date_indexed) + " " +
                      k.bootable);
    }
    for (catalog::SubdirNumber j = 0; j < catalog.ns; ++j)
        out.push_back(std::to_string(catalog.subdirs[j].disk) + " " +
                      (catalog.subdirs[j].path ? "[" + *catalog.subdirs[j].path + "]" : "none"));
    for (catalog::FileNumber i = 0; i < catalog.nf; ++i) {
        const FileRecord& f = catalog.files[i];
        out.push_back(bytes(f.name, sizeof f.name) + bytes(f.ext, sizeof f.ext) + " " +
                      std::to_string(f.date) + " " + std::to_string(f.time) + " " +
                      std::to_string(f.size) + " " + std::to_string(f.disk) + " " +
                      std::to_string(f.parent) + " " +
                      (f.comment ? "[" + std::string(*f.comment) + "]" : "none") + " " +
                      (f.category ? "[" + std::string(*f.category) + "]" : "none"));
    }
    return out;
}

class WriteDatabase : public DatabaseFileTest {
  protected:
    // Saves under the current name (Enter at the prompt), answering `keys` afterwards.
    void save(const std::string& keys = "") {
        clear();
        c.term.keys("<Enter>" + keys);
        write_database();
        EXPECT_FALSE(c.term.input_left()) << "keys left over";
    }
    void load(const std::string& name) {
        reset();
        allocate(100, 50, 20);
        config::program.database_name = name;
        config::program.no_prompt = true;
        clear();
        read_database(0);
    }
};

TEST_F(WriteDatabase, LayoutFollowsTheTables) {
    fill_every_kind();
    config::settings.longest_comment = 300;
    catalog.modified = true;
    save();
    EXPECT_EQ(file_bytes(NAME), every_kind_bytes());
    EXPECT_FALSE(catalog.modified);
    EXPECT_EQ(files_here(), std::vector<std::string>{NAME});
    EXPECT_EQ(screen_text(),
              "Enter/edit output database file name, TAB popup, or ESC:\n"
              "DISKLORE.DIR\n\nSaving to file DISKLORE.DIR...\nReady");
}

TEST_F(WriteDatabase, OneDiskWithoutFiles) {
    add_disk("EMPTY", 1, 2, 0, 0, 3, 'N');
    save();
    EXPECT_EQ(
        file_bytes(NAME),
        DatabaseBytes().header(1, 1, 0).disk("EMPTY", 1, 2, 0, 0, 3, 'N').subdir(0, "Root").bytes);
}

TEST_F(WriteDatabase, SaveThenLoadGivesBackEveryByte) {
    fill_every_kind();
    config::settings.longest_comment = 300;
    const std::vector<std::string> before = every_byte();
    save();
    load(NAME);
    EXPECT_EQ(every_byte(), before);
}

// Bytes after the terminators of names are kept; a loaded file is saved as it was read.
TEST_F(WriteDatabase, SavingALoadedFileReproducesIt) {
    DatabaseBytes b;
    b.header(2, 3, 5)
        .disk("ONE", 1, 2, 3, 4, 5, 'Y')
        .disk("TWO", 6, 7, 8, 9, 10, 'N')
        .subdir(0, "Root")
        .subdir(0, "\\A")
        .subdir(1, "\\B B")
        .file("X", "T", 1, 2, 3, 0, 0, "c1", "k1", false, std::string("garbage", 7))
        .file("ARC", "ZI", 4, 5, 6, 0, 1)
        .file("MEM", "BER", 7, 8, 9, STANDARD_MEMBER_FLAG | 0, 1, std::nullopt, "member")
        .file("", "ID", 0, 0, 0, 1, 2, std::string(1023, 'L'))
        .file("LAST", "TXT", 0xFFFF, 0xFFFF, 0xFFFFFFFF, 1, 0, "last", std::string(254, 'K'));
    b.bytes[b.file_starts[1] + 9 + 3] = '\x7F';  // after the terminator of "ZI"
    write_file("IN.DIR", b.bytes);
    config::settings.longest_comment = 1023;
    load("IN.DIR");
    ASSERT_EQ(catalog.nf, 5);
    config::program.database_name = NAME;
    save();
    EXPECT_EQ(file_bytes(NAME), b.bytes);
}

TEST_F(WriteDatabase, ReleaseOneFileIsWrittenInTheCurrentForm) {
    DatabaseBytes old;
    old.header(1, 1, 2, "1.0")
        .disk("OLD", 1, 0, 2, 0, 0, 'N')
        .subdir(0, "Root")
        .file("A", "TXT", 1, 1, 1, 0, 0, "a", std::nullopt, true)
        .file("B", "TXT", 2, 2, 2, 0, 0, std::nullopt, std::nullopt, true);
    write_file("OLD.DIR", old.bytes);
    load("OLD.DIR");
    config::program.database_name = NAME;
    save();
    EXPECT_EQ(file_bytes(NAME), DatabaseBytes()
                                    .header(1, 1, 2, "5.33")
                                    .disk("OLD", 1, 0, 2, 0, 0, 'N')
                                    .subdir(0, "Root")
                                    .file("A", "TXT", 1, 1, 1, 0, 0, "a")
                                    .file("B", "TXT", 2, 2, 2, 0, 0)
                                    .bytes);
}

// A text is written so that it reads back as one line of its field: cut to the reader's
// bound, a line feed inside it made a blank, carriage returns at its end left out. A comment
// held as an empty text is written with its marker and reads back as none; one of nothing but
// carriage returns is written as none, so that saving what was loaded gives the same file.
TEST_F(WriteDatabase, TextsAlwaysReadBackAsOneLine) {
    add_disk("D", 0, 0, 3, 1, 0, 'N');
    add_subdir(0, std::string(300, 'p'));
    add_file("A", "TXT", 0, 0, 0, 0, 1, std::string(1100, 'c'), std::string(300, 'k'));
    add_file("B", "TXT", 0, 0, 0, 0, 1, std::string("two\nlines\r\r"), std::string("\r"));
    add_file("C", "TXT", 0, 0, 0, 0, 1, std::string(), std::nullopt);
    save();
    EXPECT_EQ(file_bytes(NAME),
              DatabaseBytes()
                  .header(1, 2, 3)
                  .disk("D", 0, 0, 3, 1, 0, 'N')
                  .subdir(0, "Root")
                  .subdir(0, std::string(254, 'p'))
                  .file("A", "TXT", 0, 0, 0, 0, 1, std::string(1023, 'c'), std::string(254, 'k'))
                  .file("B", "TXT", 0, 0, 0, 0, 1, "two lines")
                  .file("C", "TXT", 0, 0, 0, 0, 1, "")
                  .bytes);
    const std::string first = file_bytes(NAME);
    config::settings.longest_comment = 1023;
    load(NAME);
    EXPECT_EQ(catalog.nf, 3);
    EXPECT_EQ(catalog.files[1].comment, "two lines");
    EXPECT_FALSE(catalog.files[1].category);
    EXPECT_FALSE(catalog.files[2].comment);

    // A comment of carriage returns only saves the same way twice.
    catalog.files[0].comment = std::string("\r\r\r");
    config::program.database_name = NAME;
    save();
    const std::string once = file_bytes(NAME);
    load(NAME);
    EXPECT_FALSE(catalog.files[0].comment);
    config::program.database_name = NAME;
    save();
    EXPECT_EQ(file_bytes(NAME), once);
    EXPECT_NE(once, first);
}

// Saving twice with backups on: the second save makes the first file the .BAK file, the
// third erases that and makes the second file the .BAK file.
TEST_F(WriteDatabase, BackupFiles) {
    add_disk("FIRST", 0, 0, 0, 0, 0, 'N');
    save();
    const std::string first = file_bytes(NAME);
    EXPECT_EQ(files_here(), std::vector<std::string>{NAME});

    add_disk("SECOND", 0, 0, 0, 0, 0, 'N');
    save();
    const std::string second = file_bytes(NAME);
    EXPECT_NE(second, first);
    EXPECT_EQ(file_bytes("DISKLORE.BAK"), first);
    EXPECT_EQ(screen_text(),
              "Enter/edit output database file name, TAB popup, or ESC:\n"
              "DISKLORE.DIR\n\nSaving to file DISKLORE.DIR...\n"
              "Old file renamed DISKLORE.BAK\n\nReady");

    add_disk("THIRD", 0, 0, 0, 0, 0, 'N');
    save();
    EXPECT_EQ(file_bytes("DISKLORE.BAK"), second);
    EXPECT_EQ(file_bytes(NAME).substr(0, 20),
              second.substr(0, 14) + std::string("\3\0\1\0\0\0", 6));
    EXPECT_EQ(screen_text(),
              "Enter/edit output database file name, TAB popup, or ESC:\n"
              "DISKLORE.DIR\n\nSaving to file DISKLORE.DIR...\nErasing old .BAK file\n"
              "Old file renamed DISKLORE.BAK\n\nReady");
    EXPECT_EQ(files_here(), (std::vector<std::string>{"DISKLORE.BAK", NAME}));
}

TEST_F(WriteDatabase, BackupExtensionIsRefusedOnlyWithBackupsOn) {
    add_disk("D", 0, 0, 0, 0, 0, 'N');
    for (const char* name : {"X.BAK", "x.bak"}) {
        SCOPED_TRACE(name);
        config::program.database_name = name;
        save(" ");
        EXPECT_EQ(screen_text().substr(screen_text().rfind('\n') + 1),
                  "You don't really want to use .BAK as the file extension do you? - hit any key");
        EXPECT_TRUE(files_here().empty());
    }

    config::settings.create_bak_files = 0;
    config::program.database_name = "X.BAK";
    save();
    const std::string first = file_bytes("X.BAK");
    EXPECT_FALSE(first.empty());
    add_disk("E", 0, 0, 0, 0, 0, 'N');
    save("N ");
    EXPECT_EQ(file_bytes("X.BAK"), first);
    EXPECT_NE(screen_text().find("X.BAK already exists, OK to overwrite it (Y/N)? N\n"
                                 "Database not saved - hit any key"),
              std::string::npos)
        << screen_text();
    catalog.modified = true;
    save("Y");
    EXPECT_NE(file_bytes("X.BAK"), first);
    EXPECT_FALSE(catalog.modified);
    EXPECT_EQ(files_here(), std::vector<std::string>{"X.BAK"});
}

TEST_F(WriteDatabase, RefusalsBeforeWriting) {
    // No disks: nothing is asked.
    clear();
    write_database();
    EXPECT_EQ(screen_text(), "No disks in database");

    add_disk("D", 0, 0, 0, 0, 0, 'N');
    catalog.modified = true;
    config::program.database_name = "MY DB.DIR  ";
    save(" ");
    EXPECT_EQ(config::program.database_name, "MY DB.DIR");
    EXPECT_NE(screen_text().find("You don't really want a blank in the middle\n"
                                 "of the file name do you? - hit any key"),
              std::string::npos)
        << screen_text();

    config::program.database_name = "NODIR/X.DIR";
    save(" ");
    EXPECT_NE(screen_text().find("Unable to open file NODIR/X.DIR for output - hit any key"),
              std::string::npos)
        << screen_text();

    clear();
    c.term.keys("<Esc>");
    write_database();
    EXPECT_TRUE(files_here().empty());
    EXPECT_TRUE(catalog.modified);

    // Trailing blanks are dropped from the name.
    config::program.database_name = "DB.DIR   ";
    save();
    EXPECT_EQ(files_here(), std::vector<std::string>{"DB.DIR"});
}

// The name typed in capitals replaces the existing file of any case, and its .BAK file is
// found the same way.
TEST_F(WriteDatabase, ExistingFilesAreFoundWhateverTheirCase) {
    add_disk("D", 0, 0, 0, 0, 0, 'N');
    write_file("disklore.dir", "old");
    write_file("disklore.bak", "older");
    save();
    EXPECT_EQ(files_here(), (std::vector<std::string>{"disklore.bak", "disklore.dir"}));
    EXPECT_EQ(file_bytes("disklore.bak"), "old");
    EXPECT_EQ(file_bytes("disklore.dir").substr(0, 9), "DISKLORE\n");
}

// Mend: a save that fails part-way leaves the database and its .BAK file byte for byte as they
// were, with backups on and off; nothing of the new file stays behind. The file-size limit
// makes the writes fail: past the output buffer while writing, or only when the last buffer
// is flushed; both are a failed write ("Error writing file").
TEST_F(WriteDatabase, FailedSaveLeavesThePreviousFiles) {
    allocate(400, 50, 20);
    add_disk("FIRST", 0, 0, 0, 0, 0, 'N');
    save();
    add_disk("SECOND", 0, 0, 0, 0, 0, 'N');
    save();
    const std::string database = file_bytes(NAME);
    const std::string backup = file_bytes("DISKLORE.BAK");
    const std::vector<std::string> names = files_here();

    struct Case {
        int files;  // records of 27 bytes: 300 of them pass the 4096-byte buffer
        bool backups;
        const char* message;
    };
    const Case cases[] = {
        {300, true, "Error writing file"},
        {300, false, "Error writing file"},
        {10, true, "Error writing file"},
        {10, false, "Error writing file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message + std::string(k.backups ? " with backups" : " without"));
        catalog.nf = 0;
        for (int i = 0; i < k.files; ++i) add_file("F", "TXT", 0, 0, 0, 1, 0);
        config::settings.create_bak_files = k.backups;
        catalog.modified = true;

        rlimit saved_limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_limit;
        small.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        save(k.backups ? " " : "Y ");
        setrlimit(RLIMIT_FSIZE, &saved_limit);
        std::signal(SIGXFSZ, saved_handler);

        EXPECT_EQ(file_bytes(NAME), database);
        EXPECT_EQ(file_bytes("DISKLORE.BAK"), backup);
        EXPECT_EQ(files_here(), names);
        EXPECT_TRUE(catalog.modified);
        const std::string screen = screen_text();
        EXPECT_EQ(screen.substr(screen.rfind('\n') + 1), k.message + std::string(" - hit any key"))
            << screen;
        EXPECT_EQ(occurrences(screen, "Ready"), 0);
    }
}

// The main menu reaches both commands through the dispatcher.
TEST_F(WriteDatabase, MenuCommands) {
    fill_every_kind();
    config::settings.longest_comment = 300;
    const std::vector<std::string> before = every_byte();
    clear();
    c.term.keys("<Enter>");
    EXPECT_EQ(cataloguer::do_command(console::CMD_WRITE_DATABASE, 0), 0);
    EXPECT_EQ(file_bytes(NAME), every_kind_bytes());

    reset();
    allocate(100, 50, 20);
    config::program.database_name = NAME;
    clear();
    c.term.keys("<Enter>");
    EXPECT_EQ(cataloguer::do_command(console::CMD_READ_DATABASE, 0), 0);
    EXPECT_EQ(every_byte(), before);
    EXPECT_FALSE(c.term.input_left());
}

// ---- The extended catalogue ---------------------------------------------------------------

// An extended file of `files` files over three disks, built from the layout: every record
// kind, comments and categories, members whose archive numbers pass 16 bits, subdirectories
// on every disk.
DatabaseBytes extended_file(uint32_t files) {
    DatabaseBytes b = database_bytes(true);
    const uint32_t per_disk = files / 3;
    b.header(3, 7, files);
    for (uint32_t d = 0; d < 3; ++d)
        b.disk("DISK" + std::to_string(d), 1'000'000 + d, d,
               d < 2 ? per_disk : files - 2 * per_disk, 2, static_cast<uint16_t>(0x1A00 + d),
               d == 0 ? 'Y' : 'N');
    b.subdir(0, "Root");
    for (uint32_t j = 1; j < 7; ++j) b.subdir((j - 1) / 2, "\\DIR" + std::to_string(j));
    for (uint32_t i = 0; i < files; ++i) {
        const uint32_t disk = std::min<uint32_t>(i / per_disk, 2);
        const std::string name = "F" + std::to_string(i);
        if (i % 10 == 9)  // a member of the archive just before it
            b.file(name, "MEM", 1, 2, i, EXTENDED_MEMBER_FLAG | disk, i - 1);
        else if (i % 7 == 0)
            b.file(name, "TXT", 3, 4, i, disk, 1 + 2 * disk, "comment " + std::to_string(i));
        else
            b.file(name, "ZIP", 5, 6, i, disk, 0, std::nullopt,
                   i % 3 ? std::nullopt : std::optional<std::string_view>("category"));
    }
    return b;
}

class ExtendedCatalogue : public WriteDatabase {
  protected:
    void load_with_limits(const std::string& name, uint32_t files) {
        reset();
        allocate(files, 100, 10);
        config::program.database_name = name;
        config::program.no_prompt = true;
        clear();
        read_database(0);
    }
};

// Loaded and saved again, an extended file comes out byte for byte; nothing is asked, since
// the file was extended already.
TEST_F(ExtendedCatalogue, FilesLoadAndSaveByteForByte) {
    for (uint32_t files : {20'000u, 250'000u}) {
        SCOPED_TRACE(files);
        const DatabaseBytes b = extended_file(files);
        write_file("IN.DIR", b.bytes);
        load_with_limits("IN.DIR", files);
        ASSERT_EQ(catalog.nf, files);
        EXPECT_EQ(catalog.files[files - 1].parent, files - 2);  // a member, past 16 bits
        config::program.database_name = NAME;
        save();
        const std::string saved = file_bytes(NAME);
        EXPECT_EQ(saved.size(), b.bytes.size());
        EXPECT_TRUE(saved == b.bytes)
            << "first difference at byte "
            << std::mismatch(saved.begin(), saved.end(), b.bytes.begin(), b.bytes.end()).first -
                   saved.begin();
    }
}

// Within the standard limits a catalogue is saved standard, as it always was; one record more
// needs the extended variant, after the question, which is asked once a run.
TEST_F(ExtendedCatalogue, SixteenThousandThreeHundredEightyFourFilesAskFirst) {
    for (uint32_t files : {16'383u, 16'384u}) {
        DatabaseBytes standard;
        standard.header(1, 1, files).disk("D", 0, 0, files, 0, 0, 'N').subdir(0, "Root");
        DatabaseBytes extended = database_bytes(true);
        extended.header(1, 1, files).disk("D", 0, 0, files, 0, 0, 'N').subdir(0, "Root");
        for (uint32_t i = 0; i < files; ++i) {
            standard.file("F" + std::to_string(i), "A", 0, 0, i, 0, 0);
            extended.file("F" + std::to_string(i), "A", 0, 0, i, 0, 0);
        }
        SCOPED_TRACE(files);
        write_file("IN.DIR", standard.bytes);
        load_with_limits("IN.DIR", 20'000);
        ASSERT_EQ(catalog.nf, files);
        config::program.database_name = NAME;
        if (files == 16'383u) {
            save();
            EXPECT_TRUE(file_bytes(NAME) == standard.bytes);
            EXPECT_EQ(screen_text().find("Disklore/Extended"), std::string::npos);
            continue;
        }
        write_file(NAME, "old");
        save("N ");
        EXPECT_NE(screen_text().find("Output database size will require Disklore/Extended, is "
                                     "this acceptable: N"),
                  std::string::npos)
            << screen_text();
        EXPECT_NE(screen_text().find("Database not saved"), std::string::npos);
        EXPECT_EQ(file_bytes(NAME), "old");
        save("Y");
        EXPECT_TRUE(file_bytes(NAME) == extended.bytes);
        EXPECT_TRUE(!catalog.modified);
        save();  // agreed once: not asked again
        EXPECT_EQ(screen_text().find("Disklore/Extended"), std::string::npos);
        EXPECT_TRUE(file_bytes(NAME) == extended.bytes);
    }
}

}  // namespace
}  // namespace cataloguer
