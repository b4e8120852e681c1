// What a click in the drawing view picks: the object under the cursor, found through the
// drawing's spatial index. An attribute text of a label block is picked as the attribute seen
// through its reference, so that the block and the attribute buttons both find what they need.
#pragma once

#include "embedded/drawing.h"
#include "embedded/editor.h"

namespace zav::desktop {

// The pick at world point (x, y) with `tolerance` (world units, half the pick box's side): an
// attribute whose text box holds the point, else the topmost entity whose line passes through
// the pick box, else the topmost text or block reference whose box holds the point; nothing
// when none is there.
embedded::ScriptedPick ObjectAtPoint(const embedded::Drawing& drawing, double x, double y, double tolerance);

}  // namespace zav::desktop
