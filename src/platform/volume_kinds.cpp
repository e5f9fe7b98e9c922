/*
 * Finds out what an image holds by offering its source to two tables in turn: the containers
 * first, of which at most one unpacks it, then the file systems on whatever source is left.
 * Registrations push onto the same tables and pop from their ends, so an added kind is tried after
 * the built-in ones.
 */
#include "platform/volume_kinds.h"

#include <utility>
#include <vector>

#include "platform/fat_volume.h"
#include "platform/image_file_source.h"
#include "platform/imd_source.h"
#include "platform/iso9660_volume.h"
#include "platform/raw_cd_source.h"

namespace platform {
namespace {

// One line per kind, tried in this order.
std::vector<VolumeKind>& volume_kinds() {
    static std::vector<VolumeKind> kinds = {
        {"FAT", mount_fat_volume},
        {"ISO 9660", mount_iso9660_volume},
    };
    return kinds;
}

// One line per container, tried in this order.
std::vector<SectorContainer>& sector_containers() {
    static std::vector<SectorContainer> containers = {
        {"ImageDisk", open_imd_image},
        {"raw CD", open_raw_cd},
    };
    return containers;
}

}  // namespace

KindRegistration::KindRegistration(VolumeKind kind) : is_kind_(true) {
    volume_kinds().push_back(kind);
}

KindRegistration::KindRegistration(SectorContainer container) : is_kind_(false) {
    sector_containers().push_back(container);
}

// Registrations live in scopes, so the last one added is the one that ends.
KindRegistration::~KindRegistration() {
    if (is_kind_)
        volume_kinds().pop_back();
    else
        sector_containers().pop_back();
}

int mount_volume(std::unique_ptr<SectorSource> source, std::unique_ptr<Volume>& volume) {
    volume.reset();
    for (const SectorContainer& container : sector_containers()) {
        const int status = container.open(source);
        // One container is unpacked and no more; a second one inside it would go to the file
        // systems as it is.
        if (status == DOS_OK) break;
        if (status != DOS_UNKNOWN_MEDIA) return status;
    }
    int failure = DOS_UNKNOWN_MEDIA;
    for (const VolumeKind& kind : volume_kinds()) {
        const int status = kind.mount(source, volume);
        if (status == DOS_OK) return DOS_OK;
        // The search goes on after a failed read, because a later kind may take what an earlier
        // one could not: a source too short for a FAT boot sector may still be mounted by a
        // registered kind.
        if (failure == DOS_UNKNOWN_MEDIA) failure = status;
    }
    return failure;
}

int mount_image(const std::string& path, bool want_write, std::unique_ptr<Volume>& volume) {
    volume.reset();
    std::unique_ptr<SectorSource> source;
    const int status = open_image_file(path, want_write, source);
    if (status != DOS_OK) return status;
    return mount_volume(std::move(source), volume);
}

}  // namespace platform
