// What a picture shows over its map: the legend (status colours with their counts, or the layers
// of a drawing without a result), a scale bar with a round length, and the drawing's extent in
// its own coordinates. Sizes follow the target, so that a small image and a page look alike.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <vector>
#include <QRectF>

#include "embedded/drawing.h"
#include "parcels/parcel_list.h"
#include "picture/picture.h"

class QPainter;

namespace zav::picture {

class Decorations {
 public:
  Decorations(QPainter& painter, const QRectF& target);

  // The legend's box at the target's top left; painted unless `paint` is false.
  QRectF Legend(const parcels::ParcelList& result, bool paint = true);
  QRectF Layers(const embedded::Drawing& drawing, bool paint = true);
  void ScaleBar(const WorldRect& view);
  void ExtentNote(const WorldRect& extent);

 private:
  struct Entry {
    QColor color;
    QString text;
    bool fill = false;
  };
  QRectF Box(const QString& title, const std::vector<Entry>& entries, bool paint);

  QPainter& painter_;
  QRectF target_;
  QFont font_;
  double unit_;  // one line's height, device units
};

// A round length (1, 2 or 5 times a power of ten) of at most `longest`.
double RoundLength(double longest);
// "32 512 000,00" style: blanks between thousands, `decimals` places after a point.
QString CoordinateText(double value, int decimals);

}  // namespace zav::picture
