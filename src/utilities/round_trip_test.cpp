// Splitting a database and merging the halves gives back the same catalogue: every disk with
// the same subdirectories and files, each file under its own subdirectory or archive, with
// its texts, whatever numbers the records received on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dbfile/database_codec.h"
#include "testing/database_bytes.h"
#include "utilities/cleave/dkcleave.h"
#include "utilities/merge/dkmerge.h"
#include "utilities/stamp/dkstamp.h"
#include "utilities/utility_run.h"
#include "utilities/utility_test_support.h"

namespace utilities {
namespace {

using test::UtilityRun;
using test::WorkDir;
using testing_support::DatabaseBytes;

// A catalogue as a reader sees it, numbers resolved: per volume its disk record's values and
// the descriptions of its subdirectories and files.
using Catalogue = std::map<std::string, std::multiset<std::string>>;

Catalogue read_catalogue(const std::string& path) {
    Catalogue c;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (!f) return c;
    dbfile::Header h;
    EXPECT_EQ(dbfile::read_header(f, h), 0) << path;
    std::vector<std::string> volumes;
    dbfile::DiskEntry d;
    for (uint32_t i = 0; i < h.disks && dbfile::read_disk(f, h.variant, d) == 0; ++i) {
        volumes.emplace_back(d.volume, 11);
        c[volumes.back()].insert("disk " + std::to_string(d.total_bytes) + " " +
                                 std::to_string(d.free_bytes) + " " + std::to_string(d.file_count) +
                                 " " + d.bootable);
    }
    std::vector<std::string> paths;
    dbfile::SubdirEntry s;
    for (uint32_t i = 0; i < h.subdirs && dbfile::read_subdir(f, h.variant, s) == 0; ++i) {
        paths.push_back(s.path);
        if (i > 0 && s.disk < volumes.size()) c[volumes[s.disk]].insert("subdir " + s.path);
    }
    std::vector<std::string> names;
    dbfile::FileEntry e;
    for (uint32_t i = 0; i < h.files && dbfile::read_file(f, h, e) == 0; ++i) {
        const dbfile::FileFixed& x = e.fixed;
        names.push_back(std::string(x.name) + "." + x.ext);
        std::string where = x.member ? "in " + (x.parent < names.size() ? names[x.parent] : "?")
                                     : "under " + (x.parent < paths.size() ? paths[x.parent] : "?");
        if (x.disk < volumes.size())
            c[volumes[x.disk]].insert(names.back() + " " + where + " " + std::to_string(x.size) +
                                      " [" + e.comment.value_or("-") + "] [" +
                                      e.category.value_or("-") + "]");
    }
    EXPECT_EQ(names.size(), h.files) << path;
    std::fclose(f);
    return c;
}

DatabaseBytes shelf(bool extended) {
    const uint32_t member = extended ? 0x80000000u : 0x8000u;
    DatabaseBytes db;
    db.extended = extended;
    db.header(4, 6, 9)
        .disk("WORK 1", 100, 10, 3, 1, 0x2A21, 'N')
        .disk("GAMES", 100, 20, 3, 2, 0x2A22, 'N')
        .disk("WORK 2", 100, 30, 3, 2, 0x2A23, 'Y')
        .disk("EMPTY", 100, 40, 0, 0, 0x2A24, '?')
        .subdir(0, "Root")
        .subdir(0, "\\LETTERS")
        .subdir(1, "\\DOOM")
        .subdir(1, "\\QUAKE")
        .subdir(2, "\\SRC")
        .subdir(2, "\\SRC\\OLD")
        .file("", "ID", 0, 0, 0, 0, 0, "the first work disk")
        .file("MUM", "TXT", 1, 1, 11, 0, 1, "a letter", "family")
        .file("DAD", "TXT", 1, 1, 12, 0, 1)
        .file("DOOM", "ZIP", 1, 1, 13, 1, 2, std::nullopt, "game")
        .file("DOOM", "EXE", 1, 1, 14, 1 | member, 3)
        .file("QUAKE", "EXE", 1, 1, 15, 1, 3)
        .file("MAIN", "C", 1, 1, 16, 2, 4)
        .file("OLD", "ZIP", 1, 1, 17, 2, 5, "backup")
        .file("MAIN", "C", 1, 1, 18, 2 | member, 7);
    return db;
}

TEST(UtilitiesRoundTrip, CleaveThenMergeGivesTheCatalogueBack) {
    // Marks after the sort by name (EMPTY, GAMES, WORK 1, WORK 2): each case sends some disks
    // to the second half.
    for (bool extended : {false, true}) {
        for (const char* marks :
             {"", "<Space>", "<Down><Space><Down><Down><Space>", "<Space><Space><Space><Space>"}) {
            WorkDir dir;
            dir.write("SHELF.DIR", shelf(extended).bytes);
            {
                UtilityRun run;
                ASSERT_EQ(run(run_dkcleave, {"*", "SHELF.DIR", "ONE", "TWO"},
                              std::string("<Enter><Enter><Enter><Enter>") + marks + "W"),
                          0);
            }
            {
                UtilityRun run;
                ASSERT_EQ(run(run_dkmerge, {"*", "ONE.DIR", "TWO.DIR", "BOTH.DIR"},
                              "<Enter><Enter><Enter>"),
                          0);
            }
            EXPECT_EQ(read_catalogue(dir / "BOTH.DIR"), read_catalogue(dir / "SHELF.DIR"))
                << marks << " " << extended;
            // The halves hold every disk between them.
            EXPECT_EQ(
                read_catalogue(dir / "ONE.DIR").size() + read_catalogue(dir / "TWO.DIR").size(),
                4u);
        }
    }
}

// Stamping keeps the catalogue and adds only entries.
TEST(UtilitiesRoundTrip, StampedCatalogueHoldsTheSameFiles) {
    WorkDir dir;
    dir.write("SHELF.DIR", shelf(false).bytes);
    UtilityRun run;
    ASSERT_EQ(run(run_dkstamp, {"*", "SHELF.DIR"}, "<Enter><Enter>"), 0);
    Catalogue stamped = read_catalogue(dir / "ID-ADDED.DIR");
    const Catalogue original = read_catalogue(dir / "SHELF.DIR");
    // The entries added: GAMES root, \DOOM, \QUAKE; WORK 2 root, \SRC, \SRC\OLD; \LETTERS.
    std::size_t added = 0;
    for (auto& [volume, lines] : stamped)
        for (auto it = lines.begin(); it != lines.end();)
            if (it->rfind(".ID ", 0) == 0 && !original.at(volume).count(*it)) {
                it = lines.erase(it);
                ++added;
            } else {
                ++it;
            }
    EXPECT_EQ(added, 7u);
    EXPECT_EQ(stamped, original);
}

}  // namespace
}  // namespace utilities
