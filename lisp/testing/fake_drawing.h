// A drawing for tests and benchmarks: lightweight polylines (vertices with bulges, open or
// closed) and entities that are no curves, found by handle. Paths are measured exactly:
// straight segments and circular arcs.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lisp/drawing.h"

namespace zav::lisp {

struct FakeVertex {
  double x = 0, y = 0;
  double bulge = 0;  // tan(included angle / 4) of the segment starting here; > 0 counterclockwise
};

// The circle of a bulged segment, worked out once as a real path keeps it.
struct FakeArc {
  double cx, cy, radius, start_angle, sweep;
};

class FakePolyline : public Curve {
 public:
  FakePolyline(std::vector<FakeVertex> vertices, bool closed);
  double Length() const override;
  double EndParam() const override;
  Point3 PointAtDistance(double distance) const override;
  double DistanceAtParam(double param) const override;
  double ParamAtDistance(double distance) const override;
  Point3 StartPoint() const override;
  Point3 EndPoint() const override;

 private:
  size_t SegmentAt(double distance) const;
  Point3 PointOnSegment(size_t segment, double along) const;

  std::vector<FakeVertex> vertices_;
  bool closed_;
  std::vector<double> starts_;   // distance of each segment's start from the path's start
  std::vector<double> lengths_;  // length of each segment
  std::vector<FakeArc> arcs_;     // of each segment (zero for a straight one)
};

class FakeDrawing : public Drawing {
 public:
  // Handles are hexadecimal texts; lookups ignore case. The first entity gets id 1.
  void AddPolyline(const std::string& handle, std::vector<FakeVertex> vertices, bool closed);
  void AddOtherEntity(const std::string& handle);

  std::optional<EntityName> EntityByHandle(std::string_view handle) override;
  std::shared_ptr<const Curve> CurveOf(EntityName entity) override;
  int CurveLookups() const { return curve_lookups_; }

 private:
  uint64_t Add(const std::string& handle);

  std::unordered_map<std::string, uint64_t> ids_;
  std::unordered_map<uint64_t, std::shared_ptr<const Curve>> curves_;
  int curve_lookups_ = 0;
};

}  // namespace zav::lisp
