// The table of parcels on pages after the map of a PDF: the columns a surveyor files, a header
// on every page, page numbers, and the totals at the end.
#pragma once

#include <QString>

#include "parcels/parcel_list.h"

class QPagedPaintDevice;
class QPainter;

namespace zav::picture {

// Starts a new page for each page of the table; the painter is on the device's current page.
void PaintParcelTable(QPainter& painter, QPagedPaintDevice& device, const parcels::ParcelList& list,
                      const QString& title);

}  // namespace zav::picture
