/*
 * Puts FatVolume through gtest by building disk images and checking what it answers. The usual
 * path is that sh() runs a script that makes an image in the test's scratch directory, FatVolume
 * opens it from disk or from a byte vector, and its statuses and data are compared with parsed
 * tool output, fixed values or the answers for an undamaged copy. FatVolumeTest holds the
 * directory and the script runner. FatDamageTest adds a floppy image kept in memory with the
 * cluster chains of one directory and one file, and its tests copy that image before changing
 * bytes.
 */
#include "platform/fat_volume.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/le_bytes.h"

// Every image here is made at test time by mkfs.fat and mtools (the scripts are in the
// tests), and what our reader sees is compared with what mdir, mattrib, mshowfat, minfo,
// mlabel and fsck.fat say about the same image. Damaged images are made from real ones by
// changing a few bytes.

namespace platform {
namespace {

namespace fs = std::filesystem;

// Packs a date as a FAT directory entry stores it: years since 1980 in bits 9 to 15, month in bits
// 5 to 8, day in bits 0 to 4. 1994-03-05 gives 14 << 9 | 3 << 5 | 5 = 0x1C65. Seven year bits end
// at 2107, the year given to NEWEST.TXT. Arguments are not range checked: a month of 16 would
// spill into the year.
uint16_t pack_date(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// Packs a time with the hour from bit 11, the minute from bit 5 and the seconds halved. 13:45:17
// gives 13 << 11 | 45 << 5 | 8 = 0x6DA8, which reads back as 13:45:16, so an expected odd second
// still equals the stored value.
uint16_t pack_time(int hour, int minute, int second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

// Opens at the end so that tellg() gives the length. A file that cannot be opened yields an empty
// vector rather than a failure, because the seek and the read do nothing on a failed stream; a
// caller that depends on the content has to check it, as FatDamageTest::SetUp does with the size.
std::vector<uint8_t> read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Truncates first, so no tail of an earlier file of the same name remains.
// TruncatedImagesFailWhereTheyEnd rewrites cut.img for each length and relies on the file having
// exactly that size.
void write_host_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A scratch directory per test, where the scripts run; removed afterwards.
class FatVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string. dir_ is set only
        // once the directory exists; after a failure it stays empty and TearDown deletes nothing.
        std::string pattern = (fs::temp_directory_path() / "fat_volume_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs a bash script in the scratch directory (stop at the first failure, mtools'
    // geometry check off, times in UTC, dosfstools on the path); `out` gets its output.
    ::testing::AssertionResult sh(const std::string& script, std::string* out = nullptr) {
        {
            // The inner block closes the stream before bash starts; without it the end of the
            // script could still sit in the stream's buffer.
            std::ofstream file(path("script.sh"));
            // pipefail makes a failure in any stage of a pipeline count, not just in the last one.
            // Each call is a new shell, so a variable such as IMG lasts for one call and the tests
            // put it in front of every script that needs it. UTC keeps the stored times equal to
            // the expected ones whatever the host's time zone.
            file << "set -euo pipefail\n"
                    "export MTOOLS_SKIP_CHECK=1 TZ=UTC PATH=\"$PATH:/usr/sbin:/sbin\"\n"
                 << script << "\n";
        }
        // Error output goes to a file, so `out` receives standard output alone and the parsers do
        // not meet diagnostics. The file is read back only to explain a failure.
        const std::string command = "cd '" + dir_ + "' && bash script.sh 2>script.err";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return ::testing::AssertionFailure() << "cannot run bash";
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        const int status = pclose(pipe);
        // Handed over before the status is looked at, so a failing script's output reaches the
        // caller too.
        if (out) *out = text;
        if (status == 0) return ::testing::AssertionSuccess();
        std::ifstream err(path("script.err"));
        std::stringstream errors;
        errors << err.rdbuf();
        return ::testing::AssertionFailure() << "script failed (" << status << "):\n"
                                             << script << "\n"
                                             << errors.str();
    }

    std::string dir_;
};

// ---- What the tools say -------------------------------------------------------------------

// One entry per line, "\DIR|NAME.EXT|size or <DIR>|YYYY-MM-DD H:MM", for both sides.
struct Listing {
    std::vector<std::string> directories;  // in the order mdir -/ visits them
    std::vector<std::string> entries;
    // Filled from mdir's output only. walk() leaves this and volume_line at their defaults, so a
    // test takes our free space from free_bytes() and our label from read_label().
    uint64_t free_bytes = 0;
    std::string volume_line;
};

// Removes the padding of mdir's fixed name columns. Only spaces are stripped, and an all-blank
// column becomes an empty string, which parse_mdir takes to mean that there is no extension.
std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// Both sides are formatted here, so equal entries give equal strings and whole listings can be
// compared as vectors. The 14-byte README.TXT becomes "\|README.TXT|14|1994-03-05 13:45". The hour
// has no leading zero, so half past eight is "8:30" on both sides.
std::string entry_line(const std::string& dir, const std::string& name, const std::string& size,
                       int year, int month, int day, int hour, int minute) {
    char when[40];
    snprintf(when, sizeof when, "%04d-%02d-%02d %d:%02d", year, month, day, hour, minute);
    return dir + "|" + name + "|" + size + "|" + when;
}

// Parses the output of `mdir -/ -a`.
Listing parse_mdir(const std::string& text) {
    static const std::regex directory_re("^Directory for ::(/.*)$");
    // The name is matched by column, eight characters, a space and three more, because padding
    // separates it from the extension instead of a dot. The pattern is tied to the start of the
    // line only, so a long name printed after the time is ignored.
    static const std::regex entry_re(
        "^(.{8}) (.{3}) +(<DIR>|[0-9]+) +([0-9]{4})-([0-9]{2})-([0-9]{2}) "
        "+([0-9]{1,2}):([0-9]{2})");
    static const std::regex free_re("^ +([0-9 ]+) bytes free");
    Listing listing;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (line.rfind(" Volume in drive", 0) == 0) {
            listing.volume_line = line;
        } else if (std::regex_match(line, m, directory_re)) {
            // The heading applies to the entries below it until the next heading, so `current`
            // carries over from line to line. Slashes are turned round to match the paths that
            // walk() builds.
            current = m[1].str();
            std::replace(current.begin(), current.end(), '/', '\\');
            listing.directories.push_back(current);
        } else if (std::regex_search(line, m, entry_re)) {
            const std::string base = trim(m[1].str());
            const std::string ext = trim(m[2].str());
            listing.entries.push_back(entry_line(current, ext.empty() ? base : base + "." + ext,
                                                 m[3].str(), std::stoi(m[4].str()),
                                                 std::stoi(m[5].str()), std::stoi(m[6].str()),
                                                 std::stoi(m[7].str()), std::stoi(m[8].str())));
        } else if (std::regex_search(line, m, free_re)) {
            // mdir groups the digits with spaces. "1 457 664" has to become "1457664" first, since
            // stoull would stop at the first space and return 1.
            std::string digits = m[1].str();
            digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
            listing.free_bytes = std::stoull(digits);
        }
    }
    return listing;
}

// The root's path already ends in its separator, so it must not get a second one: "\" and "DOCS"
// give "\DOCS", while "\DOCS" and "OLD" give "\DOCS\OLD".
std::string child_path(const std::string& dir, const std::string& name) {
    return dir == "\\" ? "\\" + name : dir + "\\" + name;
}

// These two entries lead back to the directory itself and to its parent. walk() would recurse
// without end if it followed them.
bool is_dot(const DosDirEntry& e) {
    return e.name == "." || e.name == "..";
}

// Our side, in the same order: a directory's entries, then its subdirectories depth first.
void walk(FatVolume& volume, const std::string& dir, Listing& listing,
          std::vector<std::pair<std::string, DosDirEntry>>& all) {
    listing.directories.push_back(dir);
    std::vector<DosDirEntry> entries;
    const int status = volume.list_directory(dir, entries);
    if (status != DOS_OK) {
        // A directory that cannot be listed is reported and left, while its siblings are still
        // walked, so one bad directory does not hide differences in the others.
        ADD_FAILURE() << "list_directory(" << dir << ") = " << status;
        return;
    }
    // All entries are recorded before the second loop descends into any of them. For the populated
    // volumes this gives the order \, \DOCS, \DOCS\OLD, \DOCS\OLD\DEEP, \EMPTYDIR, \STAMPED.
    // Recursing inside this loop would mix a child's entries with its parent's and no longer match
    // mdir.
    for (const DosDirEntry& e : entries) {
        const bool directory = e.attributes & DOS_ATTR_DIRECTORY;
        listing.entries.push_back(entry_line(
            dir, e.name, directory ? "<DIR>" : std::to_string(e.size), 1980 + (e.date >> 9),
            (e.date >> 5) & 15, e.date & 31, e.time >> 11, (e.time >> 5) & 63));
        all.emplace_back(dir, e);
    }
    for (const DosDirEntry& e : entries)
        if ((e.attributes & DOS_ATTR_DIRECTORY) && !is_dot(e))
            walk(volume, child_path(dir, e.name), listing, all);
}

// Turns our path into the one mtools takes for the image given by -i: "\DOCS" and "OLD" become
// "::/DOCS/OLD".
std::string mtools_path(const std::string& dir, const std::string& name) {
    std::string p = "::" + child_path(dir, name);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Letters are added in alphabetical order because mattrib_letters() sorts its own; changing the
// order here would break the comparison. The directory bit gets no letter.
std::string attribute_letters(uint8_t a) {
    std::string s;
    if (a & DOS_ATTR_ARCHIVE) s += 'A';
    if (a & DOS_ATTR_HIDDEN) s += 'H';
    if (a & DOS_ATTR_READ_ONLY) s += 'R';
    if (a & DOS_ATTR_SYSTEM) s += 'S';
    return s;
}

// The attribute letters mattrib prints before a path, sorted.
std::string mattrib_letters(const std::string& line) {
    std::string s;
    // Everything before the "::" of the path is letters and padding. If a line has no "::", find()
    // returns npos and the whole line is taken, which then fails to match in the test.
    for (char c : line.substr(0, line.find("::")))
        if (c != ' ') s += c;
    std::sort(s.begin(), s.end());
    return s;
}

// Returns the first capture group of the first match, so the pattern needs a group of digits.
// ASSERT macros cannot be used in a function that returns a value, so a missing match is recorded
// with ADD_FAILURE and 0 is returned; the test goes on.
uint64_t number_after(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) {
        ADD_FAILURE() << "no match for " << pattern << " in:\n" << text;
        return 0;
    }
    return std::stoull(m[1].str());
}

// Compares names exactly, case included, and returns the first match. The pointer refers into
// `entries` and is valid only while that vector is unchanged. It is null when the name is absent,
// so callers assert on it before using it.
const DosDirEntry* find(const std::vector<DosDirEntry>& entries, const std::string& name) {
    for (const DosDirEntry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

// ---- Real volumes against mtools ----------------------------------------------------------

struct VolumeCase {
    const char* title;
    const char* make;   // makes vol.img
    const char* image;  // the image as mtools' -i takes it
    const char* fsck;   // runs fsck.fat -nv on the volume
    FatType type;
    // In bytes from the start of the image: zero when the volume fills the image, 1 MiB (sector
    // 2048 of 512 bytes) for the partitioned one.
    uint64_t volume_offset;
};

// A partition table made by mpartition: a Linux partition first, then a FAT16 partition
// (type 06) from sector 2048, formatted in place by mkfs.fat --offset.
constexpr const char* MAKE_PARTITIONED =
    "truncate -s 8M vol.img\n"
    "printf 'drive p: file=\"vol.img\" partition=1\\ndrive q: file=\"vol.img\" partition=2\\n'"
    " > mtoolsrc\n"
    "MTOOLSRC=mtoolsrc mpartition -I p:\n"
    "MTOOLSRC=mtoolsrc mpartition -c -T 0x83 -b 64 -l 1984 p:\n"
    "MTOOLSRC=mtoolsrc mpartition -c -T 0x06 -b 2048 -l 12288 q:\n"
    "mkfs.fat -F 16 -s 1 --offset=2048 vol.img 6144 >/dev/null 2>&1\n";

// Each row builds its image afresh, and together they cover the three FAT types, larger clusters,
// larger sectors and a volume that starts inside the image. In the FAT32 row the hint bytes 70 11
// 01 00 are 0x00011170 = 70000 in little-endian order, and seek 1004 is byte 492 of sector 1, the
// FSInfo sector.
const VolumeCase VOLUMES[] = {
    {"FAT12 1440K floppy", "mkfs.fat -C vol.img 1440", "vol.img", "fsck.fat -nv vol.img",
     FatType::fat12, 0},
    {"FAT16", "mkfs.fat -F 16 -C vol.img 16384", "vol.img", "fsck.fat -nv vol.img", FatType::fat16,
     0},
    {"FAT16, 4 sectors per cluster", "mkfs.fat -F 16 -s 4 -C vol.img 32768", "vol.img",
     "fsck.fat -nv vol.img", FatType::fat16, 0},
    {"FAT16, 4096-byte sectors", "mkfs.fat -F 16 -S 4096 -s 1 -C vol.img 65536", "vol.img",
     "fsck.fat -nv vol.img", FatType::fat16, 0},
    // The FSInfo hint of the next free cluster set to 70000 makes mtools allocate above
    // 65535, where the high word of the first cluster counts.
    {"FAT32",
     "mkfs.fat -F 32 -s 1 -C vol.img 40000\n"
     "printf '\\x70\\x11\\x01\\x00' | dd of=vol.img bs=1 seek=1004 conv=notrunc status=none",
     "vol.img", "fsck.fat -nv vol.img", FatType::fat32, 0},
    {"FAT16 in the second MBR partition", MAKE_PARTITIONED, "vol.img@@1M",
     "dd if=vol.img of=part.img bs=1M skip=1 status=none; fsck.fat -nv part.img", FatType::fat16,
     1024 * 1024},
};

// Files with chosen times, long and short names, hidden/system/read-only/archive bits, nested
// and multi-cluster directories, a deleted slot, a label and a directory stamped at the same
// moment (SOURCE_DATE_EPOCH=763401617 is 1994-03-11 16:00:17 UTC).
constexpr const char* POPULATE =
    "printf 'hello, world\\r\\n' > README.TXT; touch -d '1994-03-05 13:45:17' README.TXT\n"
    "seq 1 3000 > NUMBERS.DAT; touch -d '2000-02-29 12:00:00' NUMBERS.DAT\n"
    ": > EMPTY.TXT; touch -d '1980-01-01 00:00:00' EMPTY.TXT\n"
    "printf x > NEWEST.TXT; touch -d '2107-12-31 23:59:58' NEWEST.TXT\n"
    "printf 'long\\n' > 'Long File Name.txt'; touch -d '2001-12-31 23:59:58' 'Long File Name.txt'\n"
    "for i in $(seq -w 1 24); do echo \"file $i\" > F$i.TXT; touch -d \"2010-05-$i 08:30:00\" "
    "F$i.TXT; done\n"
    "mmd -i \"$IMG\" ::DOCS ::DOCS/OLD ::DOCS/OLD/DEEP ::EMPTYDIR\n"
    "mcopy -m -i \"$IMG\" README.TXT NUMBERS.DAT EMPTY.TXT NEWEST.TXT 'Long File Name.txt' ::\n"
    "mcopy -m -i \"$IMG\" F*.TXT ::\n"
    "mcopy -m -i \"$IMG\" F*.TXT ::DOCS/OLD/\n"
    "mcopy -m -i \"$IMG\" README.TXT ::DOCS/\n"
    "mcopy -m -i \"$IMG\" NUMBERS.DAT ::DOCS/OLD/DEEP/\n"
    "mattrib -i \"$IMG\" +h ::NEWEST.TXT\n"
    "mattrib -i \"$IMG\" +s +r ::EMPTY.TXT\n"
    "mattrib -i \"$IMG\" -a ::README.TXT\n"
    "mattrib -i \"$IMG\" +h ::DOCS/OLD\n"
    "SOURCE_DATE_EPOCH=763401617 mlabel -i \"$IMG\" ::TESTVOL\n"
    "SOURCE_DATE_EPOCH=763401617 mmd -i \"$IMG\" ::STAMPED\n"
    "mdel -i \"$IMG\" ::F01.TXT ::DOCS/OLD/F02.TXT\n";

// Builds, fills and checks each volume in turn. Any failed ASSERT leaves the whole test, so the
// volumes after it are not tried, while EXPECT failures gather under the SCOPED_TRACE title. The
// volume is opened read-only and stays open while the tools read the same image.
TEST_F(FatVolumeTest, RealVolumesReadAsMtoolsSeeThem) {
    for (const VolumeCase& k : VOLUMES) {
        SCOPED_TRACE(k.title);
        const std::string img = std::string("IMG='") + k.image + "'\n";
        ASSERT_TRUE(sh(std::string("rm -f vol.img part.img\n") + k.make + "\n" + img + POPULATE));

        FatVolume volume;
        ASSERT_EQ(volume.open(path("vol.img"), false), DOS_OK);
        EXPECT_EQ(volume.geometry().type, k.type);
        EXPECT_EQ(volume.geometry().volume_offset, k.volume_offset);
        EXPECT_FALSE(volume.writable());

        // Layout and total size, as fsck.fat reports them.
        std::string fsck, info;
        ASSERT_TRUE(sh(k.fsck, &fsck));
        // number_after() picks figures out of fsck.fat's verbose report. For the partitioned image
        // that report is about part.img, a copy of the partition alone.
        EXPECT_EQ(volume.geometry().cluster_count, number_after(fsck, "([0-9]+) data clusters"));
        EXPECT_EQ(volume.total_bytes(), number_after(fsck, "data clusters \\(([0-9]+) bytes\\)"));
        EXPECT_EQ(volume.geometry().cluster_bytes(),
                  number_after(fsck, "([0-9]+) bytes per cluster"));
        EXPECT_EQ(volume.geometry().reserved_sectors,
                  number_after(fsck, "([0-9]+) reserved sector"));
        ASSERT_TRUE(sh(img + "minfo -i \"$IMG\" ::", &info));
        EXPECT_EQ(volume.geometry().bytes_per_sector, number_after(info, "sector size: ([0-9]+)"));
        const uint64_t bps = volume.geometry().bytes_per_sector;
        // The expected byte is counted from the start of the volume, not of the image, because
        // fsck.fat saw only the volume. first_data_sector must therefore leave volume_offset out;
        // adding it in would fail on the partitioned row alone.
        EXPECT_EQ(volume.geometry().first_data_sector * bps,
                  number_after(fsck, "Data area starts at byte ([0-9]+)"));
        EXPECT_EQ(volume.geometry().fat_sectors * bps,
                  number_after(fsck, "([0-9]+) bytes per FAT"));

        // Every directory, every entry, in mdir's order, with names, sizes, dates and times.
        std::string mdir;
        ASSERT_TRUE(sh(img + "mdir -/ -a -i \"$IMG\" ::", &mdir));
        const Listing theirs = parse_mdir(mdir);
        Listing ours;
        std::vector<std::pair<std::string, DosDirEntry>> all;
        walk(volume, "\\", ours, all);
        EXPECT_EQ(ours.directories, theirs.directories);
        EXPECT_EQ(ours.entries, theirs.entries);
        // Two empty listings would also be equal, so this guards the comparisons above. POPULATE
        // leaves 68 entries: 31 in the root, 4 in DOCS, 26 in OLD, 3 in DEEP and 2 each in
        // EMPTYDIR and STAMPED, dot entries included.
        ASSERT_GT(theirs.entries.size(), 60u);  // the whole tree was parsed

        // Attributes, as mattrib shows them.
        std::string script = img, attrs;
        std::vector<std::string> expected;
        // One mattrib command is written for each entry and one expected line is stored beside it,
        // so the two lists stay in step by position.
        for (const auto& [dir, e] : all) {
            if (is_dot(e)) continue;
            script += "mattrib -i \"$IMG\" '" + mtools_path(dir, e.name) + "'\n";
            expected.push_back(mtools_path(dir, e.name) + " " + attribute_letters(e.attributes));
        }
        ASSERT_TRUE(sh(script, &attrs));
        std::vector<std::string> shown;
        std::istringstream attr_lines(attrs);
        std::size_t i = 0;
        // Output lines are paired with expectations by order. The path is copied from the
        // expectation, so only the letters are really compared; if lines are missing, `shown` is
        // shorter than `expected` and the comparison fails.
        for (std::string line; std::getline(attr_lines, line); ++i)
            if (i < expected.size())
                shown.push_back(expected[i].substr(0, expected[i].find(' ')) + " " +
                                mattrib_letters(line));
        EXPECT_EQ(shown, expected);

        // Free space, as mdir and fsck.fat count it.
        uint64_t free = 0;
        ASSERT_EQ(volume.free_bytes(free), DOS_OK);
        EXPECT_EQ(free, theirs.free_bytes);
        // fsck.fat prints used and total clusters as "used/total". Deriving free space from the
        // used count gives a second check that does not depend on mdir's figure.
        const uint64_t used = number_after(fsck, "files, ([0-9]+)/[0-9]+ clusters");
        EXPECT_EQ(free,
                  (volume.geometry().cluster_count - used) * volume.geometry().cluster_bytes());

        // The label, with the date and time of the directory made at the same moment.
        VolumeLabelInfo label;
        ASSERT_EQ(volume.read_label(label), DOS_OK);
        EXPECT_TRUE(label.present);
        EXPECT_EQ(label.name, "TESTVOL    ");
        EXPECT_EQ(theirs.volume_line, " Volume in drive : is TESTVOL    ");
        // SOURCE_DATE_EPOCH names second 17, which is stored as 8. The comparison with STAMPED
        // below it shows that the label's date and time are decoded just as a directory entry's
        // are.
        EXPECT_EQ(label.date, pack_date(1994, 3, 11));
        EXPECT_EQ(label.time, pack_time(16, 0, 17));
        std::vector<DosDirEntry> root;
        ASSERT_EQ(volume.list_directory("\\", root), DOS_OK);
        ASSERT_NE(find(root, "STAMPED"), nullptr);
        EXPECT_EQ(find(root, "STAMPED")->date, label.date);
        EXPECT_EQ(find(root, "STAMPED")->time, label.time);
        EXPECT_EQ(find(root, "F01.TXT"), nullptr);  // deleted

        // Seconds, which mdir does not show, from the times the files were given.
        struct Stamp {
            const char* name;
            int year, month, day, hour, minute, second;
        };
        // The reader lists short names, so the file with the long name is looked up by its alias
        // LONGFI~1.TXT. The dates include both ends of the FAT range, 1980-01-01 and 2107-12-31,
        // and a leap day.
        const Stamp stamps[] = {
            {"README.TXT", 1994, 3, 5, 13, 45, 17},     {"NUMBERS.DAT", 2000, 2, 29, 12, 0, 0},
            {"EMPTY.TXT", 1980, 1, 1, 0, 0, 0},         {"NEWEST.TXT", 2107, 12, 31, 23, 59, 58},
            {"LONGFI~1.TXT", 2001, 12, 31, 23, 59, 58}, {"F24.TXT", 2010, 5, 24, 8, 30, 0},
        };
        for (const Stamp& s : stamps) {
            SCOPED_TRACE(s.name);
            const DosDirEntry* e = find(root, s.name);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->date, pack_date(s.year, s.month, s.day));
            EXPECT_EQ(e->time, pack_time(s.hour, s.minute, s.second));
        }

        // Contents, and first clusters as mshowfat gives them.
        std::string chain;
        // mshowfat prints the clusters of a file in angle brackets, so the first number after "<"
        // is where its chain starts. On the FAT32 volume it lies above 65535, and a reader that
        // dropped the high word would give a different one.
        ASSERT_TRUE(sh(img + "mshowfat -i \"$IMG\" ::/NUMBERS.DAT", &chain));
        EXPECT_EQ(find(root, "NUMBERS.DAT")->first_cluster, number_after(chain, "<([0-9]+)"));
        std::vector<uint8_t> data;
        // The last argument limits the bytes returned. NUMBERS.DAT has 13893 bytes, so 1 << 20
        // returns the whole file, while the later call with 100 gets exactly its first 100 bytes
        // and still DOS_OK. The calls in between use lower case, forward slashes and no leading
        // separator, which must all be accepted.
        ASSERT_EQ(volume.read_file("\\NUMBERS.DAT", data, 1 << 20), DOS_OK);
        EXPECT_EQ(data, read_host_file(path("NUMBERS.DAT")));
        ASSERT_EQ(volume.read_file("\\docs\\old\\deep\\numbers.dat", data, 1 << 20), DOS_OK);
        EXPECT_EQ(data, read_host_file(path("NUMBERS.DAT")));
        ASSERT_EQ(volume.read_file("/DOCS/README.TXT", data, 1 << 20), DOS_OK);
        EXPECT_EQ(data, read_host_file(path("README.TXT")));
        ASSERT_EQ(volume.read_file("NUMBERS.DAT", data, 100), DOS_OK);
        const std::vector<uint8_t> numbers = read_host_file(path("NUMBERS.DAT"));
        EXPECT_EQ(data, std::vector<uint8_t>(numbers.begin(), numbers.begin() + 100));
        ASSERT_EQ(volume.read_file("\\EMPTY.TXT", data, 1 << 20), DOS_OK);
        EXPECT_TRUE(data.empty());
    }
}

// Pins down which status each kind of absence gives: DOS_NOT_FOUND for a path that leads to
// nothing or to the wrong kind of entry, DOS_NOT_READY for a volume that is not open.
TEST_F(FatVolumeTest, MissingNamesAreNotFound) {
    ASSERT_TRUE(
        sh("mkfs.fat -C vol.img 1440 >/dev/null\nmmd -i vol.img ::DOCS\n"
           "echo x > A.TXT; mcopy -i vol.img A.TXT ::DOCS/"));
    FatVolume volume;
    ASSERT_EQ(volume.open(path("vol.img"), false), DOS_OK);
    std::vector<DosDirEntry> entries;
    std::vector<uint8_t> data;
    EXPECT_EQ(volume.list_directory("\\NOPE", entries), DOS_NOT_FOUND);
    EXPECT_EQ(volume.list_directory("\\DOCS\\A.TXT", entries), DOS_NOT_FOUND);
    // The ".." entry of a directory in the root stores cluster 0, which stands for the root, so
    // this path works only if that value is understood. BrokenChainsGiveErrorsNotHangs expects an
    // error when an ordinary directory entry holds 0. The three entries are ".", ".." and A.TXT.
    EXPECT_EQ(volume.list_directory("\\DOCS\\..\\DOCS\\.", entries), DOS_OK);
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(volume.read_file("\\DOCS\\NOPE.TXT", data, 100), DOS_NOT_FOUND);
    EXPECT_EQ(volume.read_file("\\DOCS", data, 100), DOS_NOT_FOUND);
    EXPECT_EQ(volume.read_file("\\", data, 100), DOS_NOT_FOUND);
    EXPECT_EQ(volume.read_file("\\NOPE\\A.TXT", data, 100), DOS_NOT_FOUND);
    VolumeLabelInfo label;
    ASSERT_EQ(volume.read_label(label), DOS_OK);
    EXPECT_FALSE(label.present);  // mkfs.fat put "NO NAME" in the boot sector only

    FatVolume missing;
    // A missing file and a host directory are both answered like a drive with no disk in it, and
    // the object stays closed, so the listing that follows gets the same status.
    EXPECT_EQ(missing.open(path("nothing.img"), false), DOS_NOT_READY);
    EXPECT_EQ(missing.open(dir_, false), DOS_NOT_READY);
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(missing.list_directory("\\", entries), DOS_NOT_READY);

    // Moving hands the open image to the new object and leaves the old one closed rather than
    // sharing it.
    FatVolume moved = std::move(volume);
    EXPECT_FALSE(volume.is_open());
    EXPECT_EQ(moved.list_directory("\\DOCS", entries), DOS_OK);
    EXPECT_EQ(entries.size(), 3u);
}

// A file opened for positioned reads goes with its volume when the volume is moved, and is
// no longer ready once the volume is closed.
TEST_F(FatVolumeTest, OpenFilesFollowTheirVolumeUntilItCloses) {
    // Random content makes sectors read from the wrong place show up, which a repeating pattern
    // could hide. 3000 bytes need six 512-byte clusters, so the reads below have to follow the
    // chain.
    ASSERT_TRUE(sh("mkfs.fat -C vol.img 1440 >/dev/null\n"
                   "head -c 3000 /dev/urandom > BIG.DAT; mcopy -i vol.img BIG.DAT ::"));
    const std::vector<uint8_t> content = read_host_file(path("BIG.DAT"));
    FatVolume volume;
    ASSERT_EQ(volume.open(path("vol.img"), false), DOS_OK);
    std::unique_ptr<VolumeFile> file;
    EXPECT_EQ(volume.open_file("\\NOPE.DAT", file), DOS_NOT_FOUND);
    EXPECT_FALSE(file);
    ASSERT_EQ(volume.open_file("\\BIG.DAT", file), DOS_OK);
    EXPECT_EQ(file->size(), content.size());

    std::vector<uint8_t> out(1000);
    std::size_t got = 0;
    // The move comes between opening the file and its first read, so `file` must reach the volume
    // at its new place and not through the address of the old object.
    FatVolume moved = std::move(volume);
    // Only 3000 - 2500 = 500 bytes remain for a buffer of 1000. A read that meets the end of the
    // file is a success with a smaller `got`, not an error. The next read goes back to 0, so reads
    // need not move forward.
    ASSERT_EQ(file->read_at(2500, out.data(), out.size(), got), DOS_OK);
    ASSERT_EQ(got, 500u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 500, content.begin() + 2500));
    ASSERT_EQ(file->read_at(0, out.data(), out.size(), got), DOS_OK);
    ASSERT_EQ(got, 1000u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), content.begin()));

    // The file object outlives the open volume. Its reads must then fail with a status and set
    // `got` to 0, so that a caller does not take the old count of 1000 as fresh data.
    moved.close();
    EXPECT_EQ(file->read_at(0, out.data(), out.size(), got), DOS_NOT_READY);
    EXPECT_EQ(got, 0u);
}

// ---- Label writing ------------------------------------------------------------------------

struct LabelCase {
    const char* title;
    const char* make;
    const char* image;
    const char* check;  // fsck.fat, and for FAT32 that the backup boot sector is a copy
};

// A macro, because it is joined to the string literal before it. It starts with a semicolon, and
// under set -e a failing fsck.fat ends the script before cmp runs. The first 90 bytes of the
// sector hold the FAT32 parameter block with the label at 0x47, so a label written to sector 0 but
// not to the copy in sector 6 is noticed. The <( ) form needs bash.
#define FAT32_BACKUP_IS_COPY                                          \
    "; cmp -n 90 <(dd if=vol.img bs=512 skip=6 count=1 status=none) " \
    "<(dd if=vol.img bs=512 count=1 status=none)"

// Unlabelled rows make write_label() create a root entry, labelled ones make it replace an
// existing one. The partitioned row shows that writes are offset to the volume's start as well as
// reads.
const LabelCase LABEL_VOLUMES[] = {
    {"FAT12 unlabelled", "mkfs.fat -C vol.img 1440 >/dev/null", "vol.img", "fsck.fat -n vol.img"},
    {"FAT12 labelled", "mkfs.fat -C vol.img 1440 >/dev/null; mlabel -i vol.img ::OLDNAME",
     "vol.img", "fsck.fat -n vol.img"},
    {"FAT16 labelled", "mkfs.fat -F 16 -C vol.img 16384 >/dev/null; mlabel -i vol.img ::OLDNAME",
     "vol.img", "fsck.fat -n vol.img"},
    {"FAT32 unlabelled", "mkfs.fat -F 32 -s 1 -C vol.img 40000 >/dev/null", "vol.img",
     "fsck.fat -n vol.img" FAT32_BACKUP_IS_COPY},
    {"FAT32 labelled", "mkfs.fat -F 32 -s 1 -C vol.img 40000 >/dev/null; mlabel -i vol.img ::OLD",
     "vol.img", "fsck.fat -n vol.img" FAT32_BACKUP_IS_COPY},
    {"partitioned, unlabelled", MAKE_PARTITIONED, "vol.img@@1M",
     "dd if=vol.img of=part.img bs=1M skip=1 status=none; fsck.fat -n part.img"},
};

TEST_F(FatVolumeTest, WriteLabelCreatesOrRenamesAsMlabelSeesIt) {
    for (const LabelCase& k : LABEL_VOLUMES) {
        SCOPED_TRACE(k.title);
        const std::string img = std::string("IMG='") + k.image + "'\n";
        std::string before, after, shown, info;
        ASSERT_TRUE(sh(std::string("rm -f vol.img part.img\n") + k.make + "\n" + img +
                           "echo x > A.TXT; mcopy -i \"$IMG\" A.TXT ::; mmd -i \"$IMG\" ::DIR\n"
                           "mdir -/ -a -i \"$IMG\" ::",
                       &before));

        {
            // This scope closes the volume before the tools open the image, and the checks at the
            // end use a new FatVolume, so they see what was stored in the file and not what the
            // writer still remembers.
            FatVolume volume;
            ASSERT_EQ(volume.open(path("vol.img"), true), DOS_OK);
            ASSERT_TRUE(volume.writable());
            EXPECT_EQ(volume.write_label("NEW LABEL", pack_date(2024, 5, 6), pack_time(7, 8, 10)),
                      DOS_OK);
        }
        ASSERT_TRUE(sh(img + "mlabel -s -i \"$IMG\" ::", &shown));
        EXPECT_EQ(shown, " Volume label is NEW LABEL  \n");
        ASSERT_TRUE(sh(img + "minfo -i \"$IMG\" ::", &info));
        // mlabel -s shows the label in the root directory and this line the copy in the boot
        // sector; write_label() has to update both. "NEW LABEL" has 9 characters, so two spaces
        // fill the 11-byte field.
        EXPECT_NE(info.find("disk label=\"NEW LABEL  \""), std::string::npos) << info;
        ASSERT_TRUE(sh(img + "mdir -/ -a -i \"$IMG\" ::", &after));
        // Compared with the listing taken before the write, to show that no other entry changed.
        // Equal free space shows that the label took no cluster.
        EXPECT_EQ(parse_mdir(after).entries, parse_mdir(before).entries);
        EXPECT_EQ(parse_mdir(after).free_bytes, parse_mdir(before).free_bytes);
        EXPECT_TRUE(sh(k.check));

        FatVolume volume;
        ASSERT_EQ(volume.open(path("vol.img"), false), DOS_OK);
        VolumeLabelInfo label;
        ASSERT_EQ(volume.read_label(label), DOS_OK);
        EXPECT_TRUE(label.present);
        EXPECT_EQ(label.name, "NEW LABEL  ");
        EXPECT_EQ(label.date, pack_date(2024, 5, 6));
        EXPECT_EQ(label.time, pack_time(7, 8, 10));
    }
}

TEST_F(FatVolumeTest, NewLabelGoesIntoTheFirstFreeRootSlot) {
    // A.TXT's slot is deleted; the label must land there, in the first root entry (the root
    // of a 1440K floppy starts at byte 19 * 512).
    std::string first;
    ASSERT_TRUE(
        sh("mkfs.fat -C vol.img 1440 >/dev/null\n"
           "echo a > A.TXT; echo b > B.TXT; mcopy -i vol.img A.TXT B.TXT ::\n"
           "mdel -i vol.img ::A.TXT"));
    FatVolume volume;
    ASSERT_EQ(volume.open(path("vol.img"), true), DOS_OK);
    ASSERT_EQ(volume.write_label("SLOT", pack_date(1999, 1, 2), pack_time(3, 4, 6)), DOS_OK);
    // The volume is still open here, so the label must have reached the file by the time
    // write_label() returned. 9728 is 19 * 512, and 12 bytes cover the 11-byte name and the
    // attribute byte after it.
    ASSERT_TRUE(sh("dd if=vol.img bs=1 skip=9728 count=12 status=none | od -An -c", &first));
    // od prints each byte four columns wide. The seven padding spaces of "SLOT" give 28 blanks and
    // the attribute byte 0x08, shown as \b, has two in front of it, which makes 30.
    EXPECT_EQ(first, "   S   L   O   T" + std::string(30, ' ') + "\\b\n");
    std::vector<DosDirEntry> root;
    ASSERT_EQ(volume.list_directory("\\", root), DOS_OK);
    // Only B.TXT is left: list_directory() does not return the label entry, although it now sits
    // in the first slot.
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].name, "B.TXT");
}

// On FAT12 the root has a fixed size, here 16 entries that 16 files use up, so a label has nowhere
// to go. The other two volumes show that the writable flag given when opening decides, for an
// image file and for one in memory alike.
TEST_F(FatVolumeTest, LabelIsRefusedWhenRootIsFullOrReadOnly) {
    ASSERT_TRUE(
        sh("mkfs.fat -C -r 16 vol.img 1440 >/dev/null\n"
           "for i in $(seq -w 1 16); do echo $i > F$i.TXT; done\n"
           "mcopy -i vol.img F*.TXT ::\n"
           "mkfs.fat -C free.img 1440 >/dev/null; mlabel -i free.img ::KEEP\n"
           "cp vol.img vol.orig; cp free.img free.orig"));
    {
        FatVolume full;
        ASSERT_EQ(full.open(path("vol.img"), true), DOS_OK);
        EXPECT_EQ(full.write_label("FULL", 0, 0), DOS_CANNOT_CREATE);

        FatVolume read_only;  // opened without asking to write: a write-protected disk
        ASSERT_EQ(read_only.open(path("free.img"), false), DOS_OK);
        EXPECT_EQ(read_only.write_label("NEWNAME", 0, 0), DOS_WRITE_PROTECT);

        FatVolume in_memory;
        ASSERT_EQ(in_memory.open_memory(read_host_file(path("free.img")), false), DOS_OK);
        EXPECT_EQ(in_memory.write_label("NEWNAME", 0, 0), DOS_WRITE_PROTECT);
    }
    // Compares every byte with copies made before the attempts, so a refused call that changed the
    // boot sector first and then gave up would be caught.
    EXPECT_TRUE(sh("cmp vol.img vol.orig && cmp free.img free.orig"));
    std::string shown;
    ASSERT_TRUE(sh("mlabel -s -i free.img ::", &shown));
    EXPECT_EQ(shown, " Volume label is KEEP       \n");
}

TEST_F(FatVolumeTest, LabelNamesAreCheckedAndPadded) {
    ASSERT_TRUE(sh("mkfs.fat -C vol.img 1440 >/dev/null"));
    struct NameCase {
        std::string name;
        int status;
        const char* stored;
    };
    // Names are stored padded to 11 characters, and a longer one is refused, not cut. A first byte
    // of E5 marks a deleted entry on disk, so it is stored as 05 and must read back as E5. A first
    // byte of 0 would mark the end of the directory. That name is given an explicit length of 3,
    // as the string would otherwise end at the zero.
    const NameCase cases[] = {
        {"A", DOS_OK, "A          "},
        {"ELEVENCHARS", DOS_OK, "ELEVENCHARS"},
        {std::string("\xE5XY"), DOS_OK, "\xE5XY        "},  // kept as 05 in the entry
        {"TWELVECHARSX", DOS_CANNOT_CREATE, nullptr},
        {"", DOS_CANNOT_CREATE, nullptr},
        {"           ", DOS_CANNOT_CREATE, nullptr},
        {std::string("\0AB", 3), DOS_CANNOT_CREATE, nullptr},
    };
    const std::vector<uint8_t> image = read_host_file(path("vol.img"));
    for (const NameCase& k : cases) {
        SCOPED_TRACE(k.name);
        FatVolume volume;
        // Every case starts from the same unlabelled image, so a name accepted by one case cannot
        // be mistaken for the result of the next.
        ASSERT_EQ(volume.open_memory(image, true), DOS_OK);
        EXPECT_EQ(volume.write_label(k.name, 1, 2), k.status);
        VolumeLabelInfo label;
        ASSERT_EQ(volume.read_label(label), DOS_OK);
        // A refused name must leave the volume without any label, not with a shortened or blank
        // one.
        EXPECT_EQ(label.present, k.stored != nullptr);
        if (k.stored) {
            EXPECT_EQ(label.name, k.stored);
            // The root is empty in this image, so the label entry is the first one, at sector 19.
            // The stored byte is checked directly because read_label() already turns 05 back into
            // E5.
            EXPECT_EQ(volume.image()[19 * 512], k.name[0] == '\xE5' ? 0x05 : k.name[0]);
        }
    }
}

TEST_F(FatVolumeTest, BootSectorWithoutExtendedSignatureKeepsItsBytes) {
    // Signature 0x28 at 0x26: the boot sector has no label field, so only the root changes.
    ASSERT_TRUE(
        sh("mkfs.fat -C vol.img 1440 >/dev/null\n"
           "printf '\\x28' | dd of=vol.img bs=1 seek=38 conv=notrunc status=none\n"
           "dd if=vol.img of=boot.orig bs=512 count=1 status=none"));
    {
        FatVolume volume;
        ASSERT_EQ(volume.open(path("vol.img"), true), DOS_OK);
        // The label goes to the root as usual and the call still succeeds. Writing it to the boot
        // sector as well would overwrite bytes that have no such meaning without the 0x29
        // signature; the cmp at the end checks that all 512 bytes are unchanged.
        ASSERT_EQ(volume.write_label("ROOTONLY", 0, 0), DOS_OK);
    }
    std::string shown;
    ASSERT_TRUE(sh("mlabel -s -i vol.img ::", &shown));
    EXPECT_EQ(shown, " Volume label is ROOTONLY   \n");
    EXPECT_TRUE(sh("dd if=vol.img bs=512 count=1 status=none | cmp - boot.orig"));
}

// ---- Damaged images -----------------------------------------------------------------------

// A 1440K floppy with a directory of exactly two full clusters (30 files, "." and ".."), a
// 28-cluster file and a label. Its layout (checked against fsck.fat in
// RealVolumesReadAsMtoolsSeeThem): FATs at sectors 1 and 10, root at 19, data at 33.
class FatDamageTest : public FatVolumeTest {
public:
    void SetUp() override {
        // Must come first, since sh() and path() need the scratch directory that it creates.
        FatVolumeTest::SetUp();
        ASSERT_TRUE(
            sh("mkfs.fat -C base.img 1440 >/dev/null\n"
               "mmd -i base.img ::DIR\n"
               "for i in $(seq -w 1 30); do echo $i > F$i.TXT; done\n"
               "mcopy -i base.img F*.TXT ::DIR/\n"
               "seq 1 3000 > NUMBERS.DAT; mcopy -i base.img NUMBERS.DAT ::\n"
               "mlabel -i base.img ::BASE"));
        base_ = read_host_file(path("base.img"));
        ASSERT_EQ(base_.size(), 1440u * 1024);
        FatVolume volume;
        ASSERT_EQ(volume.open_memory(base_, false), DOS_OK);
        std::vector<DosDirEntry> root;
        ASSERT_EQ(volume.list_directory("\\", root), DOS_OK);
        ASSERT_NE(find(root, "DIR"), nullptr);
        ASSERT_NE(find(root, "NUMBERS.DAT"), nullptr);
        // The chains are worked out here by the test's own FAT decoder; FatVolume supplies only
        // the first cluster numbers. The damage cases can then aim at chosen links without knowing
        // where mtools put the data.
        dir_chain_ = chain(find(root, "DIR")->first_cluster);
        file_chain_ = chain(find(root, "NUMBERS.DAT")->first_cluster);
        // 32 entries of 32 bytes fill exactly two 512-byte clusters, so there is no
        // end-of-directory entry and a listing stops only at the end of the chain. That makes each
        // broken link in it matter. The file's 13893 bytes need 28 clusters.
        ASSERT_EQ(dir_chain_.size(), 2u);
        ASSERT_EQ(file_chain_.size(), 28u);
    }

    // Follows the links in base_, the undamaged image. Numbers from 0xFF8 up end a chain, and
    // anything below 2 is no data cluster. The limit of 3000 lies above the floppy's 2847 clusters
    // (2880 - 33 sectors), so it cuts no real chain but still stops a circular one.
    std::vector<uint32_t> chain(uint32_t cluster) const {
        std::vector<uint32_t> clusters;
        while (cluster >= 2 && cluster < 0xFF8 && clusters.size() < 3000) {
            clusters.push_back(cluster);
            cluster = fat12(cluster);
        }
        return clusters;
    }

    // Two 12-bit entries share three bytes, so an entry starts at one and a half times its number.
    // Entry 2 is the low 12 bits of the word at 512 + 3 and entry 3 the high 12 bits of the word
    // at 512 + 4.
    uint32_t fat12(uint32_t cluster) const {
        const uint8_t* p = base_.data() + 512 + cluster + cluster / 2;
        const uint32_t v = common::le16(p);
        return cluster & 1 ? v >> 4 : v & 0xFFF;
    }
    // Sets a FAT12 entry in both FATs.
    static void set_fat12(std::vector<uint8_t>& image, uint32_t cluster, uint32_t value) {
        // Byte 512 is the first FAT and 512 + 9 * 512 = 5120 is sector 10, the second. Changing
        // both means a reader cannot get round the damage by using the other copy.
        for (std::size_t fat : {512u, 512u + 9 * 512}) {
            uint8_t* p = image.data() + fat + cluster + cluster / 2;
            uint16_t v = common::le16(p);
            // The word also holds four bits of a neighbouring entry, and the mask keeps them.
            // Setting entry 3 to 0xFF7 stores 0xFF70 plus the old low nibble, which belongs to
            // entry 2.
            v = cluster & 1 ? static_cast<uint16_t>((v & 0x000F) | (value << 4))
                            : static_cast<uint16_t>((v & 0xF000) | (value & 0xFFF));
            common::put_le16(p, v);
        }
    }
    // The byte offset of a root entry by its 11-byte stored name.
    std::size_t root_entry(const char* name11) const {
        for (std::size_t off = 19 * 512; off < 33 * 512; off += 32)
            if (std::equal(name11, name11 + 11, base_.begin() + static_cast<std::ptrdiff_t>(off)))
                return off;
        // The failure is recorded and an offset inside the root is returned, so the caller's write
        // stays within the image.
        ADD_FAILURE() << "no root entry " << name11;
        return 19 * 512;
    }

    // This and the members around it are public because the damage functions reach them through a
    // FatDamageTest reference, which protected access does not allow from a derived test class.
    std::vector<uint8_t> base_;
    std::vector<uint32_t> dir_chain_;
    std::vector<uint32_t> file_chain_;
};

// A chain that comes back to itself must end in DOS_READ_FAULT, and a link to something that is no
// data cluster in DOS_SECTOR_NOT_FOUND. Each case harms only DIR or only NUMBERS.DAT, and the
// other must still be read without error.
TEST_F(FatDamageTest, BrokenChainsGiveErrorsNotHangs) {
    struct ChainCase {
        const char* title;
        // A plain function pointer, so the lambdas cannot capture anything; the fixture is passed
        // in as an argument instead.
        void (*damage)(FatDamageTest&, std::vector<uint8_t>&);
        int list_dir;
        int read_numbers;
    };
    const ChainCase cases[] = {
        {"directory chain loops back",
         [](FatDamageTest& t, std::vector<uint8_t>& im) {
             // The second cluster leads back to the first. Both hold valid entries and no end
             // mark, so only loop detection can stop the listing.
             set_fat12(im, t.dir_chain_[1], t.dir_chain_[0]);
         },
         DOS_READ_FAULT, DOS_OK},
        {"directory cluster points at itself",
         [](FatDamageTest& t, std::vector<uint8_t>& im) {
             set_fat12(im, t.dir_chain_[0], t.dir_chain_[0]);
         },
         DOS_READ_FAULT, DOS_OK},
        {"directory chain runs into a free cluster",
         [](FatDamageTest& t, std::vector<uint8_t>& im) { set_fat12(im, t.dir_chain_[0], 0); },
         DOS_SECTOR_NOT_FOUND, DOS_OK},
        {"directory chain names cluster 1",
         [](FatDamageTest& t, std::vector<uint8_t>& im) { set_fat12(im, t.dir_chain_[0], 1); },
         DOS_SECTOR_NOT_FOUND, DOS_OK},
        {"directory chain leaves the volume",
         [](FatDamageTest& t, std::vector<uint8_t>& im) { set_fat12(im, t.dir_chain_[0], 0xFF0); },
         DOS_SECTOR_NOT_FOUND, DOS_OK},
        {"directory chain meets a bad cluster",
         [](FatDamageTest& t, std::vector<uint8_t>& im) { set_fat12(im, t.dir_chain_[0], 0xFF7); },
         DOS_SECTOR_NOT_FOUND, DOS_OK},
        {"directory entry points outside the volume",
         [](FatDamageTest& t, std::vector<uint8_t>& im) {
             // Offset 26 of a directory entry holds the low word of the first cluster. 0xF00 is
             // 3840, while the last cluster of this floppy is 2848, so the very first step of the
             // chain is already outside.
             common::put_le16(im.data() + t.root_entry("DIR        ") + 26, 0xF00);
         },
         DOS_SECTOR_NOT_FOUND, DOS_OK},
        {"directory entry points at cluster 0",
         [](FatDamageTest& t, std::vector<uint8_t>& im) {
             common::put_le16(im.data() + t.root_entry("DIR        ") + 26, 0);
         },
         DOS_SECTOR_NOT_FOUND, DOS_OK},
        {"file entry points outside the volume",
         [](FatDamageTest& t, std::vector<uint8_t>& im) {
             common::put_le16(im.data() + t.root_entry("NUMBERS DAT") + 26, 0xFFF);
         },
         DOS_OK, DOS_SECTOR_NOT_FOUND},
        {"file chain loops, size says 4 GiB",
         [](FatDamageTest& t, std::vector<uint8_t>& im) {
             // The fourth cluster leads back to the first. With the size raised to 0xFFFFFFFF the
             // file's length cannot end the read after a few rounds, so the loop itself has to be
             // noticed.
             set_fat12(im, t.file_chain_[3], t.file_chain_[0]);
             common::put_le32(im.data() + t.root_entry("NUMBERS DAT") + 28, 0xFFFFFFFF);
         },
         DOS_OK, DOS_READ_FAULT},
        {"file chain leaves the volume",
         [](FatDamageTest& t, std::vector<uint8_t>& im) { set_fat12(im, t.file_chain_[1], 0xFF5); },
         DOS_OK, DOS_SECTOR_NOT_FOUND},
    };
    for (const ChainCase& k : cases) {
        SCOPED_TRACE(k.title);
        // Room after the volume, so only the range checks (not the image's end) stop a
        // cluster number beyond the last one.
        std::vector<uint8_t> image = base_;
        // Cluster 0xFF0 would lie at sector 33 + 4080 - 2 = 4111, about 2.1 MB into an image that
        // is now about 4.6 MB long. Without the added 3 MiB such a read would fail at the end of
        // the image and the range check would go untested.
        image.resize(base_.size() + (3u << 20), 0xF6);
        k.damage(*this, image);
        FatVolume volume;
        ASSERT_EQ(volume.open_memory(image, false), DOS_OK);
        std::vector<DosDirEntry> entries;
        EXPECT_EQ(volume.list_directory("\\DIR", entries), k.list_dir);
        EXPECT_LE(entries.size(), 65536u);
        std::vector<uint8_t> data;
        EXPECT_EQ(volume.read_file("\\NUMBERS.DAT", data, 64u << 20), k.read_numbers);
        // Holds even when the directory entry claims 4 GiB: a file cannot give more data than the
        // volume has.
        EXPECT_LE(data.size(), volume.total_bytes());
        // Nothing from beyond the last cluster (the 0xF6 fill) is ever taken.
        EXPECT_EQ(std::count(data.begin(), data.end(), uint8_t{0xF6}), 0);
        for (const DosDirEntry& e : entries) EXPECT_NE(e.attributes, 0xF6) << e.name;
        uint64_t free = 0;
        // Counting free clusters looks at the FAT entries one by one and need not follow the
        // chains, so it must succeed on every one of these images.
        EXPECT_EQ(volume.free_bytes(free), DOS_OK);
    }
}

// A directory found through an earlier listing is the one a scan from the root finds: the
// first entry of its name, whatever the case it is asked in.
TEST_F(FatDamageTest, ListedDirectoriesAreFoundAsAScanFindsThem) {
    // `fresh` is listed without the root having been read through list_directory() first,
    // `after_root` after such a listing. The two ways of finding DIR must agree; the path also has
    // lower case and a trailing separator.
    std::vector<DosDirEntry> fresh, after_root, root;
    FatVolume intact;
    ASSERT_EQ(intact.open_memory(base_, false), DOS_OK);
    ASSERT_EQ(intact.list_directory("\\dir\\", fresh), DOS_OK);
    FatVolume walked;
    ASSERT_EQ(walked.open_memory(base_, false), DOS_OK);
    ASSERT_EQ(walked.list_directory("\\", root), DOS_OK);
    ASSERT_EQ(walked.list_directory("\\dir\\", after_root), DOS_OK);
    ASSERT_EQ(after_root.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(after_root[i].name, fresh[i].name);

    // DIR made a file, and the later NUMBERS.DAT entry a directory named DIR on DIR's
    // clusters: the name's first entry is a file, so DIR is no directory, listed or not.
    std::vector<uint8_t> image = base_;
    const std::size_t dir = root_entry("DIR        "), numbers = root_entry("NUMBERS DAT");
    // The trick below needs DIR's slot to come first, since the first entry of a name decides.
    ASSERT_LT(dir, numbers);
    image[dir + 11] = 0x20;
    std::copy(image.begin() + static_cast<std::ptrdiff_t>(dir),
              image.begin() + static_cast<std::ptrdiff_t>(dir + 11),
              image.begin() + static_cast<std::ptrdiff_t>(numbers));
    image[numbers + 11] = DOS_ATTR_DIRECTORY;
    // The second DIR entry gets the real directory's first cluster. If the lookup wrongly passed
    // over the file and took this entry, the listing would succeed and the test would notice.
    common::put_le16(&image[numbers + 26], common::le16(&image[dir + 26]));
    FatVolume twin;
    ASSERT_EQ(twin.open_memory(image, false), DOS_OK);
    std::vector<DosDirEntry> entries;
    EXPECT_EQ(twin.list_directory("\\DIR", entries), DOS_NOT_FOUND);
    ASSERT_EQ(twin.list_directory("\\", entries), DOS_OK);
    // Asked again now that the root has been listed. Anything remembered from that listing must
    // not let the second entry, a real directory, win over the file before it.
    EXPECT_EQ(twin.list_directory("\\DIR", entries), DOS_NOT_FOUND);
    EXPECT_EQ(twin.list_directory("\\Dir", entries), DOS_NOT_FOUND);
}

// Each row sets one field of a good boot sector, so nothing but that value can cause the refusal.
// A refused image must also leave the object closed.
TEST_F(FatDamageTest, GarbageBootSectorsAreUnknownMedia) {
    struct Field {
        const char* title;
        std::size_t offset;
        int width;  // 1, 2 or 4 bytes
        uint32_t value;
    };
    // The size rows rely on the FAT's length: 9 sectors are 4608 bytes, which is 3072 entries of
    // 12 bits. A total of 5000 sectors leaves 5000 - 33 = 4967 clusters, so the FAT could not
    // describe them all and the volume is refused before any cluster is looked up.
    const Field fields[] = {
        {"0 bytes per sector", 0x0B, 2, 0},
        {"256 bytes per sector", 0x0B, 2, 256},
        {"513 bytes per sector", 0x0B, 2, 513},
        {"8192 bytes per sector", 0x0B, 2, 8192},
        {"0 sectors per cluster", 0x0D, 1, 0},
        {"3 sectors per cluster", 0x0D, 1, 3},
        {"0 reserved sectors", 0x0E, 2, 0},
        {"65535 reserved sectors", 0x0E, 2, 0xFFFF},
        {"0 FATs", 0x10, 1, 0},
        {"0 root entries", 0x11, 2, 0},
        {"65535 root entries", 0x11, 2, 0xFFFF},
        {"0 total sectors", 0x13, 2, 0},
        {"media byte 0", 0x15, 1, 0},
        {"65535 sectors per FAT", 0x16, 2, 0xFFFF},
        {"FAT too small for 65535 sectors", 0x13, 2, 0xFFFF},
        {"FAT too small for 5000 sectors", 0x13, 2, 5000},
        {"0 sectors per FAT (FAT32 fields are boot code)", 0x16, 2, 0},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.title);
        std::vector<uint8_t> image = base_;
        uint8_t* p = image.data() + f.offset;
        if (f.width == 1) p[0] = static_cast<uint8_t>(f.value);
        if (f.width == 2) common::put_le16(p, static_cast<uint16_t>(f.value));
        if (f.width == 4) common::put_le32(p, f.value);
        FatVolume volume;
        EXPECT_EQ(volume.open_memory(image, false), DOS_UNKNOWN_MEDIA);
        EXPECT_FALSE(volume.is_open());
    }

    std::vector<uint8_t> zero = base_;
    std::fill(zero.begin(), zero.begin() + 512, 0);
    FatVolume volume;
    EXPECT_EQ(volume.open_memory(zero, false), DOS_UNKNOWN_MEDIA);
    // A huge total with the 16-bit field zero: too many clusters for FAT12/16.
    std::vector<uint8_t> huge = base_;
    // A zero 16-bit total sends the reader to the 32-bit total at 0x20, so both fields have to be
    // changed for the large value to count.
    common::put_le16(huge.data() + 0x13, 0);
    common::put_le32(huge.data() + 0x20, 0xFFFFFFFF);
    EXPECT_EQ(volume.open_memory(huge, false), DOS_UNKNOWN_MEDIA);
}

TEST_F(FatDamageTest, BootSectorMutationsNeverBreakTheReader) {
    // Each byte of the parameter block set to a few values: whatever opens must answer every
    // question with a status, within bounds.
    const std::set<int> allowed = {DOS_OK, DOS_NOT_FOUND, DOS_SECTOR_NOT_FOUND, DOS_READ_FAULT};
    // 53 offsets with five values each make 265 images. The last value flips a single bit, so it
    // differs from the original byte whatever that byte is.
    for (std::size_t offset = 0x0B; offset < 0x40; ++offset) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF},
                              static_cast<uint8_t>(base_[offset] ^ 0x10)}) {
            std::vector<uint8_t> image = base_;
            image[offset] = value;
            FatVolume volume;
            // Opened writable because write_label() is tried at the end as well. Many of these
            // changes do no harm, so either outcome is accepted, but no third status is.
            const int status = volume.open_memory(image, true);
            ASSERT_TRUE(status == DOS_OK || status == DOS_UNKNOWN_MEDIA) << offset << " " << status;
            if (status != DOS_OK) continue;
            std::vector<DosDirEntry> entries;
            std::vector<uint8_t> data;
            VolumeLabelInfo label;
            uint64_t free = 0;
            EXPECT_EQ(allowed.count(volume.list_directory("\\", entries)), 1u) << offset;
            EXPECT_EQ(allowed.count(volume.list_directory("\\DIR", entries)), 1u) << offset;
            EXPECT_EQ(allowed.count(volume.read_file("\\NUMBERS.DAT", data, 1 << 20)), 1u)
                << offset;
            EXPECT_EQ(allowed.count(volume.read_label(label)), 1u) << offset;
            EXPECT_EQ(allowed.count(volume.free_bytes(free)), 1u) << offset;
            EXPECT_LE(free, volume.total_bytes());
            // Comes last because it changes the image that the reads above rely on. It may also
            // answer DOS_CANNOT_CREATE, when the altered layout offers no place for a label.
            const int written = volume.write_label("MUTANT", 0, 0);
            EXPECT_TRUE(allowed.count(written) || written == DOS_CANNOT_CREATE) << offset;
            // Writing must stay inside the image; a position worked out from a bad field must not
            // make it grow.
            EXPECT_EQ(volume.image().size(), base_.size());
        }
    }
}

// The cuts follow the layout from front to back, so each longer image lets one more question
// succeed. Opening needs just the boot sector, free space needs the FATs, and names in the root
// need the root.
TEST_F(FatDamageTest, TruncatedImagesFailWhereTheyEnd) {
    struct Cut {
        std::size_t length;
        int open, root, label, free, dir, file;
    };
    constexpr int OK = DOS_OK, GONE = DOS_SECTOR_NOT_FOUND;
    // Rows that do not open hold 0 in the other columns, which are not looked at. One root sector
    // is enough to list the root, because it has room for 16 entries and only DIR, NUMBERS.DAT and
    // the label are there; the empty entry after them ends the listing. DIR itself needs the data
    // area, so it stays out of reach until the near-complete last row.
    const Cut cuts[] = {
        {0, GONE, 0, 0, 0, 0, 0},
        {100, GONE, 0, 0, 0, 0, 0},
        {511, GONE, 0, 0, 0, 0, 0},
        {512, OK, GONE, GONE, GONE, GONE, GONE},      // boot sector only
        {5 * 512, OK, GONE, GONE, GONE, GONE, GONE},  // part of the first FAT
        {19 * 512, OK, GONE, GONE, OK, GONE, GONE},   // both FATs, no root
        {20 * 512, OK, OK, OK, OK, GONE, GONE},       // the first root sector
        {33 * 512, OK, OK, OK, OK, GONE, GONE},       // the whole root, no data
        {1440 * 1024 - 1, OK, OK, OK, OK, OK, OK},    // the last sector is unused
    };
    FatVolume full;
    ASSERT_EQ(full.open_memory(base_, false), DOS_OK);
    std::vector<DosDirEntry> full_root;
    ASSERT_EQ(full.list_directory("\\", full_root), DOS_OK);

    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.length);
        const std::vector<uint8_t> image(base_.begin(),
                                         base_.begin() + static_cast<std::ptrdiff_t>(c.length));
        write_host_file(path("cut.img"), image);
        // An image file and an image in memory must give the same status for the same cut, so both
        // ways of opening share one table.
        for (bool from_file : {false, true}) {
            SCOPED_TRACE(from_file ? "file" : "memory");
            FatVolume volume;
            const int status =
                from_file ? volume.open(path("cut.img"), false) : volume.open_memory(image, false);
            ASSERT_EQ(status, c.open);
            if (status != DOS_OK) continue;
            std::vector<DosDirEntry> entries;
            std::vector<uint8_t> data;
            VolumeLabelInfo label;
            uint64_t free = 0;
            EXPECT_EQ(volume.list_directory("\\", entries), c.root);
            if (c.root == OK) {
                EXPECT_EQ(entries.size(), full_root.size());
            }
            EXPECT_EQ(volume.read_label(label), c.label);
            EXPECT_EQ(volume.free_bytes(free), c.free);
            EXPECT_EQ(volume.list_directory("\\DIR", entries), c.dir);
            EXPECT_EQ(volume.read_file("\\NUMBERS.DAT", data, 1 << 20), c.file);
        }
    }
}

TEST_F(FatDamageTest, ImageShrunkAfterOpeningIsSectorNotFound) {
    write_host_file(path("shrinks.img"), base_);
    FatVolume volume;
    ASSERT_EQ(volume.open(path("shrinks.img"), false), DOS_OK);
    // The length found when opening no longer holds, so the error has to come from the read
    // itself. The root at sector 19 is now past the end of the file.
    ASSERT_TRUE(sh("truncate -s 512 shrinks.img"));
    std::vector<DosDirEntry> entries;
    EXPECT_EQ(volume.list_directory("\\", entries), DOS_SECTOR_NOT_FOUND);
}

TEST_F(FatDamageTest, EveryTruncationAnswersWithinBounds) {
    // Cut at every sector of the used part and then every 64th: each answer is either what
    // the whole image gives or "Sector not found".
    FatVolume full;
    ASSERT_EQ(full.open_memory(base_, false), DOS_OK);
    std::vector<DosDirEntry> root, dir;
    std::vector<uint8_t> numbers;
    ASSERT_EQ(full.list_directory("\\", root), DOS_OK);
    ASSERT_EQ(full.list_directory("\\DIR", dir), DOS_OK);
    ASSERT_EQ(full.read_file("\\NUMBERS.DAT", numbers, 1 << 20), DOS_OK);
    // Steps by one sector up to 120 and then by 64, so the last cut is at 2872 sectors. The fine
    // steps cover the FATs, the root and the 60 clusters in use: 2 for DIR, 30 for its files and
    // 28 for NUMBERS.DAT.
    for (std::size_t sectors = 0; sectors <= 2880; sectors += sectors < 120 ? 1 : 64) {
        SCOPED_TRACE(sectors);
        FatVolume volume;
        const int status = volume.open_memory(
            std::vector<uint8_t>(base_.begin(),
                                 base_.begin() + static_cast<std::ptrdiff_t>(sectors * 512)),
            false);
        if (status != DOS_OK) {
            EXPECT_EQ(status, DOS_SECTOR_NOT_FOUND);
            continue;
        }
        std::vector<DosDirEntry> entries;
        std::vector<uint8_t> data;
        int s = volume.list_directory("\\", entries);
        // A listing cut short must not pass as a complete one: DOS_OK is accepted only with the
        // full number of entries.
        EXPECT_TRUE(s == DOS_SECTOR_NOT_FOUND || (s == DOS_OK && entries.size() == root.size()));
        s = volume.list_directory("\\DIR", entries);
        EXPECT_TRUE(s == DOS_SECTOR_NOT_FOUND || (s == DOS_OK && entries.size() == dir.size()));
        s = volume.read_file("\\NUMBERS.DAT", data, 1 << 20);
        EXPECT_TRUE(s == DOS_SECTOR_NOT_FOUND || (s == DOS_OK && data == numbers));
    }
}

// An image file is read a block at a time. When a whole block cannot be read (here the
// image was cut inside the first block after it was opened), the sectors asked for are read
// alone: what remains is listed, and what is gone is "Sector not found".
TEST_F(FatDamageTest, ImageCutInsideABlockStillListsWhatRemains) {
    FatVolume whole;
    ASSERT_EQ(whole.open_memory(base_, false), DOS_OK);
    std::vector<DosDirEntry> root;
    ASSERT_EQ(whole.list_directory("\\", root), DOS_OK);

    write_host_file(path("cut.img"), base_);
    FatVolume volume;
    ASSERT_EQ(volume.open(path("cut.img"), false), DOS_OK);
    // 40 sectors leave 40 - 33 = 7 data clusters. NUMBERS.DAT has 28, so it cannot be complete
    // wherever its chain runs.
    ASSERT_TRUE(sh("truncate -s " + std::to_string(40 * 512) + " cut.img"));  // the root ends at 33
    std::vector<DosDirEntry> entries;
    ASSERT_EQ(volume.list_directory("\\", entries), DOS_OK);
    ASSERT_EQ(entries.size(), root.size());
    for (std::size_t i = 0; i < root.size(); ++i) EXPECT_EQ(entries[i].name, root[i].name);
    std::vector<uint8_t> data;
    EXPECT_EQ(volume.read_file("\\NUMBERS.DAT", data, 1 << 20), DOS_SECTOR_NOT_FOUND);
}

TEST_F(FatDamageTest, PartitionTablesWithoutAUsableFatPartition) {
    // Hand-made partition tables around the real floppy volume (16-byte entries from 0x1BE:
    // type at +4, first sector at +8, sector count at +12; 55 AA at 0x1FE).
    struct TableCase {
        const char* title;
        uint8_t type;
        uint32_t first;
        uint32_t count;
        bool signature;
        int open, list;
    };
    // The partition's type decides only whether it is tried; the FAT type comes from the volume's
    // own boot sector, which is why type 0x0C opens a FAT12 floppy. Sector 8 is all zeros and so
    // holds no volume. In the last row the image has all of the volume's sectors, but reads must
    // stop at the 40 that the table grants.
    const TableCase cases[] = {
        {"FAT12 partition at sector 64", 0x01, 64, 2880, true, DOS_OK, DOS_OK},
        {"FAT32 LBA type accepted", 0x0C, 64, 2880, true, DOS_OK, DOS_OK},
        {"no 55 AA signature", 0x01, 64, 2880, false, DOS_UNKNOWN_MEDIA, 0},
        {"only a Linux partition", 0x83, 64, 2880, true, DOS_UNKNOWN_MEDIA, 0},
        {"FAT partition past the end of the image", 0x06, 100000, 2880, true, DOS_SECTOR_NOT_FOUND,
         0},
        {"FAT partition holding no volume", 0x0E, 8, 2880, true, DOS_UNKNOWN_MEDIA, 0},
        {"partition shorter than its volume", 0x01, 64, 40, true, DOS_OK, DOS_SECTOR_NOT_FOUND},
    };
    for (const TableCase& k : cases) {
        SCOPED_TRACE(k.title);
        // 64 zeroed sectors in front put the volume at byte 32768. Sector 0 then has no boot
        // parameters of its own, so the volume can be found only through the partition table.
        std::vector<uint8_t> image(64 * 512, 0);
        image.insert(image.end(), base_.begin(), base_.end());
        uint8_t* entry = image.data() + 0x1BE;
        entry[4] = k.type;
        common::put_le32(entry + 8, k.first);
        common::put_le32(entry + 12, k.count);
        if (k.signature) {
            image[0x1FE] = 0x55;
            image[0x1FF] = 0xAA;
        }
        FatVolume volume;
        ASSERT_EQ(volume.open_memory(image, false), k.open);
        if (k.open != DOS_OK) continue;
        EXPECT_EQ(volume.geometry().volume_offset, 64u * 512);
        std::vector<DosDirEntry> entries;
        ASSERT_EQ(volume.list_directory("\\DIR", entries), k.list);
        if (k.list == DOS_OK) {
            // 30 files and the two dot entries, the same as when the floppy is opened without a
            // partition table.
            EXPECT_EQ(entries.size(), 32u);
        }
    }
}

// On FAT32 the root is an ordinary cluster chain, so it can be broken like any other directory.
// The 32 files fill 1024 bytes exactly, which leaves no end-of-directory entry; the listing has to
// follow the chain to its end mark.
TEST_F(FatVolumeTest, Fat32DamageGivesErrors) {
    // A FAT32 volume of 512-byte clusters, just above the FAT32 minimum of 65525 clusters
    // (mtools takes smaller ones for FAT16), whose root is two full clusters.
    ASSERT_TRUE(
        sh("mkfs.fat -F 32 -s 1 -C small.img 34000 >/dev/null\n"
           "for i in $(seq -w 1 32); do echo $i > F$i.TXT; done\n"
           "mcopy -i small.img F*.TXT ::"));
    const std::vector<uint8_t> base = read_host_file(path("small.img"));
    FatVolume volume;
    ASSERT_EQ(volume.open_memory(base, false), DOS_OK);
    const FatGeometry g = volume.geometry();
    ASSERT_EQ(g.type, FatType::fat32);
    std::vector<DosDirEntry> root;
    ASSERT_EQ(volume.list_directory("\\", root), DOS_OK);
    ASSERT_EQ(root.size(), 32u);
    uint64_t free = 0;
    ASSERT_EQ(volume.free_bytes(free), DOS_OK);

    // The first FAT follows the reserved sectors, and this volume starts at byte 0 of the image,
    // so no offset is added.
    const std::size_t fat = std::size_t{g.reserved_sectors} * 512;
    // A FAT32 entry uses 28 bits and the top four are masked off. Valid links run from 2 to
    // cluster_count + 1, so the two checks below also rule out an end mark, which would mean a
    // root of one cluster.
    const uint32_t next = common::le32(base.data() + fat + g.root_cluster * 4) & 0x0FFFFFFF;
    ASSERT_GE(next, 2u);
    ASSERT_LE(next, g.cluster_count + 1);  // the root goes on into a second cluster

    struct Case {
        const char* title;
        std::size_t offset;
        uint32_t value;
        int open, list;
    };
    // Offsets into the FAT address the entry of the root's second cluster: pointing it at
    // root_cluster closes a loop, and cluster_count + 2 is the first number past the valid range.
    // In the flags value 0x0085 bit 7 turns mirroring off and the low bits name FAT 5, which does
    // not exist.
    const Case cases[] = {
        {"root cluster 0", 0x2C, 0, DOS_UNKNOWN_MEDIA, 0},
        {"root cluster past the end", 0x2C, 0x0FFFFFF0, DOS_UNKNOWN_MEDIA, 0},
        {"root chain loops", fat + next * 4, g.root_cluster, DOS_OK, DOS_READ_FAULT},
        {"root chain leaves the volume", fat + next * 4, g.cluster_count + 2, DOS_OK,
         DOS_SECTOR_NOT_FOUND},
        {"active FAT beyond the FAT count", 0x28, 0x0085, DOS_UNKNOWN_MEDIA, 0},
        // A hint the reader must not trust: the free count is counted in the FAT.
        {"FSInfo claims 7 free clusters", 512 + 488, 7, DOS_OK, DOS_OK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        std::vector<uint8_t> image = base;
        // The flags field is two bytes wide; a four-byte write here would also change the field
        // after it.
        if (k.offset == 0x28)
            common::put_le16(image.data() + k.offset, static_cast<uint16_t>(k.value));
        else
            common::put_le32(image.data() + k.offset, k.value);
        FatVolume damaged;
        ASSERT_EQ(damaged.open_memory(image, false), k.open);
        if (k.open != DOS_OK) continue;
        std::vector<DosDirEntry> entries;
        EXPECT_EQ(damaged.list_directory("\\", entries), k.list);
        uint64_t counted = 0;
        EXPECT_EQ(damaged.free_bytes(counted), DOS_OK);
        // Of the rows that open, only the FSInfo one lists without error. Its count must equal
        // that of the untouched image and not the 7 clusters claimed.
        if (k.list == DOS_OK) {
            EXPECT_EQ(counted, free);
        }
    }

    // With mirroring off (flags bit 7) only the FAT named in bits 0-3 counts: a broken root
    // chain in FAT 0 does not matter when FAT 1 is the active one.
    std::vector<uint8_t> image = base;
    // Only the first FAT is changed, unlike in set_fat12(), so the second still holds the intact
    // chain.
    common::put_le32(image.data() + fat + next * 4, 0);
    FatVolume damaged;
    std::vector<DosDirEntry> entries;
    ASSERT_EQ(damaged.open_memory(image, false), DOS_OK);
    EXPECT_EQ(damaged.list_directory("\\", entries), DOS_SECTOR_NOT_FOUND);
    // 0x0081 sets bit 7 and names FAT 1. Nothing else differs from the image that has just failed,
    // so the listing can succeed only if the links are now read from the second FAT.
    common::put_le16(image.data() + 0x28, 0x0081);
    ASSERT_EQ(damaged.open_memory(image, false), DOS_OK);
    EXPECT_EQ(damaged.geometry().active_fat, 1u);
    EXPECT_EQ(damaged.list_directory("\\", entries), DOS_OK);
    EXPECT_EQ(entries.size(), 32u);
}

}  // namespace
}  // namespace platform
