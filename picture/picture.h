// Pictures of an embedded drawing and of what a run did to it, drawn with Qt's QPainter: one
// drawing code for every output, PNG images, SVG and PDF files (picture_file.h) and the desktop
// view, which paints any world rectangle into a widget. Entities are culled through the drawing's
// spatial index; world coordinates become device coordinates in double, relative to the view's
// corner, before Qt sees them, so survey coordinates (x about 32 500 000) draw exactly. Texts too
// small to read are left out. Painting needs a QGuiApplication (EnsureGuiApplication) for fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "embedded/drawing.h"
#include "parcels/parcel_list.h"

class QPainter;
class QRectF;

namespace zav::picture {

struct WorldRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
};

// What the last PaintMap drew.
struct PaintStats {
  int32_t entities = 0;     // culled in and drawn
  int32_t texts = 0;        // drawn
  int32_t small_texts = 0;  // left out as too small to read
};

class Picture {
 public:
  // Without a result the drawing shows in its layers' colours; with one, greyed, and over it the
  // outlines coloured by status, subtracted deductions filled, marked ones red, labels in black.
  // The drawing and the result must outlive the picture; after the drawing changes, make a new one.
  explicit Picture(const embedded::Drawing& drawing, const parcels::ParcelList* result = nullptr);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  const embedded::Drawing& Drawing() const;
  const parcels::ParcelList* Result() const;

  // The model space's extent, widened by a small margin; none for an empty drawing.
  std::optional<WorldRect> Extent() const;
  // `view` widened about its centre to the aspect ratio of a target of that size, as the painting
  // functions use it.
  static WorldRect Fitted(const WorldRect& view, double target_width, double target_height);

  // Fills `target` (painter's device units) white and draws what of the drawing meets `view`.
  // The painter's state is left as it was.
  PaintStats PaintMap(QPainter& painter, const QRectF& target, const WorldRect& view) const;
  // Over the map: the legend with the counts (or the layers when there is no result) at the top
  // left, a scale bar at the bottom left, the drawing's extent at the bottom right.
  void PaintDecorations(QPainter& painter, const QRectF& target, const WorldRect& view) const;
  // The legend's box that PaintDecorations draws for that target, so that a caller can keep the
  // drawing clear of it.
  QRectF LegendBox(QPainter& painter, const QRectF& target) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Creates a QGuiApplication on the offscreen platform when the process has none (the command
// line); a program with its own application keeps it.
void EnsureGuiApplication();

}  // namespace zav::picture
