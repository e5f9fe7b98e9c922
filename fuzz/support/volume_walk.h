// The walk the fuzz targets of the drive kinds make of a volume: every directory a few levels
// deep, the label and the space, and the start of a few files. Every answer must be a status
// and every read stay within what was asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/volume.h"
#include "target_support.h"

namespace fuzz_support {

inline void walk_volume(platform::Volume& volume, const std::string& dir, int depth,
                        std::size_t& visited) {
    constexpr int MOST_DEPTH = 8;
    constexpr std::size_t MOST_VISITED = 2000;
    std::vector<platform::DosDirEntry> entries;
    if (volume.list_directory(dir, entries) != platform::DOS_OK) return;
    for (const platform::DosDirEntry& e : entries) {
        if (++visited > MOST_VISITED) return;
        const std::string path = dir + "\\" + e.name;
        if (e.attributes & platform::DOS_ATTR_DIRECTORY) {
            if (depth < MOST_DEPTH && e.name != "." && e.name != "..")
                walk_volume(volume, path, depth + 1, visited);
            continue;
        }
        std::unique_ptr<platform::VolumeFile> file;
        if (volume.open_file(path, file) != platform::DOS_OK) continue;
        uint8_t buffer[512];
        std::size_t got = 0;
        file->read_at(0, buffer, sizeof buffer, got);
        check(got <= sizeof buffer);
        file->read_at(file->size() > 100 ? file->size() - 100 : 0, buffer, sizeof buffer, got);
        check(got <= 100 || file->size() <= 100);
    }
}

inline void walk_whole_volume(platform::Volume& volume) {
    std::size_t visited = 0;
    walk_volume(volume, "", 0, visited);
    platform::VolumeLabelInfo label;
    volume.read_label(label);
    check(!label.present || label.name.size() == 11);
    platform::DriveSpace space;
    if (volume.space(space) == platform::DOS_OK) check(space.free_bytes <= space.total_bytes);
    check(volume.write_label("FUZZED", 0, 0) == platform::DOS_WRITE_PROTECT);
}

}  // namespace fuzz_support
