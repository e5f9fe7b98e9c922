/*
 * Serves byte ranges from a buffer or from a window onto another source, checking each range
 * before any byte is copied or passed on.
 */
#include "platform/sector_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

int MemorySource::read(uint64_t offset, uint8_t* out, std::size_t n) {
    if (!within_source(bytes_.size(), offset, n)) return DOS_SECTOR_NOT_FOUND;
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(out, bytes_.data() + offset, n);
    return DOS_OK;
}

int MemorySource::write(uint64_t offset, const uint8_t* data, std::size_t n) {
    if (!writable_) return DOS_WRITE_PROTECT;
    if (!within_source(bytes_.size(), offset, n)) return DOS_SECTOR_NOT_FOUND;
    if (n > 0) std::memcpy(bytes_.data() + offset, data, n);
    return DOS_OK;
}

PartitionSource::PartitionSource(std::unique_ptr<SectorSource> outer, uint64_t offset,
                                 uint64_t length)
    : outer_(std::move(outer)), offset_(offset) {
    const uint64_t end = outer_->size();
    // Testing the offset first keeps the subtraction from wrapping; offset 40000 in 49852 bytes
    // with length UINT64_MAX gives 9852.
    length_ = offset >= end ? 0 : std::min(length, end - offset);
}

int PartitionSource::read(uint64_t offset, uint8_t* out, std::size_t n) {
    if (!within_source(length_, offset, n)) return DOS_SECTOR_NOT_FOUND;
    return outer_->read(offset_ + offset, out, n);
}

int PartitionSource::write(uint64_t offset, const uint8_t* data, std::size_t n) {
    if (!outer_->writable()) return DOS_WRITE_PROTECT;
    if (!within_source(length_, offset, n)) return DOS_SECTOR_NOT_FOUND;
    // The sum cannot overflow, since the range just checked ends within the outer size seen at
    // construction.
    return outer_->write(offset_ + offset, data, n);
}

}  // namespace platform
