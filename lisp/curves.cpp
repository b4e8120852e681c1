// The drawing as AutoLISP sees it: entity names by handle, and the vlax-curve queries on
// the path of a curve. Points are lists of three reals in world coordinates; a distance or
// parameter outside the curve gives nil.
#include <memory>

#include "lisp/arguments.h"
#include "lisp/builtins.h"
#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"

namespace zav::lisp {
namespace {

using Args = std::span<const Value>;

// The innermost cdr is nil, so this is a proper list: the point (10, 5, 0) becomes (10.0 5.0 0.0).
Value PointValue(const Point3& p) { return MakeCons(p.x, MakeCons(p.y, MakeCons(p.z, Value()))); }

// Turns the first argument of a curve query into its path, with separate errors for a value that
// is no entity and an entity that is no curve. The caller does not own the returned pointer and
// must not keep it beyond the evaluation.
const Curve* CurveArgument(Interpreter& in, const Value& v) {
  if (v.GetType() != Type::kEntity) BadArgumentType("lentityp", v);
  const Curve* curve = in.CurveOf(v.AsEntity());
  if (!curve) BadArgumentValue("not a curve:", v);
  return curve;
}

// Gives nil both without a drawing and for a handle that no entity has.
Value Handent(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  std::string_view handle = StringArgument(args[0]);
  Drawing* drawing = in.GetDrawing();
  if (!drawing) return Value();
  auto entity = drawing->EntityByHandle(handle);
  return entity ? Value(*entity) : Value();
}

Value PointAtDist(Interpreter& in, Args args) {
  ExpectCount(args, 2, 2);
  const Curve* curve = CurveArgument(in, args[0]);
  double distance = NumberArgument(args[1]);
  double length = curve->Length();
  // Written as a negated range test so that a NaN, which fails both comparisons, gives nil as
  // well. On a path of length 10, 10.5 gives nil and 10 gives the end point.
  if (!(distance >= 0 && distance <= length)) return Value();
  // The exact end is answered by EndPoint(), so it does not depend on how PointAtDistance rounds
  // at its limit.
  return PointValue(distance == length ? curve->EndPoint() : curve->PointAtDistance(distance));
}

// Curve has no query for a point by parameter, so the parameter is first converted to a distance.
// If the first segment runs straight from (0,0) to (10,0), parameter 0.5 becomes distance 5 and
// then the point (5,0,0).
Value PointAtParam(Interpreter& in, Args args) {
  ExpectCount(args, 2, 2);
  const Curve* curve = CurveArgument(in, args[0]);
  double param = NumberArgument(args[1]);
  if (!(param >= 0 && param <= curve->EndParam())) return Value();
  if (param == curve->EndParam()) return PointValue(curve->EndPoint());
  return PointValue(curve->PointAtDistance(curve->DistanceAtParam(param)));
}

Value DistAtParam(Interpreter& in, Args args) {
  ExpectCount(args, 2, 2);
  const Curve* curve = CurveArgument(in, args[0]);
  double param = NumberArgument(args[1]);
  if (!(param >= 0 && param <= curve->EndParam())) return Value();
  return Value(curve->DistanceAtParam(param));
}

// The inverse of DistAtParam, with the range test made on the distance instead of the parameter.
Value ParamAtDist(Interpreter& in, Args args) {
  ExpectCount(args, 2, 2);
  const Curve* curve = CurveArgument(in, args[0]);
  double distance = NumberArgument(args[1]);
  if (!(distance >= 0 && distance <= curve->Length())) return Value();
  return Value(curve->ParamAtDistance(distance));
}

Value EndParam(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return Value(CurveArgument(in, args[0])->EndParam());
}

Value StartPoint(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return PointValue(CurveArgument(in, args[0])->StartPoint());
}

Value EndPoint(Interpreter& in, Args args) {
  ExpectCount(args, 1, 1);
  return PointValue(CurveArgument(in, args[0])->EndPoint());
}

}  // namespace

void InstallCurves(Interpreter& in) {
  in.Define("handent", Handent);
  in.Define("vlax-curve-getPointAtDist", PointAtDist);
  in.Define("vlax-curve-getPointAtParam", PointAtParam);
  in.Define("vlax-curve-getDistAtParam", DistAtParam);
  in.Define("vlax-curve-getParamAtDist", ParamAtDist);
  in.Define("vlax-curve-getEndParam", EndParam);
  in.Define("vlax-curve-getStartPoint", StartPoint);
  in.Define("vlax-curve-getEndPoint", EndPoint);
}

}  // namespace zav::lisp
