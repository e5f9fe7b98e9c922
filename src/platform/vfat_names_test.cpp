// Long names that mtools writes beside the short names of a FAT disk, read from the pieces
// before each short entry; pieces that do not belong to it give none.
#include "platform/vfat_names.h"

#include <gtest/gtest.h>

#include "common/le_bytes.h"
#include "platform/drives.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"

using namespace platform;

namespace {

constexpr std::size_t ROOT_OF_FLOPPY = (1 + 2 * 9) * 512;  // boot sector, two FATs

std::map<std::string, std::optional<std::string>> root_names(const std::string& image) {
    testing_support::DriveMap env("A=" + image);
    std::vector<DosDirEntry> found;
    EXPECT_EQ(drive_find("A:\\*.*", DOS_ATTR_DIRECTORY, found), DOS_OK);
    std::map<std::string, std::optional<std::string>> names;
    for (const DosDirEntry& e : found) names[e.name] = e.long_name;
    return names;
}

TEST(VfatNames, LongNamesOfMtoolsAreReadBesideTheirShortNames) {
    testing_support::ScratchDir dir;
    testing_support::FatImage fat(dir.path, "fat.img", 1440, "VFAT");
    fat.put("A rather long name for a file.text", "long");
    fat.put("lower.txt", "only its case");
    fat.put("PLAIN.TXT", "plain");
    fat.mkdir("Long directory name");
    const auto names = root_names(fat.path());
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.at("LOWER.TXT"), std::nullopt);
    EXPECT_EQ(names.at("PLAIN.TXT"), std::nullopt);
    int long_ones = 0;
    for (const auto& [name, long_name] : names)
        if (long_name) {
            ++long_ones;
            EXPECT_TRUE(*long_name == "A rather long name for a file.text" ||
                        *long_name == "Long directory name")
                << *long_name;
        }
    EXPECT_EQ(long_ones, 2);

    // A piece whose checksum is not its short entry's, and one left out, give no name.
    std::vector<uint8_t> bytes = testing_support::file_bytes(fat.path());
    int pieces = 0;
    for (std::size_t at = ROOT_OF_FLOPPY; at < ROOT_OF_FLOPPY + 224 * 32; at += 32) {
        if ((bytes[at + 11] & 0x3F) != 0x0F) continue;
        if (pieces == 0) bytes[at + 13] ^= 0x55;  // the first long name's last piece
        ++pieces;
    }
    ASSERT_GE(pieces, 3);
    testing_support::put_file(dir.path + "/bad.img", bytes);
    int still_long = 0;
    for (const auto& [name, long_name] : root_names(dir.path + "/bad.img"))
        still_long += long_name ? 1 : 0;
    EXPECT_EQ(still_long, 1);
}

}  // namespace
