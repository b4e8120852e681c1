// The length units a drawing's header can name ($INSUNITS, group code 70) and what one of them
// is in metres, so that areas in square drawing units can be given in square metres.
#pragma once

#include <optional>
#include <string>

namespace zav::cli {

inline constexpr int kUnitless = 0;
inline constexpr int kMetres = 6;

struct LengthUnit {
  int code;            // the $INSUNITS value
  const char* name;    // "millimetres"
  const char* symbol;  // "mm"
  double metres;       // one unit in metres
};

// The unit of an $INSUNITS value; none for 0 (unitless) and for values no unit has.
std::optional<LengthUnit> UnitOfInsunits(int code);

// "millimetres ($INSUNITS 4)", "unitless ($INSUNITS 0)", "not given (no $INSUNITS)".
std::string DescribeUnits(std::optional<int> insunits);

}  // namespace zav::cli
