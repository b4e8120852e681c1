/*
 * Paints drawing entities by carrying a map and inherited properties down through nested blocks.
 * Paint starts a Context for model space; PaintIn resolves the style, then builds a device path
 * for Stroke, or hands over to PaintText or PaintReference, which calls PaintIn again for a
 * block's parts. Coordinates are mapped to the device in double before the painter sees them, with
 * large offsets taken off early. The drawing, device map and stats are held by reference and must
 * outlive the painter object.
 */
#include "picture/entity_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "embedded/ocs.h"
#include "picture/colors.h"

namespace zav::picture {
namespace {

using embedded::EntityId;
using embedded::EntityKind;

constexpr double kChordTolerance = 0.25;  // device units between a curve and its chords
constexpr int kMaxChordsPerCurve = 720;
constexpr double kMinTextHeight = 4.0;     // device units; below that a text is a blot
constexpr int kMaxBlockNesting = 32;
constexpr double kFontPixels = 100;        // texts are set at this size and scaled
constexpr double kDefaultLineweightMm = 0.18;
constexpr int32_t kByBlock = 0;
constexpr int32_t kLineweightByBlock = -2;

int Chords(double radius_on_device, double sweep) {
  // Keeps the acos argument below between 0 and 1; a tiny or NaN radius ends up as a single chord.
  if (!(radius_on_device > kChordTolerance)) return 1;
  // The angle whose chord lies kChordTolerance from the arc at its middle. A full circle of radius
  // 100 gets a step of about 0.1415 and so 45 chords.
  const double step = 2 * std::acos(1 - kChordTolerance / radius_on_device);
  return std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 1, kMaxChordsPerCurve);
}

// The drawing editor's special characters of single-line texts.
std::string Displayed(const std::string& text) {
  if (text.find("%%") == std::string::npos) return text;
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%%" with nothing after it is copied as it stands.
    if (text.compare(i, 2, "%%") != 0 || i + 2 >= text.size()) {
      shown.push_back(text[i]);
      continue;
    }
    const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
    if (code == 'd') shown += "\xC2\xB0";
    else if (code == 'p') shown += "\xC2\xB1";
    else if (code == 'c') shown += "\xE2\x8C\x80";
    else if (code == '%') shown += "%";
    else if (code != 'u' && code != 'o') shown += text.substr(i, 3);
    i += 2;
  }
  return shown;
}

}  // namespace

EntityPainter::EntityPainter(QPainter& painter, const embedded::Drawing& drawing, const DeviceMap& device,
                             const EntityStyle& style, PaintStats& stats)
    : painter_(painter), drawing_(drawing), device_(device), style_(style), stats_(stats) {
  font_.setFamily("DejaVu Sans");
  font_.setPixelSize(static_cast<int>(kFontPixels));
  QFontMetricsF metrics(font_, painter.device());
  // PaintText divides by the cap height, so a font that reports none gets a usable estimate.
  cap_height_ = metrics.capHeight() > 0 ? metrics.capHeight() : 0.72 * kFontPixels;
  descent_ = metrics.descent();
  layer_zero_ = drawing.FindLayer("0").value_or(0);
}

QPointF EntityPainter::DevicePoint(const embedded::Point3& world) const { return device_.Map(world[0], world[1]); }

void EntityPainter::Paint(EntityId entity) {
  Context context;
  context.map = device_.World();
  PaintIn(entity, context);
}

PlaneMap EntityPainter::OcsMap(const embedded::Point3& normal, double elevation, const PlaneMap& container) const {
  // With the normal straight up, the OCS axes are the container's own and the elevation does not
  // show in a view from above.
  if (normal[0] == 0 && normal[1] == 0 && normal[2] > 0) return container;
  const embedded::OcsAxes axes = embedded::ArbitraryAxes(normal);
  // OCS (x, y) -> the container's plane, then as the container maps.
  return container.After(Affine2{axes.x[0], axes.y[0], axes.x[1], axes.y[1], axes.z[0] * elevation,
                                 axes.z[1] * elevation});
}

EntityPainter::Resolved EntityPainter::Resolve(EntityId entity, const Context& context) const {
  Resolved r;
  r.layer = drawing_.LayerOf(entity);
  // Must come before the layer's colour is read: an entity on layer "0" in a block takes both
  // colour and visibility from the reference's layer.
  if (context.in_block && r.layer == layer_zero_) r.layer = context.layer;
  const int32_t layer_color = drawing_.LayerColor(r.layer);
  r.shown = layer_color >= 0;  // a negative colour: switched off
  r.color = drawing_.Color(entity);
  // The context's colour was already resolved for the reference, so by-block works through nested
  // blocks. In model space there is no reference, and index 7 stands in.
  if (r.color == kByBlock) r.color = context.in_block ? context.color : 7;
  if (r.color == embedded::kColorByLayer) r.color = std::abs(layer_color);
  r.lineweight = drawing_.Lineweight(entity);
  if (r.lineweight == kLineweightByBlock) r.lineweight = context.lineweight;
  return r;
}

bool EntityPainter::Style(EntityId entity, const Context& context, QColor& color, double& width) const {
  const Resolved r = Resolve(entity, context);
  // `color` and `width` are left unset here, so callers must check the result before using them.
  if (!r.shown) return false;
  color = IndexColor(r.color);
  if (style_.greyed) color = Greyed(color);
  // Lineweights count hundredths of a millimetre: 25 at 3.78 units per mm gives about 0.95 units.
  // Zero and the negative codes take the default, whose 0.68 is then raised to 0.7. The minimum
  // also keeps Stroke's division by the width valid.
  const double mm = r.lineweight > 0 ? r.lineweight / 100.0 : kDefaultLineweightMm;
  width = std::max(mm * style_.device_per_mm, 0.7);
  return true;
}

QVector<qreal> EntityPainter::Dashes(EntityId entity, const Context& context) const {
  const std::vector<double>& pattern = drawing_.LayerDashes(Resolve(entity, context).layer);
  // Dashes and gaps take turns, a dash first; dots are short dashes. Anything else, and a
  // pattern finer than a few device units, draws as a full line, as the drawing editor does.
  constexpr double kDot = 1, kFinest = 4;
  QVector<qreal> dashes;
  double period = 0;
  // Includes the scale of the enclosing blocks, so a pattern grows with its reference.
  const double scale = context.map.map.Scale();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool gap = pattern[i] < 0;
    // Even places must hold dashes or dots and odd places gaps; otherwise the line is drawn full.
    if (gap != (i % 2 == 1)) return {};
    const double length = gap || pattern[i] > 0 ? std::abs(pattern[i]) * scale : kDot;
    dashes << std::max(length, kDot);
    period += length;
  }
  // The pattern 12, -6 at scale 0.5 gives 6 and 3 and is kept; at 0.2 its period is 3.6, under
  // kFinest. Qt also needs an even number of entries.
  if (dashes.size() % 2 != 0 || period < kFinest) return {};
  return dashes;
}

void EntityPainter::Stroke(const QPolygonF& path, const QColor& color, double width, const QVector<qreal>& dashes) {
  if (path.size() < 2) return;
  QPen pen(color, width);
  // Square caps would lengthen every dash by half a width at both ends and eat into the gaps.
  pen.setCapStyle(dashes.isEmpty() ? Qt::SquareCap : Qt::FlatCap);  // round caps and joins cost curves at every vertex
  pen.setJoinStyle(Qt::MiterJoin);
  if (!dashes.isEmpty()) {
    QVector<qreal> in_widths;  // Qt counts dashes in pen widths
    for (qreal length : dashes) in_widths << length / width;
    pen.setDashPattern(in_widths);
  }
  painter_.setPen(pen);
  painter_.drawPolyline(path);
}

void EntityPainter::AddArc(const PlaneMap& map, double cx, double cy, double r, double start, double sweep,
                           QPolygonF& path) const {
  // The radius is scaled first because the tolerance is in device units; under an uneven scale the
  // average counts.
  const int n = Chords(r * map.map.Scale(), sweep);
  // Appends both ends, n + 1 points. Angles are in radians, and a negative sweep runs clockwise.
  for (int k = 0; k <= n; ++k) {
    const double t = start + sweep * k / n;
    path << map(cx + r * std::cos(t), cy + r * std::sin(t));
  }
}

void EntityPainter::AddPolyline(const embedded::PolylineData& polyline, const PlaneMap& container,
                                QPolygonF& path) const {
  const auto& v = polyline.vertices;
  if (v.empty()) return;
  const PlaneMap map = OcsMap(polyline.normal, polyline.elevation, container);
  // A closed polyline has one more segment, back to its first vertex. The check for an empty list
  // above keeps size() - 1 from wrapping around.
  const std::size_t segments = polyline.closed ? v.size() : v.size() - 1;
  path << map(v[0].x, v[0].y);
  for (std::size_t i = 0; i < segments; ++i) {
    const embedded::Vertex& a = v[i];
    const embedded::Vertex& b = v[(i + 1) % v.size()];
    if (a.bulge == 0) {
      path << map(b.x, b.y);
      continue;
    }
    // The arc's centre relative to its start point, so that survey coordinates keep their digits.
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The bulge is the tangent of a quarter of the arc's angle, positive for counterclockwise.
    // From (0, 0) to (2, 0) with bulge 0.4142, k is 0.5, the centre (1, 1), the radius 1.414 and
    // the sweep 90 degrees. Zero would divide by zero, hence the straight branch above.
    const double k = (1 - a.bulge * a.bulge) / (4 * a.bulge);
    const double cx = dx / 2 - dy * k, cy = dy / 2 + dx * k;
    const double r = std::hypot(cx, cy);
    const double start = std::atan2(-cy, -cx);
    const double sweep = 4 * std::atan(a.bulge);
    QPolygonF arc;
    AddArc(map.RelativeTo(a.x, a.y), cx, cy, r, start, sweep, arc);
    // Skips the arc's first point, which the path already holds as the end of the previous
    // segment.
    for (qsizetype p = 1; p < arc.size(); ++p) path << arc[p];
  }
}

QPolygonF EntityPainter::PolylinePath(EntityId entity) const {
  QPolygonF path;
  // Maps with the world's map, so this suits polylines of model space, not those inside a block.
  AddPolyline(drawing_.Polyline(entity), device_.World(), path);
  return path;
}

void EntityPainter::PaintText(const std::string& text, const embedded::TextPlacement& placement,
                              const Context& context, const QColor& color) {
  const PlaneMap map = OcsMap(placement.normal, placement.position[2], context.map);
  const double device_height = placement.height * map.map.Scale();
  if (text.empty()) return;
  // The negated test also sends a NaN height to the small texts. Empty texts have returned before
  // and count nowhere.
  if (!(device_height >= kMinTextHeight)) {
    ++stats_.small_texts;
    return;
  }
  ++stats_.texts;
  const bool justified = placement.horizontal != 0 || placement.vertical != 0;
  // Justified texts hang on their alignment point; horizontal codes 3 and 5, aligned and fit in
  // DXF, start from the position instead.
  const embedded::Point3& anchor = justified && placement.horizontal != 3 && placement.horizontal != 5
                                       ? placement.alignment
                                       : placement.position;
  const QString shown = QString::fromStdString(Displayed(text));
  const QFontMetricsF metrics(font_, painter_.device());
  const double width = metrics.horizontalAdvance(shown);
  double x = 0, y = 0;  // of the baseline's start, font units, y down
  switch (placement.horizontal) {
    case 1: case 4: x = -width / 2; break;
    case 2: x = -width; break;
    default: break;
  }
  // Horizontal code 4 is centred both ways, whatever the vertical code says. As y runs down, a
  // positive y puts the baseline below the anchor, so a top-aligned text drops by the cap height.
  switch (placement.horizontal == 4 ? 2 : placement.vertical) {
    case 1: y = -descent_; break;
    case 2: y = cap_height_ / 2; break;
    case 3: y = cap_height_; break;
    default: break;
  }
  const double k = placement.height / cap_height_;  // drawing units per font unit
  const double angle = placement.rotation * std::numbers::pi / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  const double w = k * (placement.width_factor > 0 ? placement.width_factor : 1);
  // Font units (y down) -> OCS offsets from the anchor, then the map's linear part.
  const Affine2 font_to_ocs{c * w, s * k, s * w, -c * k, 0, 0};
  Affine2 linear = map.map;
  const QPointF at = map(anchor[0], anchor[1]);
  // Replaces the map's translation by the anchor's device point. The map's own offset has then
  // been taken off the anchor, and the glyphs work with small numbers.
  linear.e = at.x();
  linear.f = at.y();
  painter_.save();
  // Combined with the painter's current transform, not put in its place.
  painter_.setTransform(linear.After(font_to_ocs).ToQTransform(), true);
  painter_.setFont(font_);
  painter_.setPen(color);
  painter_.drawText(QPointF(x, y), shown);
  painter_.restore();
}

void EntityPainter::PaintReference(EntityId reference, const Context& context) {
  const embedded::BlockReferenceData& data = drawing_.BlockReference(reference);
  const Resolved r = Resolve(reference, context);
  // The depth limit ends blocks that contain themselves. A reference on a switched-off layer loses
  // its block's parts, but its attributes below are still judged by their own layers.
  if (r.shown && context.depth < kMaxBlockNesting) {
    // What the block's entities on layer "0" and by block take from the reference.
    Context inner;
    // Joins block to container and container to device, so parts are mapped once however deep they
    // lie.
    inner.map = context.map.After(PlaneOf(drawing_.BlockTransform(reference)));
    inner.layer = r.layer;
    inner.color = r.color;
    inner.lineweight = r.lineweight;
    inner.in_block = true;
    inner.depth = context.depth + 1;
    for (EntityId part : drawing_.BlockEntities(data.block)) PaintIn(part, inner);
  }
  // Attributes stand in the reference's container, not in the block.
  for (EntityId attribute : data.attributes) {
    QColor text_color;
    double ignored = 0;
    // Uses the reference's own context, not `inner`, so an attribute on layer "0" does not take
    // the reference's layer.
    if (!Style(attribute, context, text_color, ignored)) continue;
    if (style_.black_attributes) text_color = Qt::black;
    const embedded::AttributeData& a = drawing_.Attribute(attribute);
    PaintText(a.text.str(), a.placement, context, text_color);
  }
}

void EntityPainter::PaintIn(EntityId entity, const Context& context) {
  const EntityKind kind = drawing_.Kind(entity);
  if (kind == EntityKind::kBlockReference) return PaintReference(entity, context);
  if (kind == EntityKind::kAttributeDefinition || kind == EntityKind::kGeneric) return;
  QColor color;
  double width = 0;
  if (!Style(entity, context, color, width)) return;
  // Counts visible model-space entities other than references; parts of blocks are left out, while
  // texts too small to draw are included.
  if (!context.in_block) ++stats_.entities;
  QPolygonF path;
  switch (kind) {
    case EntityKind::kLwPolyline:
    case EntityKind::kPolyline2d:
      AddPolyline(drawing_.Polyline(entity), context.map, path);
      break;
    case EntityKind::kLine: {
      const embedded::LineData& line = drawing_.Line(entity);
      // Line ends are used without OcsMap, unlike the other shapes here, which carry a normal.
      path << context.map(line.start[0], line.start[1]) << context.map(line.end[0], line.end[1]);
      break;
    }
    case EntityKind::kCircle: {
      const embedded::CircleData& circle = drawing_.Circle(entity);
      const PlaneMap map = OcsMap(circle.normal, circle.center[2], context.map);
      // Moving the origin to the centre lets AddArc add its offsets to zero instead of to large
      // survey coordinates.
      const PlaneMap relative = map.RelativeTo(circle.center[0], circle.center[1]);
      AddArc(relative, 0, 0, circle.radius, 0, 2 * std::numbers::pi, path);
      break;
    }
    case EntityKind::kArc: {
      const embedded::ArcData& arc = drawing_.Arc(entity);
      const PlaneMap map = OcsMap(arc.normal, arc.center[2], context.map);
      const PlaneMap relative = map.RelativeTo(arc.center[0], arc.center[1]);
      double sweep = std::fmod(arc.end_angle - arc.start_angle, 360.0);
      // Arcs run counterclockwise, in degrees. From 350 to 10 the difference of -340 becomes 20;
      // equal angles become a full circle.
      if (sweep <= 0) sweep += 360;
      AddArc(relative, 0, 0, arc.radius, arc.start_angle * std::numbers::pi / 180, sweep * std::numbers::pi / 180, path);
      break;
    }
    case EntityKind::kText: {
      const embedded::TextData& text = drawing_.Text(entity);
      PaintText(text.text, text.placement, context, color);
      return;
    }
    case EntityKind::kAttribute: {
      const embedded::AttributeData& a = drawing_.Attribute(entity);
      PaintText(a.text.str(), a.placement, context, style_.black_attributes ? QColor(Qt::black) : color);
      return;
    }
    default:
      return;
  }
  // Only kinds that filled `path` get here. The dashes are looked up with the same context, so
  // layer "0" in a block follows the linetype of the reference's layer.
  Stroke(path, color, width, Dashes(entity, context));
}

}  // namespace zav::picture
