#include "geometry/outline_vertices.h"

#include <cmath>
#include <optional>

#include "common/skip_and_continue.h"
#include "common/text.h"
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

// The points of a text ";x;y;x;y...": pairs of numbers read with a point, z 0. A number that does
// not read gives 0; an unpaired last number is left out.
VertexList ParsePointText(std::string_view text) {
  VertexList points;
  if (text.empty()) return points;
  text.remove_prefix(1);
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t end = text.find(';', start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  points.reserve(3 * (parts.size() / 2));
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    points.push_back(LeadingNumber(parts[i]));
    points.push_back(LeadingNumber(parts[i + 1]));
    points.push_back(0.0);
  }
  return points;
}

VertexList SegmentedVertices(const std::shared_ptr<host::HostApplication>& application, host::Entity& entity,
                             double distance) {
  // The generated loop only ends for a positive step.
  if (!(distance > 0.0 && std::isfinite(distance))) return {};
  double length = PolylineLength(entity);
  SkipAndContinue mode;  // any failing step gives no polygon
  auto definition = mode.Value([&] { return SegmentationFunctionText(entity.Handle(), distance, length); });
  // Without a fresh definition the call would run the previous outline's function.
  if (!definition || !TryEvaluateLisp(application, *definition)) return {};
  std::optional<Value> result = TryEvaluateLisp(application, kSegmentationCallText);
  if (!result || !result->IsText()) return {};
  return ParsePointText(result->AsText());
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

VertexList GetOutlineVertices(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                              host::Entity& entity, bool segment, double distance) {
  return segment ? SegmentedVertices(application, entity, distance) : PlainVertices(document, entity);
}

}  // namespace zav
