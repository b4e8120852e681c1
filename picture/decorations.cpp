/*
 * Lays the legend, scale bar and extent note over a picture with the caller's painter. The
 * constructor derives one line height from the target, and the sizes of boxes, fonts and margins
 * follow from it. Legend and Layers only collect entries; Box measures and paints them, so both
 * look alike. ScaleBar and ExtentNote work directly from world rectangles. Painter changes stand
 * between save and restore, so the calls can come in any order.
 */
#include "picture/decorations.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "picture/colors.h"

namespace zav::picture {
namespace {

constexpr double kLinesPerTarget = 55;  // a legend line's height: this many fit the target's height
constexpr double kMinLine = 11;       // device units
constexpr double kMaxLineMm = 6;      // on a large picture the legend stays the size of a printed one
constexpr int kMaxLegendLayers = 24;

}  // namespace

double RoundLength(double longest) {
  // Written as a negated comparison so that NaN is refused together with zero and negative
  // lengths; the 0 tells ScaleBar to draw nothing.
  if (!(longest > 0) || !std::isfinite(longest)) return 0;
  const double power = std::pow(10.0, std::floor(std::log10(longest)));
  // Tries the largest step first. For 700 the power is 100 and 5 * 100 fits, giving 500; for 140
  // only 1 * 100 fits.
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= longest) return step * power;
  return power;
}

QString CoordinateText(double value, int decimals) {
  // The sign is put back at the end; left in, it would count as a digit and -123456 would read "-
  // 123 456".
  QString digits = QString::number(std::abs(value), 'f', decimals);
  const qsizetype point = digits.indexOf('.');
  // Works from right to left, so that an inserted blank does not shift the places still to come.
  // 32512000.00 has its point at 8, so blanks go in at 5 and then 2: "32 512 000.00".
  for (qsizetype at = (point < 0 ? digits.size() : point) - 3; at > 0; at -= 3) digits.insert(at, ' ');
  return value < 0 ? "-" + digits : digits;
}

Decorations::Decorations(QPainter& painter, const QRectF& target)
    : painter_(painter),
      target_(target),
      unit_(std::clamp(target.height() / kLinesPerTarget, kMinLine,
                       kMaxLineMm * painter.device()->logicalDpiY() / 25.4)) {
  font_.setFamily("DejaVu Sans");
  font_.setPixelSize(std::max(1, static_cast<int>(unit_ * 0.72)));
}

// With `paint` false the box is measured and returned without touching the painter, so a caller
// can learn the space it takes beforehand.
QRectF Decorations::Box(const QString& title, const std::vector<Entry>& entries, bool paint) {
  const QFontMetricsF metrics(font_, painter_.device());
  double width = metrics.horizontalAdvance(title);
  // The 1.6 lines are the swatch's 1.2 and the gap of 0.4 before the text; they must change
  // together with the drawing below.
  for (const Entry& e : entries) width = std::max(width, 1.6 * unit_ + metrics.horizontalAdvance(e.text));
  const double pad = unit_ * 0.4;
  // The extra line is the title's. Three entries at a unit of 20 give 4 * 20 + 2 * 8 = 96 units of
  // height.
  const QRectF box(target_.left() + pad, target_.top() + pad, width + 2 * pad,
                   unit_ * static_cast<double>(entries.size() + 1) + 2 * pad);
  if (!paint) return box;
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setFont(font_);
  painter_.setPen(QPen(QColor(120, 120, 120), 1));
  painter_.setBrush(QColor(255, 255, 255, 230));
  painter_.drawRect(box);
  // y is a text baseline, not a line's top, and the swatches stand on it too.
  double y = box.top() + pad + unit_ * 0.8;
  painter_.setPen(Qt::black);
  painter_.drawText(QPointF(box.left() + pad, y), title);
  for (const Entry& e : entries) {
    y += unit_;
    const QRectF swatch(box.left() + pad, y - unit_ * 0.6, unit_ * 1.2, unit_ * 0.6);
    if (e.fill) {
      painter_.setPen(QPen(e.color.darker(130), 1));
      painter_.setBrush(e.color);
      painter_.drawRect(swatch);
    } else {
      painter_.setPen(QPen(e.color, unit_ * 0.18));
      painter_.drawLine(QPointF(swatch.left(), swatch.center().y()), QPointF(swatch.right(), swatch.center().y()));
    }
    painter_.setPen(Qt::black);
    painter_.drawText(QPointF(swatch.right() + unit_ * 0.4, y), e.text);
  }
  painter_.restore();
  return box;
}

QRectF Decorations::Legend(const parcels::ParcelList& result, bool paint) {
  std::vector<Entry> entries;
  const parcels::ParcelTotals& t = result.totals;
  // Rows follow the enum's order, and kStatusCount must match the enum for the cast below to stay
  // valid.
  for (int s = 0; s < parcels::kStatusCount; ++s) {
    if (t.status_counts[s] == 0) continue;
    const auto status = static_cast<parcels::ParcelStatus>(s);
    entries.push_back({StatusColor(status), QString("%1: %2").arg(parcels::StatusName(status)).arg(t.status_counts[s])});
  }
  // The two deduction rows appear even at zero, unlike the stray labels and open outlines further
  // down.
  entries.push_back({kSubtractedFill, QString("deductions subtracted: %1").arg(t.subtracted_deductions), true});
  QString marked_text = QString("deductions marked: %1").arg(t.marked_deductions);
  if (t.touching_deductions > 0) marked_text += QString(" (%1 only touching)").arg(t.touching_deductions);
  entries.push_back({kMarkedColor, marked_text});
  if (!result.stray_labels.empty())
    entries.push_back({kStrayLabelColor, QString("labels inside no outline: %1").arg(result.stray_labels.size())});
  if (t.open_outlines > 0) entries.push_back({Qt::black, QString("open outlines (dashed): %1").arg(t.open_outlines)});
  return Box(QString("outlines: %1").arg(result.parcels.size()), entries, paint);
}

QRectF Decorations::Layers(const embedded::Drawing& drawing, bool paint) {
  std::vector<Entry> entries;
  std::vector<int32_t> counts(drawing.LayerCount(), 0);
  for (embedded::EntityId e : drawing.DrawingOrder()) ++counts[drawing.LayerOf(e)];
  for (embedded::LayerId layer = 0; layer < drawing.LayerCount(); ++layer) {
    if (counts[layer] == 0) continue;
    // Tested only when another non-empty layer turns up, so exactly 24 layers show no "..." row,
    // and 25 or more show 24 and the dots.
    if (static_cast<int>(entries.size()) == kMaxLegendLayers) {
      entries.push_back({Qt::gray, "..."});
      break;
    }
    const int32_t color = drawing.LayerColor(layer);
    // A negative layer colour means switched off; its absolute value is still the colour index.
    entries.push_back({IndexColor(std::abs(color)),
                       QString("%1: %2%3").arg(QString::fromStdString(drawing.LayerName(layer))).arg(counts[layer])
                           .arg(color < 0 ? " (off)" : "")});
  }
  return Box(QString("layers, with their entities"), entries, paint);
}

void Decorations::ScaleBar(const WorldRect& view) {
  if (!(view.Width() > 0)) return;
  const double per_unit = target_.width() / view.Width();
  // Aims at a fifth of the target's width. A target of 1000 units showing 700 m allows 140 m,
  // which rounds to 100 m and a bar of about 143 units.
  const double length = RoundLength(target_.width() * 0.2 / per_unit);
  if (!(length > 0)) return;
  const double bar = length * per_unit;
  const double pad = unit_ * 0.8;
  const QPointF start(target_.left() + pad, target_.bottom() - pad);
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setFont(font_);
  painter_.setPen(Qt::NoPen);
  for (int half = 0; half < 2; ++half) {
    painter_.setBrush(half == 0 ? Qt::black : Qt::white);
    painter_.drawRect(QRectF(start.x() + half * bar / 2, start.y() - unit_ * 0.3, bar / 2, unit_ * 0.3));
  }
  painter_.setPen(QPen(Qt::black, 1));
  // The frame goes on last and without a brush, which would otherwise cover the two halves.
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(QRectF(start.x(), start.y() - unit_ * 0.3, bar, unit_ * 0.3));
  // Drawing units are taken as metres here.
  const QString text = length >= 1000 ? QString("%1 km").arg(length / 1000) : QString("%1 m").arg(length);
  painter_.drawText(QPointF(start.x(), start.y() - unit_ * 0.5), text);
  painter_.restore();
}

void Decorations::ExtentNote(const WorldRect& extent) {
  const QString text = QString("x %1 to %2, y %3 to %4")
                           .arg(CoordinateText(extent.x0, 2), CoordinateText(extent.x1, 2),
                                CoordinateText(extent.y0, 2), CoordinateText(extent.y1, 2));
  painter_.save();
  painter_.setFont(font_);
  const QFontMetricsF metrics(font_, painter_.device());
  const double pad = unit_ * 0.8;
  // The text is right-aligned by subtracting its measured width, so the metrics must use the same
  // font and device as the painter.
  const QPointF at(target_.right() - pad - metrics.horizontalAdvance(text), target_.bottom() - pad);
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(QColor(255, 255, 255, 220));
  painter_.drawRect(QRectF(at.x() - unit_ * 0.2, at.y() - unit_ * 0.8, metrics.horizontalAdvance(text) + unit_ * 0.4,
                           unit_));
  painter_.setPen(Qt::black);
  painter_.drawText(at, text);
  painter_.restore();
}

}  // namespace zav::picture
