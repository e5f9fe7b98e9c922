// A record array whose size is the catalogue's limit and whose memory grows with what is used.
// The limits reach millions (the extended catalogue), so nothing is reserved for them: the
// records live in blocks of a fixed size, a block is taken when its first record is reached,
// and a record is made only when it is first reached; untouched ones are default. Blocks are
// never moved or given back while the array lives, so records never move and references to
// them stay valid while the catalogue grows. Reaching a record costs one comparison with the
// count made, since selections and sorts reach every record many times. The blocks of a
// standard catalogue's records come from the heap as they always did; those past them are
// cut from large regions (platform/large_pages.h), a region every REGION_BLOCKS blocks.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/large_pages.h"

namespace catalog {

template <typename T>
class RecordArray {
  public:
    RecordArray() = default;
    RecordArray(std::initializer_list<T> records) {
        copy_in([&](std::size_t i) -> const T& { return records.begin()[i]; }, records.size(),
                records.size());
    }
    RecordArray(const RecordArray& other) {
        copy_in([&](std::size_t i) -> const T& { return other[i]; }, other.made_, other.size_);
    }
    RecordArray(RecordArray&& other) noexcept { swap(other); }
    RecordArray& operator=(const RecordArray& other) {
        if (this != &other) {
            RecordArray copy(other);
            swap(copy);
        }
        return *this;
    }
    RecordArray& operator=(RecordArray&& other) noexcept {
        RecordArray taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~RecordArray() { discard(); }

    // `size` default records, any earlier ones discarded. Takes no memory yet.
    void allocate(std::size_t size) {
        discard();
        size_ = size;
    }
    void release() { discard(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Throws std::bad_alloc when a new block cannot be had.
    T& operator[](std::size_t i) {
        if (i >= made_) [[unlikely]]
            make_through(i);
        return blocks_[i >> BLOCK_BITS][i & BLOCK_MASK];
    }
    const T& operator[](std::size_t i) const {
        if (i >= made_) [[unlikely]]
            make_through(i);
        return blocks_[i >> BLOCK_BITS][i & BLOCK_MASK];
    }

    // Growing and shrinking, as a test builds a small array record by record.
    void resize(std::size_t size) {
        if (size < made_) unmake_from(size);
        size_ = size;
    }
    // Records from n on go back to their defaults and the memory of the blocks wholly past
    // them goes back to the system: what a load that ran out of memory made beyond the
    // catalogue's counts, so that saying so can be done.
    void trim(std::size_t n) {
        if (n >= made_) return;
        unmake_from(n);
        const std::size_t kept = (n + BLOCK_MASK) >> BLOCK_BITS;
        for (std::size_t b = kept; b < std::min(blocks_.size(), HEAP_BLOCKS); ++b)
            std::allocator<T>().deallocate(blocks_[b], BLOCK);
        const std::size_t region_blocks = kept > HEAP_BLOCKS ? kept - HEAP_BLOCKS : 0;
        const std::size_t kept_regions = (region_blocks + REGION_BLOCKS - 1) / REGION_BLOCKS;
        for (std::size_t r = kept_regions; r < regions_.size(); ++r)
            platform::release_large_region(regions_[r], REGION_BYTES);
        regions_.resize(std::min(regions_.size(), kept_regions));
        blocks_.resize(std::min(blocks_.size(), kept));
        // The last region kept goes on giving the blocks after those kept.
        if (kept_regions > 0) {
            const std::size_t used = region_blocks - (kept_regions - 1) * REGION_BLOCKS;
            region_next_ = static_cast<T*>(regions_.back()) + used * BLOCK;
            region_blocks_left_ = REGION_BLOCKS - used;
        } else {
            region_blocks_left_ = 0;
        }
    }
    T& push_back(const T& record) {
        resize(size_ + 1);
        return (*this)[size_ - 1] = record;
    }

  private:
    static constexpr std::size_t BLOCK_BITS = 12;
    static constexpr std::size_t BLOCK = std::size_t{1} << BLOCK_BITS;
    static constexpr std::size_t BLOCK_MASK = BLOCK - 1;
    // Records are made in runs, so that walking the array does not make them one at a time.
    static constexpr std::size_t RUN = 256;
    // The blocks of the first 16 384 records (a standard catalogue) come from the heap.
    static constexpr std::size_t HEAP_BLOCKS = 4;
    static constexpr std::size_t REGION_BLOCKS = 64;
    static constexpr std::size_t REGION_BYTES = REGION_BLOCKS * BLOCK * sizeof(T);

    void make_through(std::size_t i) const {
        assert(i < size_);
        if (i < made_) return;
        const std::size_t through = std::min(size_, std::max(i + 1, made_ + RUN));
        while (made_ < through) {
            if ((made_ >> BLOCK_BITS) == blocks_.size()) take_block();
            const std::size_t end = std::min(through, (made_ | BLOCK_MASK) + 1);
            T* block = blocks_[made_ >> BLOCK_BITS];
            std::uninitialized_value_construct(block + (made_ & BLOCK_MASK),
                                               block + ((end - 1) & BLOCK_MASK) + 1);
            made_ = end;
        }
    }
    void take_block() const {
        blocks_.reserve(blocks_.size() + 1);  // so that the pushes below cannot lose a block
        if (blocks_.size() < HEAP_BLOCKS) {
            blocks_.push_back(std::allocator<T>().allocate(BLOCK));
            return;
        }
        if (region_blocks_left_ == 0) {
            regions_.reserve(regions_.size() + 1);
            void* region = platform::allocate_large_region(REGION_BYTES);
            if (!region) throw std::bad_alloc();
            regions_.push_back(region);
            region_next_ = static_cast<T*>(region);
            region_blocks_left_ = REGION_BLOCKS;
        }
        blocks_.push_back(region_next_);
        region_next_ += BLOCK;
        --region_blocks_left_;
    }
    // Destroys the records from n on; their blocks stay for the records made again there.
    void unmake_from(std::size_t n) {
        for (std::size_t i = n; i < made_; ++i)
            std::destroy_at(&blocks_[i >> BLOCK_BITS][i & BLOCK_MASK]);
        made_ = n;
    }
    // A constructor's copy of `count` records, record(i) giving each: on a failure nothing is
    // left allocated, since no destructor runs.
    template <typename Record>
    void copy_in(Record record, std::size_t count, std::size_t size) {
        size_ = size;
        try {
            for (std::size_t i = 0; i < count; ++i) {
                if ((i >> BLOCK_BITS) == blocks_.size()) take_block();
                std::construct_at(&blocks_[i >> BLOCK_BITS][i & BLOCK_MASK], record(i));
                made_ = i + 1;
            }
        } catch (...) {
            discard();
            throw;
        }
    }
    void discard() {
        unmake_from(0);
        for (std::size_t b = 0; b < std::min(blocks_.size(), HEAP_BLOCKS); ++b)
            std::allocator<T>().deallocate(blocks_[b], BLOCK);
        for (void* region : regions_) platform::release_large_region(region, REGION_BYTES);
        blocks_.clear();
        blocks_.shrink_to_fit();
        regions_.clear();
        regions_.shrink_to_fit();
        region_blocks_left_ = 0;
        size_ = 0;
    }
    void swap(RecordArray& other) noexcept {
        std::swap(blocks_, other.blocks_);
        std::swap(regions_, other.regions_);
        std::swap(region_next_, other.region_next_);
        std::swap(region_blocks_left_, other.region_blocks_left_);
        std::swap(made_, other.made_);
        std::swap(size_, other.size_);
    }

    mutable std::vector<T*> blocks_;  // storage of records k*BLOCK .. k*BLOCK+BLOCK-1
    mutable std::vector<void*> regions_;
    mutable T* region_next_ = nullptr;  // the next block of the last region
    mutable std::size_t region_blocks_left_ = 0;
    mutable std::size_t made_ = 0;    // records 0 .. made_-1 exist
    std::size_t size_ = 0;
};

}  // namespace catalog
