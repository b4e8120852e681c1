// A growable array of plain values for the big buffers of a drawing (its bytes, when they are
// not mapped from its file). It takes its memory straight from the system and asks for huge
// pages, since on files of a hundred megabytes the page faults of ordinary allocations cost more
// than reading the tags.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace zav::dxf {

namespace large_memory {
// Page-aligned memory of at least `bytes`, with a huge-page hint; throws std::bad_alloc.
void* Map(std::size_t bytes);
// The memory grown (or moved) to `new_bytes`, contents kept.
void* Remap(void* memory, std::size_t old_bytes, std::size_t new_bytes);
void Unmap(void* memory, std::size_t bytes);
}  // namespace large_memory

template <class T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  LargeArray() = default;
  ~LargeArray() { Release(); }
  LargeArray(LargeArray&& other) noexcept { *this = std::move(other); }
  LargeArray& operator=(LargeArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }

  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    void* memory = data_ ? large_memory::Remap(data_, capacity_ * sizeof(T), capacity * sizeof(T))
                         : large_memory::Map(capacity * sizeof(T));
    data_ = static_cast<T*>(memory);
    capacity_ = capacity;
  }
  // Grows to `size` elements; new ones are left as the memory had them (zero when fresh).
  void resize(std::size_t size) {
    reserve(size);
    size_ = size;
  }
  void push_back(const T& value) {
    if (size_ == capacity_) reserve(capacity_ < 1024 ? 1024 : capacity_ * 2);
    data_[size_++] = value;
  }
  void pop_back() { --size_; }

 private:
  void Release() {
    if (data_) large_memory::Unmap(data_, capacity_ * sizeof(T));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace zav::dxf
