// Every utility meets a database cut short at every byte: it stops with a read error, reads
// nothing past what is there, and never loops.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dbfile/database_codec.h"
#include "testing/database_bytes.h"
#include "utilities/cleave/cleave_records.h"
#include "utilities/merge/merge_records.h"
#include "utilities/stamp/id_entries.h"

namespace utilities {
namespace {

using testing_support::DatabaseBytes;

// The three header counts must match the number of disk, subdir and file calls below, since the
// readers loop by those counts. Texts are present on some files and absent on others, so cuts fall
// inside both kinds of record.
DatabaseBytes sample() {
    DatabaseBytes db;
    db.header(2, 3, 4)
        .disk("ONE", 1, 2, 2, 1, 3, 'N')
        .disk("TWO", 1, 2, 2, 1, 3, 'Y')
        .subdir(0, "Root")
        .subdir(0, "\\A")
        .subdir(1, "\\B")
        .file("ARC", "ZIP", 1, 2, 3, 0, 1, "comment")
        .file("IN", "TXT", 1, 2, 3, 0x8000, 0, std::nullopt, "category")
        .file("X", "", 1, 2, 3, 1, 2)
        .file("Y", "", 1, 2, 3, 1, 0, "c", "k");
    return db;
}

// A stream over the first `n` bytes, its header read.
std::FILE* cut_after(const std::string& bytes, std::size_t n, dbfile::Header& header) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, n, f);
    std::rewind(f);
    // On a header that cannot be read the stream is closed here and null returned; otherwise the
    // caller owns the stream and must close it, which also deletes the temporary file.
    if (dbfile::read_header(f, header) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

TEST(UtilitiesTruncation, EveryCutIsAReadError) {
    const DatabaseBytes db = sample();
    // Starting at the end of the header keeps every cut inside the records, where the utilities do
    // the reading. The last pass lacks just the final byte.
    for (std::size_t n = db.header_end; n < db.bytes.size(); ++n) {
        dbfile::Header h;
        std::FILE* in = cut_after(db.bytes, n, h);
        // This also vouches for the later calls of cut_after with the same length, which are not
        // checked again.
        ASSERT_NE(in, nullptr);
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(add_id_entries(in, h, out, h.variant).result, StampResult::READ_ERROR) << n;
        std::fclose(out);
        std::fclose(in);

        MergeInput inputs[2];
        // The first input is whole, so a read error can come only from the second, and the result
        // must name that one.
        inputs[0].stream = cut_after(db.bytes, db.bytes.size(), inputs[0].header);
        inputs[1].stream = cut_after(db.bytes, n, inputs[1].header);
        out = std::tmpfile();
        std::vector<VolumeName> names;
        MergeResult r = merge_header_and_disks(inputs, dbfile::Variant::STANDARD, out, &names);
        // The second step continues from where the first left both streams, so it runs only after
        // a success. A cut among the disk records shows in the first result, a later one in the
        // second.
        if (r == MergeResult::OK)
            r = merge_subdirs_and_files(inputs, dbfile::Variant::STANDARD, out);
        EXPECT_EQ(r, MergeResult::READ_ERROR_SECOND) << n;
        std::fclose(out);
        std::fclose(inputs[0].stream);
        std::fclose(inputs[1].stream);

        in = cut_after(db.bytes, n, h);
        // cleave_records takes the disk entries already read, with the stream standing at the
        // first subdirectory, so the test reads them itself.
        std::vector<dbfile::DiskEntry> disks(h.disks);
        bool read_all = true;
        // The short circuit stops reading at the first failed disk, and the flag stays false from
        // then on.
        for (auto& d : disks) read_all = read_all && dbfile::read_disk(in, h.variant, d) == 0;
        // A cut among the disk records has already been refused by read_disk, leaving nothing to
        // cleave. A cut right after the last disk still gets here and must fail on the missing
        // subdirectories.
        if (read_all) {
            CleaveOutput outs[2] = {{std::tmpfile()}, {std::tmpfile()}};
            EXPECT_EQ(cleave_records(in, h, disks, {0, 1}, outs), CleaveResult::READ_ERROR) << n;
            std::fclose(outs[0].stream);
            std::fclose(outs[1].stream);
        }
        std::fclose(in);
    }
}

// Uncut, the same sample goes through each of them: the cuts above fail for being cuts.
TEST(UtilitiesTruncation, TheWholeSampleGoesThrough) {
    const DatabaseBytes db = sample();
    dbfile::Header h;
    std::FILE* in = cut_after(db.bytes, db.bytes.size(), h);
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(add_id_entries(in, h, out, h.variant).result, StampResult::OK);
    std::fclose(out);
    std::fclose(in);

    MergeInput inputs[2];
    inputs[0].stream = cut_after(db.bytes, db.bytes.size(), inputs[0].header);
    inputs[1].stream = cut_after(db.bytes, db.bytes.size(), inputs[1].header);
    out = std::tmpfile();
    EXPECT_EQ(merge_header_and_disks(inputs, dbfile::Variant::STANDARD, out, nullptr),
              MergeResult::OK);
    EXPECT_EQ(merge_subdirs_and_files(inputs, dbfile::Variant::STANDARD, out), MergeResult::OK);
    std::fclose(out);
    std::fclose(inputs[0].stream);
    std::fclose(inputs[1].stream);

    in = cut_after(db.bytes, db.bytes.size(), h);
    std::vector<dbfile::DiskEntry> disks(h.disks);
    // The disks must be consumed before cleave_records can go on from the same stream, hence an
    // assertion that ends the test.
    for (auto& d : disks) ASSERT_EQ(dbfile::read_disk(in, h.variant, d), 0);
    CleaveOutput outs[2] = {{std::tmpfile()}, {std::tmpfile()}};
    EXPECT_EQ(cleave_records(in, h, disks, {0, 1}, outs), CleaveResult::OK);
    // The sum equals the sample's four files, so none is dropped or counted twice, however they
    // are divided between the outputs.
    EXPECT_EQ(outs[0].files + outs[1].files, 4u);
    std::fclose(outs[0].stream);
    std::fclose(outs[1].stream);
    std::fclose(in);
}

}  // namespace
}  // namespace utilities
