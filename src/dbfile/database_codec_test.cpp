#include "dbfile/database_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/database_bytes.h"

namespace dbfile {
namespace {

using testing_support::DatabaseBytes;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Stream = std::unique_ptr<std::FILE, FileCloser>;

// A stream positioned at the start of `bytes`.
Stream reading(const std::string& bytes) {
    Stream s(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), s.get());
    // Besides going back to the start, this is the repositioning that stdio demands between
    // writing and reading on one stream.
    std::rewind(s.get());
    return s;
}

// The length is taken from the stream's position, so call this straight after the last write, with
// the stream still at its end.
std::string written(std::FILE* f) {
    std::fflush(f);
    std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    return bytes;
}

constexpr uint32_t MEMBER_STANDARD = 0x8000;
constexpr uint32_t MEMBER_EXTENDED = 0x80000000;

// One disk with a subdirectory, a file in it with both texts, a member of it with a comment
// only, and a root ".ID" entry with an empty comment line.
DatabaseBytes sample(bool extended, uint32_t big) {
    // `big` serves as the disk's file count and as the disk number of the second subdirectory and
    // the files, so one value tests each place where the width matters. For the standard variant
    // it must stay below 0x8000, or it would run into the member bit.
    DatabaseBytes b;
    b.extended = extended;
    const uint32_t member = extended ? MEMBER_EXTENDED : MEMBER_STANDARD;
    b.header(1, 2, 3)
        .disk("GAMES", 1457664, 20480, big, 1, 0x1A2B, 'Y')
        .subdir(0, "Root")
        .subdir(big, "\\DOCS")
        .file("TOOLS", "ZIP", 0x1C4F, 0x6000, 1209, big, 1, "tools", "archives", false, "ab")
        .file("README", "TXT", 0x1C4F, 0x6001, 77, big | member, 0, "read me")
        .file("", "ID", 0, 0, 0, big, 0, "");
    return b;
}

// The array sizes repeat the 2 subdirectories and 3 files that sample() declares. read_all() loops
// over the arrays and not over the header's counts, so the three have to change together.
struct Records {
    Header header;
    DiskEntry disk;
    SubdirEntry subdirs[2];
    FileEntry files[3];
};

Records read_all(const std::string& bytes) {
    Stream in = reading(bytes);
    Records r;
    EXPECT_EQ(read_header(in.get(), r.header), 0);
    EXPECT_EQ(read_disk(in.get(), r.header.variant, r.disk), 0);
    for (SubdirEntry& s : r.subdirs) EXPECT_EQ(read_subdir(in.get(), r.header.variant, s), 0);
    for (FileEntry& f : r.files) EXPECT_EQ(read_file(in.get(), r.header, f), 0);
    int extra = 0;
    // At the end of the stream read_marker() returns 1, which makes it a probe for leftovers; a
    // remaining byte other than 0xFF would give 0.
    EXPECT_EQ(read_marker(in.get(), extra), 1) << "bytes left after the last record";
    return r;
}

std::string write_all(const Records& r) {
    Stream out(std::tmpfile());
    EXPECT_EQ(write_header(out.get(), r.header), 0);
    EXPECT_EQ(write_disk(out.get(), r.header.variant, r.disk), 0);
    for (const SubdirEntry& s : r.subdirs)
        EXPECT_EQ(write_subdir(out.get(), r.header.variant, s.disk, s.path), 0);
    for (const FileEntry& f : r.files) EXPECT_EQ(write_file(out.get(), r.header.variant, f), 0);
    return written(out.get());
}

TEST(DatabaseCodec, BothVariantsReadEveryFieldAndWriteBackTheSameBytes) {
    // The two bytes of 0x1234 differ, so a swapped order would read as 0x3412. 70000 is 0x11170,
    // so a field cut to 16 bits would come back as 0x1170.
    const struct {
        bool extended;
        uint32_t number;  // a disk number and file count beyond 16 bits only where they fit
    } cases[] = {{false, 0x1234}, {true, 70000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extended ? "extended" : "standard");
        const std::string bytes = sample(c.extended, c.number).bytes;
        const Records r = read_all(bytes);
        EXPECT_EQ(r.header.variant, c.extended ? Variant::EXTENDED : Variant::STANDARD);
        EXPECT_EQ(r.header.version, "5.33");
        EXPECT_EQ(r.header.disks, 1u);
        EXPECT_EQ(r.header.subdirs, 2u);
        EXPECT_EQ(r.header.files, 3u);
        EXPECT_EQ(std::string_view(r.disk.volume, VOLUME_BYTES), "GAMES      ");
        EXPECT_EQ(r.disk.total_bytes, 1457664u);
        EXPECT_EQ(r.disk.free_bytes, 20480u);
        EXPECT_EQ(r.disk.file_count, c.number);
        EXPECT_EQ(r.disk.subdir_count, 1);
        EXPECT_EQ(r.disk.date_indexed, 0x1A2B);
        EXPECT_EQ(r.disk.bootable, 'Y');
        EXPECT_EQ(r.subdirs[1].disk, c.number);
        EXPECT_EQ(r.subdirs[1].path, "\\DOCS");

        const FileEntry& tools = r.files[0];
        EXPECT_STREQ(tools.fixed.name, "TOOLS");
        EXPECT_EQ(tools.fixed.name[6], 'a');  // bytes after the terminator travel along
        EXPECT_STREQ(tools.fixed.ext, "ZIP");
        EXPECT_EQ(tools.fixed.date, 0x1C4F);
        EXPECT_EQ(tools.fixed.time, 0x6000);
        EXPECT_EQ(tools.fixed.size, 1209u);
        EXPECT_EQ(tools.fixed.disk, c.number);
        EXPECT_FALSE(tools.fixed.member);
        EXPECT_EQ(tools.fixed.parent, 1u);
        EXPECT_EQ(tools.comment, "tools");
        EXPECT_EQ(tools.category, "archives");

        // The stored disk field is 0x9234 in the standard case and 0x80011170 in the extended one;
        // the flag must come off without touching the number.
        const FileEntry& member = r.files[1];
        EXPECT_TRUE(member.fixed.member);
        EXPECT_EQ(member.fixed.disk, c.number);
        EXPECT_EQ(member.comment, "read me");
        EXPECT_EQ(member.category, std::nullopt);

        // An empty line after 'C' stays an empty text, so that it is written the same way.
        EXPECT_EQ(r.files[2].comment, "");

        EXPECT_EQ(write_all(r), bytes);
    }
}

TEST(DatabaseCodec, RecordSizesFollowTheVariant) {
    EXPECT_EQ(disk_record_bytes(Variant::STANDARD), 26u);
    EXPECT_EQ(disk_record_bytes(Variant::EXTENDED), 28u);
    EXPECT_EQ(file_fixed_bytes(Variant::STANDARD), 25u);
    EXPECT_EQ(file_fixed_bytes(Variant::EXTENDED), 29u);
    // The file count a utility patches sits 4 (8) bytes after the counts' start.
    const std::string s = DatabaseBytes().header(1, 2, 3).bytes;
    // The counts start at 14, so the file count lies at 18 here and at 22 in the extended file
    // below. The explicit lengths are needed because a plain literal would end at its first NUL.
    EXPECT_EQ(s.substr(counts_offset(Variant::STANDARD, "5.33") + 4, 2), std::string("\x03\0", 2));
    DatabaseBytes e;
    e.extended = true;
    e.header(1, 2, 3);
    EXPECT_EQ(e.bytes.substr(counts_offset(Variant::EXTENDED, "5.33") + 8, 4),
              std::string("\x03\0\0\0", 4));
}

TEST(DatabaseCodec, HeaderMagicAndReleaseOne) {
    Header h;
    // The temporary stream lives until the end of the full expression, so the file is still open
    // while read_header() runs.
    EXPECT_EQ(read_header(reading("NOTADB\n5.33\n").get(), h), 2);
    Header r1;
    ASSERT_EQ(read_header(reading(DatabaseBytes().header(0, 1, 0, "1.10").bytes).get(), r1), 0);
    EXPECT_TRUE(r1.release1());
    // A release-1 file record has no category marker: the next record follows the comment.
    const std::string bytes = DatabaseBytes()
                                  .header(0, 1, 2, "1.10")
                                  .subdir(0, "Root")
                                  .file("A", "TXT", 0, 0, 1, 0, 0, "one", std::nullopt, true)
                                  .file("B", "TXT", 0, 0, 2, 0, 0, std::nullopt, std::nullopt, true)
                                  .bytes;
    Stream in = reading(bytes);
    Header hh;
    ASSERT_EQ(read_header(in.get(), hh), 0);
    SubdirEntry root;
    ASSERT_EQ(read_subdir(in.get(), hh.variant, root), 0);
    FileEntry a, b;
    // If this call looked for a category marker, it would swallow the 'B' that starts the next
    // record, and the name and size checked below would be read one byte off.
    ASSERT_EQ(read_file(in.get(), hh, a), 0);
    ASSERT_EQ(read_file(in.get(), hh, b), 0);
    EXPECT_EQ(a.comment, "one");
    EXPECT_STREQ(b.fixed.name, "B");
    EXPECT_EQ(b.fixed.size, 2u);
}

TEST(DatabaseCodec, MarkersOtherThanTheTextMarker) {
    // The cataloguer reads a line only after 'C'; the utilities after any non-blank marker.
    const std::string record = DatabaseBytes().file("A", "", 0, 0, 0, 0, 0).bytes;
    const std::string fixed = record.substr(0, 25);
    // A default header is standard with an empty version, so it matches the 25 fixed bytes and
    // release1() is false: a category marker is expected too.
    Header h;
    FileEntry f;
    // The X gives no comment and its line is not skipped, so the 't' is then taken as the category
    // marker, which also means no text. With the utilities' limits below, the line is consumed and
    // the final blank is the category marker.
    ASSERT_EQ(read_file(reading(fixed + "Xtext\n ").get(), h, f), 0);
    EXPECT_EQ(f.comment, std::nullopt);
    TextLimits utilities;
    utilities.any_marker_has_text = true;
    ASSERT_EQ(read_file(reading(fixed + "Xtext\n ").get(), h, f, utilities), 0);
    EXPECT_EQ(f.comment, "text");
    // 0xFF, like the end of the file, is damage.
    EXPECT_EQ(read_file(reading(fixed + "\xFF ").get(), h, f), 1);
}

TEST(DatabaseCodec, EveryTruncationIsAReadFailure) {
    for (bool extended : {false, true}) {
        const std::string bytes = sample(extended, 7).bytes;
        // Tries each proper prefix, from the empty file to the one that lacks only its last byte.
        // A cut inside the magic line must give 1 as well, not the 2 of an unknown magic, and the
        // first failure stops the later reads.
        for (std::size_t keep = 0; keep < bytes.size(); ++keep) {
            Stream in = reading(bytes.substr(0, keep));
            Header h;
            int failed = read_header(in.get(), h);
            DiskEntry d;
            SubdirEntry s;
            FileEntry f;
            if (!failed) failed = read_disk(in.get(), h.variant, d);
            for (int i = 0; i < 2 && !failed; ++i) failed = read_subdir(in.get(), h.variant, s);
            for (int i = 0; i < 3 && !failed; ++i) failed = read_file(in.get(), h, f);
            EXPECT_EQ(failed, 1) << (extended ? "extended" : "standard") << " cut at " << keep;
        }
    }
}

TEST(DatabaseCodec, TextsThatCouldShiftTheNextRecordAreMendedOnWriting) {
    const struct {
        std::string text;
        std::size_t longest;
        std::string line;
    } cases[] = {
        {"two\nlines", 254, "two lines"},
        {"dos end\r\r", 254, "dos end"},
        {std::string(300, 'x'), 254, std::string(254, 'x')},
        {"", 254, ""},
    };
    for (const auto& c : cases) {
        Stream out(std::tmpfile());
        ASSERT_EQ(write_marked_text(out.get(), c.text, c.longest), 0);
        EXPECT_EQ(written(out.get()), "C" + c.line + "\n");
    }
    // Found by fuzzing: a text of carriage returns only leaves no line, and would read back as
    // none (or as an empty text): it is written as none, so a second write gives the same.
    for (const std::optional<std::string>& none : {std::optional<std::string>(),
                                                    std::optional<std::string>("\r\r")}) {
        Stream out(std::tmpfile());
        ASSERT_EQ(write_marked_text(out.get(), none, 254), 0);
        EXPECT_EQ(written(out.get()), " ");
    }
}

// Found by fuzzing: the version line of a damaged file, like a text, loses the carriage
// returns at its end, so that what was read writes the same way twice.
TEST(DatabaseCodec, VersionIsWrittenWithoutCarriageReturnsAtItsEnd) {
    for (Variant variant : {Variant::STANDARD, Variant::EXTENDED}) {
        Header header;
        header.variant = variant;
        header.version = "5.3\r\r";
        Stream out(std::tmpfile());
        ASSERT_EQ(write_header(out.get(), header), 0);
        const std::string once = written(out.get());
        const std::string magic(variant == Variant::EXTENDED ? EXTENDED_MAGIC : MAGIC);
        EXPECT_EQ(once.substr(0, magic.size() + 5), magic + "\n5.3\n");
        Header back;
        ASSERT_EQ(read_header(reading(once).get(), back), 0);
        EXPECT_EQ(back.version, "5.3");
        Stream again(std::tmpfile());
        ASSERT_EQ(write_header(again.get(), back), 0);
        EXPECT_EQ(written(again.get()), once);
    }
}

// Records are gathered for one write and taken from the stream's buffer where it holds them
// whole: records that straddle a small buffer, texts longer than a record's gathering room and
// texts of every length up to the longest come out as the layout gives them and read back.
TEST(DatabaseCodec, RecordsStraddlingTheStreamBufferKeepTheirBytes) {
    for (const bool extended : {false, true}) {
        const Variant variant = extended ? Variant::EXTENDED : Variant::STANDARD;
        DatabaseBytes expected;
        expected.extended = extended;
        std::vector<FileEntry> files;
        for (std::size_t n = 0; n <= COMMENT_LENGTH; n += 31) {
            const std::string comment(n, static_cast<char>('a' + n % 26));
            const std::string category(n % CATEGORY_LENGTH, 'k');
            FileEntry& f = files.emplace_back();
            std::snprintf(f.fixed.name, sizeof f.fixed.name, "F%u", static_cast<unsigned>(n));
            std::snprintf(f.fixed.ext, sizeof f.fixed.ext, "TXT");
            f.fixed.date = static_cast<uint16_t>(n);
            f.fixed.time = static_cast<uint16_t>(n * 3);
            f.fixed.size = static_cast<uint32_t>(n * 1000);
            f.fixed.disk = static_cast<uint32_t>(n % 7);
            f.fixed.parent = static_cast<uint32_t>(n % 5);
            if (n % 2 == 0) f.comment = comment;
            if (n % 3 != 0) f.category = category;
            expected.file(f.fixed.name, "TXT", f.fixed.date, f.fixed.time, f.fixed.size,
                          f.fixed.disk, f.fixed.parent, f.comment, f.category);
        }
        char out_buffer[100];
        Stream out(std::tmpfile());
        std::setvbuf(out.get(), out_buffer, _IOFBF, sizeof out_buffer);
        for (const FileEntry& f : files) ASSERT_EQ(write_file(out.get(), variant, f), 0);
        ASSERT_EQ(written(out.get()), expected.bytes) << (extended ? "extended" : "standard");

        char in_buffer[100];
        Stream in(std::tmpfile());
        std::setvbuf(in.get(), in_buffer, _IOFBF, sizeof in_buffer);
        std::fwrite(expected.bytes.data(), 1, expected.bytes.size(), in.get());
        std::rewind(in.get());
        Header h;
        h.variant = variant;
        FileEntry back;
        for (const FileEntry& f : files) {
            ASSERT_EQ(read_file(in.get(), h, back), 0);
            EXPECT_STREQ(back.fixed.name, f.fixed.name);
            EXPECT_EQ(back.fixed.size, f.fixed.size);
            EXPECT_EQ(back.fixed.parent, f.fixed.parent);
            EXPECT_EQ(back.comment, f.comment);
            EXPECT_EQ(back.category, f.category);
        }
    }
}

TEST(DatabaseCodec, AFailingStreamFailsEveryWriter) {
    Stream out(std::fopen("/dev/full", "wb"));
    ASSERT_NE(out, nullptr);
    // Opening /dev/full succeeds and writing to it fails for want of space. Without buffering the
    // failure reaches the call that wrote; otherwise these few bytes would wait in the buffer and
    // the writers would return 0.
    std::setvbuf(out.get(), nullptr, _IONBF, 0);
    Header h;
    h.version = "5.33";
    EXPECT_EQ(write_header(out.get(), h), 1);
    EXPECT_EQ(write_disk(out.get(), Variant::STANDARD, DiskEntry{}), 1);
    EXPECT_EQ(write_subdir(out.get(), Variant::EXTENDED, 0, "Root"), 1);
    EXPECT_EQ(write_file(out.get(), Variant::STANDARD, FileEntry{}), 1);
}

}  // namespace
}  // namespace dbfile
