// Object coordinate systems by DXF's arbitrary-axis algorithm: the axes of a normal, and points
// carried between an entity's OCS and the world system.
#pragma once

#include "host/cad_host.h"

namespace zav::embedded {

using host::Point3;

struct OcsAxes {
  Point3 x{1, 0, 0};
  Point3 y{0, 1, 0};
  Point3 z{0, 0, 1};
};

// The unit normal's axes; a zero normal counts as (0,0,1).
OcsAxes ArbitraryAxes(const Point3& normal);
// Exact for the normals (0,0,1) and (0,0,-1).
Point3 OcsToWorld(const OcsAxes& axes, const Point3& point);
Point3 WorldToOcs(const OcsAxes& axes, const Point3& point);

}  // namespace zav::embedded
