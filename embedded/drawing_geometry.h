// The geometry of a drawing's entities as extents and selections see it, and what it keeps
// between queries: the shapes and boxes of block definitions, the spatial index of model space
// with the model extents it gives on the way, and scratch shapes reused from query to query.
// Queries build what they lack; the drawing tells of each change that makes a kept part stale.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "embedded/drawing.h"
#include "embedded/entity_store.h"
#include "embedded/shape.h"
#include "embedded/spatial_index.h"

namespace zav::embedded {

class SelectionPolygon;

class DrawingGeometry {
 public:
  explicit DrawingGeometry(const EntityStore& store);
  ~DrawingGeometry();
  DrawingGeometry(const DrawingGeometry&) = delete;
  DrawingGeometry& operator=(const DrawingGeometry&) = delete;

  // Queries, world coordinates.
  std::optional<Box3> Extents(EntityId entity);
  std::optional<Box3> ModelExtents();
  // Block coordinates -> world less origin: insertion in the normal's OCS, rotation, scales.
  Affine3 ReferenceMap(const BlockReferenceData& reference, const Point3& origin) const;
  // The model-space entities that match and that the polygon (x, y, z per point) takes, in
  // drawing order; HostError for fewer than three points or one that is not a number.
  std::vector<EntityId> SelectByPolygon(const std::vector<double>& points, PolygonMode mode,
                                        const Drawing& drawing, const FilterMatcher& matches);

  // Changes of the drawing.
  void BlockAdded();
  void BlockChanged();  // a block's content: its references look different
  void EntityAdded(EntityId entity);  // placed in model or paper space
  void GeometryChanged(EntityId entity);
  void Scaled(EntityId entity, const Point3& base_point, double factor);  // after the scaling
  void AttributeTextChanged(EntityId attribute);
  void LayerChanged(EntityId entity);

  void Release();  // gives back the memory of what is kept

 private:
  // Inline in drawing_geometry.cpp, the only file that calls them: they run per entity when the
  // index is built and per candidate of a selection.
  inline std::optional<Box3> EntityExtents(EntityId id);
  inline void AppendShape(EntityId id, const Point3& origin, Shape3& out, int depth = 0);
  inline const Shape2& Projected(EntityId id, const Point3& origin);
  inline const Shape3* BlockShape(BlockId block, int depth);
  inline std::optional<Box3> BlockLooseBox(BlockId block, int depth = 1);
  inline Point3 AnchorWorld(EntityId id) const;
  inline std::optional<Box3> IndexExtents(EntityId id);
  inline IndexEntry EntryOf(EntityId id) const;
  inline void EnsureIndex();
  inline const SelectionPolygon& PolygonOf(const std::vector<double>& points);

  const EntityStore& store_;
  std::vector<std::optional<Shape3>> block_shapes_;
  std::vector<std::optional<std::optional<Box3>>> block_loose_boxes_;  // outer: whether known
  std::vector<char> block_in_progress_;
  std::unique_ptr<SpatialIndex> index_;
  std::optional<std::optional<Box3>> model_extents_;  // outer: whether known
  Shape3 scratch_shape_;  // storage of Projected
  Shape2 scratch_projection_;
  std::vector<IndexItem> scratch_candidates_;  // storage of SelectByPolygon
  // The polygon of the last selection and its points: a run selects labels, deductions inside
  // and deductions crossing with one outline's polygon, whose edge grid is built once so.
  std::vector<double> last_polygon_points_;
  std::unique_ptr<SelectionPolygon> last_polygon_;
};

}  // namespace zav::embedded
