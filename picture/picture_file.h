// The picture of a whole drawing as a file, chosen by the file's extension: PNG, SVG, or PDF
// (the map on the first page, then the table of parcels when there is a result, paged, with the
// totals). The bytes are made in memory, so the caller decides how they reach the disk.
#pragma once

#include <QImage>
#include <string>

#include "picture/picture.h"
#include "picture/picture_format.h"

namespace zav::picture {

// A picture file in two steps: painting, which reads the drawing, and encoding, which does not
// and may run on another thread (a PNG's compression, while the drawing is being saved).
class PictureFile {
 public:
  PictureFile(const Picture& picture, PictureFormat format, const PictureOptions& options);  // paints
  std::string Bytes() const;  // encodes; throws zav::Error when that fails

 private:
  QImage image_;       // a PNG's pixels, not encoded yet
  std::string bytes_;  // an SVG or PDF, done in one step
};

std::string PictureBytes(const Picture& picture, PictureFormat format, const PictureOptions& options);

// The view of the whole drawing that a file shows in `target`: the drawing to the right of the
// legend, which then hides none of it.
WorldRect WholeView(const Picture& picture, QPainter& painter, const QRectF& target);

}  // namespace zav::picture
