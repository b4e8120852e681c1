// The red marker copies already in a drawing, so that a run over its own result does not stack
// a second copy on every crossing deduction. A marker is a lightweight polyline on layer "0"
// with colour 1 and lineweight 200; two are the same when their vertices, bulges, closedness,
// elevation and normal are equal, number for number.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/cad_host.h"

namespace zav {

inline constexpr const char* kMarkerLayer = "0";
inline constexpr int32_t kMarkerColor = 1;         // red
inline constexpr int32_t kMarkerLineweight = 200;  // 2.00 mm

class PresentMarkers {
 public:
  // Takes in the markers among the objects on layer "0", selected into `set`. Objects whose
  // properties cannot be read are passed over. Never fails.
  void Gather(const std::shared_ptr<host::SelectionSet>& set);
  // The handle of a present marker with the polyline's geometry; none when there is none.
  // Fails on a failing host call.
  std::optional<std::string> Find(host::LwPolyline& polyline) const;

 private:
  using Geometry = std::vector<double>;
  static Geometry GeometryOf(host::LwPolyline& polyline);
  std::map<Geometry, std::string> markers_;
};

}  // namespace zav
