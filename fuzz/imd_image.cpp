// Any bytes as an ImageDisk image: unpack its sectors, read them and mount the FAT volume on
// them, and walk it.
#include "platform/fat_volume.h"
#include "platform/imd_source.h"
#include "support/volume_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::unique_ptr<platform::SectorSource> source =
        std::make_unique<platform::MemorySource>(std::vector<uint8_t>(data, data + size), false);
    if (platform::open_imd_image(source) != platform::DOS_OK) return 0;
    uint8_t sector[512];
    for (uint64_t at = 0; at < source->size(); at += sizeof sector)
        if (source->read(at, sector, sizeof sector) != platform::DOS_OK) break;
    check(source->read(source->size(), sector, 1) == platform::DOS_SECTOR_NOT_FOUND);
    std::unique_ptr<platform::Volume> volume;
    if (platform::mount_fat_volume(source, volume) != platform::DOS_OK) return 0;
    fuzz_support::walk_whole_volume(*volume);
    return 0;
}
