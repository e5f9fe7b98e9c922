// The bytes under a file system: a raw image file or a block device (image_file_source.h), a
// buffer, a partition inside another source, or what a container format unpacks
// (volume_kinds.h). A file system reads only through this, so the same reader serves every
// one of them.
//
// Reads and writes are of exactly `n` bytes or fail, and never reach past size():
//   DOS_SECTOR_NOT_FOUND  outside the source (or the file shrank under us)
//   DOS_READ_FAULT        the host read failed
//   DOS_WRITE_PROTECT     a write to a source that was not opened for writing or cannot be
//   DOS_WRITE_FAULT       the host write failed
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_errors.h"

namespace platform {

class SectorSource {
  public:
    virtual ~SectorSource() = default;
    virtual uint64_t size() const = 0;
    virtual int read(uint64_t offset, uint8_t* out, std::size_t n) = 0;
    virtual bool writable() const { return false; }
    virtual int write(uint64_t offset, const uint8_t* data, std::size_t n) {
        return DOS_WRITE_PROTECT;
    }
    // Drops what the source keeps of earlier reads, so that the next read sees the medium as
    // it is then.
    virtual void forget() {}
    // The host file the bytes are, for a container that names files beside it (a CD's .cue
    // names its .bin); none for other sources.
    virtual std::optional<std::string> host_file() const { return std::nullopt; }
};

// True when `n` bytes from `offset` lie within a source of `size` bytes.
inline bool within_source(uint64_t size, uint64_t offset, std::size_t n) {
    return n <= size && offset <= size - n;
}

// A buffer; writes change it when it is writable.
class MemorySource : public SectorSource {
  public:
    MemorySource(std::vector<uint8_t> bytes, bool writable)
        : bytes_(std::move(bytes)), writable_(writable) {}
    uint64_t size() const override { return bytes_.size(); }
    int read(uint64_t offset, uint8_t* out, std::size_t n) override;
    bool writable() const override { return writable_; }
    int write(uint64_t offset, const uint8_t* data, std::size_t n) override;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    bool writable_;
};

// `length` bytes of another source from `offset`, cut at that source's end: the partition of
// a partitioned disk. It owns the source it lies in.
class PartitionSource : public SectorSource {
  public:
    PartitionSource(std::unique_ptr<SectorSource> outer, uint64_t offset, uint64_t length);
    uint64_t size() const override { return length_; }
    int read(uint64_t offset, uint8_t* out, std::size_t n) override;
    bool writable() const override { return outer_->writable(); }
    int write(uint64_t offset, const uint8_t* data, std::size_t n) override;
    void forget() override { outer_->forget(); }

  private:
    std::unique_ptr<SectorSource> outer_;
    uint64_t offset_;
    uint64_t length_;
};

}  // namespace platform
