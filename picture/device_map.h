// Affine maps of the plane in double, and the map of a world rectangle onto a device rectangle
// (y up in the world, down on the device). The map keeps the view's corner as its origin apart,
// so that a point's survey coordinates lose nothing before it reaches the device.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <array>
#include <cmath>

#include "picture/picture.h"

namespace zav::picture {

// (x, y) -> (a x + b y + e, c x + d y + f)
struct Affine2 {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  QPointF Map(double x, double y) const { return {a * x + b * y + e, c * x + d * y + f}; }
  // This map after `inner`.
  Affine2 After(const Affine2& inner) const {
    return {a * inner.a + b * inner.c, a * inner.b + b * inner.d, c * inner.a + d * inner.c,
            c * inner.b + d * inner.d, a * inner.e + b * inner.f + e, c * inner.e + d * inner.f + f};
  }
  // How much a length grows, on average over the directions.
  double Scale() const { return std::sqrt(std::abs(a * d - b * c)); }
  QTransform ToQTransform() const { return QTransform(a, c, b, d, e, f); }
};

// A point in some coordinates (the world's, a block's, an entity's OCS) onto the device: the
// offset is taken off first, so that coordinates of the world's size keep their digits.
struct PlaneMap {
  Affine2 map;
  double sx = 0, sy = 0;
  QPointF operator()(double x, double y) const { return map.Map(x - sx, y - sy); }
  // The map of coordinates that `inner` carries into these ones; its translation is taken off
  // by the offset before the maps are joined.
  PlaneMap After(const Affine2& inner) const {
    return {map.After(Affine2{inner.a, inner.b, inner.c, inner.d, inner.e - sx, inner.f - sy}), 0, 0};
  }
  // The same map for points given relative to (x, y).
  PlaneMap RelativeTo(double x, double y) const {
    const QPointF at = (*this)(x, y);
    return {Affine2{map.a, map.b, map.c, map.d, at.x(), at.y()}, 0, 0};
  }
};

class DeviceMap {
 public:
  DeviceMap(const WorldRect& view, const QRectF& target)
      : origin_x_(view.x0), origin_y_(view.y0),
        scale_(view.Width() > 0 ? target.width() / view.Width() : 1.0),
        local_{scale_, 0, 0, -scale_, target.left(), target.bottom()} {}

  double Scale() const { return scale_; }  // device units per drawing unit
  QPointF Map(double x, double y) const { return World()(x, y); }
  // World coordinates onto the device, the view's corner taken off each point first.
  PlaneMap World() const { return {local_, origin_x_, origin_y_}; }

 private:
  double origin_x_, origin_y_;
  double scale_;
  Affine2 local_;  // from coordinates relative to the origin to the device
};

// The plane part of a block reference's 4x4 row-major map (z taken as 0).
inline Affine2 PlaneOf(const std::array<double, 16>& m) { return {m[0], m[1], m[4], m[5], m[3], m[7]}; }

}  // namespace zav::picture
