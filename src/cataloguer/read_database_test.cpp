#include "cataloguer/read_database.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "cataloguer/commands.h"
#include "cataloguer/database_test_support.h"
#include "cataloguer/init_settings.h"
#include "config/program.h"
#include "config/settings.h"
#include "console/screen.h"
#include "setup/config_file.h"
#include "testing/read_faults.h"
#include "testing/scoped_env.h"

namespace cataloguer {
namespace {

using catalog::catalog;
using catalog::FileRecord;
using catalog::SubdirRecord;
using namespace test_support;

constexpr const char* NAME = "DISKLORE.DIR";

// Two disks, three subdirectories besides the root, and files of every kind: ".ID" entries
// of a disk and of a subdirectory, ordinary files, an archive and its member; comments and
// categories present and absent.
DatabaseBytes sample_file(bool extended = false) {
    DatabaseBytes b = database_bytes(extended);
    const uint32_t member = extended ? EXTENDED_MEMBER_FLAG : STANDARD_MEMBER_FLAG;
    b.header(2, 4, 7)
        .disk("GAMES", 1457664, 1024, 3, 1, 0x1A2B, 'Y')
        .disk("WORK", 737280, 2048, 3, 2, 0x1A2C, 'N')
        .subdir(0, "Root")
        .subdir(0, "\\DOS")
        .subdir(1, "\\DOCS")
        .subdir(1, "\\DOCS\\OLD")
        .file("", "ID", 0x1A00, 0x6000, 0, 0, 0, "Games disk", "fun")
        .file("COMMAND", "COM", 0x1A01, 0x6001, 54619, 0, 0, std::nullopt, "system")
        .file("GAMES", "ZIP", 0x1A02, 0x6002, 300000, 0, 1, "archive")
        .file("DOOM", "EXE", 0x1A03, 0x6003, 700000, member | 0, 2)
        .file("README", "TXT", 0x1A04, 0x6004, 1234, 1, 2, "read me", "docs")
        .file("", "ID", 0, 0, 0, 1, 3, "old docs")
        .file("LETTER", "DOC", 0x1A06, 0x6006, 0xFFFFFFFF, 1, 3);
    return b;
}

// A valid file of the given counts: disks D0, D1, ...; the subdirectories and files all on
// disk 0, the files in its root.
std::string file_of(uint16_t disks, uint16_t subdirs, uint16_t files, bool extended = false) {
    DatabaseBytes b = database_bytes(extended);
    b.header(disks, subdirs, files);
    for (uint16_t d = 0; d < disks; ++d) b.disk("D" + std::to_string(d), 1, 0, 0, 0, 0, 'N');
    b.subdir(0, "Root");
    for (uint16_t j = 1; j < subdirs; ++j) b.subdir(0, "\\S" + std::to_string(j));
    for (uint16_t i = 0; i < files; ++i) b.file("F" + std::to_string(i), "TXT", 0, 0, i, 0, 0);
    return b.bytes;
}

struct Snapshot {
    uint32_t nv, ns, nf;
    std::vector<std::string> disks;
    std::vector<std::string> subdirs;
    std::vector<std::string> files;
    bool operator==(const Snapshot&) const = default;
};

std::string describe(const FileRecord& f) {
    return std::string(f.name) + "." + f.ext + " " + std::to_string(f.date) + " " +
           std::to_string(f.time) + " " + std::to_string(f.size) + " " + std::to_string(f.disk) +
           (f.member ? "m" : "") + " " + std::to_string(f.parent) + " [" + f.comment.value_or("-") +
           "] [" + f.category.value_or("-") + "]";
}

// Everything in use in the catalog, and a check that nothing lingers in the slots beyond.
Snapshot snapshot() {
    Snapshot s{catalog.nv, catalog.ns, catalog.nf, {}, {}, {}};
    for (catalog::DiskNumber d = 0; d < catalog.nv; ++d) {
        const auto& k = catalog.disks[d];
        s.disks.push_back(std::string(catalog::volume_of(k)) + " " + std::to_string(k.total_bytes) +
                          " " + std::to_string(k.free_bytes) + " " + std::to_string(k.file_count) +
                          " " + std::to_string(k.subdir_count) + " " +
                          std::to_string(k.date_indexed) + " " + k.bootable);
    }
    for (catalog::SubdirNumber j = 0; j < catalog.ns; ++j)
        s.subdirs.push_back(std::to_string(catalog.subdirs[j].disk) + " " +
                            catalog.subdirs[j].path.value_or("-"));
    for (catalog::FileNumber i = 0; i < catalog.nf; ++i)
        s.files.push_back(describe(catalog.files[i]));
    for (std::size_t i = catalog.nf; i < catalog.files.size(); ++i) {
        EXPECT_FALSE(catalog.files[i].comment || catalog.files[i].category) << "slot " << i;
        EXPECT_EQ(catalog.files[i].name[0], '\0') << "slot " << i;
    }
    for (std::size_t j = catalog.ns; j < catalog.subdirs.size(); ++j)
        EXPECT_FALSE(catalog.subdirs[j].path) << "slot " << j;
    for (std::size_t d = catalog.nv; d < catalog.disks.size(); ++d)
        EXPECT_EQ(catalog.disks[d].volume[0], '\0') << "slot " << d;
    return s;
}

const Snapshot EMPTY{0, 1, 0, {}, {"0 Root"}, {}};

class ReadDatabase : public DatabaseFileTest {
  protected:
    // Loads `bytes` as DISKLORE.DIR without the name prompt, answering with `keys`.
    void load(const std::string& bytes, const char* keys = "") {
        write_file(NAME, bytes);
        config::program.no_prompt = true;
        clear();
        c.term.keys(keys);
        read_database(0);
        EXPECT_FALSE(c.term.input_left()) << "keys left over";
        EXPECT_FALSE(catalog.merging);
        EXPECT_FALSE(config::program.no_prompt);
    }

    // A catalog in memory as indexing leaves it: `disks` disks, their subdirectories and
    // files spread over them evenly, in disk order.
    static void fill_catalog(int disks, int subdirs, int files) {
        catalog.nv = static_cast<uint16_t>(disks);
        for (int d = 0; d < disks; ++d) {
            catalog::set_volume(catalog.disks[d], "OLD" + std::to_string(d));
            catalog.disks[d].bootable = 'N';
        }
        for (int j = 1; j < subdirs; ++j)
            catalog.subdirs[j] =
                SubdirRecord{static_cast<uint16_t>((j - 1) * disks / (subdirs - 1)),
                             "\\OLD" + std::to_string(j)};
        catalog.ns = static_cast<uint16_t>(subdirs);
        for (int i = 0; i < files; ++i) {
            FileRecord& f = catalog.files[i];
            set_field(f.name, "OLD" + std::to_string(i));
            set_field(f.ext, "TXT");
            f.disk = static_cast<uint16_t>(i * disks / files);
            f.comment = "old comment " + std::to_string(i);
        }
        catalog.nf = static_cast<uint16_t>(files);
    }
};

// The checks and repairs of a load, the same in both variants: the standard one (16-bit
// numbers) and the extended one (32-bit numbers, "ZUDAVAZE").
class ReadEitherVariant : public ReadDatabase, public ::testing::WithParamInterface<bool> {
  protected:
    static bool extended() { return GetParam(); }
    static DatabaseBytes bytes() { return database_bytes(extended()); }
    static uint32_t member_flag() {
        return extended() ? EXTENDED_MEMBER_FLAG : STANDARD_MEMBER_FLAG;
    }
};

INSTANTIATE_TEST_SUITE_P(Variants, ReadEitherVariant, ::testing::Bool(), [](const auto& variant) {
    return variant.param ? "Extended" : "Standard";
});

TEST_P(ReadEitherVariant, PlainLoadFillsEveryField) {
    catalog.modified = true;  // an empty catalog asks nothing
    load(sample_file(extended()).bytes);

    ASSERT_EQ(catalog.nv, 2);
    ASSERT_EQ(catalog.ns, 4);
    ASSERT_EQ(catalog.nf, 7);
    const catalog::DiskRecord& games = catalog.disks[0];
    EXPECT_EQ(std::string(games.volume), "GAMES      ");
    EXPECT_EQ(games.total_bytes, 1457664u);
    EXPECT_EQ(games.free_bytes, 1024u);
    EXPECT_EQ(games.file_count, 3);
    EXPECT_EQ(games.subdir_count, 1);
    EXPECT_EQ(games.date_indexed, 0x1A2B);
    EXPECT_EQ(games.bootable, 'Y');
    EXPECT_EQ(std::string(catalog.disks[1].volume), "WORK       ");
    EXPECT_EQ(catalog.disks[1].bootable, 'N');

    EXPECT_EQ(snapshot().subdirs,
              (std::vector<std::string>{"0 Root", "0 \\DOS", "1 \\DOCS", "1 \\DOCS\\OLD"}));
    EXPECT_EQ(snapshot().files, (std::vector<std::string>{
                                    ".ID 6656 24576 0 0 0 [Games disk] [fun]",
                                    "COMMAND.COM 6657 24577 54619 0 0 [-] [system]",
                                    "GAMES.ZIP 6658 24578 300000 0 1 [archive] [-]",
                                    "DOOM.EXE 6659 24579 700000 0m 2 [-] [-]",
                                    "README.TXT 6660 24580 1234 1 2 [read me] [docs]",
                                    ".ID 0 0 0 1 3 [old docs] [-]",
                                    "LETTER.DOC 6662 24582 4294967295 1 3 [-] [-]",
                                }));
    EXPECT_FALSE(catalog.modified);
    // An empty line where a catalog being freed would have said so.
    EXPECT_EQ(screen_text(), "\n\nLoading from DISKLORE.DIR...\n\nDatabase load completed");
}

TEST_F(ReadDatabase, NamePromptUnlessNoPromptIsSet) {
    write_file("OTHER.DIR", sample_file().bytes);
    config::program.database_name = "OTHER.DIR";
    c.term.keys("<Enter>");
    read_database(0);
    EXPECT_EQ(catalog.nv, 2);
    EXPECT_EQ(testing_support::screen_row(0),
              "Enter/edit input database file name, TAB popup, or ESC:");
    EXPECT_EQ(testing_support::screen_row(1), "OTHER.DIR");

    // Esc leaves everything as it was.
    clear();
    catalog.merging = true;
    c.term.keys("<Esc>");
    read_database(0);
    EXPECT_FALSE(catalog.merging);
    EXPECT_EQ(catalog.nv, 2);
    EXPECT_FALSE(c.term.input_left());
}

// The prompts upper-case what is typed; the file is found whatever the case of its name.
TEST_F(ReadDatabase, TypedNameOpensAFileOfAnyCase) {
    write_file("mixed.dir", sample_file().bytes);
    config::program.database_name.clear();
    c.term.keys("mixed.dir<Enter>");
    read_database(0);
    EXPECT_EQ(config::program.database_name, "MIXED.DIR");
    EXPECT_EQ(catalog.nv, 2);
}

TEST_F(ReadDatabase, MissingFileKeepsTheCatalogAndTheNewName) {
    fill_catalog(2, 5, 40);
    const Snapshot before = snapshot();
    catalog.modified = true;
    c.term.keys(
        "Y"
        "<End><BS><BS><BS>XYZ<Enter>"
        " ");
    read_database(0);
    EXPECT_EQ(config::program.database_name, "DISKLORE.XYZ");
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(catalog.modified);
    EXPECT_FALSE(catalog.merging);
    EXPECT_NE(screen_text().find("File DISKLORE.XYZ not found, any in-memory\n"
                                 "data preserved, default name updated - hit any key"),
              std::string::npos)
        << screen_text();
    EXPECT_FALSE(c.term.input_left());
}

TEST_F(ReadDatabase, MergeQuestionAndUnsavedDataWarning) {
    write_file(NAME, sample_file().bytes);
    struct Case {
        bool modified;
        const char* keys;
        bool replaced;
    };
    const Case cases[] = {
        {true, "NN", false},  // no merge, and the unsaved data is kept
        {true, "NY", true},   // no merge, the unsaved data given up
        {false, "N", true},   // nothing unsaved: no warning
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        reset();
        allocate(100, 50, 20);
        fill_catalog(2, 5, 40);
        catalog.modified = k.modified;
        const Snapshot before = snapshot();
        config::program.no_prompt = true;
        clear();
        c.term.keys(k.keys);
        read_database(0);
        EXPECT_FALSE(c.term.input_left());
        EXPECT_FALSE(catalog.merging);
        const std::string screen = screen_text();
        EXPECT_EQ(screen.rfind("\nMerge with in-memory database? N", 0), 0u) << screen;
        EXPECT_EQ(occurrences(screen,
                              "Database has not been saved, reading will destroy the "
                              "in-memory data.\nDo you want to do this? "),
                  k.modified ? 1 : 0)
            << screen;
        if (k.replaced) {
            EXPECT_EQ(catalog.nv, 2);
            EXPECT_EQ(catalog.nf, 7);
            EXPECT_FALSE(catalog.modified);
        } else {
            EXPECT_EQ(snapshot(), before);
            EXPECT_TRUE(catalog.modified);
            EXPECT_TRUE(config::program.no_prompt);  // not used, so not cleared
        }
    }
}

// Disk 0 of the file becomes disk 2, its subdirectory 3 becomes 7 (5 + 3 - 1), a file in its
// root keeps parent 0, and a member of its file 10 gets parent 50.
TEST_P(ReadEitherVariant, MergeRenumbersAfterTheCatalog) {
    fill_catalog(2, 5, 40);
    const Snapshot before = snapshot();
    DatabaseBytes b = bytes();
    b.header(2, 4, 13)
        .disk("NEW", 1000, 10, 12, 3, 0x1234, 'N')
        .disk("NEWER", 2000, 20, 1, 0, 0x1235, 'Y')
        .subdir(0, "Root")
        .subdir(0, "\\X1")
        .subdir(0, "\\X2")
        .subdir(0, "\\X3");
    b.file("ROOTFILE", "TXT", 1, 2, 3, 0, 0, "in the root");
    for (int i = 1; i < 10; ++i) b.file("F" + std::to_string(i), "TXT", 0, 0, 0, 0, 1);
    b.file("ARC", "ZIP", 0, 0, 500, 0, 3, std::nullopt, "archives");
    b.file("MEMBER", "TXT", 0, 0, 50, member_flag() | 0, 10, "member");
    b.file("OTHER", "TXT", 0, 0, 0, 1, 0);

    load(b.bytes, "Y");
    ASSERT_EQ(catalog.nv, 4);
    ASSERT_EQ(catalog.ns, 8);
    ASSERT_EQ(catalog.nf, 53);
    EXPECT_EQ(std::string(catalog.disks[2].volume), "NEW        ");
    EXPECT_EQ(catalog.disks[2].total_bytes, 1000u);
    EXPECT_EQ(std::string(catalog.disks[3].volume), "NEWER      ");
    EXPECT_EQ(catalog.subdirs[0].path, "Root");  // the catalog's own root entry stays
    EXPECT_EQ(catalog.subdirs[5].path, "\\X1");
    EXPECT_EQ(catalog.subdirs[7].path, "\\X3");
    EXPECT_EQ(catalog.subdirs[7].disk, 2);
    EXPECT_EQ(describe(catalog.files[40]), "ROOTFILE.TXT 1 2 3 2 0 [in the root] [-]");
    EXPECT_EQ(catalog.files[41].parent, 5);
    EXPECT_EQ(describe(catalog.files[50]), "ARC.ZIP 0 0 500 2 7 [-] [archives]");
    EXPECT_EQ(describe(catalog.files[51]), "MEMBER.TXT 0 0 50 2m 50 [member] [-]");
    EXPECT_EQ(describe(catalog.files[52]), "OTHER.TXT 0 0 0 3 0 [-] [-]");
    // What was there before is untouched.
    Snapshot after = snapshot();
    after.disks.resize(2);
    after.subdirs.resize(5);
    after.files.resize(40);
    after.nv = 2, after.ns = 5, after.nf = 40;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(catalog.modified);
    EXPECT_EQ(screen_text(),
              "\nMerge with in-memory database? Y\n\nLoading from DISKLORE.DIR...\n\n"
              "Database load completed\nChecking for duplicate volume names\n"
              "No duplicated volume names found");
}

// Release-1 files have no category markers; everything else reads the same.
TEST_P(ReadEitherVariant, ReleaseOneFileHasNoCategories) {
    DatabaseBytes b = bytes();
    b.header(1, 2, 3, "1.2")
        .disk("OLDDISK", 360 * 1024, 0, 3, 1, 0x0F21, 'N')
        .subdir(0, "Root")
        .subdir(0, "\\UTIL")
        .file("A", "COM", 1, 1, 10, 0, 0, "first", std::nullopt, true)
        .file("B", "EXE", 2, 2, 20, 0, 1, std::nullopt, std::nullopt, true)
        .file("C", "BAT", 3, 3, 30, 0, 1, "third", std::nullopt, true);
    load(b.bytes);
    ASSERT_EQ(catalog.nf, 3);
    EXPECT_EQ(snapshot().files,
              (std::vector<std::string>{"A.COM 1 1 10 0 0 [first] [-]", "B.EXE 2 2 20 0 1 [-] [-]",
                                        "C.BAT 3 3 30 0 1 [third] [-]"}));
}

TEST_P(ReadEitherVariant, LimitsMayBeReachedButNotPassed) {
    struct Case {
        uint16_t disks, subdirs, files;
        bool merge;
        const char* refusal;  // nullptr: loads
    };
    // The arrays hold 10 files, 5 subdirectories and 3 disks. The catalog merged into has 1
    // disk, 2 subdirectories and 4 files; the file's root entry is not counted.
    const Case cases[] = {
        {3, 5, 10, false, nullptr},
        {4, 5, 10, false, "Database too large, requires 10 files, 5 subdirectories, 4 disks"},
        {3, 6, 10, false, "Database too large, requires 10 files, 6 subdirectories, 3 disks"},
        {3, 5, 11, false, "Database too large, requires 11 files, 5 subdirectories, 3 disks"},
        {2, 4, 6, true, nullptr},
        {3, 4, 6, true, "Database too large, requires 10 files, 5 subdirectories, 4 disks"},
        {2, 5, 6, true, "Database too large, requires 10 files, 6 subdirectories, 3 disks"},
        {2, 4, 7, true, "Database too large, requires 11 files, 5 subdirectories, 3 disks"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.disks) + "/" + std::to_string(k.subdirs) + "/" +
                     std::to_string(k.files) + (k.merge ? " merged" : ""));
        reset();
        allocate(10, 5, 3);
        if (k.merge) fill_catalog(1, 2, 4);
        const Snapshot before = snapshot();
        std::string keys = k.merge ? "Y" : "";
        if (k.refusal) keys += " ";
        load(file_of(k.disks, k.subdirs, k.files, extended()), keys.c_str());
        if (!k.refusal) {
            EXPECT_EQ(catalog.nv, 3);
            EXPECT_EQ(catalog.ns, 5);
            EXPECT_EQ(catalog.nf, 10);
            continue;
        }
        EXPECT_EQ(snapshot(), k.merge ? before : EMPTY);
        EXPECT_NE(screen_text().find(std::string(k.refusal) +
                                     "\nConfiguration info must be changed to read this "
                                     "database. - hit any key"),
                  std::string::npos)
            << screen_text();
    }
}

TEST_F(ReadDatabase, HeaderChecks) {
    struct Case {
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {DatabaseBytes().header(0, 1, 0, "5.33", "DISKLORX").subdir(0, "Root").bytes,
         "DISKLORE.DIR is not a DISKLORE database! - hit any key"},
        {"", "Error reading database, nv, ns, nf = -1, -1, -1. - hit any key"},
        {"DISKLORE\n5.33\n\1", "Error reading database, nv, ns, nf = -1, -1, -1. - hit any key"},
        // A file holds at least its root entry.
        {DatabaseBytes().header(0, 0, 0).bytes,
         "Error reading database, nv, ns, nf = -1, -1, -1. - hit any key"},
    };
    for (bool merge : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.message + std::string(merge ? " merged" : ""));
            reset();
            allocate(100, 50, 20);
            if (merge) fill_catalog(2, 5, 40);
            const Snapshot before = snapshot();
            load(k.bytes, merge ? "Y " : " ");
            EXPECT_EQ(snapshot(), merge ? before : EMPTY);
            EXPECT_NE(screen_text().find(k.message), std::string::npos) << screen_text();
        }
    }
}

// A comment longer than "Longest allowed Comment" is cut and its trailing blanks removed;
// the warning comes once however many were cut.
TEST_P(ReadEitherVariant, LongCommentsAreCutWithOneWarning) {
    config::settings.longest_comment = 64;
    const std::string long_text = std::string(61, 'a') + "   " + std::string(16, 'b');  // 80
    const std::string fits = std::string(64, 'c');
    DatabaseBytes b = bytes();
    b.header(1, 1, 3)
        .disk("D", 0, 0, 3, 0, 0, 'N')
        .subdir(0, "Root")
        .file("ONE", "TXT", 0, 0, 0, 0, 0, long_text)
        .file("TWO", "TXT", 0, 0, 0, 0, 0, fits)
        .file("THREE", "TXT", 0, 0, 0, 0, 0, std::string(80, 'd'));
    load(b.bytes, " ");
    EXPECT_EQ(catalog.files[0].comment, std::string(61, 'a'));
    EXPECT_EQ(catalog.files[1].comment, fits);
    EXPECT_EQ(catalog.files[2].comment, std::string(64, 'd'));
    EXPECT_EQ(occurrences(screen_text(), "Warning, long comment(s) were found and truncated"), 1);
}

// Any marker other than 'C' is no text, and the next field follows it directly; an empty text
// is none as well.
TEST_P(ReadEitherVariant, UnknownMarkerAndEmptyTextsAreNoText) {
    DatabaseBytes b = bytes();
    b.header(1, 1, 3).disk("D", 0, 0, 3, 0, 0, 'N').subdir(0, "Root");
    b.file("ODD", "TXT", 0, 0, 0, 0, 0).bytes.resize(b.bytes.size() - 2);
    b.raw("X").raw("C").line("category after an odd marker");
    b.file("EMPTY", "TXT", 0, 0, 0, 0, 0, "", "");
    b.file("LAST", "TXT", 0, 0, 0, 0, 0, "c", "k");
    load(b.bytes);
    EXPECT_EQ(snapshot().files, (std::vector<std::string>{
                                    "ODD.TXT 0 0 0 0 0 [-] [category after an odd marker]",
                                    "EMPTY.TXT 0 0 0 0 0 [-] [-]", "LAST.TXT 0 0 0 0 0 [c] [k]"}));
}

// The byte 0xFF in place of a marker is what the DOS reader took for the end of the file.
TEST_P(ReadEitherVariant, DamageMarkIsAReadFailure) {
    const std::size_t fixed = extended() ? 29 : 25;  // the comment marker follows the fixed part
    for (std::size_t marker : {fixed, fixed + 1}) {
        SCOPED_TRACE(marker);
        DatabaseBytes b = bytes();
        b.header(1, 1, 2).disk("D", 0, 0, 2, 0, 0, 'N').subdir(0, "Root");
        b.file("A", "TXT", 0, 0, 0, 0, 0).file("B", "TXT", 0, 0, 0, 0, 0);
        b.bytes[b.file_starts[1] + marker] = '\xFF';
        reset();
        allocate(100, 50, 20);
        load(b.bytes, " ");
        EXPECT_EQ(snapshot(), EMPTY);
        EXPECT_NE(screen_text().find("Error reading database, nv, ns, nf = 0, 0, 1."),
                  std::string::npos)
            << screen_text();
    }
}

// A name or extension field without its terminator is cut to its length in memory.
TEST_F(ReadDatabase, UnterminatedNamesAreCut) {
    load(DatabaseBytes()
             .header(1, 1, 1)
             .disk("D", 0, 0, 1, 0, 0, 'N')
             .subdir(0, "Root")
             .file("NINECHARS", "FOUR", 0, 0, 0, 0, 0)
             .bytes);
    EXPECT_EQ(std::string(catalog.files[0].name), "NINECHAR");
    EXPECT_EQ(std::string(catalog.files[0].ext), "FOU");
}

// Cut at every length short of the whole, a file fails with the numbers of the records reached
// and leaves the catalog as it was: empty but for the root entry after a plain start, the
// catalog merged into otherwise.
TEST_P(ReadEitherVariant, EveryTruncationRestoresTheCatalog) {
    const DatabaseBytes b = sample_file(extended());
    auto expected_numbers = [&](std::size_t length) {
        int disk = -1, subdir = -1, file = -1;
        if (length >= b.header_end) {
            for (std::size_t d = 0; d < b.disk_starts.size(); ++d)
                if (b.disk_starts[d] <= length) disk = static_cast<int>(d);
            for (std::size_t j = 0; j < b.subdir_ends.size(); ++j)
                if (b.subdir_ends[j] <= length) subdir = static_cast<int>(j);
            for (std::size_t i = 0; i < b.file_starts.size(); ++i)
                if (b.file_starts[i] <= length) file = static_cast<int>(i);
        }
        return "Error reading database, nv, ns, nf = " + std::to_string(disk) + ", " +
               std::to_string(subdir) + ", " + std::to_string(file) + ". - hit any key";
    };
    for (bool merge : {false, true}) {
        for (std::size_t length = 0; length < b.bytes.size(); ++length) {
            SCOPED_TRACE(std::to_string(length) + (merge ? " merged" : ""));
            reset();
            allocate(100, 50, 20);
            if (merge) fill_catalog(2, 5, 40);
            const Snapshot before = snapshot();
            load(b.bytes.substr(0, length), merge ? "Y " : " ");
            EXPECT_EQ(snapshot(), merge ? before : EMPTY);
            std::string numbers = expected_numbers(length);
            if (merge) {
                // The merged subdirectories are numbered from 5, the file's root entry dropped;
                // the disks from 2 and the files from 40.
                auto shift = [](int n, int by) { return n < 0 ? n : n + by; };
                int disk = -1, subdir = -1, file = -1;
                std::sscanf(numbers.c_str(), "Error reading database, nv, ns, nf = %d, %d, %d",
                            &disk, &subdir, &file);
                numbers = "Error reading database, nv, ns, nf = " + std::to_string(shift(disk, 2)) +
                          ", " + std::to_string(subdir <= 0 ? -1 : subdir + 4) + ", " +
                          std::to_string(shift(file, 40)) + ". - hit any key";
            }
            EXPECT_NE(screen_text().find(numbers), std::string::npos)
                << screen_text() << "\nwanted: " << numbers;
        }
    }
}

// The Nth read of the file fails, for every read of a good load in turn: an error or a short
// read is "Error reading database" with the catalog as it was, never part of the file; a read
// of zeros gives that, or a whole catalog of the header's counts.
TEST_F(ReadDatabase, EveryFailedReadLeavesTheCatalogAsItWas) {
    using testing_support::ReadFault;
    write_file(NAME, file_of(2, 3, 9000));  // several reads long
    const auto load_with = [&](ReadFault fault, int nth, int& reads) {
        reset();
        allocate(9100, 50, 20);
        config::program.no_prompt = true;
        clear();
        testing_support::ReadFaults faults;
        faults.only(NAME);
        faults.fail(nth, fault);
        c.term.on_wait = [&] {
            if (!c.term.input_left()) c.term.keys(" ");
        };
        read_database(0);
        c.term.on_wait = nullptr;
        reads = faults.count();
        return snapshot();
    };
    int good_reads = 0;
    const Snapshot good = load_with(ReadFault::ERROR, 0, good_reads);
    ASSERT_EQ(good.nf, 9000u);
    ASSERT_GT(good_reads, 3);
    int runs = 0, reported = 0;
    testing_support::for_each_read_fault(good_reads, [&](ReadFault fault, int nth) {
        int reads = 0;
        const Snapshot loaded = load_with(fault, nth, reads);
        ++runs;
        const std::string screen = screen_text();
        const bool shown =
            screen.find("Error reading database, nv, ns, nf = ") != std::string::npos ||
            screen.find("DISKLORE.DIR is not a DISKLORE database!") != std::string::npos;
        if (shown) ++reported;
        if (loaded == good) return;  // the read failed past the end of the file
        // Zeros are bytes like any others: read as records, or as damage.
        if (fault == ReadFault::ZEROS && loaded.nf == good.nf) return;
        EXPECT_TRUE(shown) << screen;
        EXPECT_EQ(loaded, EMPTY);
    });
    std::printf("database: %d reads in a good load; %d runs with one failed read: %d reported\n",
                good_reads, runs, reported);
}

// Members whose disk number is wrong move to the disk the records are at; a member whose
// archive is not an earlier ordinary file of that disk becomes an ordinary file of the disk's
// root, and the disk is named for reindexing.
TEST_P(ReadEitherVariant, ArchiveMembersAreRepaired) {
    DatabaseBytes b = bytes();
    b.header(2, 1, 7)
        .disk("FIRST", 0, 0, 0, 0, 0, 'N')
        .disk("SECOND", 0, 0, 0, 0, 0, 'N')
        .subdir(0, "Root")
        .file("ARC", "ZIP", 0, 0, 0, 0, 0)
        .file("M1", "TXT", 0, 0, 0, member_flag() | 1, 0)  // wrong disk, good archive
        .file("M2", "TXT", 0, 0, 0, member_flag() | 5, 0)  // wrong disk again: one message
        .file("M3", "TXT", 0, 0, 0, member_flag() | 0, 9)  // archive after itself
        .file("M4", "TXT", 0, 0, 0, member_flag() | 0, 1)  // archive is a member
        .file("B", "ZIP", 0, 0, 0, 1, 0)
        .file("M5", "TXT", 0, 0, 0, member_flag() | 1, 0);  // archive on another disk
    load(b.bytes, "  ");
    EXPECT_EQ(snapshot().files, (std::vector<std::string>{
                                    "ARC.ZIP 0 0 0 0 0 [-] [-]",
                                    "M1.TXT 0 0 0 0m 0 [-] [-]",
                                    "M2.TXT 0 0 0 0m 0 [-] [-]",
                                    "M3.TXT 0 0 0 0 0 [-] [-]",
                                    "M4.TXT 0 0 0 0 0 [-] [-]",
                                    "B.ZIP 0 0 0 1 0 [-] [-]",
                                    "M5.TXT 0 0 0 1 0 [-] [-]",
                                }));
    const std::string screen = screen_text();
    EXPECT_EQ(occurrences(screen,
                          "Invalid volume number found for archive file member(s).  "
                          "Attempting\nrepair, some disks may be flagged for reindexing"),
              1)
        << screen;
    // One "Please reindex" per disk, not per record.
    EXPECT_EQ(occurrences(screen, "Please reindex FIRST      Please reindex SECOND"), 1) << screen;
    EXPECT_EQ(testing_support::screen_row(24), "Hit any key to return to menu...");
    EXPECT_FALSE(catalog.modified);
}

// The first record whose subdirectory is on another disk is reported, once; such links are
// kept for recovery. A subdirectory number beyond the file's subdirectories, or a disk number
// beyond its disks, would point outside the arrays: the record goes to its disk's root and the
// disk is named for reindexing.
TEST_P(ReadEitherVariant, BrokenSubdirectoryLinks) {
    DatabaseBytes b = bytes();
    b.header(2, 3, 5)
        .disk("FIRST", 0, 0, 0, 0, 0, 'N')
        .disk("SECOND", 0, 0, 0, 0, 0, 'N')
        .subdir(0, "Root")
        .subdir(0, "\\A")
        .subdir(1, "\\B")
        .file("GOOD", "TXT", 0, 0, 0, 0, 1)
        .file("CROSS", "TXT", 0, 0, 0, 0, 2)    // subdirectory of the other disk: kept
        .file("CROSS2", "TXT", 0, 0, 0, 1, 1)   // again: no second report
        .file("BEYOND", "TXT", 0, 0, 0, 1, 3)   // no subdirectory 3
        .file("NODISK", "TXT", 0, 0, 0, 7, 0);  // no disk 7
    load(b.bytes, "  ");
    EXPECT_EQ(snapshot().files, (std::vector<std::string>{
                                    "GOOD.TXT 0 0 0 0 1 [-] [-]",
                                    "CROSS.TXT 0 0 0 0 2 [-] [-]",
                                    "CROSS2.TXT 0 0 0 1 1 [-] [-]",
                                    "BEYOND.TXT 0 0 0 1 0 [-] [-]",
                                    "NODISK.TXT 0 0 0 1 0 [-] [-]",
                                }));
    const std::string screen = screen_text();
    EXPECT_EQ(occurrences(screen,
                          "Inconsistent subdirectory info found starting at disk FIRST"
                          "\nContact KORVAN for help with data recovery"),
              1)
        << screen;
    EXPECT_EQ(occurrences(screen, "Inconsistent subdirectory"), 1);
    EXPECT_EQ(occurrences(screen, "Please reindex SECOND"), 1) << screen;
}

// A load keeping only some files shows what the whole load shows, and holds what the whole
// catalogue holds of them: the files kept and the archives of kept members, in order, each
// member pointing at its archive's new place. A kept member that does not follow its archive
// asks for the whole load instead.
TEST_P(ReadEitherVariant, KeepingSomeFilesHoldsWhatTheWholeLoadHoldsOfThem) {
    const uint32_t m = member_flag();
    DatabaseBytes repaired = bytes();
    repaired.header(2, 3, 14)
        .disk("FIRST", 0, 0, 0, 0, 0, 'N')
        .disk("SECOND", 0, 0, 0, 0, 0, 'N')
        .subdir(0, "Root")
        .subdir(0, "\\A")
        .subdir(1, "\\B")
        .file("ARC", "ZIP", 0, 0, 1, 0, 1, "archive")
        .file("IN1", "TXT", 0, 0, 2, m | 1, 0, "first member")  // wrong disk, good archive
        .file("IN2", "EXE", 0, 0, 3, m | 0, 0)
        .file("NEST", "TXT", 0, 0, 10, m | 0, 1)  // archive is a member: an ordinary file
        .file("BAD", "TXT", 0, 0, 4, m | 0, 9)  // archive after itself: an ordinary file
        .file("CROSS", "TXT", 0, 0, 5, 0, 2)    // subdirectory of the other disk
        .file("", "ID", 0, 0, 0, 1, 0, "disk two")
        .file("ZIP2", "ZIP", 0, 0, 6, 1, 3)     // no subdirectory 3
        .file("IN3", "DOC", 0, 0, 7, m | 1, 7, std::string(80, 'c'))  // comment cut
        .file("LONE", "EXE", 0, 0, 8, 1, 0)
        .file("NODISK", "TXT", 0, 0, 9, 7, 0)
        .file("ARC3", "ZIP", 0, 0, 11, 1, 0)
        .file("ARC4", "ZIP", 0, 0, 12, 1, 0)
        .file("IN5", "TXT", 0, 0, 13, m | 1, 12);
    const std::vector<std::string> files = {sample_file(extended()).bytes, repaired.bytes,
                                            file_of(2, 3, 50, extended())};
    const std::vector<std::pair<const char*, FileKeep>> keeps = {
        {"nothing", [](const FileRecord&) { return false; }},
        {"everything", [](const FileRecord&) { return true; }},
        {"names with E", [](const FileRecord& f) { return std::strchr(f.name, 'E') != nullptr; }},
        {"members", [](const FileRecord& f) { return f.member; }},
        {".ID entries", [](const FileRecord& f) { return f.name[0] == '\0'; }},
    };
    // One load from memory, a key given at every wait: its result and the screen.
    const auto load_from = [&](const std::string& file, const FileKeep* keep, int& result) {
        reset();
        allocate(100, 50, 20);
        clear();
        c.term.on_wait = [&] {
            if (!c.term.input_left()) c.term.keys(" ");
        };
        std::string data = file;
        std::FILE* stream = fmemopen(data.data(), data.size(), "rb");
        result = keep ? load_database_keeping(stream, NAME, *keep) : load_database(stream, NAME);
        c.term.on_wait = nullptr;
        return screen_text();
    };
    for (std::size_t n = 0; n < files.size(); ++n) {
        for (const auto& [what, keep] : keeps) {
            SCOPED_TRACE(std::to_string(n) + ": " + what);
            int whole_result = -1, kept_result = -1;
            const std::string whole_screen = load_from(files[n], nullptr, whole_result);
            const Snapshot whole = snapshot();
            // What the whole catalogue holds of the kept files, worked out from it.
            std::vector<bool> held(catalog.nf);
            for (catalog::FileNumber i = 0; i < catalog.nf; ++i) {
                if (!keep(catalog.files[i])) continue;
                held[i] = true;
                if (catalog.files[i].member) held[catalog.files[i].parent] = true;
            }
            std::vector<std::string> want;
            std::vector<catalog::FileNumber> place(catalog.nf);
            for (catalog::FileNumber i = 0; i < catalog.nf; ++i) {
                if (!held[i]) continue;
                place[i] = static_cast<catalog::FileNumber>(want.size());
                FileRecord f = catalog.files[i];
                if (f.member) f.parent = place[f.parent];
                want.push_back(describe(f));
            }

            const std::string kept_screen = load_from(files[n], &keep, kept_result);
            const Snapshot kept = snapshot();
            EXPECT_EQ(kept_result, whole_result);
            EXPECT_EQ(kept_screen, whole_screen);
            EXPECT_EQ(kept.disks, whole.disks);
            EXPECT_EQ(kept.subdirs, whole.subdirs);
            EXPECT_EQ(kept.files, want);
        }
    }

    // ARC's member after another ordinary file: its archive is not at hand.
    DatabaseBytes apart = bytes();
    apart.header(1, 1, 3)
        .disk("ONE", 0, 0, 0, 0, 0, 'N')
        .subdir(0, "Root")
        .file("ARC", "ZIP", 0, 0, 1, 0, 0)
        .file("OTHER", "TXT", 0, 0, 2, 0, 0)
        .file("LATE", "TXT", 0, 0, 3, m | 0, 0);
    int result = -1;
    const FileKeep members = [](const FileRecord& f) { return f.member; };
    load_from(apart.bytes, &members, result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(snapshot(), EMPTY);
    // Dropped, such a member needs nothing.
    const FileKeep others = [](const FileRecord& f) { return !f.member; };
    load_from(apart.bytes, &others, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(snapshot().files, (std::vector<std::string>{"ARC.ZIP 0 0 1 0 0 [-] [-]",
                                                          "OTHER.TXT 0 0 2 0 0 [-] [-]"}));
}

// A file with records but no disk for them is damaged beyond repair.
TEST_P(ReadEitherVariant, FilesWithoutAnyDiskAreDamage) {
    for (uint32_t disk : {uint32_t{0}, member_flag()}) {
        SCOPED_TRACE(disk);
        reset();
        allocate(100, 50, 20);
        load(bytes().header(0, 1, 1).subdir(0, "Root").file("F", "TXT", 0, 0, 0, disk, 0).bytes,
             " ");
        EXPECT_EQ(snapshot(), EMPTY);
        EXPECT_NE(screen_text().find("Error reading database, nv, ns, nf = -1, 0, 0."),
                  std::string::npos);
    }
}

// Numbers past 16 bits are the extended file's own: a parent of 0x10001 is not subdirectory 1,
// and a merge moves damaged numbers to the largest one rather than round onto records that
// exist (0xFFFFFFF0 + 40 would be 24, an earlier ordinary file of the disk).
TEST_F(ReadDatabase, ExtendedNumbersAreReadWholeAndNeverWrap) {
    DatabaseBytes b = database_bytes(true);
    b.header(1, 2, 5)
        .disk("WIDE", 0, 0, 5, 1, 0, 'N')
        .subdir(0, "Root")
        .subdir(0, "\\A")
        .file("ARC", "ZIP", 0, 0, 0, 0, 1)
        .file("M", "TXT", 0, 0, 0, EXTENDED_MEMBER_FLAG | 0, 0xFFFF'FFF0)
        .file("HIGH", "TXT", 0, 0, 0, 0, 0x1'0001)
        .file("FAR", "TXT", 0, 0, 0, 0x7FFF'FFFF, 1)
        .file("LAST", "TXT", 0, 0, 0, 0x1'0000, 0xFFFF'FFFF);
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merged" : "plain");
        reset();
        allocate(100, 50, 20);
        if (merge) fill_catalog(2, 5, 40);
        load(b.bytes, merge ? "Y  " : "  ");
        const uint32_t d = merge ? 2 : 0;  // the file's disk in the catalog
        std::vector<std::string> files = snapshot().files;
        ASSERT_EQ(files.size(), merge ? 45u : 5u) << screen_text();
        files.erase(files.begin(), files.end() - 5);
        const std::string disk = std::to_string(d);
        EXPECT_EQ(files, (std::vector<std::string>{
                             "ARC.ZIP 0 0 0 " + disk + " " + (merge ? "5" : "1") + " [-] [-]",
                             "M.TXT 0 0 0 " + disk + " 0 [-] [-]",
                             "HIGH.TXT 0 0 0 " + disk + " 0 [-] [-]",
                             "FAR.TXT 0 0 0 " + disk + " 0 [-] [-]",
                             "LAST.TXT 0 0 0 " + disk + " 0 [-] [-]",
                         }));
        EXPECT_EQ(occurrences(screen_text(), "Contact KORVAN for help with data recovery"), 1)
            << screen_text();
    }
}

// A standard file merges into an extended catalogue and an extended file into a standard
// one; the catalogue holds them in the same 32-bit records either way.
TEST_F(ReadDatabase, StandardAndExtendedFilesMergeEitherWay) {
    for (bool extended_first : {false, true}) {
        SCOPED_TRACE(extended_first ? "extended, then standard" : "standard, then extended");
        reset();
        allocate(30'000, 50, 20);
        DatabaseBytes first = database_bytes(extended_first);
        first.header(1, 1, 20'000).disk("FIRST", 0, 0, 20'000, 0, 0, 'N').subdir(0, "Root");
        for (int i = 0; i < 20'000; ++i) first.file("F" + std::to_string(i), "A", 0, 0, i, 0, 0);
        load(first.bytes);
        ASSERT_EQ(catalog.nf, 20'000u) << screen_text();
        DatabaseBytes second = sample_file(!extended_first);
        load(second.bytes, "Y");
        ASSERT_EQ(catalog.nv, 3u) << screen_text();
        EXPECT_EQ(catalog.ns, 4u);
        ASSERT_EQ(catalog.nf, 20'007u);
        EXPECT_EQ(describe(catalog.files[19'999]), "F19999.A 0 0 19999 0 0 [-] [-]");
        EXPECT_EQ(describe(catalog.files[20'003]), "DOOM.EXE 6659 24579 700000 1m 20002 [-] [-]");
        EXPECT_EQ(describe(catalog.files[20'006]), "LETTER.DOC 6662 24582 4294967295 2 3 [-] [-]");
    }
}

// DKLMEMORY stands for the heap the load draws on: the input buffer first, then every text.
TEST_F(ReadDatabase, OutOfMemory) {
    struct Case {
        const char* memory;
        bool merge;
    };
    for (const Case& k : {Case{"2047", false}, Case{"2100", false}, Case{"2100", true}}) {
        SCOPED_TRACE(std::string(k.memory) + (k.merge ? " merged" : ""));
        reset();
        allocate(100, 50, 20);
        if (k.merge) fill_catalog(2, 5, 40);
        const Snapshot before = snapshot();
        DatabaseBytes b;
        b.header(1, 1, 3).disk("D", 0, 0, 3, 0, 0, 'N').subdir(0, "Root");
        for (int i = 0; i < 3; ++i) b.file("F", "TXT", 0, 0, 0, 0, 0, std::string(30, 'x'));
        {
            testing_support::ScopedEnv memory("DKLMEMORY", k.memory);
            load(b.bytes, k.merge ? "Y " : " ");
        }
        EXPECT_EQ(snapshot(), k.merge ? before : EMPTY);
        EXPECT_NE(screen_text().find("Out of memory in routine getdkl, quit and restart "
                                     "recommended - hit any key"),
                  std::string::npos)
            << screen_text();
    }
}

// Memory that really runs out (the extended catalogue lives in the machine's memory, not in
// the free-memory figure): a child process whose address space is capped a little above what
// it uses loads an extended file whose records and comments need more. The load says so with
// its message and leaves an empty catalog, nothing crashes, and the file stays as it was.
// AddressSanitizer reserves more address space than any cap leaves, so it is not run there.
#ifndef __SANITIZE_ADDRESS__
TEST_F(ReadDatabase, MemoryThatReallyRunsOutIsReported) {
    constexpr uint32_t FILES = 600'000;  // some 40 MB of records and texts
    DatabaseBytes b = database_bytes(true);
    b.header(1, 1, FILES).disk("D", 0, 0, FILES, 0, 0, 'N').subdir(0, "Root");
    for (uint32_t i = 0; i < FILES; ++i) b.file("F", "TXT", 0, 0, 0, 0, 0, "comment of a file");
    write_file(NAME, b.bytes);
    allocate(catalog::CAPACITY_LIMIT, 50, 20);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    ASSERT_GT(pages, 0);
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                       (rlim_t{16} << 20);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
        try {
            config::program.no_prompt = true;
            clear();
            c.term.keys(" ");
            read_database(0);
            const bool reported = screen_text().find(
                                      "Out of memory in routine getdkl, quit and "
                                      "restart recommended") != std::string::npos;
            _exit(!reported ? 3 : catalog.nf != 0 || catalog.nv != 0 ? 5 : 0);
        } catch (...) {
            _exit(6);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);  // 3: not reported, 5: records left, 6: thrown
    EXPECT_EQ(file_bytes(NAME), b.bytes);
}
#endif

// At start-up the default database is read after the configuration file; its name is asked
// unless a second command-line argument set no_prompt and the configuration file was read.
TEST_F(ReadDatabase, StartUpLoadsTheDefaultDatabase) {
    write_file(NAME, sample_file().bytes);
    config::program.config_name = "NONE.CNF";
    clear();
    c.term.keys(" <Enter>");  // the missing configuration file, then the name prompt
    config::program.no_prompt = true;
    EXPECT_EQ(cataloguer::init_settings(0), 0);
    EXPECT_FALSE(c.term.input_left());
    EXPECT_EQ(catalog.nv, 2);
    EXPECT_EQ(catalog.nf, 7);
    EXPECT_EQ(catalog.max_files, 3000);
    EXPECT_NE(screen_text().find("Enter/edit input database file name, TAB popup, or ESC:\n"
                                 "DISKLORE.DIR\n\n\nLoading from DISKLORE.DIR...\n\n"
                                 "Database load completed"),
              std::string::npos)
        << screen_text();

    // With the configuration file read, no_prompt holds.
    config::program.config_name = "DISKLORE.CNF";
    clear();
    c.term.keys("<Enter>");
    ASSERT_EQ(setup::save_config(), 0);
    reset();
    config::program.config_name = "DISKLORE.CNF";
    config::program.no_prompt = true;
    clear();
    EXPECT_EQ(cataloguer::init_settings(0), 0);
    EXPECT_FALSE(c.term.input_left());
    EXPECT_EQ(catalog.nf, 7);
    EXPECT_FALSE(config::program.no_prompt);
    EXPECT_EQ(occurrences(screen_text(), "Enter/edit"), 0) << screen_text();
}

// "^G get database and CNF file": the configuration file first, then the database of the same
// name without asking it; the catalog is re-sized when the configuration file's limits differ
// (after the erase question), and the settings read apply to the load.
TEST_F(ReadDatabase, ConfigurationFileThenItsDatabase) {
    for (bool new_limits : {false, true}) {
        SCOPED_TRACE(new_limits ? "new limits" : "same limits");
        reset();
        allocate(100, 50, 20);
        config::settings.longest_comment = 4;
        if (new_limits) config::settings.max_files_setting = 200;
        config::program.config_name = "MY.CNF";
        clear();
        c.term.keys("<Enter>");
        ASSERT_EQ(setup::save_config(), 0);
        config::settings.longest_comment = 64;
        config::settings.max_files_setting = 100;
        write_file("MY.DIR", sample_file().bytes);

        fill_catalog(2, 5, 40);
        catalog.modified = true;
        clear();
        // Merge? No; give up the unsaved data? Yes; the configuration file's name; erase the
        // data for the new limits? Yes, or when the catalog kept its disks, the merge question
        // once more; the long comments.
        c.term.keys(new_limits ? "NY<Enter>Y " : "NY<Enter>N ");
        EXPECT_EQ(cataloguer::do_command(console::CMD_READ_DATABASE, 1), 0);
        EXPECT_FALSE(c.term.input_left());
        EXPECT_EQ(config::program.database_name, "MY.DIR");
        EXPECT_FALSE(config::program.no_prompt);
        EXPECT_FALSE(catalog.merging);
        EXPECT_EQ(catalog.max_files, new_limits ? 200 : 100);
        EXPECT_EQ(snapshot().files[0], ".ID 6656 24576 0 0 0 [Game] [fun]");
        EXPECT_EQ(catalog.nf, 7);
        EXPECT_FALSE(catalog.modified);
        const std::string screen = screen_text();
        EXPECT_EQ(occurrences(screen, "Configuration initialized from file MY.CNF"), 1) << screen;
        EXPECT_EQ(occurrences(screen, "Warning, long comment(s) were found and truncated"), 1);
    }

    // Esc at the configuration file's name changes nothing.
    clear();
    catalog.merging = true;
    c.term.keys("<Esc>");
    read_database(1);
    EXPECT_FALSE(catalog.merging);
    EXPECT_FALSE(c.term.input_left());
}

// ^G whose database is not found keeps the catalog, and it is still unsaved; new size limits
// in the configuration file are not taken when the catalog's data is kept, and the merge the
// user asked for then goes ahead.
TEST_F(ReadDatabase, ConfigurationFileWithItsDatabaseDropsNothingSilently) {
    config::program.config_name = "MY.CNF";
    clear();
    c.term.keys("<Enter>");
    config::settings.max_files_setting = 200;
    ASSERT_EQ(setup::save_config(), 0);
    config::settings.max_files_setting = 100;

    fill_catalog(2, 5, 40);
    catalog.modified = true;
    clear();
    // Merge? No; give up the unsaved data? Yes; the name; erase for the new limits? No; merge
    // once more? No; the not-found message.
    c.term.keys("NY<Enter>NN ");
    read_database(1);
    EXPECT_FALSE(c.term.input_left());
    EXPECT_NE(screen_text().find("File MY.DIR not found"), std::string::npos) << screen_text();
    EXPECT_EQ(catalog.nv, 2);
    EXPECT_EQ(catalog.nf, 40);
    EXPECT_EQ(catalog.max_files, 100);
    EXPECT_TRUE(catalog.modified);

    // Merge? Yes; the name; erase for the new limits? No: the file is merged into the kept
    // catalog.
    write_file("MY.DIR", sample_file().bytes);
    clear();
    c.term.keys("Y<Enter>N");
    read_database(1);
    EXPECT_FALSE(c.term.input_left());
    EXPECT_EQ(catalog.nv, 4);  // the file's two disks after the two kept
    EXPECT_EQ(catalog.nf, 47);
    EXPECT_EQ(catalog.max_files, 100);
    EXPECT_TRUE(catalog.modified);
}

}  // namespace
}  // namespace cataloguer
