// CD images and preserved floppies in the batch run, found by their contents whatever their
// names say, a damaged one reported and the rest indexed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testing/fat_images.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fixture_path;

// The names are set against the contents: an ISO image is copied as disc.img and an IMD floppy as
// floppy.iso, so going by the extension would mislead.
TEST(DiscImagesBatch, KindsAreFoundByContentsAndADamagedOneIsReported) {
    testing_support::ScratchDir dir;
    fs::copy_file(fixture_path("iso/plain.iso"), dir.path + "/disc.img");
    fs::copy_file(fixture_path("imd/floppy.imd"), dir.path + "/floppy.iso");
    fs::copy_file(fixture_path("iso/mixed.bin"), dir.path + "/mixed.bin");
    fs::copy_file(fixture_path("iso/mixed.cue"), dir.path + "/mixed.cue");
    fs::copy_file(fixture_path("iso/rockridge.iso"), dir.path + "/cut.iso");
    fs::resize_file(dir.path + "/cut.iso", 17 * 2048);  // its descriptors, no directory
    // The shell changes into the scratch directory first, so the bare names resolve there;
    // /dev/null as input leaves a prompt nothing to wait for.
    const std::string command = "cd '" + dir.path +
                                "' && '" DISKLORE_PROGRAM
                                "' --index disc.img cut.iso floppy.iso mixed.cue "
                                "--database CD.DIR >out.txt 2>err.txt </dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    // One damaged image is enough for status 1, though the other three are still listed.
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const auto text = [&](const char* name) {
        std::ifstream in(dir.path + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Four images but three lines: cut.iso gets none.
    EXPECT_EQ(text("out.txt"),
              "DISKLORE PL\t3\t1\t39\n"
              "PRESERVED\t4\t1\t21936\n"
              "DISKLORE PL\t3\t1\t39\n");
    // Only the start of the message is checked, so the wording of the reason may change.
    EXPECT_NE(text("err.txt").find("disklore: cut.iso: "), std::string::npos) << text("err.txt");
}

}  // namespace
