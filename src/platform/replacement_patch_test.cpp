/*
 * Runs patch_replacement on real files in a fresh temporary directory. The first replacement is
 * patched between two stream writes and committed; the second is abandoned before patching, and
 * the target must keep the first one's result.
 */
#include "platform/replacement_patch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Bytes written earlier are overwritten in place, and what follows is appended after the end.
TEST(ReplacementPatch, OverwritesEarlierBytesAndKeepsAppending) {
    std::string pattern = (fs::temp_directory_path() / "patch-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    const fs::path target = dir / "OUT.DIR";
    std::ofstream(target) << "old contents";
    {
        ReplacementFile file;
        ASSERT_EQ(begin_replacement(file, target.string()), REPLACED);
        std::fputs("HEAD0000body", file.stream);
        // The 12 bytes put so far are still in the stream's buffer; the flush inside writes them,
        // then offsets 4 to 7 turn from 0000 to 1234.
        EXPECT_EQ(patch_replacement(file, 4, "1234", 4), 0);
        EXPECT_EQ(read(target), "old contents");  // nothing in place yet
        std::fputs("+tail", file.stream);
        ASSERT_EQ(commit_replacement(file), REPLACED);
    }
    EXPECT_EQ(read(target), "HEAD1234body+tail");
    {
        ReplacementFile file;
        ASSERT_EQ(begin_replacement(file, target.string()), REPLACED);
        abandon_replacement(file);
        // Abandoning set the stream to null, so the call returns 1 before writing.
        EXPECT_EQ(patch_replacement(file, 0, "x", 1), 1);  // no temporary to patch
    }
    EXPECT_EQ(read(target), "HEAD1234body+tail");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
