/*
 * Measures polylines and finds them by handle. The FakePolyline constructor stores a start
 * distance, a length and an arc for each segment in parallel vectors, and the queries pick a
 * segment from these and interpolate along it. FakeDrawing maps a lower-cased handle to an entity
 * number and that number to a curve, so a program first resolves the handle and then asks for the
 * curve.
 */
#include "lisp/testing/fake_drawing.h"

#include <algorithm>
#include <cmath>

namespace zav::lisp {
namespace {

// The circle of a bulged segment from (x0, y0) to (x1, y1).
FakeArc ArcOf(double x0, double y0, double x1, double y1, double bulge) {
  // The bulge is the tangent of a quarter of the sweep, so bulge 1 is a half circle. From (0, 0)
  // to (2, 0) it gives centre (1, 0), radius 1 and start angle pi, and the path runs
  // counterclockwise through (1, -1). A bulge of 0 must not get here: the tangent and sine below
  // would be 0 and are divided by.
  double sweep = 4 * std::atan(bulge);
  double dx = x1 - x0, dy = y1 - y0;
  double chord = std::hypot(dx, dy);
  // A fraction of the chord, because (-dy, dx) is as long as the chord. A negative value puts the
  // centre on the right.
  double offset = 0.5 / std::tan(sweep / 2);  // from the chord's middle, along its left normal
  double cx = (x0 + x1) / 2 - dy * offset, cy = (y0 + y1) / 2 + dx * offset;
  double radius = chord / (2 * std::abs(std::sin(sweep / 2)));
  return {cx, cy, radius, std::atan2(y0 - cy, x0 - cx), sweep};
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

FakePolyline::FakePolyline(std::vector<FakeVertex> vertices, bool closed)
    : vertices_(std::move(vertices)), closed_(closed) {
  // Three vertices make two segments when open and three when closed, the last one leading back to
  // the first vertex.
  size_t segments = vertices_.size() < 2 ? 0 : (closed_ ? vertices_.size() : vertices_.size() - 1);
  double total = 0;
  for (size_t i = 0; i < segments; ++i) {
    const FakeVertex& a = vertices_[i];
    const FakeVertex& b = vertices_[(i + 1) % vertices_.size()];
    double chord = std::hypot(b.x - a.x, b.y - a.y);
    double length = chord;
    FakeArc arc{};
    // A bulged segment whose ends coincide has no circle to work out and keeps length 0.
    if (a.bulge != 0 && chord > 0) {
      arc = ArcOf(a.x, a.y, b.x, b.y, a.bulge);
      length = arc.radius * std::abs(arc.sweep);
    }
    // Straight segments store a zero arc as well, so that one index serves all three vectors.
    arcs_.push_back(arc);
    starts_.push_back(total);
    lengths_.push_back(length);
    total += length;
  }
}

double FakePolyline::Length() const { return starts_.empty() ? 0 : starts_.back() + lengths_.back(); }

double FakePolyline::EndParam() const { return static_cast<double>(lengths_.size()); }

size_t FakePolyline::SegmentAt(double distance) const {
  // The starts never decrease, so the segment sought is the one before the first start beyond
  // `distance`. With starts 0, 3 and 7, distance 3 belongs to segment 1 and distance 9 to segment
  // 2; a negative distance falls to segment 0.
  auto after = std::upper_bound(starts_.begin(), starts_.end(), distance);
  return after == starts_.begin() ? 0 : static_cast<size_t>(after - starts_.begin() - 1);
}

Point3 FakePolyline::PointOnSegment(size_t segment, double along) const {
  const FakeVertex& a = vertices_[segment];
  const FakeVertex& b = vertices_[(segment + 1) % vertices_.size()];
  double length = lengths_[segment];
  // Clamping makes distances before or beyond the path give its end points.
  double t = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
  if (a.bulge == 0 || length == 0) return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0};
  const FakeArc& arc = arcs_[segment];
  // The sweep is signed, so a clockwise arc turns through decreasing angles.
  double angle = arc.start_angle + arc.sweep * t;
  return {arc.cx + arc.radius * std::cos(angle), arc.cy + arc.radius * std::sin(angle), 0};
}

Point3 FakePolyline::PointAtDistance(double distance) const {
  if (lengths_.empty()) return StartPoint();
  size_t segment = SegmentAt(distance);
  return PointOnSegment(segment, distance - starts_[segment]);
}

double FakePolyline::DistanceAtParam(double param) const {
  if (lengths_.empty()) return 0;
  // `param` must not be negative, as it is converted to an unsigned type. The end parameter is
  // held to the last segment: with lengths 3 and 4, param 2 gives 3 + (2 - 1) * 4 = 7.
  size_t segment = std::min(static_cast<size_t>(param), lengths_.size() - 1);
  return starts_[segment] + (param - static_cast<double>(segment)) * lengths_[segment];
}

double FakePolyline::ParamAtDistance(double distance) const {
  if (lengths_.empty()) return 0;
  size_t segment = SegmentAt(distance);
  double length = lengths_[segment];
  double fraction = length > 0 ? (distance - starts_[segment]) / length : 0;
  // Reverses DistanceAtParam: with lengths 3 and 4, distance 5 gives 1 + 2/4 = 1.5. The cap keeps
  // distances beyond the path at EndParam.
  return static_cast<double>(segment) + std::min(fraction, 1.0);
}

Point3 FakePolyline::StartPoint() const {
  return vertices_.empty() ? Point3{} : Point3{vertices_.front().x, vertices_.front().y, 0};
}

Point3 FakePolyline::EndPoint() const {
  if (vertices_.empty()) return {};
  const FakeVertex& end = closed_ ? vertices_.front() : vertices_.back();
  return {end.x, end.y, 0};
}

uint64_t FakeDrawing::Add(const std::string& handle) {
  uint64_t id = ids_.size() + 1;
  ids_[Lower(handle)] = id;
  return id;
}

void FakeDrawing::AddPolyline(const std::string& handle, std::vector<FakeVertex> vertices, bool closed) {
  curves_[Add(handle)] = std::make_shared<FakePolyline>(std::move(vertices), closed);
}

// Registers a number without a curve: the handle is found, but CurveOf returns null for it.
void FakeDrawing::AddOtherEntity(const std::string& handle) { Add(handle); }

std::optional<EntityName> FakeDrawing::EntityByHandle(std::string_view handle) {
  auto it = ids_.find(Lower(handle));
  if (it == ids_.end()) return std::nullopt;
  return EntityName{it->second};
}

std::shared_ptr<const Curve> FakeDrawing::CurveOf(EntityName entity) {
  // Lookups that find no curve are counted too.
  ++curve_lookups_;
  auto it = curves_.find(entity.id);
  return it == curves_.end() ? nullptr : it->second;
}

}  // namespace zav::lisp
