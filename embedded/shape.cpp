/*
 * Turns drawing records into segments, arcs and points, and measures the boxes around them. The
 * record functions append to a Shape3 in coordinates less a shift; Append or MapSince then carries
 * those parts through an Affine3, Project drops them onto XY, and ExtentsOf boxes the result and
 * adds the origin back. Project has to come before ExtentsOf, because the z range is gathered
 * there. PolylineExtents goes straight from vertices to a box with the same bulge arithmetic as
 * PolylineShape, so a change to one belongs in both.
 */
#include "embedded/shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "embedded/point.h"

namespace zav::embedded {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180;
// Chord error of a flattened ellipse, relative to its larger radius.
constexpr double kEllipseChordError = 1e-7;
// The glyph width of the estimated text boxes, relative to the height (no font metrics here).
constexpr double kGlyphWidth = 0.6;

// The result lies in (0, 2 pi]. fmod keeps the sign of the difference, so 350 to 10 degrees gives
// -340 and then 20. Equal angles give a full turn, not an empty arc.
double NormalizedSweep(double start, double end) {
  double sweep = std::fmod(end - start, kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  return sweep;
}

std::size_t GlyphCount(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
  // once.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// The box is ordered min x, min y, max x, max y and is only ever widened.
void AddArcPoint(double cx, double cy, double r, double angle, double box[4]) {
  const double x = cx + r * std::cos(angle);
  const double y = cy + r * std::sin(angle);
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x);
  box[3] = std::max(box[3], y);
}

}  // namespace

// Applying the result equals applying this map first and outer second, hence outer's matrix on the
// left of the product. This map's offset must also pass through outer: an offset of 1 followed by
// a scaling by 2 becomes 2.
Affine3 Affine3::Then(const Affine3& outer) const {
  Affine3 result;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += outer.linear[r * 3 + k] * linear[k * 3 + c];
      result.linear[r * 3 + c] = sum;
    }
  }
  result.offset = outer.Apply(offset);
  return result;
}

// Arc axes are directions, so they take only the linear part; adding the offset would distort the
// radius. Start and sweep stay as they are because the parameter t follows u and v, even under a
// mirroring or uneven scaling. The other shape must not be this one, since the vectors grow while
// it is read.
void Shape3::Append(const Shape3& other, const Affine3& map) {
  for (const auto& s : other.segments) segments.push_back({map.Apply(s.a), map.Apply(s.b)});
  for (const auto& a : other.arcs) {
    arcs.push_back({map.Apply(a.center), map.ApplyLinear(a.u), map.ApplyLinear(a.v), a.start, a.sweep});
  }
  for (const auto& p : other.points) points.push_back(map.Apply(p));
}

// The mark has to be taken before the parts are appended. Using the same mark twice maps those
// parts twice.
void Shape3::MapSince(const Mark& mark, const Affine3& map) {
  for (std::size_t i = mark.segments; i < segments.size(); ++i) {
    segments[i] = {map.Apply(segments[i].a), map.Apply(segments[i].b)};
  }
  for (std::size_t i = mark.arcs; i < arcs.size(); ++i) {
    Arc& a = arcs[i];
    a = {map.Apply(a.center), map.ApplyLinear(a.u), map.ApplyLinear(a.v), a.start, a.sweep};
  }
  for (std::size_t i = mark.points; i < points.size(); ++i) points[i] = map.Apply(points[i]);
}

void Shape3::Clear() {
  segments.clear();
  arcs.clear();
  points.clear();
}

// Measures how far the angle lies counter-clockwise past start, in [0, 2 pi). For angle 0, start
// 270 degrees and sweep 180, the offset -270 becomes 90, which is inside. The last comparison
// accepts an angle that rounding has put just before start.
bool AngleWithin(double angle, double start, double sweep) {
  if (sweep >= kTwoPi) return true;
  double offset = std::fmod(angle - start, kTwoPi);
  if (offset < 0) offset += kTwoPi;
  return offset <= sweep || offset >= kTwoPi - 1e-15;
}

void Project(const Shape3& shape, Shape2& out) {
  out.segments.clear();
  out.arcs.clear();
  out.points.clear();
  out.zmin = out.zmax = 0;
  // The first part sets the z range outright; otherwise the initial 0 would stay in the range of a
  // shape lying wholly above or below it.
  bool first_z = true;
  auto track_z = [&](double lo, double hi) {
    if (first_z) {
      out.zmin = lo;
      out.zmax = hi;
      first_z = false;
    } else {
      out.zmin = std::min(out.zmin, lo);
      out.zmax = std::max(out.zmax, hi);
    }
  };
  for (const auto& s : shape.segments) {
    out.segments.push_back({s.a[0], s.a[1], s.b[0], s.b[1]});
    track_z(std::min(s.a[2], s.b[2]), std::max(s.a[2], s.b[2]));
  }
  for (const auto& p : shape.points) {
    out.points.push_back({p[0], p[1]});
    track_z(p[2], p[2]);
  }
  for (const auto& a : shape.arcs) {
    // The height u cos t + v sin t swings by the hypotenuse of the two z components. This covers
    // the whole turn whatever the sweep, so a partial arc may reach less far.
    const double z_reach = std::hypot(a.u[2], a.v[2]);
    track_z(a.center[2] - z_reach, a.center[2] + z_reach);
    const double ux = a.u[0], uy = a.u[1], vx = a.v[0], vy = a.v[1];
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double larger = std::max(lu, lv);
    const double cross = ux * vy - uy * vx;
    // The projection is a circle when the flattened axes are equally long and perpendicular, both
    // judged relative to size so that the drawing's scale doesn't matter.
    const bool circular = larger > 0 && std::abs(lu - lv) <= 1e-12 * larger &&
                          std::abs(ux * vx + uy * vy) <= 1e-12 * larger * larger;
    if (circular) {
      const double phase = std::atan2(uy, ux);
      if (cross > 0) {
        out.arcs.push_back({a.center[0], a.center[1], lu, phase + a.start, a.sweep});
      } else {  // mirrored: the parameter runs clockwise
        // Here the point at t lies at angle phase - t, so the counter-clockwise arc begins where
        // the parameter ends. With phase 0, start 0 and a 90 degree sweep, it runs from -90 to 0.
        out.arcs.push_back({a.center[0], a.center[1], lu, phase - a.start - a.sweep, a.sweep});
      }
      continue;
    }
    // Both axes vanish in XY, as with a zero radius, so only the centre is left to draw.
    if (larger == 0) {
      out.points.push_back({a.center[0], a.center[1]});
      continue;
    }
    // A chord over the angle step strays from a circle of radius r by about r * step^2 / 8.
    // Solving for 1e-7 gives a step near 0.000894, so a full turn takes 7025 chords.
    const double step = 2 * std::sqrt(2 * kEllipseChordError);
    const int pieces = std::max(1, static_cast<int>(std::ceil(a.sweep / step)));
    auto at = [&](double t) {
      return std::array<double, 2>{a.center[0] + ux * std::cos(t) + vx * std::sin(t),
                                   a.center[1] + uy * std::cos(t) + vy * std::sin(t)};
    };
    auto previous = at(a.start);
    for (int i = 1; i <= pieces; ++i) {
      // Each angle is computed from i rather than summed, so rounding doesn't build up and the
      // last chord ends at start + sweep.
      const auto next = at(a.start + a.sweep * i / pieces);
      out.segments.push_back({previous[0], previous[1], next[0], next[1]});
      previous = next;
    }
  }
}

std::optional<Box3> ExtentsOf(const Shape2& shape, const Point3& origin) {
  if (shape.Empty()) return std::nullopt;
  // The infinities are always replaced, since a shape that isn't empty adds at least one point.
  double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  auto add = [&](double x, double y) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  };
  for (const auto& s : shape.segments) {
    add(s.ax, s.ay);
    add(s.bx, s.by);
  }
  for (const auto& p : shape.points) add(p.x, p.y);
  for (const auto& a : shape.arcs) {
    AddArcPoint(a.cx, a.cy, a.r, a.start, box);
    AddArcPoint(a.cx, a.cy, a.r, a.start + a.sweep, box);
    // An arc is widest at its ends or where it crosses an axis direction. An arc from 45 to 135
    // degrees with radius 1 has ends at height 0.707, but its top at 90 degrees reaches 1.
    for (int quarter = 0; quarter < 4; ++quarter) {
      const double angle = quarter * std::numbers::pi / 2;
      if (!AngleWithin(angle, a.start, a.sweep)) continue;
      // Axis extremes exactly, not through cos/sin of a rounded angle.
      const double dx = quarter == 0 ? a.r : quarter == 2 ? -a.r : 0;
      const double dy = quarter == 1 ? a.r : quarter == 3 ? -a.r : 0;
      add(a.cx + dx, a.cy + dy);
    }
  }
  return Box3{{box[0] + origin[0], box[1] + origin[1], shape.zmin + origin[2]},
              {box[2] + origin[0], box[3] + origin[1], shape.zmax + origin[2]}};
}

std::optional<Box3> PolylineExtents(const PolylineData& polyline) {
  const auto& v = polyline.vertices;
  if (v.empty()) return std::nullopt;
  const double x0 = v[0].x, y0 = v[0].y;  // relative to the first vertex, for precision
  // Zeros are a valid start because the first vertex is itself (0, 0) in these coordinates.
  double box[4] = {0, 0, 0, 0};
  const std::size_t segments = polyline.closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double px = v[i].x - x0, py = v[i].y - y0;
    box[0] = std::min(box[0], px);
    box[1] = std::min(box[1], py);
    box[2] = std::max(box[2], px);
    box[3] = std::max(box[3], py);
    const double bulge = v[i].bulge;
    // The bulge on the last vertex of an open polyline has no following segment and is ignored.
    if (bulge == 0 || i >= segments) continue;
    const std::size_t j = (i + 1) % v.size();
    // cx and cy are the chord to the next vertex, not a centre. Arc ends need no test of their
    // own, as they are vertices and enter the box on their own turn.
    const double cx = v[j].x - x0 - px, cy = v[j].y - y0 - py;
    if (cx == 0 && cy == 0) continue;
    const double offset = (1 - bulge * bulge) / (4 * bulge);
    // With a chord (2, 0) and bulge 1 the offset is 0, the centre is the chord's middle, the
    // radius 1 and the sweep half a turn. It starts at 180 degrees and passes 270, so the box
    // reaches down to -1.
    const double mx = px + cx / 2 - cy * offset, my = py + cy / 2 + cx * offset;
    const double radius = std::hypot(cx, cy) * (1 + bulge * bulge) / (4 * std::abs(bulge));
    const double sweep = 4 * std::atan(std::abs(bulge));
    // A negative bulge runs clockwise from this vertex to the next, which is the same arc
    // counter-clockwise from the next one back.
    const double fx = bulge > 0 ? px : px + cx, fy = bulge > 0 ? py : py + cy;
    const double start = std::atan2(fy - my, fx - mx);
    const double reach[4][2] = {{radius, 0}, {0, radius}, {-radius, 0}, {0, -radius}};
    for (int quarter = 0; quarter < 4; ++quarter) {
      if (!AngleWithin(quarter * std::numbers::pi / 2, start, sweep)) continue;
      box[0] = std::min(box[0], mx + reach[quarter][0]);
      box[1] = std::min(box[1], my + reach[quarter][1]);
      box[2] = std::max(box[2], mx + reach[quarter][0]);
      box[3] = std::max(box[3], my + reach[quarter][1]);
    }
  }
  return Box3{{box[0] + x0, box[1] + y0, polyline.elevation}, {box[2] + x0, box[3] + y0, polyline.elevation}};
}

void PolylineShape(const PolylineData& polyline, const Point3& shift, Shape3& shape) {
  const auto& v = polyline.vertices;
  const double z = polyline.elevation - shift[2];
  auto point = [&](std::size_t i) { return Point3{v[i].x - shift[0], v[i].y - shift[1], z}; };
  if (v.size() == 1) {
    shape.points.push_back(point(0));
    return;
  }
  // The size is unsigned, so the empty case must be caught before 1 is subtracted.
  const std::size_t segments = polyline.closed ? v.size() : (v.empty() ? 0 : v.size() - 1);
  for (std::size_t i = 0; i < segments; ++i) {
    const Point3 p = point(i);
    const Point3 q = point((i + 1) % v.size());
    const double bulge = v[i].bulge;
    const double cx = q[0] - p[0], cy = q[1] - p[1];
    const double chord = std::hypot(cx, cy);
    // A zero bulge would divide by zero below. Coincident vertices still leave a segment of no
    // length, so the place stays in the shape.
    if (bulge == 0 || chord == 0) {
      shape.segments.push_back({p, q});
      continue;
    }
    // Centre left of the chord for a counter-clockwise arc (bulge > 0), right for clockwise.
    const double offset = (1 - bulge * bulge) / (4 * bulge);
    // From (1, 0) to (0, 1) with bulge 0.4142 the offset is 0.5, which puts the centre at (0, 0)
    // with radius 1 and a sweep of 90 degrees.
    const Point3 center{p[0] + cx / 2 - cy * offset, p[1] + cy / 2 + cx * offset, z};
    const double radius = chord * (1 + bulge * bulge) / (4 * std::abs(bulge));
    const double sweep = 4 * std::atan(std::abs(bulge));
    const Point3& from = bulge > 0 ? p : q;
    const double start = std::atan2(from[1] - center[1], from[0] - center[0]);
    shape.arcs.push_back({center, {radius, 0, 0}, {0, radius, 0}, start, sweep});
  }
}

void CircleShape(const CircleData& circle, const Point3& shift, Shape3& shape) {
  const double r = circle.radius;
  shape.arcs.push_back({Minus(circle.center, shift), {r, 0, 0}, {0, r, 0}, 0, kTwoPi});
}

void ArcShape(const ArcData& arc, const Point3& shift, Shape3& shape) {
  const double r = arc.radius;
  const double start = arc.start_angle * kDegree;
  const double sweep = NormalizedSweep(start, arc.end_angle * kDegree);
  shape.arcs.push_back({Minus(arc.center, shift), {r, 0, 0}, {0, r, 0}, start, sweep});
}

void TextBoxShape(std::string_view text, const TextPlacement& placement, const Point3& shift, Shape3& shape) {
  const std::size_t glyphs = GlyphCount(text);
  if (glyphs == 0) return;
  const double h = placement.height;
  // Five glyphs of height 2 at width factor 1 give a width of 6.
  double width = h * placement.width_factor * kGlyphWidth * static_cast<double>(glyphs);
  double angle = placement.rotation * kDegree;
  const Point3 first = Minus(placement.position, shift);
  const Point3 second = Minus(placement.alignment, shift);
  const bool justified = placement.horizontal != 0 || placement.vertical != 0;
  Point3 anchor = justified ? second : first;
  double along = 0;  // where the anchor lies along the baseline, from its start
  double up = 0;     // where the anchor lies above the baseline
  switch (placement.horizontal) {
    case 1: along = width / 2; break;
    case 2: along = width; break;
    case 3:
    // The baseline runs from the position to the alignment point, so the distance and direction
    // between them replace the estimated width and the rotation.
    case 5:
      anchor = first;
      width = std::hypot(second[0] - first[0], second[1] - first[1]);
      angle = std::atan2(second[1] - first[1], second[0] - first[0]);
      break;
    case 4:
      along = width / 2;
      up = h / 2;
      break;
    default: break;
  }
  // The vertical setting is left out for these three: 4 has already centred the box on its anchor,
  // while 3 and 5 keep the baseline on their two points.
  if (placement.horizontal != 4 && placement.horizontal != 3 && placement.horizontal != 5) {
    up = placement.vertical == 2 ? h / 2 : placement.vertical == 3 ? h : 0;
  }
  const auto [c, s] = CosSinOf(angle);
  // Takes a corner measured from the baseline's start, makes it relative to the anchor, and only
  // then rotates, so the text turns about its anchor. With width 6 and horizontal 1, x runs from
  // -3 to 3 before the rotation.
  auto corner = [&](double x, double y) {
    const double lx = x - along, ly = y - up;
    return Point3{anchor[0] + lx * c - ly * s, anchor[1] + lx * s + ly * c, anchor[2]};
  };
  const Point3 p0 = corner(0, 0), p1 = corner(width, 0), p2 = corner(width, h), p3 = corner(0, h);
  shape.segments.insert(shape.segments.end(), {{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}});
}

void BoxShape(const Box3& box, const Point3& shift, Shape3& shape) {
  const Point3 lo = Minus(box.min, shift), hi = Minus(box.max, shift);
  const Point3 p0{lo[0], lo[1], lo[2]}, p1{hi[0], lo[1], lo[2]}, p2{hi[0], hi[1], lo[2]},
      p3{lo[0], hi[1], lo[2]};
  // A box without extent in x and y becomes one point instead of four segments of no length. One
  // that is flat in a single direction still gets its outline.
  if (lo[0] == hi[0] && lo[1] == hi[1]) {
    shape.points.push_back(p0);
  } else {
    shape.segments.insert(shape.segments.end(), {{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}});
  }
}

}  // namespace zav::embedded
