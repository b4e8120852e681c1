#include "geometry/point_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/text.h"

namespace zav {
namespace {

constexpr size_t kLast = std::string_view::npos;

// The number of ';' in the text, eight characters at a time (a text holds some 20 million).
size_t Semicolons(std::string_view text) {
  constexpr std::uint64_t kEachByte = 0x0101010101010101, kLow7 = 0x7F * kEachByte;
  size_t count = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t x = word ^ (';' * kEachByte);  // a zero byte for each ';'
    // The high bit of each zero byte: adding 0x7F to the low seven bits reaches it for any other.
    const std::uint64_t zeros = ~(((x & kLow7) + kLow7) | x | kLow7);
    count += ((zeros >> 7) * kEachByte) >> 56;  // the sum of the bytes' ones
  }
  return count + static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), ';'));
}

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

// Room for `values` numbers, in steps of 8 KB: polygons read on one thread and let go on
// another, out of order, then leave holes of a few sizes that the next polygons fit into, where
// exact sizes would leave the thread's heap growing around holes a little too small.
size_t StorageFor(size_t values) {
  constexpr size_t kStep = 8 * 1024 / sizeof(double);
  return (values + kStep - 1) / kStep * kStep;
}

}  // namespace

VertexList ParsePointText(std::string_view text) {
  VertexList points;
  if (text.empty()) return points;
  text.remove_prefix(1);
  const size_t parts = Semicolons(text) + 1;
  points.reserve(StorageFor(3 * (parts / 2)));
  for (size_t start = 0;;) {
    const auto [x, x_end] = ReadPart(text, start);
    if (x_end == kLast) break;
    const auto [y, y_end] = ReadPart(text, x_end + 1);
    points.push_back(x);
    points.push_back(y);
    points.push_back(0.0);
    if (y_end == kLast) break;
    start = y_end + 1;
  }
  return points;
}

}  // namespace zav
