// The layout of the dialog F_MAIN: every control with its name, kind, caption or designed text,
// tooltip, position in twips, tab order and tag, and the names the dialog's code uses.
#pragma once

#include "dialog/window_toolkit.h"

namespace zav::dialog {

inline constexpr const char* kFormName = "F_MAIN";
inline constexpr const char* kSaveMarker = "RegSave";

inline constexpr const char* kPolygonLayer = "TXT_PolygonLayer";
inline constexpr const char* kPolygonLayerAbzugsflaechen = "TXT_PolygonLayerAbzugsflaechen";
inline constexpr const char* kBlName = "TXT_BlName";
inline constexpr const char* kAttTagString = "TXT_AttTagString";
inline constexpr const char* kDecimalChar = "TXT_DecimalChar";
inline constexpr const char* kDecimalCharCount = "TXT_DecimalCharCount";
inline constexpr const char* kValuePrefix = "TXT_ValuePrefix";
inline constexpr const char* kValueSuffix = "TXT_ValueSuffix";
inline constexpr const char* kOverWriteValues = "CHK_OverWriteValues";
inline constexpr const char* kSplineSegDist = "TXT_SplineSegDist";
inline constexpr const char* kCalcSegmentierung = "CHK_CalcSegmentierung";

inline constexpr const char* kSelectPolygonLayer = "CMD_Select_PolygonLayer";
inline constexpr const char* kSelectPolygonLayerAbzugsflaechen = "CMD_Select_PolygonLayerAbzugsflaechen";
inline constexpr const char* kSelectBlName = "CMD_Select_BlName";
inline constexpr const char* kSelectAttTagString = "CMD_Select_AttTagString";
inline constexpr const char* kCancel = "CMD_Cancel";
inline constexpr const char* kStart = "CMD_Start";
inline constexpr const char* kStatusBar = "StatusBar1";

// The design with an empty caption: the dialog sets it when it loads. The deduction-layer row
// is enabled: its value goes into every run, so the user must be able to see and change it.
WindowDesign MainFormDesign();

}  // namespace zav::dialog
