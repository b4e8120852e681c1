// The spatial index of a drawing's model space: boxes that contain the entities' extents, one
// per entity, held with what a selection filter needs of the entity, and found through a
// Boost.Geometry R-tree (packed when built from the whole drawing). Queries give the candidates
// whose box meets an area; exact tests are the caller's. Additions and changed boxes reach the tree at the next
// query, so that a batch of them (all labels growing at the end of a run) costs one packing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "embedded/entity_data.h"

namespace zav::embedded {

struct IndexBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Contains(const IndexBox& other) const {
    return x0 <= other.x0 && y0 <= other.y0 && x1 >= other.x1 && y1 >= other.y1;
  }
  // Closed boxes: touching counts.
  bool Meets(const IndexBox& other) const {
    return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
  }
  bool operator==(const IndexBox&) const = default;
};

// What the index keeps of an entity besides its box: enough to apply a selection filter
// without touching the entity itself.
struct IndexEntry {
  EntityId entity = 0;
  LayerId layer = 0;
  BlockId block = 0;  // block references only
  EntityKind kind = EntityKind::kGeneric;
  bool operator==(const IndexEntry&) const = default;
};

struct IndexItem {
  IndexBox box;
  IndexEntry entry;
};

class SpatialIndex {
 public:
  SpatialIndex();
  ~SpatialIndex();
  SpatialIndex(const SpatialIndex&) = delete;
  SpatialIndex& operator=(const SpatialIndex&) = delete;

  // Replaces the content: one item per entity.
  void Build(std::vector<IndexItem> items);
  void Insert(const IndexBox& box, const IndexEntry& entry);  // an entity not in the index yet
  const IndexBox* BoxOf(EntityId entity) const;  // null when the entity is not in the index
  void SetBox(EntityId entity, const IndexBox& box);  // an entity in the index
  void SetEntry(const IndexEntry& entry);  // new data of the entity in the index it names
  // Appends the items whose box meets the area. The last answer is kept until the index
  // changes, for selections that ask for one area several times in a row.
  void Query(const IndexBox& area, std::vector<IndexItem>& candidates) const;
  std::size_t Size() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zav::embedded
