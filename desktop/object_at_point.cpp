/*
 * Finds what a world point hits by running two square searches through the drawing's polygon
 * selection and testing boxes on the results. The wide search serves both the attribute pass and
 * the closing box pass; the narrow one runs only when no attribute matched. The first hit returns
 * at once, so the order of the passes is the precedence.
 */
#include "desktop/object_at_point.h"

#include <algorithm>

#include "embedded/selection_filter.h"

namespace zav::desktop {
namespace {

using embedded::EntityId;
using embedded::EntityKind;

// Model-space entities in drawing order whose shape meets the square about (x, y).
std::vector<EntityId> Meeting(const embedded::Drawing& drawing, double x, double y, double half) {
  // Corners run counter-clockwise as x, y, z triples: (10, 5) with half 0.8 spans (9.2, 4.2) to
  // (10.8, 5.8).
  const std::vector<double> square{x - half, y - half, 0, x + half, y - half, 0,
                                   x + half, y + half, 0, x - half, y + half, 0};
  return drawing.SelectByPolygon(square, embedded::PolygonMode::kCrossing, embedded::FilterMatcher());
}

// An entity without a box counts as a miss; edges are inclusive and z is ignored.
bool BoxHolds(const std::optional<embedded::Box3>& box, double x, double y, double tolerance) {
  return box && x >= box->min[0] - tolerance && x <= box->max[0] + tolerance && y >= box->min[1] - tolerance &&
         y <= box->max[1] + tolerance;
}

}  // namespace

embedded::ScriptedPick ObjectAtPoint(const embedded::Drawing& drawing, double x, double y, double tolerance) {
  const embedded::Point3 point{x, y, 0};
  // Texts and labels are found by their boxes, which reach further than their outlines: look
  // around a wider square, the topmost first.
  const std::vector<EntityId> around = Meeting(drawing, x, y, tolerance * 8);
  // The selection is in drawing order, so walking it backwards meets the last drawn first.
  for (auto e = around.rbegin(); e != around.rend(); ++e) {
    if (drawing.Kind(*e) != EntityKind::kBlockReference) continue;
    for (EntityId attribute : drawing.BlockReference(*e).attributes) {
      if (BoxHolds(drawing.Extents(attribute), x, y, tolerance)) {
        return embedded::ScriptedPick::Nested(attribute, *e, point);
      }
    }
  }
  const std::vector<EntityId> near = Meeting(drawing, x, y, tolerance);
  if (!near.empty()) return embedded::ScriptedPick::Entity(near.back(), point);
  for (auto e = around.rbegin(); e != around.rend(); ++e) {
    const EntityKind kind = drawing.Kind(*e);
    // Other kinds never match by box, so a point inside a closed outline picks nothing.
    if ((kind == EntityKind::kText || kind == EntityKind::kBlockReference) &&
        BoxHolds(drawing.Extents(*e), x, y, tolerance)) {
      return embedded::ScriptedPick::Entity(*e, point);
    }
  }
  return embedded::ScriptedPick::Nothing();
}

}  // namespace zav::desktop
