// Any bytes as an ISO 9660 image from its sector 16 on (the system area before it is zeros,
// which no mutation needs to go through): mount it and walk it.
#include "platform/iso9660_volume.h"

#include "support/volume_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> image(16 * 2048, 0);
    image.insert(image.end(), data, data + size);
    std::unique_ptr<platform::SectorSource> source =
        std::make_unique<platform::MemorySource>(std::move(image), false);
    std::unique_ptr<platform::Volume> volume;
    if (platform::mount_iso9660_volume(source, volume) != platform::DOS_OK) return 0;
    fuzz_support::walk_whole_volume(*volume);
    return 0;
}
