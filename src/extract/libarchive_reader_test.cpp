// The formats read through libarchive (tests/fixtures/libarchive/make_fixtures.sh): each
// archive's records are what bsdtar lists of it; damaged ones are reported; the switches of
// reserved number 28 turn formats off one by one.
#include "extract/libarchive_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"
#include "extract/archive_test_support.h"
#include "extract/bsdtar_listing_test_support.h"
#include "extract/extractor.h"
#include "extract/libarchive_formats.h"
#include "platform/drives.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace extract {
namespace {

using catalog::catalog;
using test_support::ArchiveCatalog;
using test_support::Bytes;
using test_support::MemoryFiles;
using testing_support::ScopedEnv;

std::string fixture_path(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "../../tests/fixtures/libarchive" /
            name)
        .lexically_normal()
        .string();
}

bool row_shown(const std::string& row) {
    for (int r = 0; r < 25; ++r)
        if (testing_support::screen_row(r) == row) return true;
    return false;
}

// "A:\<NAME>.<EXT>" holding the bytes, its own record committed, and the extractor the
// extension finds run on it. No key is scripted: a question for a password would fail.
class LibarchiveTest : public ::testing::Test {
  protected:
    test_support::UtcLocalTime utc;
    testing_support::ScriptedConsole console;
    ArchiveCatalog cat{16000};  // room for every run of a test
    MemoryFiles files;
    uint16_t archive = 0;

    int run(const std::string& name, const std::string& ext, const Bytes& bytes) {
        files.add("A:\\" + name + "." + ext, bytes);
        archive = cat.add_archive(name, ext, static_cast<uint32_t>(bytes.size()));
        const ExtractorEntry* entry = find_extractor(ext);
        EXPECT_NE(entry, nullptr) << ext;
        if (!entry) return -1;
        return entry->extractor("A:\\*.*", name + "." + ext, *entry->enabled);
    }
    std::vector<test_support::ListedMember> ours() const {
        return test_support::sorted(test_support::our_members(archive));
    }
};

struct Listed {
    const char* file;
    const char* ext;  // as the walk would hand it over
};

class ListsWhatBsdtarLists : public LibarchiveTest, public ::testing::WithParamInterface<Listed> {};

TEST_P(ListsWhatBsdtarLists, EveryMemberButDirectories) {
    const Listed& p = GetParam();
    const std::string path = fixture_path(p.file);
    ASSERT_EQ(run("TREE", p.ext, test_support::read_bytes_of(path)), EXTRACT_DONE);
    const auto listed = test_support::bsdtar_members(path);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(ours(), listed);
    EXPECT_FALSE(row_shown("A:\\TREE." + std::string(p.ext) + " is corrupted"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ListsWhatBsdtarLists,
                         ::testing::Values(Listed{"ustar.tar", "TAR"}, Listed{"pax.tar", "TAR"},
                                           Listed{"gnu.tar", "TAR"}, Listed{"tree.tgz", "TGZ"},
                                           Listed{"tree.tbz", "TBZ"}, Listed{"tree.txz", "TXZ"},
                                           Listed{"tree.gz", "GZ"}, Listed{"tree.bz2", "BZ2"},
                                           Listed{"tree.xz", "XZ"}, Listed{"tree.7z", "7Z"},
                                           Listed{"tree.cab", "CAB"}, Listed{"rar4.rar", "RAR"},
                                           Listed{"rar5.rar", "RAR"}),
                         [](const ::testing::TestParamInfo<Listed>& listed) {
                             std::string name = listed.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// In the archive's order, as the DOS formats record theirs: 8.3 names from the last path
// component, sizes, DOS dates and times (odd seconds rounded down), no directory.
TEST_F(LibarchiveTest, RecordsAreThoseOfTheDosFormats) {
    ASSERT_EQ(run("TREE", "TGZ", test_support::read_bytes_of(fixture_path("tree.tgz"))),
              EXTRACT_DONE);
    EXPECT_EQ(test_support::members_after(archive),
              (std::vector<std::string>{"README.TXT", "CHANGES.HIS", "NOEXT", "NUMBERS.LIS",
                                        "EMPTY.DAT"}));
    const catalog::FileRecord& readme = catalog.files[archive + 1];
    EXPECT_EQ(readme.size, 16u);
    EXPECT_EQ(readme.date, (14 << 9) | (3 << 5) | 15);    // 1994-03-15
    EXPECT_EQ(readme.time, (12 << 11) | (30 << 5) | 22);  // 12:30:44
    const catalog::FileRecord& empty = catalog.files[archive + 5];
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.time, (23 << 11) | (59 << 5) | 29);  // 23:59:59 as :58
    EXPECT_EQ(empty.disk, catalog.files[archive].disk);
}

// A name held in Unicode is kept in the PC code page, upper-cased as DOS does (e-acute is
// 0x90 there), as a host file of that name is.
TEST_F(LibarchiveTest, UnicodeNamesAreKeptInThePcCodePage) {
    for (const auto& [file, ext] :
         {std::pair{"accents.7z", "7Z"}, std::pair{"accents.tar", "TAR"}}) {
        ASSERT_EQ(run("ACCENTS", ext, test_support::read_bytes_of(fixture_path(file))),
                  EXTRACT_DONE)
            << file;
        EXPECT_EQ(test_support::members_after(archive), std::vector<std::string>{"CAF\x90.TXT"})
            << file;
    }
}

TEST_F(LibarchiveTest, CompressedFileWithoutATarIsNotMineSilently) {
    EXPECT_EQ(run("NOTES", "GZ", test_support::read_bytes_of(fixture_path("notes.gz"))),
              EXTRACT_NOT_MINE);
    EXPECT_EQ(catalog.nf, archive + 1);
    EXPECT_FALSE(row_shown("A:\\NOTES.GZ is corrupted or not a TAR archive"));
}

// Encrypted members are listed from their headers (bsdtar lists their names; it cannot read
// their data), without a question for the password.
TEST_F(LibarchiveTest, EncryptedMembersAreListedWithoutAQuestion) {
    ASSERT_EQ(run("LOCKED", "7Z", test_support::read_bytes_of(fixture_path("locked.7z"))),
              EXTRACT_DONE);
    EXPECT_EQ(test_support::members_after(archive),
              test_support::bsdtar_names(fixture_path("locked.7z")));
    const auto locked = ours();
    ASSERT_EQ(run("TREE", "7Z", test_support::read_bytes_of(fixture_path("tree.7z"))),
              EXTRACT_DONE);
    EXPECT_EQ(locked, ours());  // sizes and times as the same tree's unlocked archive has them

    ASSERT_EQ(run("LOCKED", "RAR", test_support::read_bytes_of(fixture_path("rar4_locked.rar"))),
              EXTRACT_DONE);
    EXPECT_EQ(test_support::members_after(archive),
              test_support::bsdtar_names(fixture_path("rar4_locked.rar")));
    for (uint16_t i = archive + 1; i < catalog.nf; ++i) EXPECT_EQ(catalog.files[i].size, 18u);
}

// Names hidden by encryption cannot be listed without a password, which is never asked for.
TEST_F(LibarchiveTest, ArchivesWithEncryptedNamesAreReportedWithoutAQuestion) {
    for (const auto& [file, ext, message] :
         {std::tuple{"hidden.7z", "7Z", "A:\\TREE.7Z is corrupted or not a 7Z archive"},
          std::tuple{"rar5_hidden.rar", "RAR", "A:\\TREE.RAR is corrupted or not a RAR archive"}}) {
        EXPECT_EQ(run("TREE", ext, test_support::read_bytes_of(fixture_path(file))),
                  EXTRACT_CORRUPTED)
            << file;
        EXPECT_TRUE(row_shown(message)) << file;
        EXPECT_EQ(catalog.nf, archive + 1) << file;
    }
}

// Each format cut short, or with bytes of its headers overwritten: the format's message, the
// members read before the damage kept, never a read past the bytes.
TEST_F(LibarchiveTest, TruncatedAndCorruptedArchivesAreReported) {
    struct Case {
        const char* file;
        const char* ext;
        const char* format;
    };
    for (const Case& c : {Case{"gnu.tar", "TAR", "TAR"}, Case{"tree.tgz", "TGZ", "TAR"},
                          Case{"tree.tbz", "TBZ", "TAR"}, Case{"tree.txz", "TXZ", "TAR"},
                          Case{"tree.7z", "7Z", "7Z"}, Case{"tree.cab", "CAB", "CAB"},
                          Case{"rar4.rar", "RAR", "RAR"}, Case{"rar5.rar", "RAR", "RAR"}}) {
        const Bytes whole = test_support::read_bytes_of(fixture_path(c.file));
        const std::string message =
            "A:\\TREE." + std::string(c.ext) + " is corrupted or not a " + c.format + " archive";
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
        EXPECT_EQ(run("TREE", c.ext, cut), EXTRACT_CORRUPTED) << c.file << " cut";
        EXPECT_TRUE(row_shown(message)) << c.file << " cut";
        Bytes damaged = whole;
        for (std::size_t i = 0; i < 32 && i < damaged.size(); ++i) damaged[i] ^= 0x5A;
        EXPECT_EQ(run("TREE", c.ext, damaged), EXTRACT_CORRUPTED) << c.file << " damaged";
        for (std::size_t n = 0; n < whole.size(); n += 1 + whole.size() / 97) {
            const int r = run("TREE", c.ext,
                              Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
            EXPECT_TRUE(r == EXTRACT_CORRUPTED || r == EXTRACT_DONE) << c.file << " at " << n;
        }
    }
}

// A few hundred bytes of bzip2 that would become 200 MB: the output limit stops the reading
// with the members listed before it.
TEST_F(LibarchiveTest, DecompressionBombIsCutOffAtItsLimit) {
    testing_support::ScratchDir dir;
    testing_support::run_command("cd '" + dir.path +
                                 "' && truncate -s 200M ZEROS.DAT && echo a > A.TXT && "
                                 "tar -cjf bomb.tbz A.TXT ZEROS.DAT A.TXT && rm ZEROS.DAT");
    const Bytes bomb = test_support::read_bytes_of(dir.path + "/bomb.tbz");
    ASSERT_LT(bomb.size() * LIBARCHIVE_OUTPUT_FACTOR + LIBARCHIVE_READ_ALLOWANCE, 200u << 20);
    EXPECT_EQ(run("BOMB", "TBZ", bomb), EXTRACT_CORRUPTED);
    EXPECT_EQ(test_support::members_after(archive),
              (std::vector<std::string>{"A.TXT", "ZEROS.DAT"}));
}

// Through the drive layer's reads: the archive is a file inside a FAT image.
TEST_F(LibarchiveTest, ReadsAnArchiveInsideAFatImage) {
    testing_support::ScratchDir dir;
    const std::string image = dir.path + "/disk.img";
    testing_support::run_command("mkfs.fat -C '" + image + "' 1440 >/dev/null && mcopy -i '" +
                                 image + "' '" + fixture_path("tree.7z") + "' ::TREE.7Z");
    ScopedEnv drives("DKLDRIVES", ("A=" + image).c_str());
    platform::reset_drives();
    member_file_reader = nullptr;  // the drive's file itself
    archive = cat.add_archive("TREE", "7Z", 1205);
    EXPECT_EQ(sevenzipadd("A:\\*.*", "TREE.7Z", 1), EXTRACT_DONE);
    EXPECT_EQ(ours(), test_support::bsdtar_members(fixture_path("tree.7z")));
    platform::reset_drives();
}

// A set bit of reserved number 28 turns its format off, and only that one; 0 has all on.
TEST_F(LibarchiveTest, EachSwitchBitTurnsItsFormatsOff) {
    struct Switch {
        uint16_t bit;
        std::vector<const char*> exts;
    };
    const std::vector<Switch> switches = {
        {config::FORMAT_TAR, {"TAR"}},
        {config::FORMAT_TAR_GZIP, {"TGZ", "GZ"}},
        {config::FORMAT_TAR_BZIP2, {"TBZ", "TB2", "BZ2", "BZ"}},
        {config::FORMAT_TAR_XZ, {"TXZ", "XZ"}},
        {config::FORMAT_7Z, {"7Z"}},
        {config::FORMAT_RAR, {"RAR"}},
        {config::FORMAT_CAB, {"CAB"}},
    };
    uint16_t& off = config::settings.reserved_numbers[config::ARCHIVE_FORMATS_OFF];
    for (const Switch& on : switches)
        for (const char* ext : on.exts) EXPECT_NE(find_extractor(ext), nullptr) << ext;
    for (const Switch& turned : switches) {
        off = turned.bit;
        for (const Switch& s : switches)
            for (const char* ext : s.exts)
                EXPECT_EQ(find_extractor(ext) == nullptr, s.bit == turned.bit) << ext;
        EXPECT_NE(find_extractor("ZIP"), nullptr);  // the DOS formats keep their own switches
    }
    off = 0;
    EXPECT_EQ(find_extractor("GZI"), nullptr);
    EXPECT_EQ(find_extractor("T"), nullptr);
}

}  // namespace
}  // namespace extract

namespace extract {
namespace {

// The program itself indexing a folder: a cut archive of each new format is passed by, the
// archives and files after it are read.
TEST(LibarchiveWalk, WalkGoesOnPastDamagedArchives) {
    testing_support::ScratchDir dir;
    const std::string fixtures = fixture_path("");
    testing_support::run_command(
        "cd '" + dir.path + "' && mkdir disk && cd disk && " + "head -c 2000 '" + fixtures +
        "/tree.tgz' > a.tgz && head -c 600 '" + fixtures + "/tree.7z' > b.7z && head -c 800 '" +
        fixtures + "/rar5.rar' > c.rar && head -c 4000 '" + fixtures +
        "/tree.cab' > d.cab && head -c 3000 '" + fixtures + "/gnu.tar' > e.tar && cp '" + fixtures +
        "/tree.txz' f.txz && echo end > g.txt");
    const std::string run =
        "cd '" + dir.path + "' && TZ=UTC DKLICNF=none.cnf '" DISKLORE_PROGRAM "' ";
    // Each damaged archive is reported on its own line, and being reported ends the run with
    // status 1; the walk still goes on to the files after them.
    const std::string indexed =
        testing_support::run_command(run + "--index disk --database cat.dir 2>&1; echo status=$?");
    for (const char* report :
         {"A:\\A.TGZ is corrupted or not a TAR archive", "A:\\B.7Z is corrupted or not a 7Z archive",
          "A:\\C.RAR is corrupted or not a RAR archive", "A:\\D.CAB is corrupted or not a CAB archive",
          "A:\\E.TAR is corrupted or not a TAR archive", "status=1"})
        EXPECT_NE(indexed.find(report), std::string::npos) << report << "\n" << indexed;
    const std::string exported = testing_support::run_command(run + "--export --database cat.dir");
    for (const char* record :
         {"A,TGZ,", "B,7Z,", "C,RAR,", "D,CAB,", "E,TAR,", "F,TXZ,",
          "NUMBERS,LIS,8893,3,15,94,12,30,44,\"DISK       \",Root,F.TXZ", "G,TXT,4,"})
        EXPECT_NE(exported.find(record), std::string::npos) << record << "\n" << exported;
    // The cut tar lists what lies before the cut.
    EXPECT_NE(exported.find("README,TXT,16,3,15,94,12,30,44,\"DISK       \",Root,E.TAR"),
              std::string::npos)
        << exported;
}

}  // namespace
}  // namespace extract
