#include "embedded/drawing_order.h"

namespace zav::embedded {
namespace {

constexpr uint64_t kGap = uint64_t{1} << 20;

}  // namespace

void DrawingOrder::AddSlot() {
  next_.push_back(kEnd);
  previous_.push_back(kEnd);
  key_.push_back(0);
}

void DrawingOrder::Append(Space space, EntityId entity) {
  List& list = list_[Index(space)];
  key_[entity] = list.tail == kEnd ? kGap : key_[list.tail] + kGap;
  previous_[entity] = list.tail;
  if (list.tail != kEnd) next_[list.tail] = entity;
  else list.head = entity;
  list.tail = entity;
}

void DrawingOrder::InsertAfter(Space space, EntityId after, EntityId entity) {
  const EntityId following = next_[after];
  if (following == kEnd) {
    Append(space, entity);
    return;
  }
  if (key_[following] - key_[after] < 2) Renumber(list_[Index(space)]);
  key_[entity] = key_[after] + (key_[following] - key_[after]) / 2;
  previous_[entity] = after;
  next_[entity] = following;
  next_[after] = entity;
  previous_[following] = entity;
}

void DrawingOrder::Renumber(const List& list) {
  uint64_t key = 0;
  for (EntityId e = list.head; e != kEnd; e = next_[e]) key_[e] = key += kGap;
}

}  // namespace zav::embedded
