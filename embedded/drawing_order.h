// The drawing order of model and paper space: per space a singly linked list of its entities with
// ordered keys, so that a copy goes in right after its original without moving the rest, and a
// selection sorts its entities by key.
#pragma once

#include <cstdint>
#include <limits>

#include "embedded/chunked_table.h"
#include "embedded/entity_data.h"

namespace zav::embedded {

class DrawingOrder {
 public:
  static constexpr EntityId kEnd = std::numeric_limits<EntityId>::max();

  // For each new entity, of any container, in entity order.
  void AddSlot() {
    next_.push_back(kEnd);
    key_.push_back(0);
  }
  void Append(Space space, EntityId entity) {
    List& list = list_[Index(space)];
    key_[entity] = list.tail == kEnd ? kGap : key_[list.tail] + kGap;
    if (list.tail != kEnd) next_[list.tail] = entity;
    else list.head = entity;
    list.tail = entity;
  }
  void InsertAfter(Space space, EntityId after, EntityId entity);

  EntityId First(Space space) const { return list_[Index(space)].head; }  // kEnd when empty
  EntityId Next(EntityId entity) const { return next_[entity]; }          // kEnd after the last
  uint64_t Key(EntityId entity) const { return key_[entity]; }  // ascending in drawing order

 private:
  static constexpr uint64_t kGap = uint64_t{1} << 20;  // between keys of entities appended
  struct List {
    EntityId head = kEnd;
    EntityId tail = kEnd;
  };
  static int Index(Space space) { return space == Space::kPaper ? 1 : 0; }
  void Renumber(const List& list);

  List list_[2];  // model space, paper space
  ChunkedTable<EntityId> next_;
  ChunkedTable<uint64_t> key_;
};

}  // namespace zav::embedded
