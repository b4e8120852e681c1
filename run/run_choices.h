// What the command line may ask of a run beyond the dialog's fields. The defaults are the run as
// the dialog makes it, so a run that is given none of them works as the dialog's START does.
#pragma once

namespace zav {

struct RunChoices {
  // Multiplies every value written: square drawing units to the square units wanted (1e-6 turns
  // mm² into m²). The areas the run reads and subtracts stay the host's.
  double AreaFactor = 1.0;
  // No marker copy where an identical one was in the drawing before the run: same vertices and
  // bulges, layer "0", colour 1, lineweight 200. Makes a second run over its own result add none.
  bool SkipPresentMarkers = false;
  // A deduction that lies inside the outline and touches its boundary from inside (shares an edge
  // or a point with it, overlaps nothing outside) is subtracted instead of marked.
  bool SubtractTouching = false;
};

}  // namespace zav
