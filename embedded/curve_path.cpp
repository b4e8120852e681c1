/*
 * Turns a polyline's vertices into segments with running start distances, then converts between
 * distance, parameter and world point. The constructor makes the one pass over the vertices; the
 * queries only read what it stored. A point at a distance is found by way of its parameter: that
 * picks one segment, the point is worked out there in the polyline's own plane, and ToWorld maps
 * it last.
 */
#include "embedded/curve_path.h"

#include <algorithm>
#include <cmath>


namespace zav::embedded {
namespace {

// Distances this little beyond the ends (relative to the length) still count as the end.
constexpr double kEndTolerance = 1e-12;

// Arc length is radius times included angle, the bulge being the tangent of a quarter of that
// angle. Chord 2 with bulge 1 gives radius 1, angle pi and length pi. Straight and zero-length
// segments return early, as the formula would divide by a zero bulge.
double SegmentLength(double dx, double dy, double bulge) {
  const double chord = std::hypot(dx, dy);
  if (bulge == 0 || chord == 0) return chord;
  const double b = std::abs(bulge);
  return chord * (1 + b * b) / (4 * b) * 4 * std::atan(b);
}

}  // namespace

CurvePath::CurvePath(const PolylineData& polyline)
    : elevation_(polyline.elevation), axes_(ArbitraryAxes(polyline.normal)) {
  const auto& v = polyline.vertices;
  if (!v.empty()) start_ = {v[0].x, v[0].y, polyline.elevation};
  // Four vertices give 4 segments when closed and 3 when open; fewer than two give none, even when
  // closed.
  const std::size_t count = v.size() < 2 ? 0 : (polyline.closed ? v.size() : v.size() - 1);
  segments_.reserve(count);
  start_distance_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Vertex& a = v[i];
    const Vertex& b = v[(i + 1) % v.size()];
    // A vertex's bulge belongs to the segment leaving it, so the last bulge of an open polyline is
    // not read.
    Segment segment{a.x, a.y, b.x - a.x, b.y - a.y, a.bulge, 0};
    segment.length = SegmentLength(segment.dx, segment.dy, segment.bulge);
    if (segment.bulge != 0 && segment.length != 0) {
      // Centre offset left of the chord for a positive bulge.
      const double offset = (1 - segment.bulge * segment.bulge) / (4 * segment.bulge);
      // Half the chord plus the chord turned left, times the offset. Chord (2, 0) with bulge
      // 0.4142, a quarter circle, has offset 0.5 and centre (1, 1).
      segment.cx = segment.dx / 2 - segment.dy * offset;
      segment.cy = segment.dy / 2 + segment.dx * offset;
      segment.sweep = 4 * std::atan(segment.bulge);  // signed: clockwise when negative
    }
    start_distance_.push_back(length_);
    length_ += segment.length;
    segments_.push_back(segment);
  }
}

double CurvePath::Length() const { return length_; }
double CurvePath::EndParameter() const { return static_cast<double>(segments_.size()); }

Point3 CurvePath::ToWorld(double x, double y) const {
  return OcsToWorld(axes_, {x, y, elevation_});
}

Point3 CurvePath::PointOnSegment(const Segment& s, double fraction) const {
  if (s.bulge == 0 || s.length == 0) return ToWorld(s.x0 + s.dx * fraction, s.y0 + s.dy * fraction);
  const double cx = s.cx, cy = s.cy;
  const double angle = s.sweep * fraction;
  // Rotate the start point about the centre.
  const double rx = -cx, ry = -cy;
  const double c = std::cos(angle), si = std::sin(angle);
  return ToWorld(s.x0 + cx + rx * c - ry * si, s.y0 + cy + rx * si + ry * c);
}

Point3 CurvePath::StartPoint() const { return ToWorld(start_[0], start_[1]); }

Point3 CurvePath::EndPoint() const {
  if (segments_.empty()) return StartPoint();
  const Segment& last = segments_.back();
  return ToWorld(last.x0 + last.dx, last.y0 + last.dy);
}

std::optional<double> CurvePath::ParameterAtDistance(double distance) const {
  const double slack = kEndTolerance * std::max(1.0, length_);
  // Written as a negated range test so that NaN is refused too.
  if (!(distance >= -slack && distance <= length_ + slack)) return std::nullopt;
  if (segments_.empty()) return 0.0;
  distance = std::clamp(distance, 0.0, length_);
  auto after = std::upper_bound(start_distance_.begin(), start_distance_.end(), distance);
  // The first start distance is 0 and the distance is not negative, so the subtraction cannot
  // wrap. With lengths 10, 0, 5, distance 10 finds index 2, past the empty segment.
  std::size_t index = static_cast<std::size_t>(after - start_distance_.begin()) - 1;
  // Skip empty segments at the found distance, so that the end of the path is its last point.
  while (index + 1 < segments_.size() && segments_[index].length == 0) ++index;
  const Segment& s = segments_[index];
  double fraction = s.length > 0 ? (distance - start_distance_[index]) / s.length : 0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  return static_cast<double>(index) + fraction;
}

std::optional<double> CurvePath::DistanceAtParameter(double parameter) const {
  if (!(parameter >= 0 && parameter <= EndParameter())) return std::nullopt;
  if (segments_.empty()) return 0.0;
  // The end parameter equals the segment count, one past the last index; the last segment with
  // fraction 1 serves it.
  const std::size_t index = std::min(static_cast<std::size_t>(parameter), segments_.size() - 1);
  return start_distance_[index] + segments_[index].length * (parameter - static_cast<double>(index));
}

std::optional<Point3> CurvePath::PointAtParameter(double parameter) const {
  if (!(parameter >= 0 && parameter <= EndParameter())) return std::nullopt;
  if (segments_.empty()) return StartPoint();
  const std::size_t index = std::min(static_cast<std::size_t>(parameter), segments_.size() - 1);
  // Taken from the chord, so an arc's end carries no rounding from the sine and cosine.
  if (parameter == EndParameter()) return EndPoint();
  return PointOnSegment(segments_[index], parameter - static_cast<double>(index));
}

std::optional<Point3> CurvePath::PointAtDistance(double distance) const {
  const auto parameter = ParameterAtDistance(distance);
  if (!parameter) return std::nullopt;
  return PointAtParameter(*parameter);
}

}  // namespace zav::embedded
