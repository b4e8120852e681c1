#include "picture/picture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "embedded/ocs.h"
#include "embedded/selection_filter.h"
#include "picture/colors.h"
#include "picture/decorations.h"
#include "picture/device_map.h"
#include "picture/entity_painter.h"

namespace zav::picture {
namespace {

using embedded::EntityId;

constexpr double kExtentMargin = 0.03;  // of the larger side, around the drawing
constexpr double kDevicePerLineWidth = 40;  // a result's line is at most this part of its outline's size
constexpr double kDeviceForInsetLines = 60;  // outlines this large on the device show their line inside
constexpr std::size_t kSmoothWideLinesUpTo = 100;  // outlines in view
constexpr double kLeastMarkerRadius = 1.2;  // device units

enum LabelState : int8_t { kLabelWritten, kLabelKept, kLabelInNoOutline };

// What the result makes of an entity.
struct Look {
  int8_t outline = -1;  // ParcelStatus, or -1
  bool open = false;
  bool subtracted = false;
  bool marked = false;
  int8_t label = -1;  // LabelState, or -1
  bool Any() const { return outline >= 0 || subtracted || marked || label >= 0; }
};

// A small octagon about a point: a filled polygon draws fast where an ellipse costs curves.
QPolygonF Marker(const QPointF& at, double radius) {
  QPolygonF octagon;
  for (int k = 0; k < 8; ++k) {
    const double angle = (k + 0.5) * std::numbers::pi / 4;
    octagon << at + QPointF(radius * std::cos(angle), radius * std::sin(angle));
  }
  return octagon;
}

// A closed path (its last point repeating its first) moved `distance` towards its inside, each
// vertex along its corner's bisector; very sharp corners move no farther than four times the
// distance. Other paths come back unchanged.
QPolygonF Inset(const QPolygonF& path, double distance) {
  const qsizetype n = path.size() - 1;
  if (n < 3 || path.front() != path.back()) return path;
  double twice_area = 0;
  for (qsizetype i = 0; i < n; ++i) twice_area += path[i].x() * path[i + 1].y() - path[i + 1].x() * path[i].y();
  const double side = twice_area > 0 ? 1 : -1;  // the inside lies left of the edges when positive
  auto inward = [&](const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? QPointF(-d.y(), d.x()) * (side / length) : QPointF();
  };
  QPolygonF inset;
  inset.reserve(n + 1);
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF before = inward(path[(i + n - 1) % n], path[i]), after = inward(path[i], path[i + 1]);
    const double cosine = before.x() * after.x() + before.y() * after.y();
    const double stretch = std::min(1 / std::max(1 + cosine, 1e-9), 8.0);
    inset << path[i] + (before + after) * (distance * stretch);
  }
  inset << inset.front();
  return inset;
}

}  // namespace

struct Picture::Impl {
  const embedded::Drawing& drawing;
  const parcels::ParcelList* result;
  std::vector<Look> looks;  // by entity, when there is a result

  Impl(const embedded::Drawing& d, const parcels::ParcelList* r) : drawing(d), result(r) {
    if (!result) return;
    looks.resize(drawing.EntityCount());
    auto at = [&](const std::string& handle) -> Look* {
      auto entity = drawing.FindByHandle(handle);
      return entity && *entity < looks.size() ? &looks[*entity] : nullptr;
    };
    for (const parcels::ParcelRow& row : result->parcels) {
      if (row.entity && *row.entity < looks.size()) {
        looks[*row.entity].outline = static_cast<int8_t>(row.status);
        looks[*row.entity].open = !row.outcome->closed;
      }
      const RunOutcome& run = result->outcome;
      for (const SubtractedDeduction& d : run.Subtracted(*row.outcome))
        if (Look* look = at(d.handle)) look->subtracted = true;
      for (const MarkedDeduction& m : run.Marked(*row.outcome)) {
        if (Look* look = at(m.handle)) look->marked = true;
        if (Look* look = at(m.copy_handle)) look->marked = true;  // the run's red copy
      }
      // A label that one outline wrote and another kept was written.
      for (const LabelText& kept : run.Kept(*row.outcome))
        if (Look* look = at(kept.reference_handle); look && look->label < 0) look->label = kLabelKept;
      for (const LabelText& written : run.Written(*row.outcome))
        if (Look* look = at(written.reference_handle)) look->label = kLabelWritten;
    }
    for (const parcels::StrayLabel& label : result->stray_labels)
      if (label.entity < looks.size()) looks[label.entity].label = kLabelInNoOutline;
  }

  // Outlines and deductions whose look the result gives are not drawn greyed beneath it.
  bool DrawnByResult(EntityId e) const {
    if (e >= looks.size()) return false;
    const Look& look = looks[e];
    return look.outline >= 0 || look.subtracted || look.marked;
  }

  // Model-space entities that meet the view, in drawing order, from the spatial index.
  std::vector<EntityId> Culled(const WorldRect& view) const {
    const std::vector<double> corners{view.x0, view.y0, 0, view.x1, view.y0, 0,
                                      view.x1, view.y1, 0, view.x0, view.y1, 0};
    return drawing.SelectByPolygon(corners, embedded::PolygonMode::kCrossing, embedded::FilterMatcher());
  }

  void PaintResult(QPainter& painter, EntityPainter& entities, const std::vector<EntityId>& culled,
                   const QRectF& target, double device_per_mm) const {
    const double line = 0.5 * device_per_mm;
    // The markers of the labels stay well inside the mean outline's share of the target.
    std::size_t outlines = 0;
    for (EntityId e : culled) outlines += e < looks.size() && looks[e].outline >= 0;
    const double share = std::sqrt(target.width() * target.height() / static_cast<double>(std::max<std::size_t>(outlines, 1)));
    // Below a pixel or so a marker is no dot but a smudge, and on a large map a hundred thousand
    // of them cost more than the rest of the result: then the outlines' colours tell enough.
    const double marker = std::min(share / 12, 1.6 * line);
    const bool markers = marker >= kLeastMarkerRadius;
    auto stroke = [&](const QPolygonF& path, const QColor& color, double width, Qt::PenStyle style, bool inside) {
      // Small on the device (a large map), a line is thinner, so that the parcels stay apart; a
      // line of one unit is also what the painter draws fastest. Square caps and mitred joins:
      // round ones cost curves at every vertex.
      const QRectF box = path.boundingRect();
      width = std::clamp(std::max(box.width(), box.height()) / kDevicePerLineWidth, 1.0, width);
      QPen pen(color, width, style, Qt::SquareCap, Qt::MiterJoin);
      painter.setBrush(Qt::NoBrush);
      painter.setPen(pen);
      // Large on the device, the line runs half its width inside the outline: on an edge that two
      // outlines share, each shows its own colour on its own side.
      const bool large = std::max(box.width(), box.height()) >= kDeviceForInsetLines;
      // Smoothing a wide line costs Qt's stroker some 0.2 ms an outline: with many outlines in
      // view the wide lines are drawn unsmoothed, so that a view stays quick to paint.
      painter.setRenderHint(QPainter::Antialiasing, width <= 1 || outlines <= kSmoothWideLinesUpTo);
      painter.drawPolyline(inside && large ? Inset(path, width / 2) : path);
      painter.setRenderHint(QPainter::Antialiasing, true);
    };
    auto is_path = [&](EntityId e) {
      const auto kind = drawing.Kind(e);
      return kind == embedded::EntityKind::kLwPolyline || kind == embedded::EntityKind::kPolyline2d;
    };
    // Fills first, so that no fill covers an outline.
    for (EntityId e : culled) {
      if (e >= looks.size() || !looks[e].subtracted || !is_path(e)) continue;
      const QPolygonF path = entities.PolylinePath(e);
      painter.setPen(QPen(kSubtractedEdge, 0));  // a hairline
      painter.setBrush(kSubtractedFill);
      painter.drawPolygon(path);
    }
    for (EntityId e : culled) {
      if (e >= looks.size() || !looks[e].Any()) continue;
      const Look& look = looks[e];
      if (look.outline >= 0 && is_path(e))
        stroke(entities.PolylinePath(e), StatusColor(static_cast<parcels::ParcelStatus>(look.outline)), line,
               look.open ? Qt::DashLine : Qt::SolidLine, !look.open);
      if (look.marked && is_path(e)) stroke(entities.PolylinePath(e), kMarkedColor, 1.4 * line, Qt::SolidLine, false);
      if (markers && look.label >= 0 && drawing.Kind(e) == embedded::EntityKind::kBlockReference) {
        const embedded::BlockReferenceData& label = drawing.BlockReference(e);
        const QPointF at =
            entities.DevicePoint(embedded::OcsToWorld(embedded::ArbitraryAxes(label.normal), label.insertion));
        const QColor color = look.label == kLabelWritten ? StatusColor(parcels::ParcelStatus::kWritten)
                             : look.label == kLabelKept  ? StatusColor(parcels::ParcelStatus::kKept)
                                                         : kStrayLabelColor;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(Marker(at, marker));
      }
    }
  }
};

Picture::Picture(const embedded::Drawing& drawing, const parcels::ParcelList* result)
    : impl_(std::make_unique<Impl>(drawing, result)) {}
Picture::~Picture() = default;

const embedded::Drawing& Picture::Drawing() const { return impl_->drawing; }
const parcels::ParcelList* Picture::Result() const { return impl_->result; }

std::optional<WorldRect> Picture::Extent() const {
  const std::optional<embedded::Box3> box = impl_->drawing.ModelExtents();
  if (!box) return std::nullopt;
  WorldRect r{box->min[0], box->min[1], box->max[0], box->max[1]};
  const double margin = std::max({r.Width(), r.Height(), 1e-6}) * kExtentMargin;
  return WorldRect{r.x0 - margin, r.y0 - margin, r.x1 + margin, r.y1 + margin};
}

WorldRect Picture::Fitted(const WorldRect& view, double target_width, double target_height) {
  if (!(target_width > 0 && target_height > 0)) return view;
  const double cx = (view.x0 + view.x1) / 2, cy = (view.y0 + view.y1) / 2;
  const double w = std::max(view.Width(), 1e-9), h = std::max(view.Height(), 1e-9);
  const double scale = std::min(target_width / w, target_height / h);
  const double hw = target_width / scale / 2, hh = target_height / scale / 2;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

PaintStats Picture::PaintMap(QPainter& painter, const QRectF& target, const WorldRect& view) const {
  PaintStats stats;
  const WorldRect fitted = Fitted(view, target.width(), target.height());
  painter.save();
  painter.setClipRect(target);
  painter.fillRect(target, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const double device_per_mm = painter.device()->logicalDpiX() / 25.4;
  const DeviceMap device(fitted, target);
  const std::vector<EntityId> culled = impl_->Culled(fitted);
  EntityStyle style;
  style.greyed = impl_->result != nullptr;
  style.black_attributes = impl_->result != nullptr;
  style.device_per_mm = device_per_mm;
  EntityPainter entities(painter, impl_->drawing, device, style, stats);
  for (EntityId e : culled) {
    if (!impl_->DrawnByResult(e)) entities.Paint(e);
  }
  if (impl_->result) impl_->PaintResult(painter, entities, culled, target, device_per_mm);
  painter.restore();
  return stats;
}

void Picture::PaintDecorations(QPainter& painter, const QRectF& target, const WorldRect& view) const {
  const WorldRect fitted = Fitted(view, target.width(), target.height());
  Decorations decorations(painter, target);
  if (impl_->result) decorations.Legend(*impl_->result);
  else decorations.Layers(impl_->drawing);
  decorations.ScaleBar(fitted);
  if (auto extent = impl_->drawing.ModelExtents())
    decorations.ExtentNote(WorldRect{extent->min[0], extent->min[1], extent->max[0], extent->max[1]});
}

QRectF Picture::LegendBox(QPainter& painter, const QRectF& target) const {
  Decorations decorations(painter, target);
  return impl_->result ? decorations.Legend(*impl_->result, false) : decorations.Layers(impl_->drawing, false);
}

void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  // Never shown: the offscreen platform needs no display. Left alive for the process, since Qt's
  // own statics may still use it while the process ends.
  static int argc = 3;
  static char name[] = "parzello", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  // Qt's notes about its environment (no runtime folder, no session) mean nothing to a user of
  // the command; only its failures are passed on.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  new QGuiApplication(argc, argv);
}

}  // namespace zav::picture
