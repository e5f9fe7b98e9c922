// An extended catalogue of 100 000 files for the tests that check selections, sorts and
// listings at a size past the standard limits, each against its own computation of the rule.
//
// 40 disks, disk d named "BAK<n>" when d is a multiple of 3, else "VOL<n>", n being d modulo
// 25, so that some names repeat (VOL1 is disks 1 and 26); each disk has
// a capacity from floppies to a CD, an indexing date, its ".ID" entry first (a ".ID" entry
// every 500 files) and three subdirectories "\S<k>". Files are named "N<n>" (n below 3000)
// with the extensions TXT, DOC, GIF or none; one in forty is an archive "A<k>.ZIP" or
// "A<k>.LZH" with a name no other file has, followed by one to four members "M<n>"; one in
// eight plain files is a copy (name, extension, size, date and time) of an earlier one. Dates
// are real DOS dates from 1985 to 2004, sizes mostly below 5000 with some past 2 GiB; a third
// of the records have a comment and a quarter a category, from a few texts in mixed case.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "config/settings.h"

namespace selection::test_support {

constexpr uint32_t LARGE_FILES = 100'000;
constexpr uint32_t LARGE_DISKS = 40;
constexpr uint32_t SUBDIRS_PER_DISK = 3;

// The file numbers of the catalogue, in file order: what the checks keep or sort.
inline std::vector<uint32_t> every_file() {
    std::vector<uint32_t> all(LARGE_FILES);
    for (uint32_t i = 0; i < LARGE_FILES; ++i) all[i] = i;
    return all;
}

// The text with ASCII letters upper case, as the case-insensitive rules compare it.
inline std::string upper(std::string_view text) {
    std::string t(text);
    for (char& ch : t)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return t;
}

inline uint16_t dos_date_of(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
inline uint16_t dos_time_of(int hour, int minute, int second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

// Builds the catalogue into catalog::catalog, its arrays allocated for exactly these records
// plus one, as a catalogue loaded at that limit has them. Changes the three size limits of
// config::settings; everything else stays.
inline void build_large_catalogue() {
    catalog::Catalog& c = catalog::catalog;
    c = catalog::Catalog{};
    config::settings.max_files_setting = LARGE_FILES + 1;
    config::settings.max_subdirs_setting = 1 + LARGE_DISKS * SUBDIRS_PER_DISK + 1;
    config::settings.max_disks_setting = LARGE_DISKS + 1;
    if (catalog::allocate_catalog() != 0) return;  // the test's count checks then fail

    std::mt19937 random(2026);
    const uint32_t capacities[] = {0, 362496, 730112, 1213952, 1457664, 2949120, 650'000'000};
    for (uint32_t d = 0; d < LARGE_DISKS; ++d) {
        catalog::DiskRecord& disk = c.disks[d];
        catalog::set_volume(disk, (d % 3 == 0 ? "BAK" : "VOL") + std::to_string(d % 25));
        disk.total_bytes = capacities[random() % std::size(capacities)];
        disk.free_bytes = disk.total_bytes / 3;
        disk.date_indexed =
            dos_date_of(1990 + static_cast<int>(random() % 15), 1 + static_cast<int>(random() % 12),
                        1 + static_cast<int>(random() % 28));
        disk.bootable = random() % 2 ? 'Y' : 'N';
        disk.subdir_count = SUBDIRS_PER_DISK;
    }
    c.nv = LARGE_DISKS;
    for (uint32_t d = 0; d < LARGE_DISKS; ++d) {
        const uint32_t first = static_cast<uint32_t>(random() % 9);
        for (uint32_t j = 0; j < SUBDIRS_PER_DISK; ++j)
            c.subdirs[c.ns++] = {d, "\\S" + std::to_string((first + j) % 9)};
    }

    const char* texts[] = {"alpha", "Alpha", "beta", "GAMMA", "", "Monthly report", "memo, final"};
    const char* exts[] = {"TXT", "DOC", "GIF", ""};
    auto text = [&] { return texts[random() % std::size(texts)]; };
    std::vector<uint32_t> plain;  // files that a copy may copy
    uint32_t archives = 0;
    uint32_t archive = 0;
    uint32_t members_left = 0;
    for (uint32_t i = 0; i < LARGE_FILES; ++i) {
        const uint32_t disk = i * LARGE_DISKS / LARGE_FILES;
        const uint32_t subdir = random() % 2 ? 0 : 1 + disk * SUBDIRS_PER_DISK + random() % 3;
        catalog::FileRecord& f = c.files[i];
        f.disk = disk;
        auto set_name = [&](const std::string& name, const char* ext) {
            std::snprintf(f.name, sizeof f.name, "%s", name.c_str());
            std::snprintf(f.ext, sizeof f.ext, "%s", ext);
        };
        f.size = random() % 20 == 0 ? static_cast<uint32_t>(random())
                                    : static_cast<uint32_t>(random() % 5000);
        f.date =
            dos_date_of(1985 + static_cast<int>(random() % 20), 1 + static_cast<int>(random() % 12),
                        1 + static_cast<int>(random() % 28));
        f.time =
            dos_time_of(static_cast<int>(random() % 24), static_cast<int>(random() % 2) * 30, 0);
        if (i % 500 == 0) {  // every disk begins with its own entry
            set_name("", "ID");
            f.size = f.date = f.time = 0;
            members_left = 0;
        } else if (members_left > 0) {
            set_name("M" + std::to_string(random() % 400), exts[random() % 3]);
            f.member = true;
            f.parent = archive;
            --members_left;
        } else if (random() % 40 == 0) {
            set_name("A" + std::to_string(archives++), random() % 2 ? "ZIP" : "LZH");
            f.parent = subdir;
            archive = i;
            members_left = 1 + random() % 4;
        } else if (!plain.empty() && random() % 8 == 0) {
            const catalog::FileRecord& original = c.files[plain[random() % plain.size()]];
            set_name(std::string(catalog::name_of(original)), original.ext);
            f.size = original.size;
            f.date = original.date;
            f.time = original.time;
            f.parent = subdir;
        } else {
            set_name("N" + std::to_string(random() % 3000), exts[random() % std::size(exts)]);
            f.parent = subdir;
            plain.push_back(i);
        }
        if (random() % 3 == 0) f.comment = text();
        if (random() % 4 == 0) f.category = text();
        if (!catalog::is_id_entry(f)) ++c.disks[disk].file_count;
    }
    c.nf = LARGE_FILES;
}

}  // namespace selection::test_support
