// Any bytes as a disk image: open it, walk the tree a few levels deep, read the label, the
// free space and the files, then write a label into a writable copy. Nothing may crash, hang
// or read outside the buffer; every answer is a status.
#include "platform/fat_volume.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int MAX_DEPTH = 6;
constexpr std::size_t MAX_FILES_READ = 8;
constexpr std::size_t MAX_FILE_BYTES = 1 << 16;

void walk(platform::FatVolume& volume, const std::string& dir, int depth, std::size_t& files_read) {
    std::vector<platform::DosDirEntry> entries;
    if (volume.list_directory(dir, entries) != platform::DOS_OK) return;
    for (const platform::DosDirEntry& e : entries) {
        const std::string path = dir + "\\" + e.name;
        if (e.attributes & platform::DOS_ATTR_DIRECTORY) {
            if (depth < MAX_DEPTH && e.name != "." && e.name != "..")
                walk(volume, path, depth + 1, files_read);
        } else if (files_read < MAX_FILES_READ) {
            ++files_read;
            std::vector<uint8_t> data;
            volume.read_file(path, data, MAX_FILE_BYTES);
            if (data.size() > MAX_FILE_BYTES) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> image(data, data + size);
    platform::FatVolume volume;
    if (volume.open_memory(image, false) != platform::DOS_OK) return 0;

    std::size_t files_read = 0;
    walk(volume, "", 0, files_read);
    platform::VolumeLabelInfo label;
    volume.read_label(label);
    uint64_t free = 0;
    if (volume.free_bytes(free) == platform::DOS_OK && free > volume.total_bytes())
        __builtin_trap();

    platform::FatVolume writable;
    if (writable.open_memory(image, true) != platform::DOS_OK) return 0;
    writable.write_label("FUZZED", 0x2A21, 0x6000);
    if (writable.image().size() != size) __builtin_trap();
    writable.read_label(label);
    return 0;
}
