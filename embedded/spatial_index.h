// The spatial index of a drawing's model space: an R-tree over boxes that contain the
// entities' extents, bulk-loaded once and kept up to date as entities are added or grow.
// Queries give the candidates whose box meets an area; exact tests are the caller's.
#pragma once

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

class SpatialIndex {
 public:
  SpatialIndex();
  ~SpatialIndex();

  void BulkLoad(std::vector<std::pair<IndexBox, IndexEntry>> items);
  void Insert(const IndexBox& box, const IndexEntry& entry);
  void Remove(const IndexBox& box, const IndexEntry& entry);  // as it was inserted
  void Query(const IndexBox& area, std::vector<IndexEntry>& candidates) const;
  std::size_t Size() const;

 private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
};

}  // namespace zav::embedded
