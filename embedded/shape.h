// The geometry of entities as selections and extents see it: segments, arcs and points in 3D,
// carried by affine maps, then projected onto the world XY plane. Shapes are kept relative to
// an origin near them, so that large survey coordinates keep their precision.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "embedded/entity_data.h"

namespace zav::embedded {

// p -> linear * p + offset; linear is row-major 3x3.
struct Affine3 {
  std::array<double, 9> linear{1, 0, 0, 0, 1, 0, 0, 0, 1};
  Point3 offset{};

  Point3 Apply(const Point3& p) const {
    const Point3 v = ApplyLinear(p);
    return {v[0] + offset[0], v[1] + offset[1], v[2] + offset[2]};
  }
  Point3 ApplyLinear(const Point3& v) const {
    return {linear[0] * v[0] + linear[1] * v[1] + linear[2] * v[2],
            linear[3] * v[0] + linear[4] * v[1] + linear[5] * v[2],
            linear[6] * v[0] + linear[7] * v[1] + linear[8] * v[2]};
  }
  Affine3 Then(const Affine3& outer) const;  // outer after this
};

// Cosine and sine of an angle in radians; no call for the usual angle 0 (the same numbers).
struct CosSin {
  double cos, sin;
};
inline CosSin CosSinOf(double angle) {
  if (angle == 0) return {1, angle};
  return {std::cos(angle), std::sin(angle)};
}

struct Shape3 {
  struct Segment {
    Point3 a, b;
  };
  // center + u cos t + v sin t for t in [start, start + sweep], sweep > 0.
  struct Arc {
    Point3 center, u, v;
    double start, sweep;
  };
  std::vector<Segment> segments;
  std::vector<Arc> arcs;
  std::vector<Point3> points;

  // How far the parts reach now, so that what is appended later can be told apart.
  struct Mark {
    std::size_t segments = 0, arcs = 0, points = 0;
  };

  bool Empty() const { return segments.empty() && arcs.empty() && points.empty(); }
  Mark End() const { return {segments.size(), arcs.size(), points.size()}; }
  bool EmptySince(const Mark& mark) const {
    return segments.size() == mark.segments && arcs.size() == mark.arcs && points.size() == mark.points;
  }
  void Append(const Shape3& other, const Affine3& map);
  void MapSince(const Mark& mark, const Affine3& map);  // the parts appended since the mark
  void Clear();  // keeps the storage for the next shape
};

// The projection onto the XY plane: circles stay exact arcs, ellipses become fine chords.
struct Shape2 {
  struct Segment {
    double ax, ay, bx, by;
  };
  struct Arc {  // counter-clockwise from start over sweep, radians
    double cx, cy, r, start, sweep;
  };
  struct Point {
    double x, y;
  };
  std::vector<Segment> segments;
  std::vector<Arc> arcs;
  std::vector<Point> points;
  double zmin = 0, zmax = 0;

  bool Empty() const { return segments.empty() && arcs.empty() && points.empty(); }
};

// `out` is replaced; its storage is kept for the next projection.
void Project(const Shape3& shape, Shape2& out);
// Tight box of the projected shape, arcs included, moved back by the origin; none when empty.
std::optional<Box3> ExtentsOf(const Shape2& shape, const Point3& origin);

// The extents of a polyline whose normal is the world's z axis, arcs included, without
// building its shape; none without vertices.
std::optional<Box3> PolylineExtents(const PolylineData& polyline);

// Point on an arc at angle, and whether an angle lies within an arc's sweep.
bool AngleWithin(double angle, double start, double sweep);

// Shapes of the entity records, in the record's own coordinates less `shift` (in those
// coordinates), appended to `out`; the caller carries them to the world less its origin.
void PolylineShape(const PolylineData& polyline, const Point3& shift, Shape3& out);
void CircleShape(const CircleData& circle, const Point3& shift, Shape3& out);
void ArcShape(const ArcData& arc, const Point3& shift, Shape3& out);
void TextBoxShape(std::string_view text, const TextPlacement& placement, const Point3& shift, Shape3& out);
void BoxShape(const Box3& box, const Point3& shift, Shape3& out);

}  // namespace zav::embedded
