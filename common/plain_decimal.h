// Plain decimal texts "-?digits(.digits)?", the form in which programs write numbers, read
// without the standard library's general reader where exact arithmetic proves the result.
#pragma once

#include <cstddef>
#include <string_view>

namespace zav {

struct PlainDecimalScan {
  std::size_t length = 0;  // characters of the plain decimal the text begins with; 0: none
  bool proved = false;     // whether `value` holds its nearest double (ties to even, -0 kept)
  double value = 0;
};

// The plain decimal that `text` begins with. The value is left out where it cannot be proved
// quickly (more than 19 digits before or after the point, a value halfway between two doubles, a
// platform without 128-bit integers and plain double arithmetic, and rarer cases): the caller
// reads those characters the standard way, which gives the same nearest double.
PlainDecimalScan ScanPlainDecimal(std::string_view text);

}  // namespace zav
