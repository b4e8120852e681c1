// The exact predicates of polygon selections: whether a projected shape lies wholly and strictly
// inside a polygon (touching counts as not inside) or inside, crossing or touching it. The
// polygon and the shape share one origin near them.
#pragma once

#include <cstdint>
#include <vector>

#include "embedded/shape.h"

namespace zav::embedded {

class SelectionPolygon {
 public:
  // x, y, z per point in world coordinates; the origin becomes the first point.
  explicit SelectionPolygon(const std::vector<double>& points);

  const Point3& Origin() const { return origin_; }
  // World box of the polygon, widened by the contact tolerance.
  Box3 WorldBox() const;

  bool HasInside(const Shape2& shape) const;       // wholly and strictly inside
  bool InsideOrCrossing(const Shape2& shape) const;

  // Where a box in world coordinates lies: wholly and strictly inside, apart (neither inside nor
  // touching), or unsure because an edge comes near it. Whatever the box holds lies there too,
  // so a selection can take or leave an entity by its index box without working out its shape.
  enum class BoxPlace { kInside, kApart, kUnsure };
  BoxPlace Place(double x0, double y0, double x1, double y1) const;

 private:
  bool Inside(double x, double y) const;
  // Whether a box (relative to the origin) is farther than contact from the polygon's box.
  bool Apart(double x0, double y0, double x1, double y1) const;
  bool Touches(const Shape2::Segment& s) const;
  bool Touches(const Shape2::Arc& a) const;
  bool Touches(const Shape2::Point& p) const;
  // Whether `near` holds for an edge (index of its end point) whose box meets the given box.
  template <class Near>
  bool AnyEdgeNear(double x0, double y0, double x1, double y1, Near near) const;
  void BuildGrid();
  int Column(double x) const;
  int Row(double y) const;

  Point3 origin_{};
  std::vector<double> xs_, ys_;
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
  double tolerance_ = 0;
  // Polygons of many edges (segmented arcs) keep their edges in a grid of cells, so that a
  // test looks at the edges near the shape only.
  int grid_size_ = 0;  // cells per side; 0: no grid
  double per_cell_width_ = 0, per_cell_height_ = 0;  // cells per unit
  std::vector<uint32_t> cell_start_;  // per cell, into cell_edges_
  std::vector<uint32_t> cell_edges_;
};

}  // namespace zav::embedded
