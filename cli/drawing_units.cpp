/*
 * Turns the unit code of a drawing's header into a named length and its size in metres, by
 * searching one constant table, and words the result for the user. DescribeUnits settles the
 * absent and the unitless case itself and leaves the rest to UnitOfInsunits, so both draw on the
 * same table.
 */
#include "cli/drawing_units.h"

#include <array>

namespace zav::cli {
namespace {

// Every length the header can name; the imperial and US survey units by their definitions.
constexpr double kInch = 0.0254;
constexpr double kSurveyFoot = 1200.0 / 3937.0;
// The length is written out: a row too many does not compile, and a row too few leaves a zeroed
// entry with code 0 and a null name.
constexpr std::array<LengthUnit, 24> kUnits{{
    {1, "inches", "in", kInch},
    {2, "feet", "ft", 12 * kInch},
    {3, "miles", "mi", 63360 * kInch},
    {4, "millimetres", "mm", 1e-3},
    {5, "centimetres", "cm", 1e-2},
    {6, "metres", "m", 1.0},
    {7, "kilometres", "km", 1e3},
    {8, "microinches", "\xC2\xB5in", 1e-6 * kInch},
    {9, "mils", "mil", 1e-3 * kInch},
    {10, "yards", "yd", 36 * kInch},
    {11, "angstroms", "\xC3\x85", 1e-10},
    {12, "nanometres", "nm", 1e-9},
    {13, "micrometres", "\xC2\xB5m", 1e-6},
    {14, "decimetres", "dm", 1e-1},
    {15, "decametres", "dam", 1e1},
    {16, "hectometres", "hm", 1e2},
    {17, "gigametres", "Gm", 1e9},
    {18, "astronomical units", "au", 149597870700.0},
    {19, "light years", "ly", 9460730472580800.0},
    {20, "parsecs", "pc", 3.0856775814913673e16},
    {21, "US survey feet", "ft (US)", kSurveyFoot},
    {22, "US survey inches", "in (US)", kSurveyFoot / 12},
    {23, "US survey yards", "yd (US)", 3 * kSurveyFoot},
    {24, "US survey miles", "mi (US)", 5280 * kSurveyFoot},
}};

}  // namespace

std::optional<LengthUnit> UnitOfInsunits(int code) {
  for (const LengthUnit& unit : kUnits) {
    if (unit.code == code) return unit;
  }
  return std::nullopt;
}

std::string DescribeUnits(std::optional<int> insunits) {
  if (!insunits) return "not given (no $INSUNITS)";
  std::string code = " ($INSUNITS " + std::to_string(*insunits) + ")";
  if (*insunits == kUnitless) return "unitless" + code;
  if (auto unit = UnitOfInsunits(*insunits)) return unit->name + code;
  // The number is kept in the text: 25 gives "unknown ($INSUNITS 25)".
  return "unknown" + code;
}

}  // namespace zav::cli
