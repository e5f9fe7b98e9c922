// The ISO 9660 reader on images made by genisoimage and xorriso
// (tests/fixtures/iso/make_fixtures.sh), checked against what xorriso and isoinfo list of
// the same images, and on damaged copies of them.
#include "platform/iso9660_volume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "common/le_bytes.h"
#include "platform/drives.h"
#include "platform/short_names.h"
#include "testing/drive_tree.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"

using namespace platform;
using testing_support::drive_tree;
using testing_support::DriveTree;
using testing_support::run_command;

namespace {

using testing_support::file_bytes;
using testing_support::put_file;

std::string iso_fixture(const std::string& name) {
    return testing_support::fixture_path("iso/" + name);
}

// Listings pad a one-digit day with an extra blank, so "Mar  5  1994" becomes "Mar 5 1994". Both
// sides of a comparison must pass through this or equal dates would differ.
std::string squeeze_blanks(const std::string& s) {
    return std::regex_replace(s, std::regex(" +"), " ");
}

// One line of the listing, kept as text. The type is the first letter of the mode column, so "d"
// marks a directory.
struct Listed {
    std::string type, size, date, path;  // date only where the lister shows a year
};

// What xorriso lists of an image, in the names it holds; links are left out, as on host
// drives.
std::vector<Listed> xorriso_entries(const std::string& image) {
    // The listing is made in UTC because Mapped reads the drive in UTC as well; with another zone
    // a time near midnight would land on a different day.
    const std::string out =
        run_command("TZ=UTC xorriso -indev '" + image + "' -find / -exec lsdl 2>/dev/null");
    // drwxr-xr-x    1 0        0               0 Mar 15  1994 '/a/b'
    static const std::regex line(
        R"(^(.)\S+\s+\d+\s+\d+\s+\d+\s+(\d+)\s+(\w{3}\s+\d+\s+\S+)\s+'(.*)'$)");
    std::vector<Listed> entries;
    std::istringstream in(out);
    std::string text;
    // Lines that don't have the shape of an entry are passed over, as are links and the root
    // itself, which a drive doesn't list as an entry. The line shown above gives type "d", size
    // "0", date "Mar 15 1994" and path "/a/b".
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_match(text, m, line) || m[1] == "l" || m[4] == "/") continue;
        // A colon in the date column means a time of day stands where the year would be. The date
        // is then left empty, and lines_of_drive has to allow for that.
        entries.push_back({m[1], m[2],
                           m[3].str().find(':') == std::string::npos ? squeeze_blanks(m[3]) : "",
                           m[4]});
    }
    return entries;
}

// "PATH size date" per file and "PATH <DIR> date" per directory, paths upper-cased as DOS
// names are.
std::set<std::string> lines_of_xorriso(const std::string& image) {
    std::set<std::string> lines;
    // An entry without a date still gets the blank after its size, so its line ends in a space.
    // lines_of_drive builds its undated form the same way.
    for (const Listed& e : xorriso_entries(image))
        lines.insert(long_name_upper(e.path) + " " + (e.type == "d" ? "<DIR>" : e.size) + " " +
                     e.date);
    return lines;
}

// Builds the same lines from the mapped drive. The other side's lines are used only to choose
// between the dated and undated form of a line; an entry missing there still goes in and makes the
// comparison fail.
std::set<std::string> lines_of_drive(char letter, const std::set<std::string>& theirs) {
    const DriveTree tree = drive_tree(letter);
    EXPECT_EQ(tree.status, DOS_OK) << tree.failed_dir;
    std::set<std::string> lines;
    for (const auto& t : tree.entries) {
        std::string size = "<DIR>";
        if (!(t.entry.attributes & DOS_ATTR_DIRECTORY)) {
            // The size is taken from the opened file, since the directory entry holds 32 bits
            // only. A file of 5368709120 bytes is listed with that size while its entry must say
            // 4294967295.
            DriveFile file;
            EXPECT_EQ(drive_open_file(std::string(1, letter) + ":" + t.dos_path, file), DOS_OK)
                << t.dos_path;
            size = std::to_string(file.size);
            EXPECT_EQ(t.entry.size, std::min<uint64_t>(file.size, 0xFFFFFFFFu));
        }
        // The head ends in a blank, so it equals a whole line of the other side exactly when that
        // line has no date. Otherwise the date is added and must agree too.
        const std::string head = t.upper_long_path + " " + size + " ";
        const std::string dated = head + squeeze_blanks(testing_support::ls_date(t.entry.date));
        lines.insert(theirs.count(head) ? head : dated);
    }
    return lines;
}

// Maps an image as drive A for the life of the object. Members are built in the order of
// declaration, so the time zone is set before the drive is mapped, and it is given up only after
// the mapping is gone.
struct Mapped {
    explicit Mapped(const std::string& path) : env("A=" + path) {}
    testing_support::TimeZone tz{"UTC"};
    testing_support::DriveMap env;
};

TEST(Iso9660Volume, CatalogueOfEachImageIsWhatXorrisoLists) {
    for (const char* name : {"plain.iso", "joliet.iso", "rockridge.iso", "many.iso", "big.iso"}) {
        SCOPED_TRACE(name);
        Mapped drive(iso_fixture(name));
        const std::set<std::string> theirs = lines_of_xorriso(iso_fixture(name));
        // If the lister failed or printed nothing, both sets could be empty and compare equal, so
        // a real listing is demanded first.
        ASSERT_GT(theirs.size(), 1u);
        EXPECT_EQ(lines_of_drive('A', theirs), theirs);
    }
}

TEST(Iso9660Volume, LabelSpaceAndDateComeFromThePrimaryDescriptor) {
    Mapped drive(iso_fixture("plain.iso"));
    VolumeLabelInfo label;
    ASSERT_EQ(drive_read_label('A', label), DOS_OK);
    EXPECT_TRUE(label.present);
    // The identifier has 21 characters. The first 11 end after the "PL" of "PLAIN", and the whole
    // of it is expected as the comment.
    EXPECT_EQ(label.name, "DISKLORE PL");
    EXPECT_EQ(label.comment, "DISKLORE PLAIN SAMPLE");
    // Creation Time: 2026123117562000
    const std::string pvd = run_command("xorriso -indev '" + iso_fixture("plain.iso") +
                                        "' -pvd_info 2>/dev/null | grep 'Creation Time'");
    // The matches point into the searched text, so the command's output is held in a named string
    // for as long as they are used.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(pvd, m, std::regex(R"((\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d))")));
    const int year = std::stoi(m[1]), month = std::stoi(m[2]), day = std::stoi(m[3]);
    // DOS packs a date as years since 1980 from bit 9, the month from bit 5 and the day below. The
    // 31st of December 2026 is 46 << 9 | 12 << 5 | 31 = 23967.
    EXPECT_EQ(label.date, (year - 1980) << 9 | month << 5 | day);
    // Seconds are kept in steps of two, so an odd second is rounded down. 17:56:20 is 17 << 11 |
    // 56 << 5 | 10 = 36618; the hundredths that end the printed time are ignored.
    EXPECT_EQ(label.time, std::stoi(m[4]) << 11 | std::stoi(m[5]) << 5 | std::stoi(m[6]) / 2);

    std::vector<DosDirEntry> found;
    ASSERT_EQ(drive_find("A:\\*.*", DOS_ATTR_LABEL, found), DOS_OK);
    EXPECT_EQ(found.at(0).name, "DISKLORE PL");

    DriveSpace space;
    ASSERT_EQ(drive_space('A', space), DOS_OK);
    const std::string info = run_command("isoinfo -d -i '" + iso_fixture("plain.iso") + "'");
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Volume size is: (\d+))")));
    EXPECT_EQ(space.total_bytes, std::stoull(m[1]) * 2048);
    EXPECT_EQ(space.free_bytes, 0u);
    EXPECT_EQ(drive_write_label('A', "NEW", 0, 0), DOS_WRITE_PROTECT);

    // This maps A anew while the first mapping is still in scope. The identifier is shorter than
    // 11 characters, so the label is filled up with blanks and has no comment.
    Mapped short_name(iso_fixture("joliet.iso"));
    ASSERT_EQ(drive_read_label('A', label), DOS_OK);
    EXPECT_EQ(label.name, "JOLIET     ");
    EXPECT_FALSE(label.comment);
}

TEST(Iso9660Volume, HiddenAndReadOnlyAsDosShowsThem) {
    // isoinfo shows the record's flags in brackets: [ extent flags ].
    const std::string listed = run_command("isoinfo -l -i '" + iso_fixture("plain.iso") + "'");
    // Bit 0 of the flags is the existence bit. The backslash put before each name makes it
    // comparable with the DOS path of an entry in the root.
    std::set<std::string> hidden_by_isoinfo;
    static const std::regex line(R"(\[\s*\d+ ([0-9A-F]{2})\]\s+([^;]+);1)");
    for (std::sregex_iterator it(listed.begin(), listed.end(), line), end; it != end; ++it)
        if (std::stoi((*it)[1], nullptr, 16) & 1) hidden_by_isoinfo.insert("\\" + (*it)[2].str());
    // Pins down what the fixture holds, so that the comparison below can't succeed with nothing
    // hidden on either side.
    ASSERT_EQ(hidden_by_isoinfo, std::set<std::string>{"\\SECRET.TXT"});

    Mapped drive(iso_fixture("plain.iso"));
    std::set<std::string> hidden;
    for (const auto& t : drive_tree('A').entries) {
        if (t.entry.attributes & DOS_ATTR_HIDDEN) hidden.insert(t.dos_path);
        // Both bits are compared together: a file must be read-only and no directory, and a
        // directory must not carry the read-only bit.
        const uint8_t kind = t.entry.attributes & (DOS_ATTR_DIRECTORY | DOS_ATTR_READ_ONLY);
        EXPECT_EQ(kind, t.dos_path == "\\DOCS" ? DOS_ATTR_DIRECTORY : DOS_ATTR_READ_ONLY)
            << t.dos_path;
    }
    EXPECT_EQ(hidden, hidden_by_isoinfo);
    // A search that doesn't ask for hidden entries must not find one, even by its exact name.
    std::vector<DosDirEntry> found;
    EXPECT_EQ(drive_find("A:\\SECRET.TXT", 0, found), DOS_NOT_FOUND);

    Mapped rock_ridge(iso_fixture("rockridge.iso"));
    // Here the leading dot makes the file hidden. Long paths are compared because an 8.3 name
    // can't begin with a dot.
    hidden.clear();
    for (const auto& t : drive_tree('A').entries)
        if (t.entry.attributes & DOS_ATTR_HIDDEN) hidden.insert(t.upper_long_path);
    EXPECT_EQ(hidden, std::set<std::string>{"/.PROFILE"});
}

// The names of a directory's entries by the alias rule of host directories: the same names
// in a host directory give the same 8.3 names, and the long name stays beside an alias.
TEST(Iso9660Volume, ShortNamesAreThoseOfAHostDirectoryWithTheSameNames) {
    testing_support::ScratchDir dir;
    for (const char* name : {"joliet.iso", "rockridge.iso"}) {
        SCOPED_TRACE(name);
        Mapped drive(iso_fixture(name));
        std::vector<std::pair<std::string, std::optional<std::string>>> iso_names, host_names;
        const std::string host = dir.path + "/" + name;
        std::filesystem::create_directory(host);
        // A path whose last slash is its first character lies in the root. Directories are made as
        // empty files too, since only the names matter here.
        for (const Listed& e : xorriso_entries(iso_fixture(name)))
            if (e.path.rfind('/') == 0) std::ofstream(host + e.path);
        for (const auto& t : drive_tree('A').entries)
            if (t.dos_path.rfind('\\') == 0)
                iso_names.emplace_back(t.entry.name, t.entry.long_name);
        ASSERT_GE(iso_names.size(), 4u);
        testing_support::DriveMap host_drive("A=" + host);
        for (const auto& t : drive_tree('A').entries)
            host_names.emplace_back(t.entry.name, t.entry.long_name);
        // The two drives may list their entries in different orders, so both lists are sorted.
        // Each pair holds the 8.3 name and the long name, and both must agree.
        std::sort(iso_names.begin(), iso_names.end());
        std::sort(host_names.begin(), host_names.end());
        EXPECT_EQ(iso_names, host_names);
    }
    Mapped joliet(iso_fixture("joliet.iso"));
    std::map<std::string, std::optional<std::string>> long_names;
    for (const auto& t : drive_tree('A').entries) long_names[t.upper_long_path] = t.entry.long_name;
    EXPECT_EQ(long_names.at("/REPORT FOR 1994.DOC"), "report for 1994.doc");
    EXPECT_EQ(long_names.at("/PROGRAM FILES/LONG DIRECTORY NAME/READ ME FIRST.TEXT"),
              "Read Me First.text");
    EXPECT_FALSE(long_names.at("/SHORT.TXT"));
}

// Joins status and contents so that one comparison checks both. A successful read starts with
// "-1:", and a failed one is expected to have nothing after the colon.
std::string read_text(const std::string& name) {
    std::vector<uint8_t> data;
    const int status = drive_read_file(name, data, 1 << 16);
    return std::to_string(status) + ":" + std::string(data.begin(), data.end());
}

TEST(Iso9660Volume, FilesAreReadThroughTheirExtents) {
    Mapped plain(iso_fixture("plain.iso"));
    EXPECT_EQ(read_text("A:\\README.TXT"), "-1:Read me first.\r\n");
    EXPECT_EQ(read_text("A:\\docs\\note.txt"), "-1:A note.\r\n");
    EXPECT_EQ(read_text("A:\\DOCS\\NONE.TXT"), std::to_string(DOS_NOT_FOUND) + ":");
    EXPECT_EQ(read_text("A:\\DOCS"), std::to_string(DOS_ACCESS_DENIED) + ":");

    // A directory relocated below rr_moved is read where its parent names it.
    Mapped deep(iso_fixture("rockridge.iso"));
    // The 8.3 path is looked up by the long one, as the file lies ten directories deep. If it
    // isn't found, the path stays "A:" and the read below fails the test.
    std::string path = "A:";
    for (const auto& t : drive_tree('A').entries)
        if (t.upper_long_path == "/A/B/C/D/E/F/G/H/I/J/BOTTOM.TXT") path += t.dos_path;
    EXPECT_EQ(read_text(path), "-1:deep\n");

    // A file of two extents; the image keeps only its directories, so the data past them
    // is reported missing.
    Mapped big(iso_fixture("big.iso"));
    DriveFile file;
    ASSERT_EQ(drive_open_file("A:\\HUGE.BIN", file), DOS_OK);
    EXPECT_EQ(file.size, 5ull << 30);
    uint8_t buffer[4096];
    std::size_t got = 0;
    EXPECT_EQ(drive_read_at(file, 0, buffer, sizeof buffer, got), DOS_OK);
    EXPECT_EQ(got, sizeof buffer);
    // One record's length has 32 bits, so its extent ends before 4 GiB. This offset therefore lies
    // in the second extent, whichever way the file was split.
    EXPECT_EQ(drive_read_at(file, 4ull << 30, buffer, sizeof buffer, got), DOS_SECTOR_NOT_FOUND);
    EXPECT_EQ(got, 0u);
    // Reading exactly at the end of the file is no error; it succeeds with no bytes, even though
    // the data before it is missing.
    EXPECT_EQ(drive_read_at(file, 5ull << 30, buffer, sizeof buffer, got), DOS_OK);
    EXPECT_EQ(got, 0u);
    // A file of a drive that has moved on reads nothing.
    drive_reset('A');
    EXPECT_EQ(drive_read_at(file, 0, buffer, sizeof buffer, got), DOS_NOT_READY);
}

// Where a record of a directory lies: the offset of the record named `name` in the sectors of
// the directory that starts at `directory`.
std::size_t record_named(const std::vector<uint8_t>& image, std::size_t directory,
                         const std::string& name) {
    // A record holds its own length in byte 0, the length of its name in byte 32 and the name from
    // byte 33. A zero length ends the walk, so only records before the first padding are found.
    // The name is compared as a prefix, which lets "README.TXT" match "README.TXT;1".
    for (std::size_t k = directory; k + 34 < image.size() && image[k] != 0; k += image[k])
        if (image[k + 32] >= name.size() &&
            std::string(image.begin() + k + 33, image.begin() + k + 33 + name.size()) == name)
            return k;
    ADD_FAILURE() << name << " not found";
    return 0;
}

TEST(Iso9660Volume, DamagedDirectoriesAreReadFaultsOfThoseDirectories) {
    testing_support::ScratchDir dir;
    const std::vector<uint8_t> good = file_bytes(iso_fixture("plain.iso"));
    const std::size_t pvd = 16 * 2048;
    // The root's directory record stands at byte 156 of the descriptor. Its extent is the block
    // number at offset 2 of the record, turned into a byte offset by the 2048-byte block.
    const std::size_t root = common::le32(good.data() + pvd + 156 + 2) * 2048;
    const std::size_t docs = record_named(good, root, "DOCS");
    const std::size_t readme = record_named(good, root, "README.TXT");
    // One way to damage the image and where it must show. The lambdas capture nothing, so they fit
    // a plain function pointer and get the offsets as arguments. An empty directory stands for the
    // root.
    struct Damage {
        const char* what;
        void (*apply)(std::vector<uint8_t>&, std::size_t root_at, std::size_t docs_at,
                      std::size_t readme_at);
        const char* dir;
        int status;
    };
    // Offsets 2 and 10 of a record are the little-endian extent and data length; the big-endian
    // copies beside them stay as they were. Damage to the DOCS record must be reported for DOCS
    // and not for the root that names it.
    const Damage damages[] = {
        {"a subdirectory that is the r",
         [](auto& b, auto r, auto d, auto) { common::put_le32(b.data() + d + 2, r / 2048); },
         "\\DOCS", DOS_READ_FAULT},
        {"a record past the end of its directory",
         [](auto& b, auto r, auto, auto m) {
             // Shortens the root so that it ends ten bytes into the README.TXT record. Were that
             // record 200 bytes in, the root's length would become 210.
             common::put_le32(b.data() + 16 * 2048 + 156 + 10, m - r + 10);
         },
         "", DOS_READ_FAULT},
        {"a record shorter than its name", [](auto& b, auto, auto, auto m) { b[m + 32] = 200; }, "",
         DOS_READ_FAULT},
        {"a directory longer than any",
         [](auto& b, auto, auto d, auto) { common::put_le32(b.data() + d + 10, 0x7FFFFFFF); },
         "\\DOCS", DOS_READ_FAULT},
        {"a directory past the end of the image",
         [](auto& b, auto, auto d, auto) { common::put_le32(b.data() + d + 2, 0x00FFFFFF); },
         "\\DOCS", DOS_READ_FAULT},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each damage starts from an intact copy, so the faults don't add up.
        std::vector<uint8_t> bad = good;
        d.apply(bad, root, docs, readme);
        put_file(dir.path + "/bad.iso", bad);
        Mapped drive(dir.path + "/bad.iso");
        std::vector<DosDirEntry> found;
        EXPECT_EQ(drive_find("A:" + std::string(d.dir) + "\\*.*", DOS_ATTR_DIRECTORY, found),
                  d.status);
        const DriveTree tree = drive_tree('A');
        EXPECT_EQ(tree.status, d.status);
        EXPECT_EQ(tree.failed_dir, d.dir);
    }
    std::vector<uint8_t> no_magic = good;
    // Byte 0 of the descriptor is its type and the identifier "CD001" starts at byte 1. Without it
    // the source is no ISO 9660 volume, and the failed mount shows at the first use of the drive.
    no_magic[pvd + 1] = 'X';
    put_file(dir.path + "/bad.iso", no_magic);
    Mapped drive(dir.path + "/bad.iso");
    DriveSpace space;
    EXPECT_EQ(drive_space('A', space), DOS_UNKNOWN_MEDIA);
}

// Cut anywhere or with bytes changed at random, an image is read to its end or reported; a
// walk of it always ends.
TEST(Iso9660Volume, TruncatedAndCorruptedImagesNeverCrashOrHang) {
    testing_support::ScratchDir dir;
    const std::string path = dir.path + "/cut.iso";
    // The statuses damage may lead to. Any other one fails the test, and the message prints it for
    // the mount and the tree.
    const std::set<int> reported = {
        DOS_OK,           DOS_NOT_FOUND, DOS_READ_FAULT, DOS_SECTOR_NOT_FOUND, DOS_UNKNOWN_MEDIA,
        DOS_ACCESS_DENIED};
    // Maps the file afresh on each call, so the image must be written before it is called. An
    // image that doesn't mount has nothing to walk.
    auto walk_all = [&] {
        Mapped drive(path);
        DriveSpace space;
        const int mounted = drive_space('A', space);
        EXPECT_TRUE(reported.count(mounted)) << mounted;
        if (mounted != DOS_OK) return;
        const DriveTree tree = drive_tree('A', 5000);
        EXPECT_TRUE(reported.count(tree.status)) << tree.status;
        for (const auto& t : tree.entries)
            if (!(t.entry.attributes & DOS_ATTR_DIRECTORY)) {
                std::vector<uint8_t> data;
                EXPECT_TRUE(reported.count(drive_read_file("A:" + t.dos_path, data, 1 << 12)));
            }
    };
    for (const char* name : {"plain.iso", "rockridge.iso", "joliet.iso"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> good = file_bytes(iso_fixture(name));
        // The first cut leaves nothing from sector 16 on. The step of 1001 shares no factor with
        // 2048, so the cuts fall at shifting places within sectors: 0, 1001, 2002, then 955.
        for (std::size_t cut = 16 * 2048; cut < good.size(); cut += 1001) {
            put_file(path, std::vector<uint8_t>(good.begin(), good.begin() + cut));
            walk_all();
        }
        // The fixed seed gives the same damage on every run, so a failing round can be repeated.
        std::mt19937 random(28);
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bad = good;
            // Up to eight bytes change per round, all from sector 16 on, where the descriptors
            // begin. The image must be longer than 32768 bytes, or the remainder would divide by
            // zero.
            for (int k = 0; k < 8; ++k)
                bad[16 * 2048 + random() % (bad.size() - 16 * 2048)] =
                    static_cast<uint8_t>(random());
            put_file(path, bad);
            walk_all();
        }
    }
}

}  // namespace
