// AutoLISP programs that tests and benchmarks run: the text that segments a curve into
// points at a fixed spacing and returns them as ";x;y;x;y..." (defined first, then called).
#pragma once

#include <string>

namespace zav::lisp {

// Defines SigFunc1 for the entity of `handle`, spacing `distance`, path length `length`;
// the numbers are written with at most 15 significant digits and a point.
std::string SegmentationDefinition(const std::string& handle, double distance, double length);
inline constexpr const char* kSegmentationCall = "(SigFunc1)";

}  // namespace zav::lisp
