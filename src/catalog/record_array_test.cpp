#include "catalog/record_array.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "catalog/catalog.h"

namespace catalog {
namespace {

// Indexing holds a reference to the archive's record while its members are appended after
// it; making records on first touch must never move the ones already made.
TEST(RecordArray, RecordsNeverMoveAndUntouchedOnesAreDefault) {
    RecordArray<FileRecord> files;
    files.allocate(CAPACITY_LIMIT);
    FileRecord& archive = files[0];
    archive.comment = "archive";
    for (std::size_t i = 1; i < files.size(); i += 97) files[i].size = static_cast<uint32_t>(i);
    FileRecord& last = files[files.size() - 1];
    EXPECT_EQ(&archive, &files[0]);
    EXPECT_EQ(files[0].comment, "archive");
    EXPECT_EQ(files[98].size, 98u);
    EXPECT_EQ(files[99].size, 0u);
    EXPECT_FALSE(last.comment.has_value());
    EXPECT_EQ(files.size(), CAPACITY_LIMIT);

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
    EXPECT_EQ(subdirs.first(2).size(), 2u);
}

}  // namespace
}  // namespace catalog
