// A table of records that grows by fixed chunks: what it holds never moves, and growing copies
// nothing. For the drawing's per-entity tables, which grow to hundreds of thousands of
// records one by one while a file is read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zav::embedded {

template <class T>
class ChunkedTable {
 public:
  static constexpr std::size_t kChunk = 4096;  // records per chunk

  ChunkedTable() = default;
  ChunkedTable(const ChunkedTable&) = delete;
  ChunkedTable& operator=(const ChunkedTable&) = delete;
  ~ChunkedTable() { Clear(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
  const T& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  T& back() { return (*this)[size_ - 1]; }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::allocator<T>().allocate(kChunk));
    T* slot = chunks_[size_ / kChunk] + size_ % kChunk;
    std::construct_at(slot, std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }
  void push_back(T value) { emplace_back(std::move(value)); }
  // `count` new records side by side (at most kChunk), value-initialised: when the rest of the
  // last chunk is too short for them, it is filled with records no one uses.
  T* AppendContiguous(std::size_t count) {
    while (size_ % kChunk != 0 && size_ % kChunk + count > kChunk) emplace_back();
    if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::allocator<T>().allocate(kChunk));
    T* first = chunks_[size_ / kChunk] + size_ % kChunk;
    for (std::size_t i = 0; i < count; ++i) std::construct_at(first + i);
    size_ += count;
    return first;
  }

  void swap(ChunkedTable& other) noexcept {
    chunks_.swap(other.chunks_);
    std::swap(size_, other.size_);
  }

  // Empty, keeping the storage of the first chunk for what comes next.
  void ClearKeepingFirstChunk() {
    for (std::size_t i = size_; i > 0; --i) std::destroy_at(&(*this)[i - 1]);
    for (std::size_t i = 1; i < chunks_.size(); ++i) std::allocator<T>().deallocate(chunks_[i], kChunk);
    chunks_.resize(std::min<std::size_t>(chunks_.size(), 1));
    size_ = 0;
  }

  void Clear() {
    for (std::size_t i = size_; i > 0; --i) std::destroy_at(&(*this)[i - 1]);
    for (T* chunk : chunks_) std::allocator<T>().deallocate(chunk, kChunk);
    chunks_.clear();
    size_ = 0;
  }

 private:
  std::vector<T*> chunks_;
  std::size_t size_ = 0;
};

}  // namespace zav::embedded
