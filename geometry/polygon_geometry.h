// The selection polygon of an outline and the planar measures its extraction needs: distances,
// the length of straight and arc (bulge) segments and of whole lightweight polylines, and the
// removal of repeated points. Areas and inside tests are the host's job, not this module's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/cad_host.h"

namespace zav {

// x, y, z per point in world coordinates, z always 0; the polygon closes implicitly from the
// last point to the first. Fewer than three points is no polygon.
using VertexList = std::vector<double>;

using Point2D = std::array<double, 2>;

// A segment whose bulge is at most this in absolute value is straight.
inline constexpr double kBulgeThreshold = 1e-6;
// A point within this of the last kept point in every coordinate is a repetition.
inline constexpr double kRepeatTolerance = 1e-5;

// Distance of two points in the XY plane.
double PointDistance2D(const Point2D& a, const Point2D& b);

// Length of the segment from vertex i to vertex j of the polyline (its bulge read at i) over the
// polyline's `coordinates` (x0, y0, x1, y1, ...). Never fails: a failing host call, an index
// outside the array or a non-finite result gives 0.
double SegmentLength(host::LwPolyline& polyline, const std::vector<double>& coordinates, int32_t i,
                     int32_t j);

// Whole path length of a lightweight polyline, the closing segment included when it is closed.
// 0 for another kind of entity; -1 when reading the polyline fails. Never fails.
double PolylineLength(host::Entity& entity);

// The points of `input` without those that repeat the last kept point (kRepeatTolerance). Only
// whole points count; an input without one gives an empty list.
VertexList RemoveDuplicateVertices(const VertexList& input);

}  // namespace zav
