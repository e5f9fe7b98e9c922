// A record array of a fixed size whose records are made on first touch. The catalog is
// allocated at its size limits (up to 16384 records of each kind) when the program starts,
// and filling every record then cost more than the rest of a short run: the page faults
// of megabytes of default records, and their destruction at the end. Here the storage for
// every record is reserved at once, so records never move and references to them stay
// valid, but a record is only made when it is first reached; untouched ones are default.
// Reaching a record costs one comparison with the count made, since selections and sorts
// reach every record many times.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>

namespace catalog {

template <typename T>
class RecordArray {
  public:
    RecordArray() = default;
    RecordArray(std::initializer_list<T> records) {
        copy_in(records.begin(), records.size(), records.size());
    }
    RecordArray(const RecordArray& other) { copy_from(other); }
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

    // `size` default records, any earlier ones discarded.
    void allocate(std::size_t size) {
        discard();
        records_ = size ? std::allocator<T>().allocate(size) : nullptr;
        capacity_ = size_ = size;
    }
    void release() { discard(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) {
        if (i >= made_) [[unlikely]]
            make_through(i);
        return records_[i];
    }
    const T& operator[](std::size_t i) const {
        if (i >= made_) [[unlikely]]
            make_through(i);
        return records_[i];
    }
    // The first n records, as one contiguous run for the standard algorithms.
    std::span<T> first(std::size_t n) {
        if (n > 0) make_through(n - 1);
        return {records_, n};
    }

    // Growing and shrinking, as a test builds a small array record by record; growing past
    // the storage moves the records, as a vector's would.
    void resize(std::size_t size) {
        if (size > capacity_) move_to(std::max(size, 2 * capacity_));
        if (size < made_) {
            std::destroy(records_ + size, records_ + made_);
            made_ = size;
        }
        size_ = size;
    }
    T& push_back(const T& record) {
        resize(size_ + 1);
        return (*this)[size_ - 1] = record;
    }

  private:
    // Records are made in runs, so that walking the array does not make them one at a time.
    static constexpr std::size_t RUN = 256;

    void make_through(std::size_t i) const {
        assert(i < size_);
        if (i < made_) return;
        const std::size_t through = std::min(size_, std::max(i + 1, made_ + RUN));
        std::uninitialized_value_construct(records_ + made_, records_ + through);
        made_ = through;
    }
    void copy_from(const RecordArray& other) { copy_in(other.records_, other.made_, other.size_); }
    // A constructor's copy: on a failure nothing is left allocated, since no destructor runs.
    void copy_in(const T* records, std::size_t count, std::size_t size) {
        allocate(size);
        try {
            std::uninitialized_copy(records, records + count, records_);
        } catch (...) {
            discard();
            throw;
        }
        made_ = count;
    }
    void move_to(std::size_t capacity) {
        T* moved = std::allocator<T>().allocate(capacity);
        std::uninitialized_move(records_, records_ + made_, moved);
        const std::size_t made = made_, size = size_;
        discard();
        records_ = moved;
        capacity_ = capacity;
        made_ = made;
        size_ = size;
    }
    void discard() {
        if (records_) {
            std::destroy(records_, records_ + made_);
            std::allocator<T>().deallocate(records_, capacity_);
        }
        records_ = nullptr;
        made_ = size_ = capacity_ = 0;
    }
    void swap(RecordArray& other) noexcept {
        std::swap(records_, other.records_);
        std::swap(made_, other.made_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    T* records_ = nullptr;
    mutable std::size_t made_ = 0;  // records 0 .. made_-1 exist
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace catalog
