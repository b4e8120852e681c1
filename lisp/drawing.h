// What AutoLISP sees of a drawing: entities found by handle, and the path geometry of the
// curves among them (as the vlax-curve functions ask for it). The embedded editor and the
// tests' fake implement it; the interpreter knows nothing else of the drawing.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "lisp/value.h"

namespace zav::lisp {

struct Point3 {
  double x = 0, y = 0, z = 0;
};

// The path of one curve in world coordinates. Distances run from 0 to Length() along the
// path, parameters from 0 to EndParam() (vertex index plus fraction for polylines). Callers
// keep arguments inside these ranges.
class Curve {
 public:
  virtual ~Curve() = default;
  virtual double Length() const = 0;
  virtual double EndParam() const = 0;
  virtual Point3 PointAtDistance(double distance) const = 0;
  virtual double DistanceAtParam(double param) const = 0;
  virtual double ParamAtDistance(double distance) const = 0;
  virtual Point3 StartPoint() const = 0;
  virtual Point3 EndPoint() const = 0;
};

class Drawing {
 public:
  virtual ~Drawing() = default;
  // The entity whose handle this is (hexadecimal text, any case), or none.
  virtual std::optional<EntityName> EntityByHandle(std::string_view handle) = 0;
  // The path of the entity when it is a curve these queries support; null otherwise (also for
  // an entity that no longer exists). The drawing does not change during one evaluation, so
  // the interpreter may keep the curve for the rest of it.
  virtual std::shared_ptr<const Curve> CurveOf(EntityName entity) = 0;
};

}  // namespace zav::lisp
