/*
 * Indexes the markers of a drawing by their geometry and looks up polylines in that index.
 * Gathering and finding build the key with the same function, so equal shapes meet in the map.
 */
#include "run/present_markers.h"

#include "common/skip_and_continue.h"
#include "run/selection_queries.h"

namespace zav {

PresentMarkers::Geometry PresentMarkers::GeometryOf(host::LwPolyline& polyline) {
  std::vector<double> coordinates = polyline.Coordinates();
  host::Point3 normal = polyline.Normal();
  Geometry geometry = {polyline.Closed() ? 1.0 : 0.0, polyline.Elevation(), normal[0], normal[1], normal[2]};
  // Five leading numbers, then x, y and bulge per vertex: 8 coordinates are 4 vertices and give 5
  // + 12 = 17 numbers.
  geometry.reserve(geometry.size() + coordinates.size() / 2 * 3);
  for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2) {
    geometry.push_back(coordinates[i]);
    geometry.push_back(coordinates[i + 1]);
    geometry.push_back(polyline.GetBulge(static_cast<int32_t>(i / 2)));
  }
  return geometry;
}

void PresentMarkers::Gather(const std::shared_ptr<host::SelectionSet>& set) {
  int32_t count = SelectByLayer(set, kMarkerLayer);
  SkipAndContinue mode;  // an object that cannot be read is no marker to keep
  for (int32_t i = 0; i < count; ++i) {
    mode.Step([&] {
      auto polyline = std::dynamic_pointer_cast<host::LwPolyline>(set->Item(i));
      if (!polyline || polyline->color() != kMarkerColor || polyline->Lineweight() != kMarkerLineweight) return;
      // Of several markers with equal geometry the first one's handle stays, since emplace does
      // not replace.
      markers_.emplace(GeometryOf(*polyline), polyline->Handle());
    });
  }
}

std::optional<std::string> PresentMarkers::Find(host::LwPolyline& polyline) const {
  auto found = markers_.find(GeometryOf(polyline));
  if (found == markers_.end()) return std::nullopt;
  return found->second;
}

}  // namespace zav
