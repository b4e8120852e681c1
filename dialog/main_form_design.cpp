#include "dialog/main_form_design.h"

namespace zav::dialog {

WindowDesign MainFormDesign() {
  using K = ControlKind;
  const std::string saved = kSaveMarker;
  WindowDesign design;
  design.client_width = 7890;
  design.client_height = 3570;
  auto add = [&](std::string name, K kind, std::string text, std::string tooltip, TwipsRect at, std::string tag = "",
                 std::string container = "") {
    ControlDesign c;
    c.name = std::move(name);
    c.kind = kind;
    c.text = std::move(text);
    c.tooltip = std::move(tooltip);
    c.position = at;
    c.tab_index = static_cast<int32_t>(design.controls.size());
    c.container = std::move(container);
    c.tag = std::move(tag);
    design.controls.push_back(std::move(c));
  };
  // The designed twips, changed where they could not hold a caption in the dialog's font (MS Shell
  // Dlg, 8 points) or let controls overlap: the column of fields starts at 1620 instead of 1470,
  // the block-name and attribute rows are 90 lower (every row of the upper block 330 apart, as the
  // first two were), labels are 270 high so that they end where the next row begins,
  // "Dezimalstellen:" starts at 1980, the chord distance field in the frame at 2130 (525 wide),
  // and the overwrite check box is 3090 wide.
  add(kPolygonLayer, K::TextField, "", "Layer der Polylinien (geschlossen)", {1620, 210, 2775, 315}, saved);
  add(kSelectPolygonLayer, K::Button, "...", "", {4410, 210, 410, 315});
  add(kPolygonLayerAbzugsflaechen, K::TextField, "",
      "Layer der Polylinien (geschlossen), die Abzugsflaechen darstellen", {1620, 540, 2775, 315}, saved);
  add(kSelectPolygonLayerAbzugsflaechen, K::Button, "...", "", {4410, 540, 410, 315});
  add(kBlName, K::TextField, "", "Blockname, in dem Attribut auszufüllen ist", {1620, 870, 2775, 315}, saved);
  add(kSelectBlName, K::Button, "...", "", {4410, 870, 410, 315});
  add(kAttTagString, K::TextField, "", "Attributsbezeichnung, in das die Fläche einzutragen ist",
      {1620, 1200, 2775, 315}, saved);
  add(kSelectAttTagString, K::Button, "...", "", {4410, 1200, 410, 315});
  add(kDecimalChar, K::TextField, ",", "Dezimaltrennzeichen", {1620, 1740, 285, 315}, saved);
  add(kDecimalCharCount, K::TextField, "2", "Anzahl Dezimalstellen", {3330, 1740, 285, 315}, saved);
  add(kValuePrefix, K::TextField, "F=", "Text vor dem Flächenwert", {1620, 2070, 1065, 315}, saved);
  add(kValueSuffix, K::TextField, "m²", "Text nach dem Flächenwert", {3330, 2070, 1065, 315}, saved);
  add(kOverWriteValues, K::CheckBox, "bestehende Werte überschreiben",
      "wenn aktiviert, werden bereits ausgefüllte (nicht leere) Attribute überschrieben", {0, 2550, 3090, 315}, saved);
  add(kCancel, K::Button, "C a n c e l", "", {3330, 2910, 2265, 345});
  add(kStart, K::Button, "S T A R T", "", {5610, 2910, 2265, 345});
  add(kStatusBar, K::StatusBar, "", "", {0, 3255, 7890, 315});
  design.controls.back().panel_count = 3;
  add("Label1", K::Label, "PLine-Layer:", "", {30, 270, 1590, 270});
  add("Label2", K::Label, "AbzugsPLine-Layer:", "", {30, 600, 1590, 270});
  add("Label3", K::Label, "BlockName:", "", {30, 930, 1590, 270});
  add("Label4", K::Label, "Attribut:", "", {30, 1260, 1590, 270});
  add("Label5", K::Label, "Dezimalzeichen:", "", {30, 1800, 1590, 270});
  add("Label6", K::Label, "Prefix:", "", {30, 2130, 555, 270});
  add("Label7", K::Label, "Dezimalstellen:", "", {1980, 1800, 1350, 270});
  add("Label8", K::Label, "Suffix:", "", {2820, 2130, 495, 270});
  add("Frame1", K::Frame, "Segmentierung", "", {5100, 120, 2745, 1005});
  add(kSplineSegDist, K::TextField, "0,10",
      "ist die Sehnenlänge der Segmentierung, je höher der Wert (AutoCAD-Einheiten), umso schneller der "
      "Durchgang, jedoch eventuell Blöcke im Bereich von Bögen nicht selektierbar.",
      {2130, 570, 525, 315}, saved, "Frame1");
  add("Label9", K::Label, "Segmentierung-Abstand:", "", {60, 630, 2070, 270}, "", "Frame1");
  add(kCalcSegmentierung, K::CheckBox, "mit Segmentierung rechnen",
      "wenn aktiviert, dann wird jeder Polylinienzug segmentiert, um Blöcke zu erfassen, die innerhalb von "
      "Polylinien mit Bögen liegen.",
      {60, 270, 2595, 285}, saved, "Frame1");
  return design;
}

}  // namespace zav::dialog
