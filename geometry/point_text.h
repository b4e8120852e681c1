// Reading back the text of points that the segmentation program builds.
#pragma once

#include <string_view>

#include "geometry/polygon_geometry.h"

namespace zav {

// The points of a text ";x;y;x;y...": pairs of numbers read with a point, z 0. A number that does
// not read gives 0; an unpaired last number is left out.
VertexList ParsePointText(std::string_view text);

}  // namespace zav
