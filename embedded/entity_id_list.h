// A short list of entity ids in sixteen bytes: up to three in place, more on the heap. For the
// attributes of a block reference, of which a map holds one per label with one to three each.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace zav::embedded {

using EntityId = uint32_t;  // as in entity_data.h

class EntityIdList {
 public:
  EntityIdList() = default;
  EntityIdList(std::initializer_list<EntityId> ids) {
    for (EntityId id : ids) push_back(id);
  }
  EntityIdList(const EntityIdList& other) { Assign(other.begin(), other.size_); }
  EntityIdList(EntityIdList&& other) noexcept { Take(other); }
  EntityIdList& operator=(const EntityIdList& other) {
    if (this != &other) {
      clear();
      Assign(other.begin(), other.size_);
    }
    return *this;
  }
  EntityIdList& operator=(EntityIdList&& other) noexcept {
    if (this != &other) {
      clear();
      Take(other);
    }
    return *this;
  }
  ~EntityIdList() { clear(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  EntityId* begin() { return OnHeap() ? Heap() : words_; }
  EntityId* end() { return begin() + size_; }
  const EntityId* begin() const { return OnHeap() ? Heap() : words_; }
  const EntityId* end() const { return begin() + size_; }
  EntityId& operator[](std::size_t i) { return begin()[i]; }
  const EntityId& operator[](std::size_t i) const { return begin()[i]; }

  void push_back(EntityId id) {
    if (size_ < kInPlace) {
      words_[size_++] = id;
      return;
    }
    // On the heap the room is the size rounded up to a power of two.
    if (size_ == kInPlace || std::has_single_bit(size_)) Grow();
    Heap()[size_++] = id;
  }
  void clear() {
    if (OnHeap()) delete[] Heap();
    size_ = 0;
  }

  friend bool operator==(const EntityIdList& a, const EntityIdList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr uint32_t kInPlace = 3;
  bool OnHeap() const { return size_ > kInPlace; }
  // The heap's room, whose address takes the place of the ids (12 bytes hold one on any platform).
  EntityId* Heap() const {
    EntityId* room;
    std::memcpy(&room, words_, sizeof room);
    return room;
  }
  void Grow() {
    auto* room = new EntityId[size_ == kInPlace ? kInPlace + 1 : std::size_t{size_} * 2];
    std::copy(begin(), begin() + size_, room);
    if (OnHeap()) delete[] Heap();
    std::memcpy(words_, &room, sizeof room);
  }
  void Assign(const EntityId* ids, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) push_back(ids[i]);
  }
  void Take(EntityIdList& other) {
    std::memcpy(words_, other.words_, sizeof words_);
    size_ = other.size_;
    other.size_ = 0;
  }

  uint32_t words_[kInPlace] = {};
  uint32_t size_ = 0;
};

static_assert(sizeof(EntityIdList) == 16);

}  // namespace zav::embedded
