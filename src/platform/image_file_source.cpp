#include "platform/image_file_source.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/read_calls.h"

namespace platform {
namespace {

class ImageFile : public SectorSource {
  public:
    ImageFile(int fd, uint64_t size, bool writable, std::string path)
        : fd_(fd), size_(size), writable_(writable), path_(std::move(path)) {}
    ~ImageFile() override { ::close(fd_); }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    uint64_t size() const override { return size_; }
    int read(uint64_t offset, uint8_t* out, std::size_t n) override;
    bool writable() const override { return writable_; }
    int write(uint64_t offset, const uint8_t* data, std::size_t n) override;
    void forget() override;
    std::optional<std::string> host_file() const override { return path_; }

  private:
    int read_host(uint64_t offset, uint8_t* out, std::size_t n);
    bool read_through_block(uint64_t offset, uint8_t* out, std::size_t n);

    int fd_;
    uint64_t size_;
    bool writable_;
    std::string path_;
    // The aligned blocks of the image that the last small reads fell in, the least recently
    // used replaced. File systems read directories and their tables a sector at a time, in
    // turn, and the root again for every path looked up; a host read per block instead of
    // per sector makes a walk several times faster.
    struct CachedBlock {
        uint64_t offset = UINT64_MAX;
        uint64_t last_use = 0;
        bool unreadable = false;  // not read whole: its sectors are read alone
        // Room for a whole block, made once and never cleared: the read fills what is used.
        std::unique_ptr<uint8_t[]> bytes;
    };
    std::array<CachedBlock, 8> blocks_;
    uint64_t block_uses_ = 0;
};

int ImageFile::read(uint64_t offset, uint8_t* out, std::size_t n) {
    if (!within_source(size_, offset, n)) return DOS_SECTOR_NOT_FOUND;
    if (read_through_block(offset, out, n)) return DOS_OK;
    return read_host(offset, out, n);
}

// A read that lies within one aligned block, served from that block, read whole when it is
// not the one held. False when the read is larger or straddles blocks, or when the whole
// block cannot be read (a bad sector in it, the image shrinking): the read is then made
// alone, so it fails or succeeds as it would have without the block.
bool ImageFile::read_through_block(uint64_t offset, uint8_t* out, std::size_t n) {
    constexpr uint64_t BLOCK_BYTES = 16 * 1024;
    const uint64_t start = offset - offset % BLOCK_BYTES;
    if (offset + n > start + BLOCK_BYTES) return false;
    CachedBlock* block = &blocks_[0];
    for (CachedBlock& b : blocks_) {
        if (b.offset == start) {
            block = &b;
            break;
        }
        if (b.last_use < block->last_use) block = &b;
    }
    block->last_use = ++block_uses_;
    if (block->offset != start) {
        block->offset = start;
        if (!block->bytes) block->bytes = std::make_unique_for_overwrite<uint8_t[]>(BLOCK_BYTES);
        // Kept as unreadable, so that a bad sector of a real disk, which the drive retries
        // for seconds, costs one failed block read, not one for every sector around it.
        block->unreadable =
            read_host(start, block->bytes.get(), std::min(BLOCK_BYTES, size_ - start)) != DOS_OK;
    }
    if (block->unreadable) return false;
    std::memcpy(out, block->bytes.get() + (offset - start), n);
    return true;
}

void ImageFile::forget() {
    for (CachedBlock& b : blocks_) {
        b.offset = UINT64_MAX;
        b.last_use = 0;
        b.unreadable = false;
    }
}

int ImageFile::read_host(uint64_t offset, uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got =
            read_calls.pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return DOS_READ_FAULT;
        if (got == 0) return DOS_SECTOR_NOT_FOUND;  // the image shrank under us
        done += static_cast<std::size_t>(got);
    }
    return DOS_OK;
}

int ImageFile::write(uint64_t offset, const uint8_t* data, std::size_t n) {
    if (!writable_) return DOS_WRITE_PROTECT;
    if (!within_source(size_, offset, n)) return DOS_SECTOR_NOT_FOUND;
    forget();
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EROFS || errno == EPERM || errno == EACCES))
            return DOS_WRITE_PROTECT;
        if (put <= 0) return DOS_WRITE_FAULT;
        done += static_cast<std::size_t>(put);
    }
    return DOS_OK;
}

}  // namespace

int open_image_file(const std::string& path, bool want_write,
                    std::unique_ptr<SectorSource>& source) {
    source.reset();
    int fd = want_write ? ::open(path.c_str(), O_RDWR | O_CLOEXEC) : -1;
    bool read_write = fd >= 0;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return DOS_NOT_READY;

    struct stat st {};
    uint64_t size = 0;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return DOS_NOT_READY;
    }
    if (S_ISREG(st.st_mode)) {
        size = static_cast<uint64_t>(st.st_size);
    } else if (S_ISBLK(st.st_mode)) {
        const off_t end = lseek(fd, 0, SEEK_END);
        if (end < 0) {
            ::close(fd);
            return DOS_NOT_READY;
        }
        size = static_cast<uint64_t>(end);
        int read_only = 0;
        if (read_write && ioctl(fd, BLKROGET, &read_only) == 0 && read_only) read_write = false;
    } else {
        ::close(fd);
        return DOS_NOT_READY;
    }
    source = std::make_unique<ImageFile>(fd, size, read_write, path);
    return DOS_OK;
}

}  // namespace platform
