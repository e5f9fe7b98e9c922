#include "catalog/record_array.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"

namespace catalog {
namespace {

// Indexing holds a reference to the archive's record while its members are appended after
// it; making records on first touch must never move the ones already made.
TEST(RecordArray, RecordsNeverMoveAndUntouchedOnesAreDefault) {
    RecordArray<FileRecord> files;
    files.allocate(STANDARD_LIMIT);
    FileRecord& archive = files[0];
    archive.comment = "archive";
    for (std::size_t i = 1; i < files.size(); i += 97) files[i].size = static_cast<uint32_t>(i);
    FileRecord& last = files[files.size() - 1];
    EXPECT_EQ(&archive, &files[0]);
    EXPECT_EQ(files[0].comment, "archive");
    EXPECT_EQ(files[98].size, 98u);
    EXPECT_EQ(files[99].size, 0u);
    EXPECT_FALSE(last.comment.has_value());
    EXPECT_EQ(files.size(), STANDARD_LIMIT);

    // A copy (a test's saved catalog, a merge's) keeps every record and the same promise.
    const RecordArray<FileRecord> copy = files;
    EXPECT_EQ(copy.size(), files.size());
    EXPECT_EQ(copy[0].comment, "archive");
    const FileRecord& first = copy[0];
    EXPECT_EQ(copy[files.size() - 2].size, 0u);
    EXPECT_EQ(&first, &copy[0]);

    // A new allocation discards what was there.
    files.allocate(3);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_FALSE(files[0].comment.has_value());
}

TEST(RecordArray, GrowsAndShrinksAsATestBuildsIt) {
    RecordArray<SubdirRecord> subdirs = {{0, "Root"}, {1, "\\A"}};
    subdirs.push_back({1, "\\A\\B"});
    ASSERT_EQ(subdirs.size(), 3u);
    EXPECT_EQ(subdirs[2].path, "\\A\\B");
    subdirs.resize(1);
    subdirs.resize(2);
    EXPECT_EQ(subdirs[0].path, "Root");
    EXPECT_FALSE(subdirs[1].path.has_value());  // cut off, so made again as a default
}

// The extended catalogue's limits reach millions: the array takes no memory for its size, only
// for the records reached, and growing through block after block moves none of them.
TEST(RecordArray, MemoryGrowsWithTheRecordsReachedAndNoneMoves) {
    RecordArray<FileRecord> files;
    files.allocate(CAPACITY_LIMIT);  // would be some 100 GB reserved at once
    EXPECT_EQ(files.size(), CAPACITY_LIMIT);
    std::vector<FileRecord*> held;
    for (std::size_t i = 0; i < 300'000; ++i) {
        FileRecord& file = files[i];
        file.size = static_cast<uint32_t>(i);
        if (i % 4099 == 0) held.push_back(&file);
    }
    for (std::size_t k = 0; k < held.size(); ++k) {
        EXPECT_EQ(held[k], &files[k * 4099]);
        EXPECT_EQ(held[k]->size, k * 4099);
    }
    EXPECT_EQ(files[300'000].size, 0u);  // made on first touch, as a default

    const RecordArray<FileRecord> copy = files;
    EXPECT_EQ(copy[299'999].size, 299'999u);
    EXPECT_EQ(copy.size(), CAPACITY_LIMIT);
}

// A load that ran out of memory trims the arrays to the catalogue's counts: what is kept
// stays where it was, what was past it comes back as defaults, and growing again goes on
// from the region kept.
TEST(RecordArray, TrimKeepsTheRecordsBeforeAndGrowsAgain) {
    for (std::size_t n : {std::size_t{0}, std::size_t{5000}, std::size_t{16'384},
                          std::size_t{20'000}, std::size_t{290'000}}) {
        SCOPED_TRACE(n);
        RecordArray<FileRecord> files;
        files.allocate(CAPACITY_LIMIT);
        for (std::size_t i = 0; i < 600'000; i += 7) files[i].size = static_cast<uint32_t>(i + 1);
        const FileRecord* first = n > 0 ? &files[0] : nullptr;
        files.trim(n);
        if (first) {
            EXPECT_EQ(first, &files[0]);
        }
        for (std::size_t i = 0; i < 600'000; i += 7) {
            ASSERT_EQ(files[i].size, i < n ? i + 1 : 0u) << i;
        }
        files[599'999].size = 1;
        EXPECT_EQ(files[599'999].size, 1u);
    }
}

}  // namespace
}  // namespace catalog
