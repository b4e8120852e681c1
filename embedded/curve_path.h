// The path of a polyline measured along its length: straight and arc segments, the closing one
// when closed, with points in world coordinates. Parameters are vertex index + fraction of the
// segment (by length along an arc). Computed relative to each segment's start, so that large
// survey coordinates keep their precision.
#pragma once

#include <optional>
#include <vector>

#include "embedded/entity_data.h"
#include "embedded/ocs.h"

namespace zav::embedded {

class CurvePath {
 public:
  explicit CurvePath(const PolylineData& polyline);

  double Length() const;
  double EndParameter() const;  // number of segments (0 for fewer than two vertices)
  Point3 StartPoint() const;
  Point3 EndPoint() const;

  // None outside 0..Length() (or 0..EndParameter()); at the end, the end point.
  std::optional<Point3> PointAtDistance(double distance) const;
  std::optional<Point3> PointAtParameter(double parameter) const;
  std::optional<double> DistanceAtParameter(double parameter) const;
  std::optional<double> ParameterAtDistance(double distance) const;

 private:
  struct Segment {
    double x0, y0;    // start, OCS
    double dx, dy;    // chord
    double bulge;
    double length;
    // Of an arc: the centre relative to the start, and the signed included angle.
    double cx = 0, cy = 0, sweep = 0;
  };
  Point3 ToWorld(double x, double y) const;
  Point3 PointOnSegment(const Segment& segment, double fraction) const;

  std::vector<Segment> segments_;
  std::vector<double> start_distance_;  // of each segment
  double length_ = 0;
  Point3 start_{};  // OCS of the first vertex (x, y, elevation)
  double elevation_ = 0;
  OcsAxes axes_;  // of the polyline's normal
};

}  // namespace zav::embedded
