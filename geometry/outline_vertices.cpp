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

// The polygon of a unit's value: its point text read, or none.
VertexList PolygonOf(const std::optional<Value>& value) {
  return value && value->IsText() ? ParsePointText(std::get<std::string>(value->Data())) : VertexList();
}

}  // namespace

std::vector<VertexList> SegmentedPolygons(const std::shared_ptr<host::HostApplication>& application,
                                          std::vector<std::optional<std::vector<std::string>>> units,
                                          WorkerPool& pool) {
  std::vector<size_t> outline_of;
  const std::vector<std::vector<std::string>> request = Gathered(units, outline_of);
  std::vector<std::optional<Value>> values = TryEvaluateLispUnits(application, request);
  std::vector<VertexList> polygons(units.size());
  pool.ForEach(values.size(), [&](size_t k, unsigned) {
    polygons[outline_of[k]] = PolygonOf(values[k]);
    values[k].reset();  // let go on the worker that read it
  });
  return polygons;
}

// A block's polygons as the host's threads read them.
struct BegunSegmentation::Reading {
  static constexpr size_t kNoUnit = static_cast<size_t>(-1);
  Reading(std::vector<std::optional<std::vector<std::string>>>& units, EachPolygon told)
      : unit_of(units.size(), kNoUnit), request(Gathered(units, outline_of)), polygons(units.size()),
        each(std::move(told)) {
    for (size_t k = 0; k < outline_of.size(); ++k) unit_of[outline_of[k]] = k;
  }
  std::vector<size_t> outline_of;  // the outline of each unit begun
  std::vector<size_t> unit_of;     // by outline: its unit, or kNoUnit
  std::vector<std::vector<std::string>> request;  // handed to the host as it begins
  std::vector<VertexList> polygons;
  EachPolygon each;
};

BegunSegmentation::BegunSegmentation(const std::shared_ptr<host::HostApplication>& application,
                                     std::vector<std::optional<std::vector<std::string>>> units, EachPolygon each)
    : reading_(std::make_unique<Reading>(units, std::move(each))),
      begun_(
          application, std::move(reading_->request),
          [reading = reading_.get()](size_t k, std::optional<Value> value) {
            const size_t outline = reading->outline_of[k];
            VertexList& polygon = reading->polygons[outline] = PolygonOf(value);
            value.reset();  // the text goes as soon as it is read, on the thread that made it
            if (reading->each) reading->each(outline, polygon);
          },
          kPolygonsAhead) {}

BegunSegmentation::BegunSegmentation(BegunSegmentation&&) noexcept = default;
BegunSegmentation::~BegunSegmentation() = default;

VertexList BegunSegmentation::Take(size_t outline) {
  const size_t unit = reading_->unit_of[outline];
  if (unit != Reading::kNoUnit) begun_.Await(unit);
  return std::move(reading_->polygons[outline]);
}

VertexList GetOutlineVertices(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                              host::Entity& entity, bool segment, double distance) {
  return segment ? SegmentedVertices(application, entity, distance) : PlainVertices(document, entity);
}

}  // namespace zav
