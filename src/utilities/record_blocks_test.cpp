/*
 * Checks the block reader and writer against the codec's stream functions, which handle one record
 * at a time. The same database is read both ways and written back both ways, and the records and
 * the resulting bytes must agree. A second test writes to a device that refuses all data and
 * checks that the failure is kept.
 */
#include "utilities/record_blocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "testing/database_bytes.h"
#include "utilities/utility_run.h"

namespace utilities {
namespace {

using testing_support::DatabaseBytes;

// Gives a temporary file that stands at the first of `bytes`; the caller closes it, which also
// removes it.
std::FILE* stream_of(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Expects the stream to stand at its end, as it does after writing, since its position is taken as
// the length.
std::string contents(std::FILE* f) {
    std::fflush(f);
    std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    return bytes;
}

// A copy of the view's text, or no value, in the form in which the stream reader gives it.
std::optional<std::string> owned(std::optional<std::string_view> text) {
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Records of every size up to the longest texts, with DOS line ends, lone carriage returns
// and markers other than 'C', over several blocks: each record read from the blocks is
// the one the stream reader reads, and written back through blocks gives the bytes the stream
// writer gives.
TEST(RecordBlocks, RecordsAcrossBlocksReadAndWriteAsOneAtATime) {
    constexpr int SUBDIRS = 300;
    constexpr int FILES = 900;
    DatabaseBytes db;
    db.header(1, SUBDIRS, FILES);
    db.disk("ONE", 1, 2, FILES, SUBDIRS, 3, 'N');
    // As 7 and 253 have no common factor, 300 steps give every length from 0 to 252. A carriage
    // return at the end of each fifth path makes a DOS line end.
    for (int s = 0; s < SUBDIRS; ++s)
        db.subdir(0, "\\" + std::string(static_cast<std::size_t>(s * 7 % 253), 'P') +
                         (s % 5 == 0 ? "\r" : ""));
    for (int i = 0; i < FILES; ++i) {
        // Steps of 37 mix short and long comments, so that records end at many different places in
        // a block.
        std::string comment(static_cast<std::size_t>(i * 37 % (LONGEST_TEXT - 2)), 'c');
        if (i % 3 == 0) comment += "\r";
        if (i % 11 == 0) comment.insert(0, "a\rb");
        const bool has_comment = i % 4 != 1;
        db.file("F" + std::to_string(i), "TXT", 1, 2, 3, 0, 0,
                has_comment ? std::optional<std::string_view>(comment) : std::nullopt,
                i % 6 == 0 ? std::optional<std::string_view>("cat\r") : std::nullopt);
        // Any marker but the blank carries a text for the utilities.
        if (has_comment && i % 7 == 0) db.bytes[db.file_starts.back() + 25] = 'X';
    }
    // A block of the reader is two stream buffers, so the input fills more than three and some
    // records lie across a border.
    ASSERT_GT(db.bytes.size(), 3 * 2 * STREAM_BUFFER_BYTES);

    dbfile::Header header;
    std::FILE* one_at_a_time = stream_of(db.bytes);
    std::FILE* blocks = stream_of(db.bytes);
    ASSERT_EQ(dbfile::read_header(one_at_a_time, header), 0);
    ASSERT_EQ(dbfile::read_header(blocks, header), 0);
    // Neither output gets a header; only the records are compared.
    std::FILE* written_singly = std::tmpfile();
    std::FILE* written_in_blocks = std::tmpfile();
    // Made after read_header has moved the stream past the header, because the reader starts
    // wherever the stream stands.
    BlockReader reader(blocks);
    BlockWriter writer(written_in_blocks);

    dbfile::DiskEntry disk;
    dbfile::DiskEntry block_disk;
    ASSERT_EQ(dbfile::read_disk(one_at_a_time, header.variant, disk), 0);
    ASSERT_EQ(reader.disk(header.variant, block_disk), 0);
    EXPECT_EQ(std::string(block_disk.volume, 11), std::string(disk.volume, 11));
    EXPECT_EQ(block_disk.file_count, disk.file_count);
    ASSERT_EQ(dbfile::write_disk(written_singly, header.variant, disk), 0);
    ASSERT_EQ(writer.disk(header.variant, block_disk), 0);

    dbfile::SubdirEntry subdir;
    for (int s = 0; s < SUBDIRS; ++s) {
        SCOPED_TRACE("subdirectory " + std::to_string(s));
        // The database has only disk 0, so 99 would show a number that the reader failed to set.
        uint32_t block_disk_number = 99;
        std::string_view path;
        ASSERT_EQ(dbfile::read_subdir(one_at_a_time, header.variant, subdir), 0);
        ASSERT_EQ(reader.subdir(header.variant, block_disk_number, path), 0);
        EXPECT_EQ(block_disk_number, subdir.disk);
        EXPECT_EQ(path, subdir.path);
        ASSERT_EQ(dbfile::write_subdir(written_singly, header.variant, subdir.disk, subdir.path),
                  0);
        // The path is a view into the reader's block and has to be written before the next read
        // may replace it.
        ASSERT_EQ(writer.subdir(header.variant, block_disk_number, path), 0);
    }
    dbfile::FileEntry file;
    dbfile::FileView view;
    for (int i = 0; i < FILES; ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        ASSERT_EQ(dbfile::read_file(one_at_a_time, header, file, TEXTS), 0);
        ASSERT_EQ(reader.file(header, view), 0);
        EXPECT_STREQ(view.fixed.name, file.fixed.name);
        EXPECT_EQ(owned(view.comment), file.comment);
        EXPECT_EQ(owned(view.category), file.category);
        ASSERT_EQ(dbfile::write_file(written_singly, header.variant, file, TEXTS), 0);
        ASSERT_EQ(writer.file(header.variant, view), 0);
    }
    // Past the last record both find the end.
    EXPECT_EQ(dbfile::read_file(one_at_a_time, header, file, TEXTS), 1);
    EXPECT_EQ(reader.file(header, view), 1);
    // The last block is still only gathered; without this the output would lack its final records.
    ASSERT_EQ(writer.finish(), 0);
    EXPECT_EQ(contents(written_in_blocks), contents(written_singly));
    for (std::FILE* f : {one_at_a_time, blocks, written_singly, written_in_blocks}) std::fclose(f);
}

// Once the stream refuses a block, every record written after it reports the failure.
TEST(RecordBlocks, AFailedWriteStaysFailed) {
    // On Linux every write to this device fails as if the disk were full.
    std::FILE* refusing = std::fopen("/dev/full", "wb");
    ASSERT_NE(refusing, nullptr);
    // Without this the C library could keep bytes in its own buffer and report the failure later
    // than the write that caused it.
    std::setvbuf(refusing, nullptr, _IONBF, 0);
    BlockWriter writer(refusing);
    const std::string text(LONGEST_TEXT, 't');
    dbfile::FileView view;
    view.comment = text;
    int failed_at = -1;
    // The bound only ends the loop should no write ever fail; the assertion after it then reports
    // that.
    for (int i = 0; i < 200 && failed_at < 0; ++i)
        if (writer.file(dbfile::Variant::STANDARD, view) != 0) failed_at = i;
    ASSERT_GT(failed_at, 0);  // the first records only gather
    // This record alone would not fill a block, yet it must fail too, so a caller cannot miss an
    // earlier error.
    EXPECT_EQ(writer.file(dbfile::Variant::STANDARD, view), 1);
    EXPECT_EQ(writer.finish(), 1);
    std::fclose(refusing);
}

}  // namespace
}  // namespace utilities
