// The picture of a run's result checked by its content: pixel colours at known drawing positions
// of a PNG (a marked deduction red, a subtracted one filled, each outline in its status colour),
// the elements of an SVG and the text of a PDF (pdftotext), at survey coordinates; and texts
// too small to read left out.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "parcels/parcel_list.h"
#include "picture/picture.h"
#include "picture/picture_file.h"
#include "run/run_outcome.h"
#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

constexpr double X = 32512000, Y = 5403000;  // survey coordinates of the map's corner
constexpr int kPixels = 1200;

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture::EnsureGuiApplication();
    written = map.Outline(X, Y, X + 100, Y + 100);
    map.Deduction(X + 10, Y + 10, X + 30, Y + 30);   // subtracted
    map.Deduction(X + 90, Y + 60, X + 110, Y + 80);  // crossing: marked
    map.Label(X + 50, Y + 50, "", 8);  // texts 2 m high, readable at this size
    no_label = map.Outline(X + 100, Y, X + 200, Y + 100);
    parcels::DrawingChecks checks(map.drawing());
    RunRecorder recorder(ParcelMap::Parameters(), 1.0, &checks);
    map.Run(ParcelMap::Parameters(), &recorder);
    list = parcels::BuildParcelList(map.drawing(), recorder.TakeOutcome(), ParcelMap::Parameters());
    picture = std::make_unique<picture::Picture>(map.drawing(), &list);
  }

  QImage Png() {
    const std::string bytes = picture::PictureBytes(*picture, picture::PictureFormat::kPng, {kPixels, "map"});
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG");
  }

  // Whether a pixel within two of the drawing position passes the test.
  bool Near(const QImage& image, double x, double y, const std::function<bool(QColor)>& test) {
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    const picture::WorldRect view = picture::WholeView(*picture, painter, QRectF(0, 0, image.width(), image.height()));
    const double scale = image.width() / view.Width();
    const int px = static_cast<int>((x - view.x0) * scale), py = static_cast<int>(image.height() - (y - view.y0) * scale);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (image.valid(px + dx, py + dy) && test(image.pixelColor(px + dx, py + dy))) return true;
    return false;
  }

  ParcelMap map;
  EntityId written, no_label;
  parcels::ParcelList list;
  std::unique_ptr<picture::Picture> picture;
};

TEST_F(PictureTest, PngShowsEachThingInItsColourAtItsPlace) {
  const QImage image = Png();
  ASSERT_FALSE(image.isNull());
  const picture::WorldRect extent = *picture->Extent();
  EXPECT_EQ(image.height(), std::lround(kPixels * extent.Height() / extent.Width())) << "the map's proportions";
  EXPECT_GT(image.width(), kPixels) << "the map and the legend beside it";
  struct Case {
    const char* name;
    double x, y;
    std::function<bool(QColor)> looks;
  };
  auto red = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
  auto fill = [](QColor c) { return c.blue() > 200 && c.blue() > c.red() + 40 && c.green() < 230; };
  auto green = [](QColor c) { return c.green() > 110 && c.red() < 90 && c.blue() < 110; };
  auto orange = [](QColor c) { return c.red() > 200 && c.green() > 90 && c.green() < 190 && c.blue() < 90; };
  auto white = [](QColor c) { return c == QColor(Qt::white); };
  const std::vector<Case> cases = {
      {"marked deduction, its part outside the outline", X + 105, Y + 60, red},
      {"subtracted deduction, inside", X + 20, Y + 20, fill},
      {"written outline, its lower edge", X + 50, Y, green},
      {"outline without label, its lower edge", X + 150, Y, orange},
      {"nothing drawn there", X + 150, Y + 30, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Near(image, c.x, c.y, c.looks));
  }
}

TEST_F(PictureTest, SvgHoldsTheLabelTextsAndTheMarkedColour) {
  const std::string svg = picture::PictureBytes(*picture, picture::PictureFormat::kSvg, {kPixels, "map"});
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find(">9600,00</text>"), std::string::npos) << "the value written into the label";
  EXPECT_NE(svg.find("#dc0000"), std::string::npos) << "the marked deduction's red";
  EXPECT_NE(svg.find("written: 1"), std::string::npos) << "the legend's count";
  EXPECT_NE(svg.find("no label: 1"), std::string::npos);
  EXPECT_NE(svg.find("32 512"), std::string::npos) << "the extent in survey coordinates";
}

TEST_F(PictureTest, PdfHoldsTheMapAndTheTableOfParcels) {
  const std::string pdf = picture::PictureBytes(*picture, picture::PictureFormat::kPdf, {kPixels, "map.dxf"});
  const std::string path = ::testing::TempDir() + "zav_picture_test.pdf";
  std::ofstream(path, std::ios::binary) << pdf;
  const std::string command = "pdftotext -layout " + path + " - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  if (pclose(pipe) != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  std::remove(path.c_str());
  for (const char* expected : {"9600,00", "written: 1", "map.dxf: parcels (page 1 of 1)", "gross area",
                               "10000.00", "no label", "sum of the values written: 9600.00",
                               "deductions subtracted: 400.00"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  }
}

TEST(PictureExactnessTest, SurveyCoordinatesDrawToTheMillimetre) {
  picture::EnsureGuiApplication();
  ParcelMap map;
  // A vertical line half a metre into a one-metre view, 1000 pixels wide: one pixel a millimetre.
  // In single precision x = 32 512 000.5 could not even be told from its neighbours 2 m apart.
  map.build().Line("0", {X + 0.5, Y, 0}, {X + 0.5, Y + 1, 0});
  map.build().Line("0", {X + 0.25, Y + 0.75, 0}, {X + 0.75, Y + 0.75, 0});
  const picture::Picture picture(map.drawing());
  QImage image(1000, 1000, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    picture.PaintMap(painter, QRectF(0, 0, 1000, 1000), {X, Y, X + 1, Y + 1});
  }
  auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 200; };
  EXPECT_TRUE(dark(500, 100) || dark(499, 100));
  EXPECT_FALSE(dark(497, 100) || dark(503, 100));
  EXPECT_TRUE(dark(400, 250) || dark(400, 249));  // y up in the drawing, down in the image
  EXPECT_FALSE(dark(400, 247) || dark(400, 253));
  EXPECT_FALSE(dark(200, 250)) << "the horizontal line ends at x + 0.25";
}

TEST(PictureColourTest, LayersGiveTheirColoursAndBlocksPassTheirsOn) {
  picture::EnsureGuiApplication();
  ParcelMap map;
  embedded::Drawing& drawing = map.drawing();
  map.build().Line("RED", {X, Y + 10, 0}, {X + 100, Y + 10, 0});
  map.build().Line("OFF", {X, Y + 30, 0}, {X + 100, Y + 30, 0});
  const embedded::BlockId bar = map.build().Block("BAR");
  map.build().BlockLine(bar, {0, 0, 0}, {100, 0, 0});  // on layer "0", by layer: the reference's
  map.build().Insert("BLUE", "BAR", {X, Y + 50, 0});
  drawing.SetLayerColor(*drawing.FindLayer("RED"), 1);
  drawing.SetLayerColor(*drawing.FindLayer("OFF"), -3);  // switched off
  drawing.SetLayerColor(*drawing.FindLayer("BLUE"), 5);
  const picture::Picture picture(drawing);
  QImage image(500, 300, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    picture.PaintMap(painter, QRectF(0, 0, 500, 300), {X, Y, X + 100, Y + 60});
  }
  // 5 pixels a metre; y down from Y + 60.
  auto column = [&](double y, const std::function<bool(QColor)>& test) {
    const int row = static_cast<int>((60 - y) * 5);
    for (int dy = -2; dy <= 2; ++dy)
      if (test(image.pixelColor(250, row + dy))) return true;
    return false;
  };
  // Thin antialiased lines: the colour's hue, not its full strength.
  EXPECT_TRUE(column(10, [](QColor c) { return c.red() - c.green() > 60 && c.red() - c.blue() > 60; }));
  EXPECT_FALSE(column(30, [](QColor c) { return c != QColor(Qt::white); })) << "a layer switched off";
  EXPECT_TRUE(column(50, [](QColor c) { return c.blue() - c.red() > 60 && c.blue() - c.green() > 60; }));
}

TEST(PictureTextTest, TextsTooSmallToReadAreLeftOut) {
  picture::EnsureGuiApplication();
  ParcelMap map;
  for (int i = 0; i < 50; ++i) map.build().Text("TEXT", {X + i * 100.0, Y, 0}, "Flur " + std::to_string(i), 2);
  const picture::Picture picture(map.drawing());
  const picture::WorldRect extent = *picture.Extent();
  QImage image(400, 400, QImage::Format_RGB32);
  QPainter painter(&image);
  const picture::PaintStats whole = picture.PaintMap(painter, QRectF(0, 0, 400, 400), extent);
  EXPECT_EQ(whole.texts, 0);
  EXPECT_EQ(whole.small_texts, 50);
  // Zoomed in on the first texts, they are read; the others are culled.
  const picture::PaintStats close = picture.PaintMap(painter, QRectF(0, 0, 400, 400), {X - 5, Y - 50, X + 95, Y + 50});
  EXPECT_GT(close.texts, 0);
  EXPECT_LT(close.entities, 5);
}

// A line on a layer with a dashed linetype is drawn in dashes where they are large enough to
// see, and as a full line where they are not; a layer without one draws a full line.
TEST(PictureLinetypeTest, DashedLayersDrawInDashes) {
  picture::EnsureGuiApplication();
  ParcelMap map;
  embedded::Drawing& drawing = map.drawing();
  map.build().Line("GRENZE", {X, Y + 10, 0}, {X + 100, Y + 10, 0});
  map.build().Line("FLST", {X, Y + 20, 0}, {X + 100, Y + 20, 0});
  drawing.SetLayerDashes(drawing.Layer("GRENZE"), {4.0, -2.0});
  const picture::Picture picture(drawing);
  // Gaps along a row: runs of light pixels between dark ones.
  auto gaps = [&](const QImage& image, int row) {
    int count = 0;
    bool dark_before = false, light_after_dark = false;
    for (int x = 0; x < image.width(); ++x) {
      const bool dark = qGray(image.pixel(x, row)) < 200;
      if (dark && light_after_dark) ++count;
      if (dark) dark_before = true, light_after_dark = false;
      else if (dark_before) light_after_dark = true;
    }
    return count;
  };
  const struct {
    const char* name;
    picture::WorldRect view;
    int min_gaps, max_gaps;  // on the dashed line
  } cases[] = {
      {"a dash of 4 m at 10 pixels a metre", {X, Y, X + 100, Y + 30}, 10, 20},
      {"a dash of 4 m at a hundredth of a pixel a metre", {X - 50000, Y - 50000, X + 50000, Y + 50000}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(1000, 300, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      picture.PaintMap(painter, QRectF(0, 0, 1000, 300), c.view);
    }
    const picture::WorldRect fitted = picture::Picture::Fitted(c.view, 1000, 300);
    auto row = [&](double y) { return static_cast<int>(std::lround(300 - (y - fitted.y0) * 300 / fitted.Height())); };
    int dashed = 0, full = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      dashed = std::max(dashed, gaps(image, row(Y + 10) + dy));
      full = std::max(full, gaps(image, row(Y + 20) + dy));
    }
    EXPECT_GE(dashed, c.min_gaps);
    EXPECT_LE(dashed, c.max_gaps);
    EXPECT_EQ(full, 0);
  }
}

}  // namespace
}  // namespace zav::testing
