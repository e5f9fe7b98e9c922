#include "platform/host_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "platform/short_names.h"
#include "testing/fat_images.h"
#include "testing/without_read_override.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

struct Folder {
    testing_support::ScratchDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next listing.
    void file(const std::string& name) { std::ofstream(fs::path(dir.path) / name) << "x"; }
    void remove(const std::string& name) { fs::remove(fs::path(dir.path) / name); }
    // Host name -> DOS name.
    std::map<std::string, std::string> names() const {
        std::vector<HostEntry> entries;
        // Lists directly, not through host_listing, so an open scope cannot serve an old listing
        // here.
        EXPECT_EQ(list_host_directory(dir.path, entries), DOS_OK);
        std::map<std::string, std::string> out;
        for (const HostEntry& e : entries) out[e.host_name] = e.entry.name;
        return out;
    }
};

TEST(HostDirectoryAliases, KeptWhenOtherFilesComeAndGo) {
    Folder f;
    f.file("file number 1.txt");
    f.file("file number 2.txt");
    const auto before = f.names();
    // Two characters of the name, four of an FNV-1a hash of the whole host name in base 36.
    EXPECT_EQ(before.at("file number 1.txt"), "FI7SCH~1.TXT");
    EXPECT_EQ(before.at("file number 2.txt"), "FIIKL8~1.TXT");

    f.file("file number 0.txt");
    f.file("another long name.txt");
    auto after = f.names();
    EXPECT_EQ(after.at("file number 1.txt"), before.at("file number 1.txt"));
    EXPECT_EQ(after.at("file number 2.txt"), before.at("file number 2.txt"));
    // The new name hashes to a code of its own, so it too starts at ~1 although it shares "FI" and
    // ".TXT" with the other two.
    EXPECT_EQ(after.at("file number 0.txt"), "FI4RLU~1.TXT");

    f.remove("file number 1.txt");
    after = f.names();
    EXPECT_EQ(after.at("file number 2.txt"), before.at("file number 2.txt"));
    // Two files at first, two added, one removed.
    EXPECT_EQ(after.size(), 3u);
}

// The patterns leave the hash characters open. All the files share one folder, so the ~1 in the
// alias patterns also shows that none of these aliases meet.
TEST(HostDirectoryAliases, ShapeOfAliasesAndPlainNames) {
    struct Case {
        const char* host;
        const char* pattern;  // the DOS name it gets
    };
    const Case cases[] = {
        {"readme.txt", "README\\.TXT"},               // valid 8.3 once upper-cased
        {"NOEXT", "NOEXT"},                           //
        {"IMG_20230101_123456.jpg", "IM[0-9A-Z]{4}~1\\.JPG"},
        {"archive.tar.gz", "AR[0-9A-Z]{4}~1\\.GZ"},   // the last extension, the rest is stem
        {".profile", "PR[0-9A-Z]{4}~1"},              // leading dots dropped
        {"a+b=c.text", "AB[0-9A-Z]{4}~1\\.TEX"},      // characters DOS refuses dropped
        {"name.", "NA[0-9A-Z]{4}~1"},
    };
    Folder f;
    for (const Case& k : cases) f.file(k.host);
    const auto names = f.names();
    for (const Case& k : cases)
        EXPECT_TRUE(std::regex_match(names.at(k.host), std::regex(k.pattern)))
            << k.host << " gave " << names.at(k.host);
}

using Names = std::map<std::string, std::string>;  // host name -> DOS name

// The rule of short names: no file that stays loses its short name to another file, whatever
// came or went. A short name may change, never move.
void expect_no_name_moved(const Names& before, const Names& after) {
    std::map<std::string, std::string> owner_after;
    for (const auto& [host, dos] : after) owner_after[dos] = host;
    for (const auto& [host, dos] : before) {
        if (!after.count(host)) continue;
        const auto it = owner_after.find(dos);
        if (it != owner_after.end()) {
            EXPECT_EQ(it->second, host) << dos << " went from " << host << " to " << it->second;
        }
    }
}

// Each step adds (+) or removes (-) one name; after each, the short names of the names that
// stayed are checked against those before, and every short name is a valid one, none twice.
TEST(HostDirectoryAliases, NoShortNameEverMovesToAnotherFile) {
    struct Step {
        char what;
        const char* host;
    };
    const std::vector<std::vector<Step>> scenarios = {
        // Names without a CP437 form: each its own alias, never a shared "__.TXT".
        {{'+', "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
         {'+', "\xE4\xB8\xAD\xE6\x96\x87.txt"},
         {'+', "\xE4\xB8\x80\xE4\xBA\x8C.txt"},
         {'-', "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
         {'+', "\xE6\x97\xA5\xE6\x9C\xAC.txt"}},
        // Names that differ only in case, added in either order.
        {{'+', "readme.txt"},
         {'+', "README.Txt"},
         {'+', "README.TXT"},
         {'-', "readme.txt"},
         {'-', "README.TXT"}},
        {{'+', "README.TXT"}, {'+', "readme.txt"}, {'-', "README.TXT"}},
        // Two names whose level-1 aliases are alike, and a file named as that alias.
        {{'+', "photo 398.jpg"},
         {'+', "photo 8006.jpg"},
         {'+', "PHDYT6~1.JPG"},
         {'-', "photo 398.jpg"},
         {'-', "photo 8006.jpg"}},
    };
    for (const std::vector<Step>& steps : scenarios) {
        Folder f;
        Names before;
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(1, step.what) + step.host);
            if (step.what == '+')
                f.file(step.host);
            else
                f.remove(step.host);
            const Names after = f.names();
            expect_no_name_moved(before, after);
            std::set<std::string> distinct;
            for (const auto& [host, dos] : after) {
                EXPECT_TRUE(
                    std::regex_match(dos, std::regex("[!#-)0-9@-Z^-`{}~\x80-\xFF-]{1,8}"
                                                     "(\\.[!#-)0-9@-Z^-`{}~\x80-\xFF-]{1,3})?")))
                    << host << " gave " << dos;
                EXPECT_TRUE(distinct.insert(dos).second) << dos;
            }
            before = after;
        }
    }
}

TEST(HostDirectoryAliases, NamesThatClaimOneShortNameAllGiveItUp) {
    // These two names hash alike in the level-1 alias's four characters.
    Folder f;
    f.file("photo 398.jpg");
    EXPECT_EQ(f.names().at("photo 398.jpg"), "PHDYT6~1.JPG");
    f.file("photo 8006.jpg");
    Names names = f.names();
    EXPECT_TRUE(std::regex_match(names.at("photo 398.jpg"), std::regex("PH[0-9A-Z]{4}~2\\.JPG")));
    EXPECT_TRUE(std::regex_match(names.at("photo 8006.jpg"), std::regex("PH[0-9A-Z]{4}~2\\.JPG")));
    EXPECT_NE(names.at("photo 398.jpg"), names.at("photo 8006.jpg"));

    // Two host names of one 8.3 name: neither is shown under it; alone, each would be.
    Folder g;
    g.file("readme.txt");
    EXPECT_EQ(g.names().at("readme.txt"), "README.TXT");
    g.file("README.TXT");
    const Names twins = g.names();
    EXPECT_TRUE(std::regex_match(twins.at("README.TXT"), std::regex("RE[0-9A-Z]{4}~1\\.TXT")));
    EXPECT_TRUE(std::regex_match(twins.at("readme.txt"), std::regex("RE[0-9A-Z]{4}~1\\.TXT")));
    g.remove("readme.txt");
    EXPECT_EQ(g.names().at("README.TXT"), "README.TXT");

    // A long name keeps its level-1 alias when it has no rival (the names before this rule).
    const std::vector<std::string> shorts =
        dos_short_names({"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE4\xB8\xAD\xE6\x96\x87.txt"});
    EXPECT_TRUE(std::regex_match(shorts[0], std::regex("__[0-9A-Z]{4}~1\\.TXT"))) << shorts[0];
    EXPECT_TRUE(std::regex_match(shorts[1], std::regex("__[0-9A-Z]{4}~1\\.TXT"))) << shorts[1];
    EXPECT_NE(shorts[0], shorts[1]);
    // The same long name twice still gives two short names.
    const std::vector<std::string> same = dos_short_names({"a long name", "a long name"});
    EXPECT_NE(same[0], same[1]);
}

// The same rivalry among few or many names of the same letters and extension: the two
// whose level-1 aliases are alike both give it up, and so does a file named as that alias.
TEST(HostDirectoryAliases, RivalsGiveUpTheirAliasAmongFewOrManyAlikeNames) {
    for (const int others : {0, 2, 40}) {
        SCOPED_TRACE(others);
        std::vector<std::string> names = {"photo 398.jpg", "photo 8006.jpg", "PHDYT6~1.JPG"};
        for (int k = 0; k < others; ++k)
            names.push_back("photo number " + std::to_string(k) + ".jpg");
        const std::vector<std::string> shorts = dos_short_names(names);
        EXPECT_TRUE(std::regex_match(shorts[0], std::regex("PH[0-9A-Z]{4}~2\\.JPG"))) << shorts[0];
        EXPECT_TRUE(std::regex_match(shorts[1], std::regex("PH[0-9A-Z]{4}~2\\.JPG"))) << shorts[1];
        EXPECT_TRUE(std::regex_match(shorts[2], std::regex("PH[0-9A-Z]{4}~1\\.JPG"))) << shorts[2];
        EXPECT_NE(shorts[2], "PHDYT6~1.JPG");
        EXPECT_EQ(std::set<std::string>(shorts.begin(), shorts.end()).size(), shorts.size());
    }
}

TEST(HostDirectoryNames, AccentedLettersTakeTheirDosCapitals) {
    struct Case {
        const char* host;
        const char* dos;
    };
    const Case cases[] = {
        {"caf\xC3\xA9.txt", "CAF\x90.TXT"},     // e-acute 0x82 -> 0x90
        {"\xC3\xBC" "ber.doc", "\x9A" "BER.DOC"},  // u-umlaut 0x81 -> 0x9A
        {"ni\xC3\xB1o", "NI\xA5O"},             // n-tilde 0xA4 -> 0xA5
        {"na\xC3\xAFve.txt", "NAIVE.TXT"},      // i-diaeresis has no capital in the code page
        {"CAF\xC3\x89", "CAF\x90"},             // already a capital
    };
    for (const Case& k : cases) EXPECT_EQ(long_name_upper(k.host), k.dos) << k.host;

    Folder f;
    f.file("caf\xC3\xA9.txt");
    EXPECT_EQ(f.names().at("caf\xC3\xA9.txt"), "CAF\x90.TXT");
}

TEST(HostDirectoryListing, UnreadableDirectoryIsAReadFault) {
    Folder f;
    const std::string secret = f.dir.path + "/secret";
    fs::create_directory(secret);
    std::ofstream(secret + "/inside.txt") << "x";
    // With mode 0 opendir itself is refused, which must not be taken for a missing directory.
    chmod(secret.c_str(), 0);
    std::vector<HostEntry> entries;
    {
        testing_support::WithoutReadOverride ordinary_user;
        EXPECT_EQ(list_host_directory(secret, entries), DOS_READ_FAULT);
        // Readable but not searchable: the names show, their details cannot be had.
        chmod(secret.c_str(), 0444);
        // Now opendir and readdir succeed and the stat of inside.txt fails, which has to fail the
        // whole listing.
        EXPECT_EQ(list_host_directory(secret, entries), DOS_READ_FAULT);
    }
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(list_host_directory(f.dir.path + "/gone", entries), DOS_NOT_FOUND);
    // With the mode restored the same directory lists its one file, so the faults came from the
    // permissions alone.
    chmod(secret.c_str(), 0755);
    EXPECT_EQ(list_host_directory(secret, entries), DOS_OK);
    EXPECT_EQ(entries.size(), 1u);
}

TEST(HostDirectoryListing, LinksToFilesAreTheFilesAndDanglingOnesAreNotThere) {
    Folder f;
    std::ofstream(f.dir.path + "/real.txt") << "12345";
    fs::create_symlink("real.txt", f.dir.path + "/link.txt");
    fs::create_symlink("nowhere", f.dir.path + "/dangling.txt");
    // A link to its own directory. The listing does not descend, so the loop shows as a single
    // directory entry.
    fs::create_directory_symlink(".", f.dir.path + "/loop");
    std::vector<HostEntry> entries;
    ASSERT_EQ(list_host_directory(f.dir.path, entries), DOS_OK);
    std::map<std::string, HostEntry> m;
    for (const HostEntry& e : entries) m[e.host_name] = e;
    // real.txt, link.txt and loop; the dangling link is left out without failing the listing.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m["link.txt"].entry.size, 5u);
    EXPECT_TRUE(m["link.txt"].link);
    EXPECT_FALSE(m["real.txt"].link);
    // Size and inode come from the target, while the link flag describes the name itself.
    EXPECT_EQ(m["link.txt"].inode, m["real.txt"].inode);
    EXPECT_EQ(m["loop"].entry.attributes, DOS_ATTR_DIRECTORY);
    EXPECT_TRUE(m["loop"].link);
}

TEST(HostDirectoryListing, AScopeKeepsTheRecentlyUsedListingsUpToItsBound) {
    Folder f;
    for (const char* dir : {"root", "first", "big1", "big2"})
        fs::create_directory(fs::path(f.dir.path) / dir);
    f.file("root/one.txt");
    f.file("first/one.txt");
    // With 2049 entries each big folder fits the bound of 4096 alone, but the two together make
    // 4098.
    const std::size_t half = MOST_KEPT_LISTING_ENTRIES / 2 + 1;
    for (const char* dir : {"big1", "big2"})
        for (std::size_t k = 0; k < half; ++k) f.file(std::string(dir) + "/f" + std::to_string(k));
    HostListingScope walk;
    std::shared_ptr<const HostListing> listing;
    // The root of a walk is looked at again before each directory below it.
    for (const char* dir : {"root", "first", "root", "big1", "root", "big2"})
        ASSERT_EQ(host_listing(f.dir.path + "/" + dir, listing), DOS_OK);
    // Before big2 the order is first, big1, root. Adding big2 brings the count to 4100; dropping
    // first leaves 4099, dropping big1 leaves 2050, and root and big2 stay. The files made here
    // tell the two kinds apart: a kept listing does not show them.
    for (const char* dir : {"root", "first", "big2"}) f.file(std::string(dir) + "/new.txt");
    ASSERT_EQ(host_listing(f.dir.path + "/first", listing), DOS_OK);
    EXPECT_EQ(listing->entries.size(), 2u);  // dropped, so listed afresh
    ASSERT_EQ(host_listing(f.dir.path + "/root", listing), DOS_OK);
    EXPECT_EQ(listing->entries.size(), 1u);  // used since, so still the one kept
    ASSERT_EQ(host_listing(f.dir.path + "/big2", listing), DOS_OK);
    EXPECT_EQ(listing->entries.size(), half);
}

TEST(HostDirectoryListing, AFolderBiggerThanTheBoundIsKeptWhileTheWalkIsInIt) {
    Folder f;
    for (const char* dir : {"root", "big"}) fs::create_directory(fs::path(f.dir.path) / dir);
    f.file("root/one.txt");
    for (std::size_t k = 0; k <= MOST_KEPT_LISTING_ENTRIES; ++k)
        f.file("big/f" + std::to_string(k));
    HostListingScope walk;
    std::shared_ptr<const HostListing> listing;
    for (const char* dir : {"root", "big", "root"})
        ASSERT_EQ(host_listing(f.dir.path + "/" + dir, listing), DOS_OK);
    f.file("big/new.txt");
    f.file("root/new.txt");
    ASSERT_EQ(host_listing(f.dir.path + "/big", listing), DOS_OK);
    EXPECT_EQ(listing->entries.size(), MOST_KEPT_LISTING_ENTRIES + 1);  // not listed again
    ASSERT_EQ(host_listing(f.dir.path + "/root", listing), DOS_OK);
    EXPECT_EQ(listing->entries.size(), 1u);
}

TEST(HostDirectoryListing, AScopeKeepsOneListingUntilItCloses) {
    Folder f;
    f.file("one.txt");
    std::shared_ptr<const HostListing> first, second;
    {
        HostListingScope walk;
        ASSERT_EQ(host_listing(f.dir.path, first), DOS_OK);
        // Made after the directory was listed, so only a fresh listing can show it.
        f.file("two.txt");
        ASSERT_EQ(host_listing(f.dir.path, second), DOS_OK);
        EXPECT_EQ(second->entries.size(), 1u);  // the walk's own listing
        // No host name here is "ONE.TXT", so this goes through the DOS names; "one.txt" below
        // matches exactly.
        EXPECT_NE(second->find("ONE.TXT"), nullptr);
        EXPECT_NE(second->find("one.txt"), nullptr);
        EXPECT_EQ(second->find("TWO.TXT"), nullptr);
    }
    // With the scope closed the cache is empty and unused, so the directory is read again.
    ASSERT_EQ(host_listing(f.dir.path, second), DOS_OK);
    EXPECT_EQ(second->entries.size(), 2u);
    EXPECT_NE(second->find("two.TXT"), nullptr);
}

}  // namespace
