// Vector arithmetic on the drawing's 3D points.
#pragma once

#include "host/cad_host.h"

namespace zav::embedded {

using host::Point3;

inline Point3 Minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The order of the factors sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapped it gives
// (0,0,-1).
inline Point3 Cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace zav::embedded
