// Long names that the 8.3 aliases of CD images, host directories and archive members lose,
// kept as the comments of files that have none, as reserved number 27 of the configuration says;
// and the whole identifier of a CD as the comment of its disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "catalog/catalog.h"
#include "catalog/selection_list.h"
#include "config/program.h"
#include "config/settings.h"
#include "indexing/directory_walk.h"
#include "indexing/index_disk.h"
#include "platform/memory.h"
#include "testing/fat_images.h"
#include "testing/scoped_env.h"
#include "testing/scripted_terminal.h"

namespace indexing {
namespace {

using catalog::catalog;
using config::settings;

class LongNames : public ::testing::Test {
  protected:
    LongNames() : c(0) {
        reset_state();
        config::set_default_settings(platform::free_memory());
        settings.max_files_setting = 100;
        settings.max_subdirs_setting = 20;
        settings.max_disks_setting = 10;
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        std::filesystem::create_directory(d.path + "/shelf");
        std::ofstream(d.path + "/shelf/Letter to the bank.txt") << "dear sirs";
        std::ofstream(d.path + "/shelf/SHORT.TXT") << "short";
        std::ofstream(d.path + "/shelf/described document.doc") << "described";
        testing_support::FatImage fat(d.path, "fat.img", 1440, "FATDISK");
        fat.put("Long name on FAT.txt", "vfat");
    }
    ~LongNames() override { reset_state(); }
    static void reset_state() {
        catalog = catalog::Catalog{};
        selection::selection = selection::SelectionList{};
        config::program = config::ProgramState{};
        walk = WalkState{};
    }

    // The comment of each file record of the disk in drive A: (its source).
    std::map<std::string, std::string> comments_of(const std::string& source) {
        reset_state();
        EXPECT_EQ(catalog::allocate_catalog(), 0);
        testing_support::DriveMap env("A=" + source);
        EXPECT_EQ(index_drive_once("shelf"), 0) << source;
        std::map<std::string, std::string> out;
        for (catalog::FileNumber k = 0; k < catalog.nf; ++k) {
            const catalog::FileRecord& f = catalog.files[k];
            // The first of several ".ID" entries is the disk's.
            out.emplace(std::string(f.name) + "." + f.ext,
                        f.comment ? std::string(*f.comment) : "-");
        }
        return out;
    }

    testing_support::ScriptedConsole c;
    testing_support::ScratchDir d;
};

TEST_F(LongNames, AliasedNamesBecomeCommentsAsTheSettingSays) {
    const std::string joliet = testing_support::fixture_path("iso/joliet.iso");
    const std::string shelf = d.path + "/shelf";
    settings.extract_description_files = 1;
    // A description of the file under its alias.
    for (const auto& [name, comment] : comments_of(shelf))
        if (name.rfind("DE", 0) == 0)
            std::ofstream(shelf + "/DESCRIPT.ION") << name << " Its own description\n";
    for (const uint16_t setting : {uint16_t{config::LONG_NAMES_NOT_ON_FAT},
                                   uint16_t{config::LONG_NAMES_ALWAYS}, uint16_t{7}}) {
        SCOPED_TRACE(setting);
        settings.reserved_numbers[config::LONG_NAMES_NUMBER] = setting;
        const auto iso = comments_of(joliet);
        EXPECT_EQ(iso.at("RE5HRJ~1.DOC"), "report for 1994.doc");
        EXPECT_EQ(iso.at("SHORT.TXT"), "-");
        EXPECT_EQ(iso.at("CAF\x90.TXT"), "-");  // nothing lost but its case
        const auto host = comments_of(shelf);
        int long_ones = 0;
        for (const auto& [name, comment] : host) {
            if (name.rfind("LE", 0) == 0) {
                EXPECT_EQ(comment, "Letter to the bank.txt");
                ++long_ones;
            }
            // A description is the file's own comment.
            if (name.rfind("DE", 0) == 0 && name != "DESCRIPT.ION") {
                EXPECT_EQ(comment, "Its own description");
            }
        }
        EXPECT_EQ(long_ones, 1);
        EXPECT_EQ(host.at("SHORT.TXT"), "-");
        // FAT names are DOS's own: the FAT disk catalogues as it always did, unless asked.
        for (const auto& [name, comment] : comments_of(d.path + "/fat.img")) {
            const bool asked = setting == config::LONG_NAMES_ALWAYS && name.rfind("LO", 0) == 0;
            EXPECT_EQ(comment, asked ? "Long name on FAT.txt" : "-") << name;
        }
    }
    settings.reserved_numbers[config::LONG_NAMES_NUMBER] = config::LONG_NAMES_NEVER;
    for (const auto& [name, comment] : comments_of(joliet)) EXPECT_EQ(comment, "-") << name;
    for (const auto& [name, comment] : comments_of(shelf))
        if (name.rfind("LE", 0) == 0) {
            EXPECT_EQ(comment, "-");
        }
}

// A tar's members as the files beside it: the whole name of one whose 8.3 name loses it is
// its comment as the setting says, and a comment typed for it outlives a re-index.
TEST_F(LongNames, ArchiveMembersTakeTheirWholeNamesAsTheFilesDo) {
    const std::string shelf = d.path + "/shelf";
    testing_support::run_command(
        "cd '" + d.path + "' && mkdir in && cd in && echo one > " +
        "'a long member name.text' && echo two > inside.txt && tar -czf '" + shelf +
        "/members.tgz' 'a long member name.text' inside.txt");
    for (const uint16_t setting :
         {uint16_t{config::LONG_NAMES_NOT_ON_FAT}, uint16_t{config::LONG_NAMES_ALWAYS},
          uint16_t{config::LONG_NAMES_NEVER}}) {
        SCOPED_TRACE(setting);
        settings.reserved_numbers[config::LONG_NAMES_NUMBER] = setting;
        const auto host = comments_of(shelf);
        EXPECT_EQ(host.at("A LONG M.TEX"),
                  setting == config::LONG_NAMES_NEVER ? "-" : "a long member name.text");
        EXPECT_EQ(host.at("INSIDE.TXT"), "-");
    }

    settings.reserved_numbers[config::LONG_NAMES_NUMBER] = config::LONG_NAMES_NOT_ON_FAT;
    settings.ask_before_replacing = 0;
    comments_of(shelf);
    auto member = [] {
        for (catalog::FileNumber k = 0; k < catalog.nf; ++k)
            if (std::string(catalog.files[k].name) == "A LONG M") return k;
        return catalog.nf;
    };
    ASSERT_LT(member(), catalog.nf);
    catalog.files[member()].comment = "typed for it";
    testing_support::DriveMap env("A=" + shelf);
    ASSERT_EQ(index_drive_once("shelf"), 0);
    ASSERT_LT(member(), catalog.nf);
    EXPECT_EQ(*catalog.files[member()].comment, "typed for it");
}

TEST_F(LongNames, ALongCommentIsCutToTheLongestAllowed) {
    settings.longest_comment = 8;
    EXPECT_EQ(comments_of(testing_support::fixture_path("iso/joliet.iso")).at("RE5HRJ~1.DOC"),
              "report f");
}

TEST_F(LongNames, TheWholeIdentifierOfACdIsItsDisksComment) {
    settings.make_id_entries = 1;
    const auto plain = comments_of(testing_support::fixture_path("iso/plain.iso"));
    EXPECT_EQ(catalog::volume_of(catalog.disks[0]), "DISKLORE PL");
    EXPECT_EQ(plain.at(".ID"), "DISKLORE PLAIN SAMPLE");
    EXPECT_EQ(comments_of(testing_support::fixture_path("iso/joliet.iso")).at(".ID"), "-");
}

}  // namespace
}  // namespace indexing
