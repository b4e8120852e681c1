#include "geometry/outline_vertices.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/skip_and_continue.h"
#include "common/text.h"
#include "geometry/point_text.h"
#include "host/visual_lisp_bridge.h"

namespace zav {
namespace {

// An AutoLISP string literal holding `text` unchanged.
std::string LispStringLiteral(std::string_view text) {
  std::string literal = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') literal.push_back('\\');
    literal.push_back(c);
  }
  literal.push_back('"');
  return literal;
}

VertexList SegmentedVertices(const std::shared_ptr<host::HostApplication>& application, host::Entity& entity,
                             double distance) {
  WorkerPool caller_only(1);
  return std::move(SegmentedPolygons(application, {SegmentationUnit(entity, distance)}, caller_only).front());
}

// The polyline's vertices carried from its object coordinates to world coordinates, z 0. Fails
// when any vertex cannot be carried: a polygon missing a vertex would select the wrong objects.
VertexList WorldVertices(host::HostDocument& document, host::LwPolyline& polyline) {
  const std::vector<double> coordinates = polyline.Coordinates();
  double elevation = polyline.Elevation();
  host::Point3 normal = polyline.Normal();
  auto utility = document.Utility();
  VertexList points(3 * (coordinates.size() / 2), 0.0);
  for (size_t i = 0, k = 0; i + 1 < coordinates.size(); i += 2, k += 3) {
    host::Point3 world = utility->TranslateCoordinates({coordinates[i], coordinates[i + 1], elevation},
                                                       host::kObjectCoordinates,
                                                       host::kWorldCoordinates, false, normal);
    points[k] = world[0];
    points[k + 1] = world[1];
  }
  return points;
}

VertexList PlainVertices(host::HostDocument& document, host::Entity& entity) {
  SkipAndContinue mode;  // any failing step gives no polygon
  auto* polyline = dynamic_cast<host::LwPolyline*>(&entity);
  if (polyline == nullptr) {
    mode.Step([&] {
      document.Utility()->Prompt("Unsupported Entity: " + entity.ObjectName() + " (" +
                                         entity.Handle() + ")");
    });
    return {};
  }
  std::optional<VertexList> points = mode.Value([&] { return WorldVertices(document, *polyline); });
  return points ? RemoveDuplicateVertices(*points) : VertexList();
}

}  // namespace

std::string SegmentationFunctionText(std::string_view handle, double distance, double length) {
  std::string text;
  text += "          (defun SigFunc1 (/)";
  text += "   (setq AcadEnt (handent " + LispStringLiteral(handle) + "))";
  text += "   (setq Dist " + NumberText(distance) + ")";
  text += "   (setq Laenge " + NumberText(length) + ")";
  text += "   (setq RetVal \"\")";
  text += "   (setq RunningDist 0.0)";
  text += "   (while (<= (+ RunningDist Dist) Laenge)";
  text += "      (progn";
  text += "         (setq Pnt (vlax-curve-getPointAtDist AcadEnt RunningDist))";
  text += "         (setq RetVal (strcat RetVal \";\" (rtos (car Pnt) 2 16) \";\" (rtos (cadr Pnt) 2 16)))";
  text += "         (setq RunningDist (+ RunningDist Dist))";
  text += "      )";
  text += "   )";
  text += "   (setq a RetVal)";
  text += ")";
  return text;
}

std::optional<std::vector<std::string>> SegmentationUnit(host::Entity& entity, double distance) {
  // The generated loop only ends for a positive step.
  if (!(distance > 0.0 && std::isfinite(distance))) return std::nullopt;
  double length = PolylineLength(entity);
  SkipAndContinue mode;  // a failing host call gives no unit
  auto definition = mode.Value([&] { return SegmentationFunctionText(entity.Handle(), distance, length); });
  if (!definition) return std::nullopt;
  return std::vector<std::string>{std::move(*definition), std::string(kSegmentationCallText)};
}

namespace {

// The outlines' units as one request: those without a unit left out.
std::vector<std::vector<std::string>> Gathered(std::vector<std::optional<std::vector<std::string>>>& units,
                                               std::vector<size_t>& outline_of) {
  std::vector<std::vector<std::string>> request;
  for (size_t i = 0; i < units.size(); ++i) {
    if (!units[i]) continue;
    request.push_back(std::move(*units[i]));
    outline_of.push_back(i);
  }
  return request;
}

// Reads unit k's text into polygons[outline_of[k]], then tells `each`. The text is let go once
// read, on the worker: its storage came from the thread that evaluated it, and giving it back on
// the caller's thread would keep that thread waiting on theirs.
void ReadPolygon(std::vector<std::optional<Value>>& values, const std::vector<size_t>& outline_of, size_t k,
                 std::vector<VertexList>& polygons, const BegunSegmentation::EachPolygon& each) {
  std::optional<Value>& value = values[k];
  VertexList& polygon = polygons[outline_of[k]];
  if (value && value->IsText()) polygon = ParsePointText(std::get<std::string>(value->Data()));
  value.reset();
  if (each) each(outline_of[k], polygon);
}

}  // namespace

std::vector<VertexList> SegmentedPolygons(const std::shared_ptr<host::HostApplication>& application,
                                          std::vector<std::optional<std::vector<std::string>>> units,
                                          WorkerPool& pool) {
  std::vector<size_t> outline_of;
  const std::vector<std::vector<std::string>> request = Gathered(units, outline_of);
  std::vector<std::optional<Value>> values = TryEvaluateLispUnits(application, request);
  std::vector<VertexList> polygons(units.size());
  pool.ForEach(values.size(), [&](size_t k, unsigned) { ReadPolygon(values, outline_of, k, polygons, {}); });
  return polygons;
}

// A block's values while the workers read them, and the polygons they give.
struct BegunSegmentation::Reading {
  WorkerPool& pool;
  std::vector<size_t> outline_of;
  std::vector<std::optional<Value>> values;
  std::vector<VertexList> polygons;
  EachPolygon each;
  bool taken = false;
};

BegunSegmentation::BegunSegmentation(const std::shared_ptr<host::HostApplication>& application,
                                     std::vector<std::optional<std::vector<std::string>>> units)
    : outlines_(units.size()), begun_(application, Gathered(units, outline_of_)) {}

BegunSegmentation::BegunSegmentation(BegunSegmentation&&) noexcept = default;

BegunSegmentation::~BegunSegmentation() {
  if (!reading_ || reading_->taken) return;
  try {
    reading_->pool.Wait();
  } catch (...) {
    // Nobody takes these polygons any more.
  }
}

void BegunSegmentation::Read(WorkerPool& pool, EachPolygon each) {
  reading_.reset(new Reading{pool, std::move(outline_of_), begun_.Take(), std::vector<VertexList>(outlines_),
                             std::move(each)});
  Reading& reading = *reading_;
  pool.Begin(reading.values.size(), [&reading](size_t k, unsigned) {
    ReadPolygon(reading.values, reading.outline_of, k, reading.polygons, reading.each);
  });
}

std::vector<VertexList> BegunSegmentation::Take() {
  reading_->taken = true;
  reading_->pool.Wait();
  reading_->values = {};
  return std::move(reading_->polygons);
}

VertexList GetOutlineVertices(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                              host::Entity& entity, bool segment, double distance) {
  return segment ? SegmentedVertices(application, entity, distance) : PlainVertices(document, entity);
}

}  // namespace zav
