/*
 * Measures lightweight polylines segment by segment and thins out repeated points. PolylineLength
 * reads the coordinates once and passes them to SegmentLength, which asks the host only for the
 * bulge. Failures are absorbed at two levels: a bulge that cannot be read costs its own segment,
 * while failing coordinates or closure spoil the whole length.
 */
#include "geometry/polygon_geometry.h"

#include <cmath>
#include <cstddef>
#include <optional>

#include "common/skip_and_continue.h"

namespace zav {

double PointDistance2D(const Point2D& a, const Point2D& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

double SegmentLength(host::LwPolyline& polyline, const std::vector<double>& coordinates, int32_t i,
                     int32_t j) {
  auto in_array = [&](int32_t vertex) {
    return vertex >= 0 && 2 * static_cast<size_t>(vertex) + 1 < coordinates.size();
  };
  if (!in_array(i) || !in_array(j)) return 0.0;
  Point2D start{coordinates[2 * i], coordinates[2 * i + 1]};
  Point2D end{coordinates[2 * j], coordinates[2 * j + 1]};
  SkipAndContinue mode;  // a failing bulge read counts the segment as 0
  std::optional<double> read = mode.Value([&] { return polyline.GetBulge(i); });
  if (!read) return 0.0;
  double bulge = *read;
  // For a chord of 2 and a bulge of 1 the arc formula gives (1 + 1) * (pi / 4) * 2 = pi, a half
  // circle of radius 1.
  double chord = PointDistance2D(start, end);
  // The arc's radius is chord (1 + b^2) / 4b and its included angle 4 atan(b).
  double length = std::fabs(bulge) > kBulgeThreshold
                      ? std::fabs((1.0 / bulge + bulge) * std::atan(bulge) * chord)
                      : chord;
  return std::isfinite(length) ? length : 0.0;
}

double PolylineLength(host::Entity& entity) {
  auto* polyline = dynamic_cast<host::LwPolyline*>(&entity);
  if (polyline == nullptr) return 0.0;
  SkipAndContinue mode;  // a failing read of the polyline gives -1
  auto total = mode.Value([&] {
    const std::vector<double> coordinates = polyline->Coordinates();
    auto vertices = static_cast<int32_t>(coordinates.size() / 2);
    double sum = 0.0;
    for (int32_t i = 0; i + 1 < vertices; ++i) sum += SegmentLength(*polyline, coordinates, i, i + 1);
    // The closing arc's bulge belongs to the last vertex. With no vertices the index is -1, which
    // SegmentLength counts as 0.
    if (polyline->Closed()) sum += SegmentLength(*polyline, coordinates, vertices - 1, 0);
    return sum;
  });
  return total.value_or(-1.0);
}

VertexList RemoveDuplicateVertices(const VertexList& input) {
  VertexList output;
  size_t whole = input.size() - input.size() % 3;
  if (whole == 0) return output;
  output.reserve(whole);
  output.assign(input.begin(), input.begin() + 3);
  for (size_t k = 3; k < whole; k += 3) {
    // Taken afresh each time, since the last kept point moves on; comparing with the input's
    // previous point would let a slow drift vanish.
    const double* last = &output[output.size() - 3];
    if (std::fabs(last[0] - input[k]) > kRepeatTolerance ||
        std::fabs(last[1] - input[k + 1]) > kRepeatTolerance ||
        std::fabs(last[2] - input[k + 2]) > kRepeatTolerance) {
      output.insert(output.end(), input.begin() + static_cast<std::ptrdiff_t>(k),
                    input.begin() + static_cast<std::ptrdiff_t>(k + 3));
    }
  }
  return output;
}

}  // namespace zav
