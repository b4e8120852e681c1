#include "geometry/point_text.h"

#include <algorithm>

#include "common/text.h"

namespace zav {

VertexList ParsePointText(std::string_view text) {
  VertexList points;
  if (text.empty()) return points;
  text.remove_prefix(1);
  const auto parts = static_cast<size_t>(std::count(text.begin(), text.end(), ';')) + 1;
  points.reserve(3 * (parts / 2));
  for (size_t start = 0;;) {
    const size_t x_end = text.find(';', start);
    if (x_end == std::string_view::npos) break;
    const size_t y_end = text.find(';', x_end + 1);
    points.push_back(LeadingNumber(text.substr(start, x_end - start)));
    points.push_back(LeadingNumber(text.substr(x_end + 1, y_end == std::string_view::npos ? y_end : y_end - x_end - 1)));
    points.push_back(0.0);
    if (y_end == std::string_view::npos) break;
    start = y_end + 1;
  }
  return points;
}

}  // namespace zav
