/*
 * Links an entity in right after another and keys it halfway between its neighbours, respacing the
 * whole list once two keys touch.
 */
#include "embedded/drawing_order.h"

namespace zav::embedded {

void DrawingOrder::InsertAfter(Space space, EntityId after, EntityId entity) {
  const EntityId following = next_[after];
  if (following == kEnd) {
    Append(space, entity);
    return;
  }
  // Keys 7 and 8 leave no whole number between them.
  if (key_[following] - key_[after] < 2) Renumber(list_[Index(space)]);
  key_[entity] = key_[after] + (key_[following] - key_[after]) / 2;
  next_[entity] = following;
  next_[after] = entity;
}

void DrawingOrder::Renumber(const List& list) {
  uint64_t key = 0;
  for (EntityId e = list.head; e != kEnd; e = next_[e]) key_[e] = key += kGap;
}

}  // namespace zav::embedded
