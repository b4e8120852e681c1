/*
 * Derives three perpendicular unit axes from a normal alone, so that sums along them carry a point
 * to the world and plain dot products bring it back.
 */
#include "embedded/ocs.h"

#include <cmath>

#include "embedded/point.h"

namespace zav::embedded {
namespace {

Point3 Normalized(const Point3& v) {
  const double length = std::sqrt(Dot(v, v));
  if (length == 0) return {0, 0, 1};
  if (length == 1) return v;  // keeps exact unit normals exact
  return {v[0] / length, v[1] / length, v[2] / length};
}

}  // namespace

OcsAxes ArbitraryAxes(const Point3& normal) {
  constexpr double kLimit = 1.0 / 64.0;
  OcsAxes axes;
  if (normal == Point3{0, 0, 1}) return axes;  // the common case, exactly the world axes
  axes.z = Normalized(normal);
  const Point3& n = axes.z;
  // A normal close to world Z would make the cross product with Z nearly vanish, so Y stands in:
  // (0,0,-1) gives x = (-1,0,0) and y = (0,1,0).
  const Point3 reference = (std::abs(n[0]) < kLimit && std::abs(n[1]) < kLimit)
                               ? Point3{0, 1, 0}
                               : Point3{0, 0, 1};
  axes.x = Normalized(Cross(reference, n));
  axes.y = Normalized(Cross(n, axes.x));
  return axes;
}

Point3 OcsToWorld(const OcsAxes& axes, const Point3& p) {
  Point3 w{};
  for (int i = 0; i < 3; ++i) w[i] = p[0] * axes.x[i] + p[1] * axes.y[i] + p[2] * axes.z[i];
  return w;
}

Point3 WorldToOcs(const OcsAxes& axes, const Point3& p) {
  auto dot = [&](const Point3& a) { return p[0] * a[0] + p[1] * a[1] + p[2] * a[2]; };
  return {dot(axes.x), dot(axes.y), dot(axes.z)};
}

}  // namespace zav::embedded
