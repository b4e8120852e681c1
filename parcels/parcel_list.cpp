#include "parcels/parcel_list.h"

#include <boost/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cctype>
#include <span>
#include <string_view>

#include "embedded/curve_path.h"
#include "embedded/selection_filter.h"

namespace zav::parcels {
namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;

// Chords per arc of a deduction: fine enough to tell touching from crossing at a parcel's scale.
constexpr int kChordsPerArc = 32;

// A polygon through the points relative to `origin`, so that survey coordinates keep their
// digits (the difference of two nearby doubles is exact).
BgPolygon PolygonOf(const VertexList& points, double ox, double oy) {
  BgPolygon polygon;
  for (std::size_t i = 0; i + 2 < points.size(); i += 3)
    bg::append(polygon.outer(), BgPoint(points[i] - ox, points[i + 1] - oy));
  bg::correct(polygon);
  return polygon;
}

// The deduction's path in world coordinates, arcs as fine chords.
VertexList PathPoints(const embedded::Drawing& drawing, embedded::EntityId entity) {
  VertexList points;
  const embedded::PolylineData& data = drawing.Polyline(entity);
  const embedded::CurvePath path(data);
  const auto segments = static_cast<int>(path.EndParameter());
  for (int i = 0; i < segments || (i == segments && !data.closed); ++i) {
    const bool arc = i < segments && data.vertices[static_cast<std::size_t>(i)].bulge != 0;
    const int steps = arc ? kChordsPerArc : 1;
    for (int k = 0; k < steps && (i < segments || k == 0); ++k) {
      if (auto p = path.PointAtParameter(i + static_cast<double>(k) / steps)) points.insert(points.end(), {(*p)[0], (*p)[1], 0});
    }
  }
  return points;
}

// A marked deduction that lies on the outline's closure (standing on the line from inside) or
// meets it only on the boundary (from outside).
bool OnlyTouches(const embedded::Drawing& drawing, const std::string& handle, const VertexList& outline) {
  auto entity = drawing.FindByHandle(handle);
  if (!entity || outline.size() < 9) return false;
  const embedded::EntityKind kind = drawing.Kind(*entity);
  if (kind != embedded::EntityKind::kLwPolyline && kind != embedded::EntityKind::kPolyline2d) return false;
  const VertexList path = PathPoints(drawing, *entity);
  if (path.size() < 9) return false;
  const double ox = outline[0], oy = outline[1];
  const BgPolygon o = PolygonOf(outline, ox, oy);
  const BgPolygon d = PolygonOf(path, ox, oy);
  return bg::covered_by(d, o) || bg::touches(d, o);
}

bool SameTag(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// "TAG=text" of the reference's attributes but those of `skipped_tag` (letter case aside),
// added to `texts` with "; " between.
void AddAttributeTexts(const embedded::Drawing& drawing, embedded::EntityId reference, std::string_view skipped_tag,
                       std::string& texts) {
  for (embedded::EntityId attribute : drawing.BlockReference(reference).attributes) {
    const embedded::AttributeData& a = drawing.Attribute(attribute);
    if (SameTag(a.tag, skipped_tag)) continue;
    if (!texts.empty()) texts += "; ";
    texts.append(a.tag).append(1, '=').append(a.text);
  }
}

ParcelStatus StatusOf(const OutlineOutcome& o, bool self_intersecting) {
  switch (o.result) {
    case OutlineResult::kNotLwPolyline: return ParcelStatus::kNotLwPolyline;
    case OutlineResult::kFewerThanThreePoints: return ParcelStatus::kFewerThanThreePoints;
    case OutlineResult::kSegmentationFailed: return ParcelStatus::kSegmentationFailed;
    default: break;
  }
  if (self_intersecting) return ParcelStatus::kSelfIntersecting;
  switch (o.result) {
    case OutlineResult::kWritten: return ParcelStatus::kWritten;
    case OutlineResult::kKept: return ParcelStatus::kKept;
    case OutlineResult::kNoAttribute: return ParcelStatus::kNoAttribute;
    default: return ParcelStatus::kNoLabel;
  }
}

std::string Joined(std::span<const HandleText> parts, const char* separator) {
  std::string text;
  for (const HandleText& part : parts) text += (text.empty() ? "" : separator) + part.Text();
  return text;
}

// Whether the ring turns the same way, never straight, at every vertex and once around in all:
// then it is simple. Most parcels are such, and this costs a small part of the general test.
bool StrictlyConvex(const VertexList& p) {
  const std::size_t n = p.size() / 3;
  double turning = 0;
  int side = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n, k = (i + 2) % n;
    const double ax = p[3 * j] - p[3 * i], ay = p[3 * j + 1] - p[3 * i + 1];
    const double bx = p[3 * k] - p[3 * j], by = p[3 * k + 1] - p[3 * j + 1];
    const double cross = ax * by - ay * bx;
    const int turn = (cross > 0) - (cross < 0);
    if (turn == 0 || (side != 0 && turn != side)) return false;
    side = turn;
    turning += std::atan2(cross, ax * bx + ay * by);
  }
  return std::abs(std::abs(turning) - 2 * std::numbers::pi) < 1e-6;
}

// Rings up to this many points are proven simple edge by edge; larger ones (segmented arcs) would
// make too many pairs.
constexpr std::size_t kPairwiseLimit = 64;

// Whether c lies clearly to one side of the line through a and b: the sign of the turn, or 0 when
// the turn is too small to be sure of (then the general test decides).
int ClearSide(double ax, double ay, double bx, double by, double cx, double cy) {
  const double ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay;
  const double cross = ux * vy - uy * vx;
  // |cross| <= 1e-9 |u| |v|, squared (cheap, and exact enough for a threshold)
  if (cross * cross <= 1e-18 * (ux * ux + uy * uy) * (vx * vx + vy * vy)) return 0;
  return cross > 0 ? 1 : -1;
}

// Whether a small ring is plainly simple: every two edges that do not meet at a vertex lie clearly
// apart (one wholly to one side of the other's line), and no two edges that meet fold back on
// each other. False means "not shown", never "crossing": the general test then decides. This
// spares the general test for nearly every parcel.
bool PlainlySimple(const VertexList& p) {
  const std::size_t n = p.size() / 3;
  if (n > kPairwiseLimit) return false;
  const double ox = p[0], oy = p[1];
  auto x = [&](std::size_t i) { return p[3 * (i % n)] - ox; };
  auto y = [&](std::size_t i) { return p[3 * (i % n) + 1] - oy; };
  for (std::size_t i = 0; i < n; ++i) {
    // The edge i -> i+1 and the next one must turn: straight on or back is for the general test.
    if (ClearSide(x(i), y(i), x(i + 1), y(i + 1), x(i + 2), y(i + 2)) == 0) return false;
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // the closing edge meets the first at vertex 0
      const int c = ClearSide(x(i), y(i), x(i + 1), y(i + 1), x(j), y(j));
      const int d = ClearSide(x(i), y(i), x(i + 1), y(i + 1), x(j + 1), y(j + 1));
      if (c != 0 && c == d) continue;
      const int a = ClearSide(x(j), y(j), x(j + 1), y(j + 1), x(i), y(i));
      const int b = ClearSide(x(j), y(j), x(j + 1), y(j + 1), x(i + 1), y(i + 1));
      if (a != 0 && a == b) continue;
      return false;
    }
  }
  return true;
}

}  // namespace

bool SelfIntersects(const VertexList& polygon) {
  if (polygon.size() < 9) return false;
  if (PlainlySimple(polygon) || StrictlyConvex(polygon)) return false;
  const BgPolygon ring = PolygonOf(polygon, polygon[0], polygon[1]);
  return bg::intersects(ring);
}

bool DrawingChecks::SelfIntersecting(const VertexList& polygon) { return SelfIntersects(polygon); }

bool DrawingChecks::OnlyTouches(const std::string& deduction_handle, const VertexList& polygon) {
  return parcels::OnlyTouches(drawing_, deduction_handle, polygon);
}

ParcelList BuildParcelList(const embedded::Drawing& drawing, RunOutcome outcome, const RunParameters& parameters) {
  ParcelList list;
  list.decimals = std::max<int16_t>(0, std::min<int16_t>(parameters.DecimalCharCount, 12));
  ParcelTotals& t = list.totals;
  std::vector<char> found(drawing.EntityCount(), 0);  // by entity: a label some outline found
  list.outcome = std::move(outcome);
  const RunOutcome& run = list.outcome;
  list.parcels.reserve(run.size());
  for (const OutlineOutcome& o : run.Outlines()) {
    ParcelRow& row = list.parcels.emplace_back();
    row.outcome = &o;
    row.entity = drawing.FindByHandle(o.handle.Text());
    row.kind = row.entity ? embedded::DxfTypeName(drawing, *row.entity) : run.ObjectName(o);
    const bool has_polygon = o.has_polygon;
    row.status = StatusOf(o, has_polygon && o.self_intersecting);
    for (const SubtractedDeduction& d : run.Subtracted(o)) row.subtracted_area += d.area;
    for (const HandleText& label : run.Labels(o)) {
      auto reference = drawing.FindByHandle(label.Text());
      if (!reference || drawing.Kind(*reference) != embedded::EntityKind::kBlockReference) continue;
      found[*reference] = 1;
      AddAttributeTexts(drawing, *reference, parameters.AttTagString, row.label_texts);
    }
    ++t.status_counts[static_cast<int>(row.status)];
    if (o.result != OutlineResult::kNotLwPolyline && !o.closed) ++t.open_outlines;
    t.subtracted_deductions += static_cast<int32_t>(run.Subtracted(o).size());
    t.marked_deductions += static_cast<int32_t>(run.Marked(o).size());
    t.touching_deductions += run.MarkedTouching(o);
    if (has_polygon && o.GrossArea()) t.gross_area += *o.GrossArea();
    t.subtracted_area += row.subtracted_area;
    if (o.result == OutlineResult::kWritten && o.Value()) t.written_area += *o.Value();
  }

  host::SelectionFilter filter{{0, 2}, {Value("INSERT"), Value(parameters.BlName)}};
  const embedded::FilterMatcher references(drawing, filter);
  for (embedded::EntityId reference : drawing.SelectAll(references)) {
    if (found[reference]) continue;
    StrayLabel& stray = list.stray_labels.emplace_back(StrayLabel{drawing.HandleText(reference), reference, {}});
    AddAttributeTexts(drawing, reference, "", stray.texts);
  }
  return list;
}

std::string AreaText(double value, int16_t decimals, char decimal_point) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), value);
  std::string number = text;
  std::replace(number.begin(), number.end(), '.', decimal_point);
  return number;
}

const char* StatusName(ParcelStatus status) {
  switch (status) {
    case ParcelStatus::kWritten: return "written";
    case ParcelStatus::kKept: return "kept (held text)";
    case ParcelStatus::kNoLabel: return "no label";
    case ParcelStatus::kNoAttribute: return "no label with the tag";
    case ParcelStatus::kNotLwPolyline: return "no polygon: not a lightweight polyline";
    case ParcelStatus::kFewerThanThreePoints: return "no polygon: fewer than three points";
    case ParcelStatus::kSegmentationFailed: return "no polygon: segmentation failed";
    case ParcelStatus::kSelfIntersecting: return "self-intersecting";
  }
  return "";
}

std::vector<std::string> ParcelColumns() {
  return {"row",          "handle",         "kind",        "vertices",      "closed",        "gross_area",
          "deductions",   "deducted_area",  "marked",      "marked_touching", "labels",      "label_handles",
          "net_area",     "value_written",  "status",      "label_texts"};
}

std::vector<std::vector<std::string>> ParcelCells(const ParcelList& list, char decimal_point) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(list.parcels.size() + list.stray_labels.size());
  for (const ParcelRow& r : list.parcels) {
    const OutlineOutcome& o = *r.outcome;
    const RunOutcome& run = list.outcome;
    const bool polyline = o.result != OutlineResult::kNotLwPolyline;
    const auto written = run.Written(o);
    rows.push_back({"outline", o.handle, r.kind, polyline ? std::to_string(o.vertices) : "",
                    polyline ? (o.closed ? "closed" : "open") : "",
                    o.GrossArea() ? AreaText(*o.GrossArea(), list.decimals, decimal_point) : "", std::to_string(run.Subtracted(o).size()),
                    AreaText(r.subtracted_area, list.decimals, decimal_point), std::to_string(run.Marked(o).size()),
                    std::to_string(run.MarkedTouching(o)), std::to_string(run.Labels(o).size()), Joined(run.Labels(o), " "),
                    o.Value() ? AreaText(*o.Value(), list.decimals, decimal_point) : "", written.empty() ? "" : written.back().text.str(), StatusName(r.status),
                    r.label_texts});
  }
  for (const StrayLabel& s : list.stray_labels) {
    rows.push_back({"label", s.handle, "INSERT", "", "", "", "", "", "", "", "", "", "", "", "inside no outline",
                    s.texts});
  }
  return rows;
}

}  // namespace zav::parcels
