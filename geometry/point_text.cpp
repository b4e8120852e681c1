#include "geometry/point_text.h"

#include <algorithm>

#include "common/text.h"

namespace zav {
namespace {

constexpr size_t kLast = std::string_view::npos;

// The number of the part of `text` that begins at `start`, and the position of the ';' that
// ends it (kLast for the last part). A plain decimal followed by ';' or the end is read in the
// same pass that finds the end; any other part is read by LeadingNumber as a whole.
std::pair<double, size_t> ReadPart(std::string_view text, size_t start) {
  const std::string_view rest = text.substr(start);
  if (const auto plain = LeadingPlainDecimal(rest)) {
    if (plain->length == rest.size()) return {plain->value, kLast};
    if (rest[plain->length] == ';') return {plain->value, start + plain->length};
  }
  const size_t end = text.find(';', start);
  return {LeadingNumber(text.substr(start, end == kLast ? kLast : end - start)), end};
}

}  // namespace

VertexList ParsePointText(std::string_view text) {
  VertexList points;
  if (text.empty()) return points;
  text.remove_prefix(1);
  const auto parts = static_cast<size_t>(std::count(text.begin(), text.end(), ';')) + 1;
  points.reserve(3 * (parts / 2));
  for (size_t start = 0;;) {
    const auto [x, x_end] = ReadPart(text, start);
    if (x_end == kLast) break;
    const auto [y, y_end] = ReadPart(text, x_end + 1);
    points.insert(points.end(), {x, y, 0.0});
    if (y_end == kLast) break;
    start = y_end + 1;
  }
  return points;
}

}  // namespace zav
