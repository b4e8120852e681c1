// The drawing's view: paints a world rectangle of the open drawing with the picture code (the
// drawing in its layers' colours, or the result of the last run in its status colours), zooms
// with the wheel about the cursor, pans by dragging, zooms to the extents, and lets the user
// pick an object by clicking it while a pick is asked for.
#pragma once

#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "embedded/editor.h"
#include "picture/picture.h"

class QEventLoop;

namespace zav::desktop {

class DrawingView : public QWidget {
 public:
  explicit DrawingView(QWidget* parent = nullptr);
  ~DrawingView() override;

  // What to draw; none shows an empty view. The view keeps its place unless told to zoom.
  void SetPicture(std::unique_ptr<picture::Picture> picture);
  const picture::Picture* Picture() const { return picture_.get(); }

  void ZoomExtents();
  // Zooms by `factor` (> 1 closer) keeping the world point under `device` where it is.
  void ZoomAbout(QPointF device, double factor);
  void PanBy(QPointF device_offset);
  // The world rectangle shown, with the widget's aspect ratio.
  picture::WorldRect View() const;
  void SetView(const picture::WorldRect& view);

  // Between device pixels of the widget and world coordinates, exactly as the picture maps them.
  QPointF DevicePoint(double x, double y) const;
  std::pair<double, double> WorldPoint(QPointF device) const;

  // Waits (in a local event loop) until the user clicks an object, or empty space, or presses
  // Escape; the prompt shows in the status line meanwhile. An attribute's text is picked as
  // the attribute inside its reference (object_at_point.h).
  embedded::ScriptedPick Pick(const std::string& prompt);
  bool Picking() const { return pick_loop_ != nullptr; }
  void CancelPick();
  // The status line of the window: prompts, the cursor's coordinates.
  void SetStatusSink(std::function<void(const QString&)> sink) { status_ = std::move(sink); }

  // The time the last full paint took, in milliseconds.
  double LastPaintMilliseconds() const { return last_paint_ms_; }
  // Whether the view shows the last full frame moved and scaled, while the user drags or
  // turns the wheel on a drawing too large to paint in a frame; the full paint follows.
  bool ShowsQuickFrame() const { return quick_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Status(const QString& text) {
    if (status_) status_(text);
  }
  // A zoom or pan by the user: on a drawing slow to paint, the last frame stands in until the
  // user pauses.
  void Interacting();
  void Settle();
  void PaintFull(QPainter& painter);

  std::unique_ptr<picture::Picture> picture_;
  // The view: its centre and device pixels per drawing unit.
  double center_x_ = 0, center_y_ = 0;
  double scale_ = 1;
  std::optional<QPointF> press_;  // where a drag or a click began
  QPointF last_drag_;
  bool dragged_ = false;
  QEventLoop* pick_loop_ = nullptr;
  std::optional<embedded::ScriptedPick> picked_;
  std::function<void(const QString&)> status_;
  double last_paint_ms_ = 0;
  QImage frame_;                   // the last full frame
  picture::WorldRect frame_view_;  // what it shows
  bool quick_ = false;
  QTimer settle_;
};

}  // namespace zav::desktop
