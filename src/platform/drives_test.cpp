/*
 * Checks the drive layer against real files, host directories and FAT images made afresh in
 * temporary directories. A test typically builds its source, maps it to a letter with a DriveMap,
 * then searches, reads or labels it through DOS paths and compares statuses and contents. Open
 * volumes, queue positions and kept listings live in the drive layer and not in the test, so the
 * order of reads, resets, next-disk moments and changes on the host is itself what several tests
 * examine. Fixtures are declared before the maps, files and scopes that use them, because C++
 * destroys locals in reverse order.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/without_read_override.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Owns one directory under /tmp for the length of a test. Declare it before whatever refers to its
// path, so that it is removed last.
struct TempTree {
    fs::path root;
    TempTree() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a string literal.
        char tmpl[] = "/tmp/drives_test_XXXXXX";
        root = mkdtemp(tmpl);
    }
    // remove_all deletes a symbolic link itself and does not follow it, so trees with links that
    // lead back on themselves are still removed in finite time.
    ~TempTree() { fs::remove_all(root); }
    // Makes the missing parent directories first, and replaces the content of a file that is
    // already there. An `mtime` of 0 means "keep the time the write gave", so the epoch itself
    // cannot be asked for; the test of old dates passes 100 instead.
    void file(const std::string& rel, const std::string& content = "x", std::time_t mtime = 0) {
        fs::create_directories((root / rel).parent_path());
        // The temporary stream is flushed and closed at the end of this statement. That must come
        // before utime, since a later flush would set the modification time to now again.
        std::ofstream(root / rel) << content;
        if (mtime) {
            struct utimbuf t{mtime, mtime};
            utime((root / rel).c_str(), &t);
        }
    }
};

// Indexes entries by DOS name so that checks do not depend on the order a search returns. Of two
// entries with the same name the later one stays, so a duplicate does not show here.
std::map<std::string, DosDirEntry> by_name(const std::vector<DosDirEntry>& v) {
    std::map<std::string, DosDirEntry> m;
    for (const auto& e : v) m[e.name] = e;
    return m;
}

}  // namespace

TEST(DrivesWildcard, DosMatchingRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Name and extension are matched as separate fields, without regard to case. "*.*" therefore
    // takes a name with no extension, while "*" alone has an empty extension field and refuses
    // README.TXT. A "?" may stand for a missing character at the end of a field (AB? takes AB),
    // but not for two (ABCD). What follows a "*" within a field is ignored, which is why A*B.*
    // takes A.TXT.
    const Case cases[] = {
        {"*.*", "README.TXT", true},   {"*.*", "README", true},     {"*.TXT", "readme.txt", true},
        {"*.TXT", "README.DOC", false}, {"READ*.*", "README.TXT", true}, {"R?AD.*", "READ", true},
        {"AB?", "AB", true},            {"AB?", "ABCD", false},     {"*", "README", true},
        {"*", "README.TXT", false},     {"A*B.*", "AXXB.TXT", true}, {"A*B.*", "A.TXT", true},
        {"*.Z??", "X.ZIP", true},       {"*.Z??", "X.ARC", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DrivesHostDirectory, NamesAttributesDatesAndSizes) {
    TempTree t;
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so these fields mean 4 September 1994, 13:45:31.
    tm.tm_year = 94;
    tm.tm_mon = 8;
    tm.tm_mday = 4;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 31;
    // -1 lets mktime find out whether summer time held on that date in the machine's zone. A fixed
    // 0 could shift the hour by one, and the check of 13:45 below would then depend on where the
    // test runs.
    tm.tm_isdst = -1;
    std::time_t when = std::mktime(&tm);
    t.file("readme.txt", "hello", when);
    t.file("Long File Name.text", "12345678");
    t.file("longfile name2.text");
    t.file(".profile");
    t.file("old.txt", "a", 100);  // 1970: before DOS dates begin
    t.file("SUB/inner.dat");
    chmod((t.root / "old.txt").c_str(), 0444);

    std::vector<HostEntry> entries;
    ASSERT_EQ(list_host_directory(t.root, entries), DOS_OK);
    std::map<std::string, HostEntry> m;
    for (const auto& e : entries) m[e.entry.name] = e;
    // Six are the five files at the top and SUB; inner.dat is one level down and does not count.
    // Since the map is keyed by DOS name, two files given the same alias would also make this
    // fail.
    ASSERT_EQ(m.size(), 6u);
    // operator[] makes an empty entry for a name that is missing, so a wrong alias shows up as a
    // failed comparison and not as a crash.
    EXPECT_EQ(m["README.TXT"].host_name, "readme.txt");
    EXPECT_EQ(m["README.TXT"].entry.size, 5u);
    EXPECT_EQ(m["README.TXT"].entry.attributes, DOS_ATTR_ARCHIVE);
    // A DOS date packs years since 1980, month and day: 1994 gives 14, so the value is 7168 + 288
    // + 4 = 0x1D24.
    EXPECT_EQ(m["README.TXT"].entry.date, (14 << 9) | (9 << 5) | 4);
    // DOS times count in steps of two seconds, so 31 seconds are stored as 15 and the odd second
    // is lost.
    EXPECT_EQ(m["README.TXT"].entry.time, (13 << 11) | (45 << 5) | 15);
    // The two long names begin alike once blanks and case are set aside, yet need different
    // aliases. The aliases are written out in full so that a change in how they are made is
    // noticed: programs may have stored them.
    EXPECT_EQ(m["LOKLD3~1.TEX"].host_name, "Long File Name.text");
    EXPECT_EQ(m["LOOJVN~1.TEX"].host_name, "longfile name2.text");
    // A leading dot on the host becomes the hidden attribute, and below a file without write
    // permission becomes read-only.
    EXPECT_EQ(m["PR8W6A~1"].entry.attributes, DOS_ATTR_ARCHIVE | DOS_ATTR_HIDDEN);
    EXPECT_EQ(m["OLD.TXT"].entry.attributes, DOS_ATTR_ARCHIVE | DOS_ATTR_READ_ONLY);
    // A time before 1980 cannot be packed, so it is raised to the first DOS date, 1 January 1980.
    EXPECT_EQ(m["OLD.TXT"].entry.date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(m["SUB"].entry.attributes, DOS_ATTR_DIRECTORY);

    // The aliases stay the same on every listing.
    std::vector<HostEntry> again;
    list_host_directory(t.root, again);
    // Entries are compared position by position, so the order of the listing has to repeat as well
    // as the aliases.
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(again[i].entry.name, entries[i].entry.name);
}

TEST(DrivesMapping, DirectoryDriveSearchesAndReadsFiles) {
    TempTree t;
    t.file("readme.txt", "hello");
    t.file("Sub Dir/inner.dat", "inside");
    t.file(".hidden");
    testing_support::DriveMap env("D=" + t.root.string());

    std::vector<DosDirEntry> found;
    ASSERT_EQ(drive_find("D:\\*.*", 0, found), DOS_OK);
    auto m = by_name(found);
    EXPECT_TRUE(m.count("README.TXT"));
    EXPECT_FALSE(m.count("SU3A3Y~1"));   // directories only when asked for
    EXPECT_FALSE(m.count("HI0879~1"));   // hidden files likewise
    // The lower-case letter names the same drive. The attribute bits add directories and hidden
    // files to the ordinary ones; they do not restrict the search to them.
    ASSERT_EQ(drive_find("d:\\*.*", DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN, found), DOS_OK);
    m = by_name(found);
    EXPECT_TRUE(m.count("SU3A3Y~1"));
    EXPECT_TRUE(m.count("HI0879~1"));
    EXPECT_FALSE(m.count("."));  // the root of a drive has no dot entries

    // "Sub Dir" is entered by its alias, so the path has to be led back from DOS names to host
    // names one part at a time.
    ASSERT_EQ(drive_find("D:\\SU3A3Y~1\\*.*", DOS_ATTR_DIRECTORY, found), DOS_OK);
    m = by_name(found);
    EXPECT_TRUE(m.count("."));
    EXPECT_TRUE(m.count(".."));
    EXPECT_TRUE(m.count("INNER.DAT"));

    std::vector<uint8_t> data;
    ASSERT_EQ(drive_read_file("D:\\SU3A3Y~1\\INNER.DAT", data, 100), DOS_OK);
    EXPECT_EQ(std::string(data.begin(), data.end()), "inside");
    EXPECT_EQ(drive_read_file("D:\\NOPE.TXT", data, 100), DOS_NOT_FOUND);
    // A missing directory on the way gives the same status as a missing file in an existing one.
    EXPECT_EQ(drive_find("D:\\NOPE\\*.*", 0, found), DOS_NOT_FOUND);

    VolumeLabelInfo label;
    EXPECT_EQ(drive_read_label('D', label), DOS_OK);
    // A host directory has no label, which is a successful answer with `present` false and not an
    // error status.
    EXPECT_FALSE(label.present);
    DriveSpace space;
    EXPECT_EQ(drive_space('D', space), DOS_OK);
    EXPECT_GT(space.total_bytes, 0u);
}

TEST(DrivesMapping, UnmappedLettersAndEmptyQueues) {
    // A holds a pattern without matches and Q a plain path to nothing. Both letters exist as
    // drives with no disk in, which differs from B, a letter that is not mapped.
    testing_support::DriveMap env("A=/nonexistent/*.img,Q=/nonexistent/one.img");
    DriveSpace space;
    EXPECT_EQ(drive_space('B', space), DRIVE_ABSENT);
    EXPECT_EQ(drive_space('A', space), DOS_NOT_READY);  // a queue with nothing in it
    EXPECT_EQ(drive_space('Q', space), DOS_NOT_READY);  // a missing image
    EXPECT_EQ(drive_space('C', space), DOS_OK);         // the current directory
    EXPECT_EQ(drive_of("B:\\X"), 'B');
    EXPECT_EQ(drive_of("relative/x"), CURRENT_DRIVE);
}

TEST(DrivesMapping, ImageQueueMovesOnAtEveryNextDisk) {
    testing_support::ScratchDir dir;
    testing_support::FatImage one(dir.path, "disk1.img", 1440, "FIRST");
    one.put("A.TXT", "aaa");
    testing_support::FatImage two(dir.path, "disk2.img", 720, "SECOND");
    two.mkdir("DOCS");
    two.put("DOCS/B.TXT", "bbbb");
    // The pattern's matches are sorted, so disk1.img goes in before disk2.img.
    testing_support::DriveMap env("A=" + dir.path + "/*.img");

    VolumeLabelInfo label;
    ASSERT_EQ(drive_read_label('A', label), DOS_OK);
    // Labels come back as the full 11 bytes of the directory entry, padded with blanks: FIRST and
    // six of them.
    EXPECT_EQ(label.name, "FIRST      ");
    drive_next_disk('A');  // the first moment puts in the disk that was read already
    ASSERT_EQ(drive_read_label('A', label), DOS_OK);
    EXPECT_EQ(label.name, "FIRST      ");
    std::vector<DosDirEntry> found;
    ASSERT_EQ(drive_find("A:\\*.*", 0, found), DOS_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "A.TXT");

    drive_next_disk('A');
    ASSERT_EQ(drive_read_label('A', label), DOS_OK);
    EXPECT_EQ(label.name, "SECOND     ");
    std::vector<uint8_t> data;
    ASSERT_EQ(drive_read_file("A:\\DOCS\\B.TXT", data, 10), DOS_OK);
    EXPECT_EQ(std::string(data.begin(), data.end()), "bbbb");
    DriveSpace space;
    ASSERT_EQ(drive_space('A', space), DOS_OK);
    // Of 1440 sectors of 512 bytes, 1 boot sector, 2 FATs of 3 and 7 root directory sectors are
    // taken. That leaves 1426 sectors, or 713 clusters of 1K.
    EXPECT_EQ(space.total_bytes, 713 * 1024u);  // data clusters of a 720K floppy

    drive_next_disk('A');
    EXPECT_EQ(drive_space('A', space), DOS_NOT_READY);
    // With the queue past its last image there is no volume to write to, so writing answers "not
    // ready" just as reading does.
    EXPECT_EQ(drive_write_label('A', "X", 0, 0), DOS_NOT_READY);
}

// A queue's pattern is expanded again when its drive is reset empty and at every "insert the
// next disk" moment: images copied in are found in name order, and one passed never comes
// back.
TEST(DrivesMapping, AQueueFindsImagesCopiedInLater) {
    testing_support::ScratchDir dir;
    testing_support::DriveMap env("A=" + dir.path + "/disk*.img");
    DriveSpace space;
    EXPECT_EQ(drive_space('A', space), DOS_NOT_READY);
    EXPECT_NE(drive_mapping_problem('A'), "");
    // Puts label and status into one string, so that a failed comparison prints the status that
    // came instead of the label.
    const auto label_in_a = [] {
        VolumeLabelInfo label;
        const int status = drive_read_label('A', label);
        return status == DOS_OK ? label.name : "status " + std::to_string(status);
    };

    testing_support::FatImage two(dir.path, "disk2.img", 1440, "TWO");
    // The queue is empty here, so the reset expands the pattern again and finds disk2.img. The
    // mapping problem reported before goes away with it.
    drive_reset('A');
    EXPECT_EQ(label_in_a(), "TWO        ");
    EXPECT_EQ(drive_mapping_problem('A'), "");
    drive_next_disk('A');  // the first moment: the disk already in
    EXPECT_EQ(label_in_a(), "TWO        ");

    testing_support::FatImage one(dir.path, "disk1.img", 1440, "ONE");
    testing_support::FatImage three(dir.path, "disk3.img", 1440, "THREE");
    drive_reset('A');  // a drive with a disk in keeps it
    EXPECT_EQ(label_in_a(), "TWO        ");
    drive_next_disk('A');
    // disk1.img sorts before the disk just passed but was not there when the queue began. It has
    // not been passed itself, so it comes next, ahead of disk3.img.
    EXPECT_EQ(label_in_a(), "ONE        ");
    drive_next_disk('A');
    EXPECT_EQ(label_in_a(), "THREE      ");
    drive_next_disk('A');
    EXPECT_EQ(label_in_a(), "status " + std::to_string(DOS_NOT_READY));
    testing_support::FatImage four(dir.path, "disk4.img", 1440, "FOUR");
    // The expansion finds four files now, but the first three have been passed, so the one left is
    // disk4.img.
    drive_reset('A');
    EXPECT_EQ(label_in_a(), "FOUR       ");
}

TEST(DrivesMapping, LabelWritingOnAnImage) {
    testing_support::ScratchDir dir;
    testing_support::FatImage img(dir.path, "disk.img", 1440);
    testing_support::DriveMap env("A=" + img.path());
    // The date 0x1C21 unpacks to year 14, month 1, day 1, which is 1 January 1994.
    ASSERT_EQ(drive_write_label('A', "NEWNAME", 0x1C21, 0), DOS_OK);
    VolumeLabelInfo label;
    ASSERT_EQ(drive_read_label('A', label), DOS_OK);
    EXPECT_EQ(label.name, "NEWNAME    ");
    // mtools reads the image file here independently of our FAT reader, so a label that our own
    // code alone could read back would not pass. It also shows that the write has reached the
    // file.
    EXPECT_NE(testing_support::run_command("mlabel -s -i '" + img.path() + "' ::").find("NEWNAME"),
              std::string::npos);
}

TEST(DrivesMapping, HostPathsWithoutALetterMatchWithoutRegardToCase) {
    TempTree t;
    t.file("Music/song.txt", "la");
    std::vector<DosDirEntry> found;
    // The directory is Music on the host and the file is lower case, so both the path part and the
    // pattern have to match without regard to case on a host that does distinguish it.
    std::string upper_dir = t.root.string() + "/MUSIC/*.TXT";
    ASSERT_EQ(drive_find(upper_dir, 0, found), DOS_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "SONG.TXT");
    std::vector<uint8_t> data;
    ASSERT_EQ(drive_read_file(t.root.string() + "/MUSIC/SONG.TXT", data, 10), DOS_OK);
    EXPECT_EQ(std::string(data.begin(), data.end()), "la");
}

// Reads at any position give the file's own bytes, on an image (across clusters, forwards
// and back) and on a host directory alike.
TEST(DrivesFiles, PositionedReadsGiveTheFilesBytesOnImagesAndHostDirectories) {
    TempTree t;
    std::string content;
    // 9000 bytes take 18 clusters of 512 bytes on a 1440K floppy. The pattern moves by 64 * 7919,
    // which is 192 modulo 256, from one cluster to the next, so a read that lands one cluster off
    // gives wrong bytes throughout.
    for (int i = 0; i < 9000; ++i) content += static_cast<char>((i * 7919) >> 3);
    t.file("big.dat", content);
    testing_support::FatImage img(t.root.string(), "a.img", 1440);
    img.mkdir("SUB");
    img.put("SUB/BIG.DAT", content);
    for (const std::string& map : {"A=" + img.path(), "A=" + t.root.string()}) {
        SCOPED_TRACE(map);
        testing_support::DriveMap env(map);
        DriveFile file;
        const std::string name = map == "A=" + img.path() ? "A:\\SUB\\BIG.DAT" : "A:\\BIG.DAT";
        ASSERT_EQ(drive_open_file(name, file), DOS_OK);
        EXPECT_EQ(file.size, content.size());
        unsigned seed = 3;
        // One open file serves the whole series. On an image, FatVolume::read_at goes on from the
        // cluster it remembers when the offset lies ahead, and starts again from the first cluster
        // when it lies behind; mixed offsets exercise both.
        for (int k = 0; k < 200; ++k) {
            // A fixed seed and unsigned arithmetic, which wraps by definition, give the same
            // offsets and lengths on each run, so a failure can be repeated.
            seed = seed * 1103515245u + 12345u;
            // Offsets run up to 99 bytes past the end, where a read has to succeed with nothing
            // read.
            const std::size_t offset = (seed >> 8) % (content.size() + 100);
            const std::size_t n = (seed >> 4) % 1500;
            std::vector<uint8_t> out(n, 0xEE);
            // Starts at a value other than 0, so that a call which leaves it unset is noticed
            // where nothing is expected.
            std::size_t got = 99;
            ASSERT_EQ(drive_read_at(file, offset, out.data(), n, got), DOS_OK);
            // The comparison has to come first: the sizes are unsigned, and content.size() -
            // offset would wrap to a huge number past the end. At offset 8800 a request for 500
            // bytes should give 200.
            const std::size_t expected =
                offset >= content.size() ? 0 : std::min(n, content.size() - offset);
            ASSERT_EQ(got, expected) << offset << " " << n;
            EXPECT_EQ(std::string(out.begin(), out.begin() + got), content.substr(offset, got));
        }
        // `file` is still open from the reads above. A failed open has to leave it closed and not
        // attached to the earlier file.
        EXPECT_EQ(drive_open_file("A:\\SUB", file), DOS_NOT_FOUND);
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(drive_open_file("A:\\NONE.DAT", file), DOS_NOT_FOUND);
    }
}

// A disk reset (a new disk may be in the drive) ends the files opened on an image; a host
// file is the host's and reads on.
TEST(DrivesFiles, AResetEndsTheFilesOfAnImageButNotOfAHostDirectory) {
    TempTree t;
    t.file("host.txt", "on the host");
    testing_support::FatImage img(t.root.string(), "a.img", 1440);
    img.put("IMAGE.TXT", "in the image");
    testing_support::DriveMap env("A=" + img.path() + ",D=" + t.root.string());
    DriveFile on_image, on_host;
    ASSERT_EQ(drive_open_file("A:\\IMAGE.TXT", on_image), DOS_OK);
    ASSERT_EQ(drive_open_file("D:\\HOST.TXT", on_host), DOS_OK);
    drive_reset('A');
    drive_reset('D');
    uint8_t out[16];
    std::size_t got = 0;
    // An open file of an image holds just a weak pointer to its volume. Once the volume is closed
    // the pointer no longer locks, so the read answers "not ready" with `got` at 0.
    EXPECT_EQ(drive_read_at(on_image, 0, out, sizeof out, got), DOS_NOT_READY);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(drive_read_at(on_host, 0, out, sizeof out, got), DOS_OK);
    EXPECT_EQ(std::string(out, out + got), "on the host");

    // Moving hands over the open file and clears the size of the source. A read through the
    // emptied object has to return a status and not follow a null pointer.
    DriveFile moved = std::move(on_host);
    EXPECT_FALSE(on_host.is_open());
    EXPECT_EQ(on_host.size, 0u);
    EXPECT_EQ(moved.size, 11u);
    EXPECT_EQ(drive_read_at(on_host, 0, out, sizeof out, got), DOS_NOT_READY);
}

// Opening a FIFO for reading normally blocks until some process opens it for writing. Nobody does
// here, so an open that waited would hang the test instead of failing it.
TEST(DrivesFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
    TempTree t;
    ASSERT_EQ(mkfifo((t.root / "pipe").c_str(), 0600), 0);
    const std::string pipe = (t.root / "pipe").string();  // a host path, without a letter
    DriveFile file;
    EXPECT_EQ(drive_open_file(pipe, file), DOS_NOT_FOUND);
    EXPECT_FALSE(file.is_open());
}

// A file created in a directory just after the directory was read is still found: the kept
// listing is read again before an answer of no.
TEST(DrivesFiles, AFileAddedAfterTheDirectoryWasReadIsFound) {
    TempTree t;
    t.file("one.txt", "1");
    testing_support::DriveMap env("A=" + t.root.string());
    std::vector<uint8_t> data;
    ASSERT_EQ(drive_read_file("A:\\ONE.TXT", data, 10), DOS_OK);
    t.file("two.txt", "22");
    ASSERT_EQ(drive_read_file("A:\\TWO.TXT", data, 10), DOS_OK);
    EXPECT_EQ(std::string(data.begin(), data.end()), "22");
    // The opposite change: a name known from an earlier listing must not be reported as present
    // once its file is gone.
    std::filesystem::remove(t.root / "one.txt");
    EXPECT_EQ(drive_read_file("A:\\ONE.TXT", data, 10), DOS_NOT_FOUND);
}

// Within a walk's scope a directory is read once for all its searches (a file that appears
// meanwhile waits for the next walk), on images and host directories alike; a reset of the
// drive drops what was kept from the image.
TEST(DrivesListingScope, TheSearchesOfAWalkReadADirectoryOnce) {
    testing_support::ScratchDir dir;
    testing_support::FatImage img(dir.path, "disk.img", 1440);
    img.mkdir("DOCS");
    img.mkdir("DOCS/SUB");
    img.put("DOCS/A.TXT", "a");
    // Mirrors the image's tree in lower case, so that the same expected names serve for both kinds
    // of source.
    TempTree t;
    t.file("docs/a.txt");
    t.file("docs/sub/x.txt");
    // `add_file` captures the fixtures by reference, so the cases have to stay within their
    // lifetime.
    struct Case {
        const char* source;
        std::function<void()> add_file;
        bool image;
    };
    const Case cases[] = {
        {"image", [&] { img.put("DOCS/B.TXT", "b"); }, true},
        {"host directory", [&] { t.file("docs/b.txt"); }, false},
    };
    // The found entries are pointers into what `found.holder` keeps alive, so the names are copied
    // into the result before `found` goes away. A failed search normally shows as an empty string.
    auto names = [](const std::string& spec, uint8_t attributes) {
        SharedListing found;
        drive_search(spec, attributes, found);
        std::vector<std::string> sorted;
        for (const DosDirEntry* e : found.entries) sorted.push_back(e->name);
        std::sort(sorted.begin(), sorted.end());
        std::string out;
        for (const std::string& name : sorted) out += name + " ";
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        testing_support::DriveMap env("A=" + (c.image ? img.path() : t.root.string()));
        {
            const DriveListingScope walk;
            EXPECT_EQ(names("A:\\DOCS\\*.*", 0), "A.TXT ");
            c.add_file();
            // Other attributes and another pattern still draw on the listing read first, so B.TXT
            // is missing although it exists by now.
            EXPECT_EQ(names("A:\\DOCS\\*.*", DOS_ATTR_DIRECTORY), ". .. A.TXT SUB ");
            EXPECT_EQ(names("A:\\DOCS\\*.TXT", 0), "A.TXT ");
            if (c.image) {
                drive_reset('A');
                EXPECT_EQ(names("A:\\DOCS\\*.TXT", 0), "A.TXT B.TXT ");
            }
        }
        // The scope closed at the brace above, so this search reads the directory again and finds
        // the new file on both kinds of source.
        EXPECT_EQ(names("A:\\DOCS\\*.TXT", 0), "A.TXT B.TXT ");
    }
}

namespace {

// DOS names of the entries a search gives, sorted; with the directory bit asked for, of the
// directories alone (the search gives files too, as DOS's does).
std::vector<std::string> names_found(const std::string& spec, uint8_t attributes) {
    std::vector<DosDirEntry> found;
    drive_find(spec, attributes, found);
    std::vector<std::string> out;
    // Both sides are masked to the directory bit: attributes of 0 keep the files, the directory
    // bit keeps the directories, and other bits do not affect the choice.
    for (const DosDirEntry& e : found)
        if ((e.attributes & DOS_ATTR_DIRECTORY) == (attributes & DOS_ATTR_DIRECTORY))
            out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A tree walk that followed such links would go round forever or meet the same files twice. A
// directory link is therefore shown when it leads to new ground, as `ext` does, and left out when
// its target lies in the drive's tree, holds it, or is a directory the path has already come
// through.
TEST(DrivesMapping, DirectoryLinksThatLeadBackAreLeftOut) {
    TempTree t;
    t.file("tree/real.txt");
    t.file("tree/sub/inner.txt");
    t.file("outside/o.txt");
    t.file("outside/deeper/d.txt");
    const fs::path tree = t.root / "tree", outside = t.root / "outside";
    // A relative target is resolved from the directory that holds the link: "." is `tree` itself
    // here, and ".." in `deeper` is `outside`.
    fs::create_directory_symlink(".", tree / "current");
    fs::create_directory_symlink("..", tree / "sub" / "up");
    fs::create_directory_symlink("sub", tree / "inside");        // into the tree
    fs::create_directory_symlink(t.root, tree / "above");        // holds the tree
    fs::create_directory_symlink(outside, tree / "ext");         // out of it: walked
    fs::create_directory_symlink(".", outside / "self");         // back where the path was
    fs::create_directory_symlink(tree, outside / "back");        // back into the tree
    fs::create_directory_symlink("..", outside / "deeper" / "again");
    fs::create_symlink("real.txt", tree / "file link.txt");
    fs::create_symlink("missing.txt", tree / "dangling.txt");
    testing_support::DriveMap env("D=" + tree.string());

    const uint8_t dirs = DOS_ATTR_DIRECTORY;
    EXPECT_EQ(names_found("D:\\*.*", dirs), (std::vector<std::string>{"EXT", "SUB"}));
    const auto files = names_found("D:\\*.*", 0);
    ASSERT_EQ(files.size(), 2u);  // the file link is there as a file, the dangling one is not
    EXPECT_EQ(files[1], "REAL.TXT");
    EXPECT_EQ(names_found("D:\\SUB\\*.*", dirs), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(names_found("D:\\EXT\\*.*", dirs), (std::vector<std::string>{".", "..", "DEEPER"}));
    EXPECT_EQ(names_found("D:\\EXT\\DEEPER\\*.*", dirs), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(names_found("D:\\EXT\\DEEPER\\*.*", 0), std::vector<std::string>{"D.TXT"});
    std::vector<DosDirEntry> found;
    // A link left out of the listings cannot be reached by naming it either, or a typed path could
    // still enter the loop.
    EXPECT_EQ(drive_find("D:\\CURRENT\\*.*", 0, found), DOS_NOT_FOUND);
    EXPECT_EQ(drive_find("D:\\EXT\\SELF\\*.*", 0, found), DOS_NOT_FOUND);
    std::vector<uint8_t> data;
    // The same file is refused by way of the link and read by its real directory.
    EXPECT_EQ(drive_read_file("D:\\INSIDE\\INNER.TXT", data, 10), DOS_NOT_FOUND);
    EXPECT_EQ(drive_read_file("D:\\SUB\\INNER.TXT", data, 10), DOS_OK);
}

TEST(DrivesMapping, UnreadableAndVanishedDirectoriesAreReadFaults) {
    TempTree t;
    t.file("secret/hidden.txt");
    t.file("gone/x.txt");
    testing_support::DriveMap env("D=" + t.root.string());
    std::vector<DosDirEntry> found;
    // Keeps the root's listing for the whole test, so that SECRET and GONE stay known names after
    // they change on the host. The searches below then fail at reading the directories themselves,
    // which is a read fault and not "not found".
    HostListingScope walk;
    ASSERT_EQ(drive_find("D:\\*.*", DOS_ATTR_DIRECTORY, found), DOS_OK);
    chmod((t.root / "secret").c_str(), 0);
    fs::remove_all(t.root / "gone");
    {
        // Mode 0 does not stop a process with root's right to read anything, so that right is set
        // aside for this check.
        testing_support::WithoutReadOverride ordinary_user;
        EXPECT_EQ(drive_find("D:\\SECRET\\*.*", 0, found), DOS_READ_FAULT);
    }
    EXPECT_EQ(drive_find("D:\\GONE\\*.*", 0, found), DOS_READ_FAULT);
    // Permissions are given back so that TempTree can list and remove the directory at the end.
    chmod((t.root / "secret").c_str(), 0755);
}

TEST(DrivesMapping, AnExistingPathIsTakenAsItStandsBeforeAPattern) {
    TempTree t;
    t.file("dir [x]/a.txt");
    testing_support::ScratchDir images;
    // Read as a pattern, disk[1].img would match disk1.img and not itself. The two labels
    // therefore tell which way the path was taken.
    testing_support::FatImage bracketed(images.path, "disk[1].img", 1440, "BRACKETS");
    testing_support::FatImage other(images.path, "disk1.img", 1440, "PATTERN");
    // B's path does not exist as written, so it is expanded: [0-9] matches the one digit of
    // disk1.img and not the brackets of the other name.
    testing_support::DriveMap env("D=" + (t.root / "dir [x]").string() + ",A=" + bracketed.path() +
                                  ",B=" + images.path + "/disk[0-9].img,Q=" + images.path +
                                  "/*.none");
    EXPECT_EQ(names_found("D:\\*.*", 0), std::vector<std::string>{"A.TXT"});
    VolumeLabelInfo label;
    ASSERT_EQ(drive_read_label('A', label), DOS_OK);
    EXPECT_EQ(label.name, "BRACKETS   ");
    // Two moments are needed, because even a queue stays on its disk at the first.
    drive_next_disk('A');
    drive_next_disk('A');  // one image, not a queue: it stays in
    ASSERT_EQ(drive_read_label('A', label), DOS_OK);
    EXPECT_EQ(label.name, "BRACKETS   ");
    ASSERT_EQ(drive_read_label('B', label), DOS_OK);  // no such file: the pattern
    EXPECT_EQ(label.name, "PATTERN    ");
    EXPECT_EQ(drive_mapping_problem('B'), "");
    // The message names the letter and the pattern as given, so that the mistaken part of the
    // mapping can be found.
    EXPECT_EQ(drive_mapping_problem('Q'), "DKLDRIVES: Q=" + images.path + "/*.none matches no file");
    DriveSpace space;
    EXPECT_EQ(drive_space('Q', space), DOS_NOT_READY);
}
