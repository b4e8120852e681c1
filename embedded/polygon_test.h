// The exact tests of polygon selections: whether a projected shape lies wholly and strictly
// inside a polygon (touching counts as not inside) or inside, crossing or touching it. The
// polygon and the shape share one origin near them.
#pragma once

#include <vector>

#include "embedded/shape.h"

namespace zav::embedded {

class SelectionPolygon {
 public:
  // x, y, z per point in world coordinates; the origin becomes the first point.
  explicit SelectionPolygon(const std::vector<double>& points);

  const Point3& Origin() const { return origin_; }
  std::size_t PointCount() const { return xs_.size(); }
  // World box of the polygon, widened by the contact tolerance.
  Box3 WorldBox() const;

  bool HasInside(const Shape2& shape) const;       // wholly and strictly inside
  bool InsideOrCrossing(const Shape2& shape) const;

 private:
  bool Inside(double x, double y) const;
  bool Touches(const Shape2::Segment& s) const;
  bool Touches(const Shape2::Arc& a) const;
  bool Touches(const Shape2::Point& p) const;

  Point3 origin_{};
  std::vector<double> xs_, ys_;
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
  double tolerance_ = 0;
};

}  // namespace zav::embedded
