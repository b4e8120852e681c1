// Turns an outline polyline into the polygon that the host's selections use: its own vertices
// carried to world coordinates (plain), or points spaced evenly along its whole path, arcs
// included, computed by generated AutoLISP code (segmented).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "geometry/polygon_geometry.h"
#include "host/cad_host.h"

namespace zav {

// The outline's polygon, or an empty list when none could be made. Plain mode carries the
// vertices with the utility of `document`; segmented mode evaluates through the Visual LISP of
// `application`. Never fails; in plain mode an entity that is not a lightweight polyline is
// named on the command line. A segment distance that is not a positive finite number gives an
// empty list at once.
VertexList GetOutlineVertices(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                              host::Entity& entity, bool segment, double distance);

// The AutoLISP text that defines SigFunc1 for the entity with this handle: it collects the
// points at 0, distance, 2 distance, ... along the path into one text ";x;y;x;y...". The handle
// is written as an AutoLISP string literal, so no handle text can change the code.
std::string SegmentationFunctionText(std::string_view handle, double distance, double length);

// The AutoLISP text that calls it.
inline constexpr std::string_view kSegmentationCallText = "(SigFunc1)";

}  // namespace zav
