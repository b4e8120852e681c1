/*
 * Decides whether a flat shape of segments, arcs and points lies wholly inside a polygon, or at
 * least partly inside or in contact with it. The constructor stores the vertices relative to the
 * first one, and shapes must come in those same shifted coordinates; only WorldBox adds the origin
 * back. Both questions rest on one idea: a part that touches no edge lies entirely on one side, so
 * testing a single point of it with Inside settles the rest. Contact within the tolerance rules a
 * shape out of HasInside but is enough for InsideOrCrossing.
 */
#include "embedded/polygon_test.h"

#include <algorithm>
#include <cmath>

namespace zav::embedded {
namespace {

// Distances up to this share of the polygon's size count as contact.
constexpr double kRelativeContact = 1e-9;

double PointSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment rather than on its endless line; a segment of
  // zero length is treated as its first point, which avoids dividing by zero.
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Positive when c lies left of the direction from a to b, negative on the right, zero on the line:
// (0,0), (1,0), (0,1) gives 1.
double Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

double SegmentSegmentDistance(const Shape2::Segment& s, double ax, double ay, double bx,
                              double by) {
  const double o1 = Orientation(ax, ay, bx, by, s.ax, s.ay);
  const double o2 = Orientation(ax, ay, bx, by, s.bx, s.by);
  const double o3 = Orientation(s.ax, s.ay, s.bx, s.by, ax, ay);
  const double o4 = Orientation(s.ax, s.ay, s.bx, s.by, bx, by);
  // Only a proper crossing, with each segment's ends strictly on both sides of the other, returns
  // here. End contacts and collinear overlaps give a zero orientation and are found by the end
  // point distances below.
  if (((o1 < 0 && o2 > 0) || (o1 > 0 && o2 < 0)) && ((o3 < 0 && o4 > 0) || (o3 > 0 && o4 < 0))) {
    return 0;
  }
  return std::min({PointSegmentDistance(s.ax, s.ay, ax, ay, bx, by),
                   PointSegmentDistance(s.bx, s.by, ax, ay, bx, by),
                   PointSegmentDistance(ax, ay, s.ax, s.ay, s.bx, s.by),
                   PointSegmentDistance(bx, by, s.ax, s.ay, s.bx, s.by)});
}

double PointArcDistance(double px, double py, const Shape2::Arc& a) {
  const double dx = px - a.cx, dy = py - a.cy;
  // Within the sweep the nearest point lies on the ray from the centre; outside it, one of the
  // arc's two ends is nearest.
  if (AngleWithin(std::atan2(dy, dx), a.start, a.sweep)) return std::abs(std::hypot(dx, dy) - a.r);
  const double end = a.start + a.sweep;
  return std::min(std::hypot(px - (a.cx + a.r * std::cos(a.start)), py - (a.cy + a.r * std::sin(a.start))),
                  std::hypot(px - (a.cx + a.r * std::cos(end)), py - (a.cy + a.r * std::sin(end))));
}

// Least distance of a segment and an arc: an intersection, an end point of either, or the
// segment's point nearest the centre seen on the arc.
double SegmentArcDistance(double ax, double ay, double bx, double by, const Shape2::Arc& a) {
  const double dx = bx - ax, dy = by - ay;
  const double fx = ax - a.cx, fy = ay - a.cy;
  const double qa = dx * dx + dy * dy;
  // A segment without length would make every division by qa below a division by zero.
  if (qa == 0) return PointArcDistance(ax, ay, a);
  const double qb = 2 * (fx * dx + fy * dy);
  const double qc = fx * fx + fy * fy - a.r * a.r;
  // Solves |f + t*d| = r for t along the segment. From (-2,0) to (2,0) against a unit circle at
  // the origin: qa = 16, qb = -16, qc = 3, the root is 8, and t is 0.25 and 0.75, which are x = -1
  // and x = 1.
  const double discriminant = qb * qb - 4 * qa * qc;
  if (discriminant >= 0) {
    const double root = std::sqrt(discriminant);
    for (double t : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
      if (t < 0 || t > 1) continue;
      if (AngleWithin(std::atan2(fy + t * dy, fx + t * dx), a.start, a.sweep)) return 0;
    }
  }
  const double end = a.start + a.sweep;
  const double e0x = a.cx + a.r * std::cos(a.start), e0y = a.cy + a.r * std::sin(a.start);
  const double e1x = a.cx + a.r * std::cos(end), e1y = a.cy + a.r * std::sin(end);
  double best = std::min({PointArcDistance(ax, ay, a), PointArcDistance(bx, by, a),
                          PointSegmentDistance(e0x, e0y, ax, ay, bx, by),
                          PointSegmentDistance(e1x, e1y, ax, ay, bx, by)});
  // The foot of the perpendicular from the centre; at t of 0 or 1 or beyond, the end points
  // measured above already cover it.
  const double t = -(fx * dx + fy * dy) / qa;
  if (t > 0 && t < 1) {
    const double nx = fx + t * dx, ny = fy + t * dy;
    if (AngleWithin(std::atan2(ny, nx), a.start, a.sweep)) {
      best = std::min(best, std::abs(std::hypot(nx, ny) - a.r));
    }
  }
  return best;
}

struct Box2 {
  double x0, y0, x1, y1;
};

Box2 BoxOf(const Shape2::Segment& s) {
  return {std::min(s.ax, s.bx), std::min(s.ay, s.by), std::max(s.ax, s.bx), std::max(s.ay, s.by)};
}
// This is the whole circle's box whatever the sweep, so it can show that an arc is far away but
// not that it reaches a place.
Box2 BoxOf(const Shape2::Arc& a) { return {a.cx - a.r, a.cy - a.r, a.cx + a.r, a.cy + a.r}; }
Box2 BoxOf(const Shape2::Point& p) { return {p.x, p.y, p.x, p.y}; }

}  // namespace

SelectionPolygon::SelectionPolygon(const std::vector<double>& points) {
  // Points are x, y, z triples; z is ignored and an incomplete last triple is dropped.
  const std::size_t count = points.size() / 3;
  if (count == 0) return;
  // Taking the first vertex as origin keeps the numbers small, so products of large map
  // coordinates don't lose the digits that the contact tolerance needs.
  origin_ = {points[0], points[1], 0};
  xs_.reserve(count);
  ys_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    xs_.push_back(points[3 * i] - origin_[0]);
    ys_.push_back(points[3 * i + 1] - origin_[1]);
  }
  min_x_ = *std::min_element(xs_.begin(), xs_.end());
  max_x_ = *std::max_element(xs_.begin(), xs_.end());
  min_y_ = *std::min_element(ys_.begin(), ys_.end());
  max_y_ = *std::max_element(ys_.begin(), ys_.end());
  // A polygon 2000 by 500 gets 2e-6; one smaller than a unit still gets 1e-9.
  tolerance_ = kRelativeContact * std::max(1.0, std::max(max_x_ - min_x_, max_y_ - min_y_));
}

Box3 SelectionPolygon::WorldBox() const {
  return {{origin_[0] + min_x_ - tolerance_, origin_[1] + min_y_ - tolerance_, -INFINITY},
          {origin_[0] + max_x_ + tolerance_, origin_[1] + max_y_ + tolerance_, INFINITY}};
}

bool SelectionPolygon::Inside(double x, double y) const {
  bool inside = false;
  const std::size_t n = xs_.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    // Even-odd count of the edges crossed to the right of the point. The one-sided comparison
    // counts a vertex at exactly y once where the outline passes through it, and skips horizontal
    // edges, so the division below is never by zero. In the square from (0,0) to (4,4), the point
    // (1,1) has only the edge at x = 4 to its right, so it is inside.
    if ((ys_[i] > y) != (ys_[j] > y)) {
      const double cross_x = xs_[j] + (y - ys_[j]) * (xs_[i] - xs_[j]) / (ys_[i] - ys_[j]);
      if (x < cross_x) inside = !inside;
    }
  }
  return inside;
}

template <class Primitive, class Distance>
static bool TouchesAnyEdge(const Primitive& primitive, const std::vector<double>& xs,
                           const std::vector<double>& ys, double tolerance, Distance distance) {
  const Box2 box = BoxOf(primitive);
  const std::size_t n = xs.size();
  // Starting j at the last vertex includes the closing edge, so the outline need not repeat its
  // first point.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    // Edges whose box is clear of the primitive's by more than the tolerance can't be in contact,
    // which saves the costlier distance.
    if (std::min(xs[i], xs[j]) > box.x1 + tolerance || std::max(xs[i], xs[j]) < box.x0 - tolerance ||
        std::min(ys[i], ys[j]) > box.y1 + tolerance || std::max(ys[i], ys[j]) < box.y0 - tolerance) {
      continue;
    }
    if (distance(xs[j], ys[j], xs[i], ys[i]) <= tolerance) return true;
  }
  return false;
}

bool SelectionPolygon::Touches(const Shape2::Segment& s) const {
  return TouchesAnyEdge(s, xs_, ys_, tolerance_, [&](double ax, double ay, double bx, double by) {
    return SegmentSegmentDistance(s, ax, ay, bx, by);
  });
}

bool SelectionPolygon::Touches(const Shape2::Arc& a) const {
  return TouchesAnyEdge(a, xs_, ys_, tolerance_, [&](double ax, double ay, double bx, double by) {
    return SegmentArcDistance(ax, ay, bx, by, a);
  });
}

bool SelectionPolygon::Touches(const Shape2::Point& p) const {
  return TouchesAnyEdge(p, xs_, ys_, tolerance_, [&](double ax, double ay, double bx, double by) {
    return PointSegmentDistance(p.x, p.y, ax, ay, bx, by);
  });
}

bool SelectionPolygon::HasInside(const Shape2& shape) const {
  // An empty shape has no part to fail the checks below and would otherwise count as inside.
  if (xs_.size() < 3 || shape.Empty()) return false;
  auto inside_box = [&](const Box2& b) {
    return b.x0 > min_x_ && b.x1 < max_x_ && b.y0 > min_y_ && b.y1 < max_y_;
  };
  for (const auto& s : shape.segments) {
    if (!inside_box(BoxOf(s)) || Touches(s) || !Inside(s.ax, s.ay)) return false;
  }
  for (const auto& a : shape.arcs) {
    // The arc's own box may reach beyond the polygon's box while the arc does not.
    if (Touches(a) || !Inside(a.cx + a.r * std::cos(a.start), a.cy + a.r * std::sin(a.start))) {
      return false;
    }
  }
  for (const auto& p : shape.points) {
    if (!inside_box(BoxOf(p)) || Touches(p) || !Inside(p.x, p.y)) return false;
  }
  return true;
}

// One part inside or in contact is enough, so an empty shape gives false, and so does an outline
// that surrounds the polygon without touching it.
bool SelectionPolygon::InsideOrCrossing(const Shape2& shape) const {
  if (xs_.size() < 3) return false;
  auto apart = [&](const Box2& b) {
    return b.x0 > max_x_ + tolerance_ || b.x1 < min_x_ - tolerance_ ||
           b.y0 > max_y_ + tolerance_ || b.y1 < min_y_ - tolerance_;
  };
  for (const auto& s : shape.segments) {
    if (apart(BoxOf(s))) continue;
    if (Touches(s) || Inside(s.ax, s.ay)) return true;
  }
  for (const auto& a : shape.arcs) {
    if (apart(BoxOf(a))) continue;
    if (Touches(a) || Inside(a.cx + a.r * std::cos(a.start), a.cy + a.r * std::sin(a.start))) {
      return true;
    }
  }
  for (const auto& p : shape.points) {
    if (apart(BoxOf(p))) continue;
    if (Touches(p) || Inside(p.x, p.y)) return true;
  }
  return false;
}

}  // namespace zav::embedded
