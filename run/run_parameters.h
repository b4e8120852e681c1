// The validated dialog values handed to one run, in the dialog's order.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

struct RunParameters {
  std::string PolygonLayer;                // layer of the outline polylines
  std::string PolygonLayerAbzugsflaechen;  // layer of the deduction polylines; empty: none
  std::string BlName;                      // block whose references receive the value
  std::string AttTagString;                // tag of the attribute that receives it
  bool OverWriteValues = false;            // overwrite attributes that hold text
  int16_t DecimalCharCount = 2;            // decimal places
  std::string DecimalChar = ",";           // decimal separator text
  std::string ValuePrefix = "F=";
  std::string ValueSuffix = "m\xC2\xB2";   // m²
  bool CalcSegmentierung = false;          // replace arcs by chords for the selection polygon
  double SplineSegDist = 0.1;              // chord length, drawing units
};

}  // namespace zav
