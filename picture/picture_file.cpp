/*
 * Paints a whole drawing into memory as PNG, SVG or PDF. For PNG and SVG the size comes first,
 * from the extent's proportions and the legend's width, while a PDF has an A3 page; then one
 * routine paints map and decorations for all three. The view is chosen so that the drawing stands
 * to the right of the legend. SVG and PDF are complete once painted, whereas a PNG stays an image
 * until its bytes are asked for.
 */
#include "picture/picture_file.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "picture/parcel_table.h"

namespace zav::picture {
namespace {

constexpr int kPdfResolution = 300;  // dots per inch of the PDF's device units
constexpr double kPdfMarginMm = 10;
// Qt's PNG quality 80 is zlib's fast level 1: a map's large plain areas pack well at any level,
// and the best level costs several times the painting of a large map.
constexpr int kPngQuality = 80;

// The picture's size for a longer side of `pixels`, in the extent's proportions.
QSize SizeFor(const WorldRect& extent, int pixels) {
  // The floor keeps the scale finite for an extent without size. An extent of 200 by 100 at 2000
  // pixels gives a scale of 10 and 2000 x 1000.
  const double w = std::max(extent.Width(), 1e-9), h = std::max(extent.Height(), 1e-9);
  const double scale = pixels / std::max(w, h);
  return {std::max(1, static_cast<int>(std::lround(w * scale))), std::max(1, static_cast<int>(std::lround(h * scale)))};
}

WorldRect ExtentOf(const Picture& picture) { return picture.Extent().value_or(WorldRect{0, 0, 1, 1}); }

void PaintWhole(const Picture& picture, QPainter& painter, const QRectF& target) {
  const WorldRect view = WholeView(picture, painter, target);
  picture.PaintMap(painter, target, view);
  picture.PaintDecorations(painter, target, view);
}

// The picture's size for a longer side of `pixels`: the extent's proportions and room for the
// legend on the left.
QSize PictureSize(const Picture& picture, int pixels) {
  const QSize map = SizeFor(ExtentOf(picture), pixels);
  // The legend's box can only be measured with a painter, so this one pixel serves as its device.
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter painter(&probe);
  const double strip = picture.LegendBox(painter, QRectF(0, 0, map.width(), map.height())).right();
  // A strip wider than the map counts as the map's width, so the legend gets at most half the
  // picture, the same limit as in WholeView. A map of 2000 and a strip of 350.4 give 2351.
  return {map.width() + static_cast<int>(std::ceil(std::min(strip, map.width() / 1.0))), map.height()};
}

std::string Bytes(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

QImage PngImage(const Picture& picture, const PictureOptions& options) {
  const QSize size = PictureSize(picture, options.pixels);
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) throw Error("no memory for a picture of " + std::to_string(size.width()) + " x " +
                                  std::to_string(size.height()) + " pixels");
  QPainter painter(&image);
  PaintWhole(picture, painter, QRectF(0, 0, size.width(), size.height()));
  return image;
}

std::string PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG", kPngQuality)) throw Error("the PNG picture could not be encoded");
  return Bytes(bytes);
}

std::string SvgBytes(const Picture& picture, const PictureOptions& options) {
  const QSize size = PictureSize(picture, options.pixels);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QString::fromStdString(options.title));
  svg.setDescription("parzello");
  {
    // The painter ends with this block, which completes the SVG in the buffer before its bytes are
    // copied.
    QPainter painter(&svg);
    PaintWhole(picture, painter, QRectF(0, 0, size.width(), size.height()));
  }
  return Bytes(bytes);
}

std::string PdfBytes(const Picture& picture, const PictureOptions& options) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setTitle(QString::fromStdString(options.title));
  pdf.setCreator("parzello");
  pdf.setResolution(kPdfResolution);
  const WorldRect extent = ExtentOf(picture);
  const auto orientation = extent.Width() >= extent.Height() ? QPageLayout::Landscape : QPageLayout::Portrait;
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), orientation,
                                QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                                QPageLayout::Millimeter));
  {
    QPainter painter(&pdf);
    PaintWhole(picture, painter, QRectF(0, 0, pdf.width(), pdf.height()));
    if (picture.Result()) {
      // The table reads best across the page whatever the map's shape.
      pdf.setPageOrientation(QPageLayout::Landscape);
      // The landscape layout takes hold with the first page the table starts, so the map's page
      // keeps its own orientation.
      PaintParcelTable(painter, pdf, *picture.Result(), QString::fromStdString(options.title));
    }
  }
  return Bytes(bytes);
}

}  // namespace

WorldRect WholeView(const Picture& picture, QPainter& painter, const QRectF& target) {
  const double strip = std::min(picture.LegendBox(painter, target).right(), target.width() / 2);
  const WorldRect fitted = Picture::Fitted(ExtentOf(picture), target.width() - strip, target.height());
  // Widens the view on the left by the strip in world units: with a target 1000 wide, a strip of
  // 200 and 80 units fitted into the other 800, it adds 20, so 100 units span the whole target and
  // the scale is unchanged.
  return {fitted.x0 - strip * fitted.Width() / (target.width() - strip), fitted.y0, fitted.x1, fitted.y1};
}

PictureFile::PictureFile(const Picture& picture, PictureFormat format, const PictureOptions& options) {
  // Comes first because measuring the legend needs fonts, and those need the application.
  EnsureGuiApplication();
  switch (format) {
    case PictureFormat::kPng: image_ = PngImage(picture, options); break;
    case PictureFormat::kSvg: bytes_ = SvgBytes(picture, options); break;
    case PictureFormat::kPdf: bytes_ = PdfBytes(picture, options); break;
  }
}

// Only a PNG leaves image_ set, as PngImage throws rather than return a null image; each call
// encodes it anew.
std::string PictureFile::Bytes() const { return image_.isNull() ? bytes_ : PngBytes(image_); }

std::string PictureBytes(const Picture& picture, PictureFormat format, const PictureOptions& options) {
  return PictureFile(picture, format, options).Bytes();
}

}  // namespace zav::picture
