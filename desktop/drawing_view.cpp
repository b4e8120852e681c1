#include "desktop/drawing_view.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "desktop/object_at_point.h"

namespace zav::desktop {
namespace {

constexpr double kWheelStep = 1.25;   // zoom per notch of the wheel
constexpr double kPickRadius = 4;     // pixels: half the pick box
constexpr double kDragThreshold = 3;  // pixels a press may move and still be a click
// A full paint slower than this lets the last frame stand in while the user zooms or pans.
constexpr double kQuickFrameMilliseconds = 40;
constexpr int kSettleMilliseconds = 150;  // the pause after which the full paint follows

}  // namespace

DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, [this] { Settle(); });
}

DrawingView::~DrawingView() { CancelPick(); }

void DrawingView::SetPicture(std::unique_ptr<picture::Picture> picture) {
  picture_ = std::move(picture);
  quick_ = false;
  frame_ = QImage();
  update();
}

void DrawingView::Interacting() {
  if (last_paint_ms_ < kQuickFrameMilliseconds || frame_.isNull()) return;
  quick_ = true;
  settle_.start();
}

void DrawingView::Settle() {
  quick_ = false;
  update();
}

picture::WorldRect DrawingView::View() const {
  const double half_w = width() / scale_ / 2, half_h = height() / scale_ / 2;
  return {center_x_ - half_w, center_y_ - half_h, center_x_ + half_w, center_y_ + half_h};
}

void DrawingView::SetView(const picture::WorldRect& view) {
  const picture::WorldRect fitted = picture::Picture::Fitted(view, std::max(width(), 1), std::max(height(), 1));
  center_x_ = (fitted.x0 + fitted.x1) / 2;
  center_y_ = (fitted.y0 + fitted.y1) / 2;
  if (fitted.Width() > 0) scale_ = std::max(width(), 1) / fitted.Width();
  update();
}

void DrawingView::ZoomExtents() {
  if (!picture_) return;
  if (std::optional<picture::WorldRect> extent = picture_->Extent()) SetView(*extent);
}

void DrawingView::ZoomAbout(QPointF device, double factor) {
  if (!(factor > 0)) return;
  const auto [x, y] = WorldPoint(device);
  scale_ *= factor;
  // The point under the cursor stays there: the centre moves towards it.
  center_x_ = x - (device.x() - width() / 2.0) / scale_;
  center_y_ = y + (device.y() - height() / 2.0) / scale_;
  update();
}

void DrawingView::PanBy(QPointF device_offset) {
  center_x_ -= device_offset.x() / scale_;
  center_y_ += device_offset.y() / scale_;
  update();
}

// The picture maps the view's lower left corner to the widget's bottom left; relative to the
// centre here, which gives the same numbers for a view with the widget's aspect ratio.
QPointF DrawingView::DevicePoint(double x, double y) const {
  return {width() / 2.0 + (x - center_x_) * scale_, height() / 2.0 - (y - center_y_) * scale_};
}

std::pair<double, double> DrawingView::WorldPoint(QPointF device) const {
  return {center_x_ + (device.x() - width() / 2.0) / scale_, center_y_ - (device.y() - height() / 2.0) / scale_};
}

embedded::ScriptedPick DrawingView::Pick(const std::string& prompt) {
  if (pick_loop_) return embedded::ScriptedPick::Cancel();  // one pick at a time
  QEventLoop loop;
  pick_loop_ = &loop;
  picked_.reset();
  setCursor(Qt::CrossCursor);
  setFocus(Qt::OtherFocusReason);
  Status(QString::fromStdString(prompt));
  loop.exec();
  pick_loop_ = nullptr;
  unsetCursor();
  Status(QString());
  return picked_.value_or(embedded::ScriptedPick::Cancel());
}

void DrawingView::CancelPick() {
  if (!pick_loop_) return;
  picked_ = embedded::ScriptedPick::Cancel();
  pick_loop_->quit();
}

void DrawingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!picture_) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  if (quick_ && !frame_.isNull()) {
    // The last full frame where its world rectangle lies now.
    painter.fillRect(rect(), Qt::white);
    const QPointF top_left = DevicePoint(frame_view_.x0, frame_view_.y1);
    const QPointF bottom_right = DevicePoint(frame_view_.x1, frame_view_.y0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(top_left, bottom_right), frame_);
    return;
  }
  PaintFull(painter);
}

// Into an image first, which stands in for the next frames while the user zooms or pans.
void DrawingView::PaintFull(QPainter& painter) {
  QElapsedTimer timer;
  timer.start();
  const qreal ratio = devicePixelRatioF();
  if (frame_.size() != size() * ratio) {
    frame_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(ratio);
    // The widget's resolution, so that line widths in millimetres come out as on the screen.
    frame_.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    frame_.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
  }
  {
    QPainter image(&frame_);
    const QRectF target = rect();
    picture_->PaintMap(image, target, View());
    picture_->PaintDecorations(image, target, View());
  }
  frame_view_ = View();
  painter.drawImage(QPointF(0, 0), frame_);
  last_paint_ms_ = static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The area shown before stays in view, fitted to the new size.
void DrawingView::resizeEvent(QResizeEvent* event) {
  const QSize before = event->oldSize();
  if (before.width() > 0 && before.height() > 0) {
    const double half_w = before.width() / scale_ / 2, half_h = before.height() / scale_ / 2;
    SetView({center_x_ - half_w, center_y_ - half_h, center_x_ + half_w, center_y_ + half_h});
  }
  update();
}

void DrawingView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  if (notches != 0) {
    Interacting();
    ZoomAbout(event->position(), std::pow(kWheelStep, notches));
  }
  event->accept();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) return;
  press_ = event->position();
  last_drag_ = event->position();
  dragged_ = false;
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
  const auto [x, y] = WorldPoint(event->position());
  if (!Picking()) Status(QString("%1  %2").arg(x, 0, 'f', 3).arg(y, 0, 'f', 3));
  if (!press_) return;
  const QPointF moved = event->position() - *press_;
  if (!dragged_ && std::hypot(moved.x(), moved.y()) < kDragThreshold) return;
  dragged_ = true;
  Interacting();
  PanBy(event->position() - last_drag_);
  last_drag_ = event->position();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
  if (!press_) return;
  const bool click = !dragged_ && event->button() == Qt::LeftButton;
  press_.reset();
  if (quick_) Settle();
  if (!click || !Picking() || !picture_) return;
  const auto [x, y] = WorldPoint(event->position());
  picked_ = ObjectAtPoint(picture_->Drawing(), x, y, kPickRadius / scale_);
  pick_loop_->quit();
}

void DrawingView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && Picking()) {
    CancelPick();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zav::desktop
