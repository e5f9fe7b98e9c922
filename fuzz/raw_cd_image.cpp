// Any bytes as a raw CD image or a cue sheet (one held in memory names no file beside it, so
// only its parsing is reached): find the data track, read its sectors, mount the ISO 9660
// volume on it and walk it.
#include "platform/iso9660_volume.h"
#include "platform/raw_cd_source.h"
#include "support/volume_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::unique_ptr<platform::SectorSource> source =
        std::make_unique<platform::MemorySource>(std::vector<uint8_t>(data, data + size), false);
    if (platform::open_raw_cd(source) != platform::DOS_OK) return 0;
    check(source->size() % 2048 == 0);
    uint8_t sector[2048];
    for (uint64_t at = 0; at < source->size(); at += sizeof sector)
        check(source->read(at, sector, sizeof sector) == platform::DOS_OK);
    std::unique_ptr<platform::Volume> volume;
    if (platform::mount_iso9660_volume(source, volume) != platform::DOS_OK) return 0;
    fuzz_support::walk_whole_volume(*volume);
    return 0;
}
