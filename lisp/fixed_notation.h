// Fixed notation of a double with a given number of decimals: the exact binary value rounded
// half to even, byte for byte what std::to_chars writes, only faster for the numbers rtos
// mostly sees (coordinates, lengths and distances).
#pragma once

#include <cstddef>

namespace zav::lisp {

// Room that any finite double needs at any precision 0 to 16: up to 309 digits before the
// point, the sign, the point and the decimals.
inline constexpr size_t kFixedNotationCapacity = 400;

// Writes `value` (finite) with `precision` (0 to 16) decimals to `out` (at least
// kFixedNotationCapacity bytes); returns the bytes written. A negative value that rounds to
// zero keeps its sign, as std::to_chars writes it.
size_t WriteFixedNotation(double value, int precision, char* out);

}  // namespace zav::lisp
