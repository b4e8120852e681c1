// The colours of a picture: the drawing editor's colour index as RGB (on a white ground, so that
// index 7 is black), the greying of the drawing under a result, and the status colours.
#pragma once

#include <QColor>

#include "parcels/parcel_list.h"

namespace zav::picture {

// Index 1 to 255; anything else (by layer, by block, off) gives black.
QColor IndexColor(int32_t index);
// Halfway to a light grey: the drawing recedes behind the result.
QColor Greyed(const QColor& color);

QColor StatusColor(parcels::ParcelStatus status);
inline const QColor kMarkedColor{220, 0, 0};
inline const QColor kSubtractedFill{70, 130, 220, 110};
inline const QColor kSubtractedEdge{40, 90, 190};
inline const QColor kStrayLabelColor{230, 120, 0};

}  // namespace zav::picture
