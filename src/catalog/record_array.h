// A record array of a fixed size whose records are made on first touch. The catalog is
// allocated at its size limits (up to 16384 records of each kind) when the program starts,
// and filling every record then cost more than the rest of a short run: the page faults
// of megabytes of default records, and their destruction at the end. Here the storage for
// every record is reserved at once, so records never move and references to them stay
// valid, but a record is only made when it is first reached; untouched ones are default.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace catalog {

template <typename T>
class RecordArray {
public:
    RecordArray() = default;
    RecordArray(std::initializer_list<T> records) {
        allocate(records.size());
        made_.assign(records);
    }
    RecordArray(const RecordArray& other) { *this = other; }
    RecordArray(RecordArray&&) noexcept = default;
    RecordArray& operator=(const RecordArray& other) {
        if (this == &other) return *this;
        made_.clear();
        made_.reserve(other.size_);  // a copy keeps the promise that records never move
        made_.assign(other.made_.begin(), other.made_.end());
        size_ = other.size_;
        return *this;
    }
    RecordArray& operator=(RecordArray&&) noexcept = default;

    // `size` default records, any earlier ones discarded.
    void allocate(std::size_t size) {
        std::vector<T>().swap(made_);
        made_.reserve(size);
        size_ = size;
    }
    void release() { allocate(0); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) {
        if (i >= made_.size()) [[unlikely]]
            make_through(i);
        return made_[i];
    }
    const T& operator[](std::size_t i) const {
        if (i >= made_.size()) [[unlikely]]
            make_through(i);
        return made_[i];
    }
    // The first n records, as one contiguous run for the standard algorithms.
    std::span<T> first(std::size_t n) {
        if (n > 0) make_through(n - 1);
        return {made_.data(), n};
    }

    // Growing and shrinking, as a test builds a small array record by record; growing past
    // the reserved storage moves the records, as a vector's would.
    void resize(std::size_t size) {
        if (size < made_.size()) made_.resize(size);
        if (size > made_.capacity()) made_.reserve(std::max(size, 2 * made_.capacity()));
        size_ = size;
    }
    T& push_back(const T& record) {
        resize(size_ + 1);
        return (*this)[size_ - 1] = record;
    }

private:
    // Records are made in runs, so that walking the array does not grow it one at a time.
    static constexpr std::size_t RUN = 256;

    void make_through(std::size_t i) const {
        assert(i < size_);
        if (i < made_.size()) return;
        made_.resize(std::min(size_, std::max(i + 1, made_.size() + RUN)));
    }

    mutable std::vector<T> made_;  // records 0 .. made_.size()-1; capacity size_ at least
    std::size_t size_ = 0;
};

}  // namespace catalog
