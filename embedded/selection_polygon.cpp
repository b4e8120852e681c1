#include "embedded/selection_polygon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zav::embedded {
namespace {

// Distances up to this share of the polygon's size count as contact.
constexpr double kRelativeContact = 1e-9;
// Rounding of coordinates relative to their size, with room to spare.
constexpr double kRelativeRounding = 1e-12;
// Polygons with more edges than this get an edge grid.
constexpr std::size_t kGridFrom = 32;

double PointSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

double Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

double SegmentSegmentDistance(const Shape2::Segment& s, double ax, double ay, double bx,
                              double by) {
  const double o1 = Orientation(ax, ay, bx, by, s.ax, s.ay);
  const double o2 = Orientation(ax, ay, bx, by, s.bx, s.by);
  const double o3 = Orientation(s.ax, s.ay, s.bx, s.by, ax, ay);
  const double o4 = Orientation(s.ax, s.ay, s.bx, s.by, bx, by);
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
  if (qa == 0) return PointArcDistance(ax, ay, a);
  const double qb = 2 * (fx * dx + fy * dy);
  const double qc = fx * fx + fy * fy - a.r * a.r;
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
Box2 BoxOf(const Shape2::Arc& a) { return {a.cx - a.r, a.cy - a.r, a.cx + a.r, a.cy + a.r}; }
Box2 BoxOf(const Shape2::Point& p) { return {p.x, p.y, p.x, p.y}; }

// The cell of `cells` a position lands in, counted in cells from the grid's edge.
int ClampedCell(double cell, int cells) { return cell <= 0 ? 0 : cell >= cells - 1 ? cells - 1 : static_cast<int>(cell); }

}  // namespace

SelectionPolygon::SelectionPolygon(const std::vector<double>& points) {
  const std::size_t count = points.size() / 3;
  if (count == 0) return;
  origin_ = {points[0], points[1], 0};
  xs_.resize(count);
  ys_.resize(count);
  min_x_ = max_x_ = min_y_ = max_y_ = 0;  // the first point lies at the origin
  for (std::size_t i = 0; i < count; ++i) {
    const double x = points[3 * i] - origin_[0], y = points[3 * i + 1] - origin_[1];
    xs_[i] = x;
    ys_[i] = y;
    min_x_ = std::min(min_x_, x);
    max_x_ = std::max(max_x_, x);
    min_y_ = std::min(min_y_, y);
    max_y_ = std::max(max_y_, y);
  }
  tolerance_ = kRelativeContact * std::max(1.0, std::max(max_x_ - min_x_, max_y_ - min_y_));
  if (count > kGridFrom) BuildGrid();
}

int SelectionPolygon::Column(double x) const { return ClampedCell((x - min_x_) * per_cell_width_, grid_size_); }

int SelectionPolygon::Row(double y) const { return ClampedCell((y - min_y_) * per_cell_height_, grid_size_); }

void SelectionPolygon::BuildGrid() {
  const std::size_t n = xs_.size();
  grid_size_ = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n) / 2))), 1, 256);
  per_cell_width_ = grid_size_ / std::max(max_x_ - min_x_, tolerance_);
  per_cell_height_ = grid_size_ / std::max(max_y_ - min_y_, tolerance_);
  const std::size_t cells = static_cast<std::size_t>(grid_size_) * static_cast<std::size_t>(grid_size_);
  // The cell of each vertex once: Column and Row never decrease as x and y grow, so an edge's
  // cells run from the lesser to the greater of its end points' columns and rows.
  // (Column and Row over locals, which the stores into the tables cannot change.)
  std::vector<int> column(n), row(n);
  std::vector<uint32_t> cell_of(n);
  const double x0 = min_x_, y0 = min_y_, per_width = per_cell_width_, per_height = per_cell_height_;
  const int size = grid_size_;
  for (std::size_t i = 0; i < n; ++i) {
    const int c = ClampedCell((xs_[i] - x0) * per_width, size), r = ClampedCell((ys_[i] - y0) * per_height, size);
    column[i] = c;
    row[i] = r;
    cell_of[i] = static_cast<uint32_t>(r * size + c);
  }
  // Calls visit(cell, first, count) for the edges in order, a run of edges that lie in one cell
  // together: the edges of a dense polygon mostly follow one another within a cell, and one
  // step per run spares a step per edge that waits for the one before.
  auto each_run = [&](auto visit) {
    uint32_t run_cell = 0;
    std::size_t run_first = 0, run_count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = i == 0 ? n - 1 : i - 1;
      if (cell_of[i] == cell_of[j]) {
        if (run_count > 0 && cell_of[i] == run_cell) {
          ++run_count;
          continue;
        }
        if (run_count > 0) visit(run_cell, run_first, run_count);
        run_cell = cell_of[i], run_first = i, run_count = 1;
        continue;
      }
      if (run_count > 0) visit(run_cell, run_first, run_count);
      run_count = 0;
      const int c0 = std::min(column[i], column[j]), c1 = std::max(column[i], column[j]);
      for (int r = std::min(row[i], row[j]), r1 = std::max(row[i], row[j]); r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) visit(static_cast<uint32_t>(r * size + c), i, 1);
      }
    }
    if (run_count > 0) visit(run_cell, run_first, run_count);
  };
  // Count the edges per cell, then place them.
  cell_start_.assign(cells + 1, 0);
  each_run([&](std::size_t cell, std::size_t, std::size_t count) { cell_start_[cell + 1] += static_cast<uint32_t>(count); });
  for (std::size_t cell = 0; cell < cells; ++cell) cell_start_[cell + 1] += cell_start_[cell];
  cell_edges_.resize(cell_start_[cells]);
  std::vector<uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
  each_run([&](std::size_t cell, std::size_t first, std::size_t count) {
    uint32_t* at = cell_edges_.data() + fill[cell];
    for (std::size_t k = 0; k < count; ++k) at[k] = static_cast<uint32_t>(first + k);
    fill[cell] += static_cast<uint32_t>(count);
  });
}

template <class Near>
bool SelectionPolygon::AnyEdgeNear(double x0, double y0, double x1, double y1, Near near) const {
  const std::size_t n = xs_.size();
  auto meets = [&](std::size_t i) {
    const std::size_t j = i == 0 ? n - 1 : i - 1;
    return !(std::min(xs_[i], xs_[j]) > x1 + tolerance_ || std::max(xs_[i], xs_[j]) < x0 - tolerance_ ||
             std::min(ys_[i], ys_[j]) > y1 + tolerance_ || std::max(ys_[i], ys_[j]) < y0 - tolerance_);
  };
  if (grid_size_ == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (meets(i) && near(i)) return true;
    }
    return false;
  }
  const int c0 = Column(x0 - tolerance_), c1 = Column(x1 + tolerance_);
  const int r0 = Row(y0 - tolerance_), r1 = Row(y1 + tolerance_);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const std::size_t cell = static_cast<std::size_t>(r) * grid_size_ + c;
      for (uint32_t k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k) {
        if (meets(cell_edges_[k]) && near(cell_edges_[k])) return true;
      }
    }
  }
  return false;
}

Box3 SelectionPolygon::WorldBox() const {
  return {{origin_[0] + min_x_ - tolerance_, origin_[1] + min_y_ - tolerance_, -INFINITY},
          {origin_[0] + max_x_ + tolerance_, origin_[1] + max_y_ + tolerance_, INFINITY}};
}

// Crossing number of a ray from the point towards +x. With the grid, only the cells of the
// point's row to its right are looked at, and an edge counts in the cell where it meets the ray.
bool SelectionPolygon::Inside(double x, double y) const {
  bool inside = false;
  const std::size_t n = xs_.size();
  auto crossing_x = [&](std::size_t i, double& at) {
    const std::size_t j = i == 0 ? n - 1 : i - 1;
    if ((ys_[i] > y) == (ys_[j] > y)) return false;
    at = xs_[j] + (y - ys_[j]) * (xs_[i] - xs_[j]) / (ys_[i] - ys_[j]);
    return x < at;
  };
  double at = 0;
  if (grid_size_ == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (crossing_x(i, at)) inside = !inside;
    }
    return inside;
  }
  if (y < min_y_ || y > max_y_ || x > max_x_) return false;
  const int r = Row(y);
  for (int c = Column(x); c < grid_size_; ++c) {
    const std::size_t cell = static_cast<std::size_t>(r) * grid_size_ + c;
    for (uint32_t k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k) {
      if (crossing_x(cell_edges_[k], at) && Column(at) == c) inside = !inside;
    }
  }
  return inside;
}

bool SelectionPolygon::Touches(const Shape2::Segment& s) const {
  const Box2 box = BoxOf(s);
  return AnyEdgeNear(box.x0, box.y0, box.x1, box.y1, [&](std::size_t i) {
    const std::size_t j = i == 0 ? xs_.size() - 1 : i - 1;
    return SegmentSegmentDistance(s, xs_[j], ys_[j], xs_[i], ys_[i]) <= tolerance_;
  });
}

bool SelectionPolygon::Touches(const Shape2::Arc& a) const {
  const Box2 box = BoxOf(a);
  return AnyEdgeNear(box.x0, box.y0, box.x1, box.y1, [&](std::size_t i) {
    const std::size_t j = i == 0 ? xs_.size() - 1 : i - 1;
    return SegmentArcDistance(xs_[j], ys_[j], xs_[i], ys_[i], a) <= tolerance_;
  });
}

bool SelectionPolygon::Touches(const Shape2::Point& p) const {
  return AnyEdgeNear(p.x, p.y, p.x, p.y, [&](std::size_t i) {
    const std::size_t j = i == 0 ? xs_.size() - 1 : i - 1;
    return PointSegmentDistance(p.x, p.y, xs_[j], ys_[j], xs_[i], ys_[i]) <= tolerance_;
  });
}

bool SelectionPolygon::Apart(double x0, double y0, double x1, double y1) const {
  return x0 > max_x_ + tolerance_ || x1 < min_x_ - tolerance_ || y0 > max_y_ + tolerance_ || y1 < min_y_ - tolerance_;
}

SelectionPolygon::BoxPlace SelectionPolygon::Place(double x0, double y0, double x1, double y1) const {
  if (xs_.size() < 3 || !(x0 <= x1) || !(y0 <= y1)) return BoxPlace::kUnsure;
  // Shapes are worked out relative to the polygon's origin, index boxes in world coordinates:
  // a margin far above the rounding of either keeps the answer on the safe side.
  const double margin = kRelativeRounding * (std::abs(origin_[0]) + std::abs(origin_[1]) +
                                             std::abs(x0) + std::abs(y0) + std::abs(x1) + std::abs(y1));
  x0 -= origin_[0] + margin;
  y0 -= origin_[1] + margin;
  x1 += margin - origin_[0];
  y1 += margin - origin_[1];
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    return BoxPlace::kUnsure;
  }
  if (Apart(x0, y0, x1, y1)) return BoxPlace::kApart;
  if (AnyEdgeNear(x0, y0, x1, y1, [](std::size_t) { return true; })) return BoxPlace::kUnsure;
  // No edge meets the box: it lies wholly on one side of the boundary, the side of a corner.
  return Inside(x0, y0) ? BoxPlace::kInside : BoxPlace::kApart;
}

bool SelectionPolygon::HasInside(const Shape2& shape) const {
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

bool SelectionPolygon::InsideOrCrossing(const Shape2& shape) const {
  if (xs_.size() < 3) return false;
  auto apart = [&](const Box2& b) { return Apart(b.x0, b.y0, b.x1, b.y1); };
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

bool SelectionPolygon::InsideOrTouching(double x, double y) const {
  return Inside(x, y) || Touches(Shape2::Point{x, y});
}

// The pieces of the segment between the points where it meets the boundary (crossings of an
// edge, the feet of corners beside it) each lie on one side of the boundary or along it, so each
// piece is covered when its middle is; and so are the points between them.
bool SelectionPolygon::Covers(const Shape2::Segment& s) const {
  const double dx = s.bx - s.ax, dy = s.by - s.ay;
  const double length2 = dx * dx + dy * dy;
  std::vector<double> at = {0.0, 1.0};
  const std::size_t n = xs_.size();
  for (std::size_t i = 0, j = n - 1; i < n && length2 > 0; j = i++) {
    const double foot = ((xs_[i] - s.ax) * dx + (ys_[i] - s.ay) * dy) / length2;
    if (foot > 0 && foot < 1 && PointSegmentDistance(xs_[i], ys_[i], s.ax, s.ay, s.bx, s.by) <= tolerance_) {
      at.push_back(foot);
    }
    const double ex = xs_[i] - xs_[j], ey = ys_[i] - ys_[j];
    const double denominator = dx * ey - dy * ex;
    if (denominator == 0) continue;  // parallel: the corners' feet mark where it runs along
    const double along = ((xs_[j] - s.ax) * ey - (ys_[j] - s.ay) * ex) / denominator;
    const double on_edge = ((xs_[j] - s.ax) * dy - (ys_[j] - s.ay) * dx) / denominator;
    if (along > 0 && along < 1 && on_edge >= 0 && on_edge <= 1) at.push_back(along);
  }
  std::sort(at.begin(), at.end());
  auto covered = [&](double t) { return InsideOrTouching(s.ax + t * dx, s.ay + t * dy); };
  for (std::size_t k = 0; k < at.size(); ++k) {
    if (!covered(at[k])) return false;
    if (k + 1 < at.size() && at[k + 1] > at[k] && !covered((at[k] + at[k + 1]) / 2)) return false;
  }
  return true;
}

// As for a segment, by angle: the arc's pieces between its crossings with the edges and the
// corners beside it.
bool SelectionPolygon::Covers(const Shape2::Arc& a) const {
  constexpr double kTurn = 6.283185307179586;
  std::vector<double> at = {0.0, a.sweep};  // relative to the start
  auto add = [&](double x, double y) {
    double relative = std::fmod(std::atan2(y - a.cy, x - a.cx) - a.start, kTurn);
    if (relative < 0) relative += kTurn;
    if (relative < a.sweep) at.push_back(relative);
  };
  const std::size_t n = xs_.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    if (std::abs(std::hypot(xs_[i] - a.cx, ys_[i] - a.cy) - a.r) <= tolerance_) add(xs_[i], ys_[i]);
    const double ex = xs_[i] - xs_[j], ey = ys_[i] - ys_[j];
    const double fx = xs_[j] - a.cx, fy = ys_[j] - a.cy;
    const double qa = ex * ex + ey * ey, qb = 2 * (fx * ex + fy * ey), qc = fx * fx + fy * fy - a.r * a.r;
    const double discriminant = qb * qb - 4 * qa * qc;
    if (qa == 0 || discriminant < 0) continue;
    const double root = std::sqrt(discriminant);
    for (double t : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
      if (t >= 0 && t <= 1) add(xs_[j] + t * ex, ys_[j] + t * ey);
    }
  }
  std::sort(at.begin(), at.end());
  auto covered = [&](double angle) {
    return InsideOrTouching(a.cx + a.r * std::cos(a.start + angle), a.cy + a.r * std::sin(a.start + angle));
  };
  for (std::size_t k = 0; k < at.size(); ++k) {
    if (!covered(at[k])) return false;
    if (k + 1 < at.size() && at[k + 1] > at[k] && !covered((at[k] + at[k + 1]) / 2)) return false;
  }
  return true;
}

bool SelectionPolygon::Covers(const Shape2& shape) const {
  if (xs_.size() < 3 || shape.Empty()) return false;
  if (HasInside(shape)) return true;
  for (const auto& s : shape.segments) {
    if (!Covers(s)) return false;
  }
  for (const auto& a : shape.arcs) {
    if (!Covers(a)) return false;
  }
  for (const auto& p : shape.points) {
    if (!InsideOrTouching(p.x, p.y)) return false;
  }
  return true;
}

}  // namespace zav::embedded
