// parzello-gui driven as a user drives it: open the sample, fill the dialog by typing and by
// picking objects with clicks at their places in the view, START, read the values back from the
// drawing, the list of parcels and the view's colours, save, and compare the file with what the
// command writes for the same job. Then what goes wrong: a damaged drawing, a save that fails,
// closing with unsaved changes.
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "desktop/drawing_document.h"
#include "desktop/drawing_view.h"
#include "desktop/main_window.h"
#include "desktop/qt_test_support.h"
#include "desktop/qt_toolkit.h"
#include "desktop/testing/write_limit.h"
#include "dialog/picks.h"
#include "embedded/ocs.h"
#include "app/app_command.h"
#include "picture/colors.h"

namespace zav::desktop {
namespace {

namespace fs = std::filesystem;
using embedded::EntityId;
using embedded::EntityKind;
using testing::FieldText;
using testing::TypeInto;
using testing::U;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The sample job as scripts/sample.sh runs it.
const char* const kOutlineLayer = "Flurstücke";
const char* const kDeductionLayer = "Gebäude";
const char* const kBlock = "Flächenbeschriftung";
const char* const kTag = "FLAECHE";

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<MainWindow> window_;
  fs::path drawing_;

  fs::path In(const char* name) const { return fs::path(folder_->filePath(name).toStdString()); }
  embedded::Drawing& Drawing() { return *window_->Document()->Drawing(); }
  dialog::Window& Dialog() { return *window_->Component().DialogReference()->window(); }
  QWidget* Control(const char* name) { return QtToolkit::ControlWidget(Dialog(), name); }

  EntityId FirstOn(const std::string& layer, EntityKind kind) {
    for (EntityId e : Drawing().DrawingOrder()) {
      if (Drawing().Kind(e) == kind && Drawing().LayerName(Drawing().LayerOf(e)) == layer) return e;
    }
    throw std::runtime_error("nothing on " + layer);
  }
  // The middle of the polyline's first straight segment.
  std::pair<double, double> OnEdge(EntityId polyline) {
    const auto& v = Drawing().Polyline(polyline).vertices;
    for (size_t i = 0; i < v.size(); ++i) {
      const auto& next = v[(i + 1) % v.size()];
      if (v[i].bulge == 0) return {(v[i].x + next.x) / 2, (v[i].y + next.y) / 2};
    }
    throw std::runtime_error("no straight segment");
  }
  std::pair<double, double> CentreOf(EntityId entity) {
    const auto box = Drawing().Extents(entity);
    return {(box->min[0] + box->max[0]) / 2, (box->min[1] + box->max[1]) / 2};
  }
  EntityId AttributeOf(EntityId reference, const std::string& tag) {
    for (EntityId a : Drawing().BlockReference(reference).attributes) {
      if (Drawing().Attribute(a).tag == tag) return a;
    }
    throw std::runtime_error("no attribute " + tag);
  }
  void ClickAt(std::pair<double, double> world) {
    QTest::mouseClick(&window_->View(), Qt::LeftButton, {}, window_->View().DevicePoint(world.first, world.second).toPoint());
  }
  // Clicks the pick button; once the view asks for a pick, checks the prompt and does `act`.
  void PickWith(const char* button, const char* prompt, std::function<void()> act) {
    bool acted = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (acted || !window_->View().Picking()) return;
      acted = true;
      QVERIFY(!Dialog().IsVisible());  // the dialog hides while the user picks
      QCOMPARE(U(window_->StatusText()), std::string(prompt));
      act();
    });
    poll.start();
    QTest::mouseClick(Control(button), Qt::LeftButton);
    QTRY_VERIFY(acted);
    QTRY_VERIFY(!window_->View().Picking());
    QTRY_VERIFY(Dialog().IsVisible());
  }
  void OpenSample() {
    QVERIFY(window_->OpenFile(drawing_));
    window_->ShowDialog();
    QVERIFY(QTest::qWaitForWindowActive(QtToolkit::WidgetOf(Dialog())));
  }

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    drawing_ = In("parzellen.dxf");
    fs::copy_file(fs::path(ZAV_SOURCE_DIR) / "samples/parzellen.dxf", drawing_);
    window_ = std::make_unique<MainWindow>(In("settings.ini"));
    window_->resize(1400, 900);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void SampleJobByTypingPickingAndStart() {
    OpenSample();
    // The layers by clicking an outline's and a building's edge; the block and the tag by
    // clicking a label's area attribute.
    const EntityId outline = FirstOn(kOutlineLayer, EntityKind::kLwPolyline);
    const EntityId building = FirstOn(kDeductionLayer, EntityKind::kLwPolyline);
    // An empty attribute shows nothing to click: a label whose area attribute holds a text.
    EntityId label = 0;
    for (EntityId e : Drawing().DrawingOrder()) {
      if (Drawing().Kind(e) == EntityKind::kBlockReference && !Drawing().Attribute(AttributeOf(e, kTag)).text.empty()) {
        label = e;
      }
    }
    QVERIFY(label != 0);
    const auto area_text = CentreOf(AttributeOf(label, kTag));
    PickWith("CMD_Select_PolygonLayer", kPromptLayer, [&] { ClickAt(OnEdge(outline)); });
    PickWith("CMD_Select_PolygonLayerAbzugsflaechen", kPromptLayer, [&] { ClickAt(OnEdge(building)); });
    PickWith("CMD_Select_BlName", kPromptBlock, [&] { ClickAt(area_text); });
    PickWith("CMD_Select_AttTagString", kPromptAttribute, [&] { ClickAt(area_text); });
    QCOMPARE(FieldText(Control("TXT_PolygonLayer")), std::string(kOutlineLayer));
    QCOMPARE(FieldText(Control("TXT_PolygonLayerAbzugsflaechen")), std::string(kDeductionLayer));
    QCOMPARE(FieldText(Control("TXT_BlName")), std::string(kBlock));
    QCOMPARE(FieldText(Control("TXT_AttTagString")), std::string(kTag));

    // Escape cancels a pick, and a block pick on a polyline is refused; the messages stand
    // on the command line, the field keeps its text.
    PickWith("CMD_Select_BlName", kPromptBlock, [&] { QTest::keyClick(&window_->View(), Qt::Key_Escape); });
    PickWith("CMD_Select_BlName", kPromptBlock, [&] { ClickAt(OnEdge(building)); });
    QCOMPARE(FieldText(Control("TXT_BlName")), std::string(kBlock));
    QTRY_VERIFY(window_->CommandLineText().find(std::string(kPromptBlock) + "\n" + kNothingPicked) !=
                std::string::npos);
    QTRY_VERIFY(window_->CommandLineText().find(kNotABlockReference) != std::string::npos);

    // The sample job's options: segmentation on, the rest as designed.
    QTest::mouseClick(Control("CHK_CalcSegmentierung"), Qt::LeftButton);
    QCOMPARE(Dialog().CheckValue("CHK_CalcSegmentierung"), 1);
    TypeInto(Control("TXT_DecimalCharCount"), "x");  // refused: stays 2
    QCOMPARE(FieldText(Control("TXT_DecimalCharCount")), std::string("2"));
    QTest::mouseClick(Control("CMD_Start"), Qt::LeftButton);
    QTRY_VERIFY(window_->Result() != nullptr);

    // The values in the drawing are the ones the list of parcels shows as written.
    QTableWidget& table = window_->ParcelTable();
    int value_column = -1, labels_column = -1;
    for (int c = 0; c < table.columnCount(); ++c) {
      if (table.horizontalHeaderItem(c)->text() == "value_written") value_column = c;
      if (table.horizontalHeaderItem(c)->text() == "label_handles") labels_column = c;
    }
    QVERIFY(value_column >= 0 && labels_column >= 0);
    int written = 0;
    for (const parcels::ParcelRow& row : window_->Result()->parcels) {
      if (row.status != parcels::ParcelStatus::kWritten) continue;
      for (const LabelText& text : window_->Result()->outcome.Written(*row.outcome)) {
        const EntityId reference = *Drawing().FindByHandle(text.reference_handle.Text());
        QCOMPARE(Drawing().Attribute(AttributeOf(reference, kTag)).text, text.text);
        ++written;
      }
    }
    QVERIFY(written >= 3);
    bool shown = false;
    for (int r = 0; r < table.rowCount(); ++r) {
      const QTableWidgetItem* value = table.item(r, value_column);
      if (value && value->text().startsWith("F=") && value->text().endsWith("m²")) shown = true;
    }
    QVERIFY(shown);
    // The written outline is drawn in its status colour where its edge is.
    const parcels::ParcelRow& first = window_->Result()->parcels.front();
    QVERIFY(first.entity.has_value());
    window_->View().ZoomExtents();
    const QImage frame = window_->View().grab().toImage();
    const QPoint at = window_->View().DevicePoint(OnEdge(*first.entity).first, OnEdge(*first.entity).second).toPoint();
    const QColor expected = picture::StatusColor(first.status);
    bool coloured = false;
    for (int dx = -2; dx <= 2; ++dx) {
      for (int dy = -2; dy <= 2; ++dy) {
        const QColor seen = frame.pixelColor(at + QPoint(dx, dy));
        coloured |= std::abs(seen.red() - expected.red()) < 40 && std::abs(seen.green() - expected.green()) < 40 &&
                    std::abs(seen.blue() - expected.blue()) < 40;
      }
    }
    QVERIFY(coloured);

    // Saved, the file is byte for byte what the command writes for the same job.
    QVERIFY(window_->SaveFileAs(In("dialog.dxf")));
    const QString command = qEnvironmentVariable("ZAV_BUILD_DIR", ZAV_SOURCE_DIR "/build") + "/cli/parzello";
    QProcess run;
    run.start(command, {"run", QString::fromStdString(drawing_.string()), "-o", folder_->filePath("command.dxf"),
                        "--outline-layer", kOutlineLayer, "--deduction-layer", kDeductionLayer, "--block", kBlock,
                        "--tag", kTag, "--segment"});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(Read(In("dialog.dxf")) == Read(In("command.dxf")));
    QCOMPARE(Read(drawing_), Read(fs::path(ZAV_SOURCE_DIR) / "samples/parzellen.dxf"));  // the input as it was

    // Hidden for the picks, the dialog stored its position; its values wait for a close request.
    QVERIFY(Read(In("settings.ini")).find("Form_X=") != std::string::npos);
    QVERIFY(Read(In("settings.ini")).find("TXT_BlName=Flächenbeschriftung") == std::string::npos);
  }

  // A damaged drawing is refused with the file and line; the drawing open before stays open.
  void DamagedDrawingIsRefusedWithItsLine() {
    QVERIFY(window_->OpenFile(drawing_));
    const std::string bytes = Read(drawing_);
    std::ofstream(In("kaputt.dxf"), std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    testing::MessageBoxAnswerer answerer;
    QVERIFY(!window_->OpenFile(In("kaputt.dxf")));
    QCOMPARE(answerer.Texts().size(), size_t{1});
    QVERIFY2(answerer.Texts()[0].find("kaputt.dxf:") != std::string::npos, answerer.Texts()[0].c_str());
    QCOMPARE(window_->Document()->Path(), drawing_);
    QVERIFY(window_->View().Picture() != nullptr);
  }

  // A save that fails says so and loses nothing; closing with unsaved changes asks first.
  void FailedSaveAndClosingWithChanges() {
    OpenSample();
    Dialog().SetText("TXT_PolygonLayer", kOutlineLayer);
    Dialog().SetText("TXT_BlName", kBlock);
    Dialog().SetText("TXT_AttTagString", kTag);
    QTest::mouseClick(Control("CMD_Start"), Qt::LeftButton);
    QTRY_VERIFY(window_->Document()->Modified());
    QVERIFY(window_->windowTitle().contains("parzellen.dxf"));

    testing::MessageBoxAnswerer answerer;
    {
      testing::ScopedWriteLimit full_disk;
      QVERIFY(!window_->SaveFile());
    }
    QCOMPARE(answerer.Texts().size(), size_t{1});
    QCOMPARE(Read(drawing_), Read(fs::path(ZAV_SOURCE_DIR) / "samples/parzellen.dxf"));
    QVERIFY(window_->Document()->Modified());
    QVERIFY(!window_->SaveFileAs(In("missing/x.dxf")));
    QCOMPARE(window_->Document()->Path(), drawing_);

    answerer.SetAnswer(QMessageBox::Cancel);
    window_->close();
    QTRY_COMPARE(answerer.Texts().size(), size_t{3});
    QVERIFY(window_->isVisible());
    answerer.SetAnswer(QMessageBox::Discard);
    window_->close();
    QTRY_VERIFY(!window_->isVisible());
    // Quitting the drawing's window unloads the dialog, which stores its values.
    QVERIFY(Read(In("settings.ini")).find("TXT_BlName=Flächenbeschriftung") != std::string::npos);
  }

  void ViewZoomsAboutTheCursorPansAndShowsTheWhole() {
    QVERIFY(window_->OpenFile(drawing_));
    DrawingView& view = window_->View();
    const picture::WorldRect extent = *view.Picture()->Extent();
    const picture::WorldRect whole = view.View();
    const double e = 1e-6;  // of a metre, at survey coordinates
    QVERIFY(whole.x0 <= extent.x0 + e && whole.x1 >= extent.x1 - e && whole.y0 <= extent.y0 + e &&
            whole.y1 >= extent.y1 - e);
    auto same = [](std::pair<double, double> a, std::pair<double, double> b) {
      return std::abs(a.first - b.first) < 1e-6 && std::abs(a.second - b.second) < 1e-6;
    };
    // One notch of the wheel zooms in; the drawing's point under the cursor stays under it.
    const QPointF cursor(view.width() * 0.3, view.height() * 0.6);
    const auto under_cursor = view.WorldPoint(cursor);
    QWheelEvent wheel(cursor, view.mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    QVERIFY(std::abs(view.View().Width() * 1.25 - whole.Width()) < 1e-6 * whole.Width());
    QVERIFY(same(view.WorldPoint(cursor), under_cursor));
    // Dragging takes the drawing along with the mouse.
    const QPoint from(400, 300), to(520, 240);
    const auto grabbed = view.WorldPoint(from);
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, QPoint(460, 270));
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    QVERIFY(same(view.WorldPoint(to), grabbed));
    QVERIFY(!view.Picking());
    // Home shows the whole drawing again.
    QTest::keyClick(window_.get(), Qt::Key_Home);
    QVERIFY(std::abs(view.View().x0 - whole.x0) < 1e-6 && std::abs(view.View().y1 - whole.y1) < 1e-6);
    // A smaller window still shows all of it.
    window_->resize(900, 900);
    QTRY_VERIFY(view.width() < 700);
    const picture::WorldRect smaller = view.View();
    QVERIFY(smaller.x0 <= extent.x0 + e && smaller.x1 >= extent.x1 - e && smaller.y0 <= extent.y0 + e &&
            smaller.y1 >= extent.y1 - e);
  }

  // Back to the file: the run's changes are gone, and so is its result.
  void RevertGoesBackToTheSavedFile() {
    OpenSample();
    Dialog().SetText("TXT_PolygonLayer", kOutlineLayer);
    Dialog().SetText("TXT_BlName", kBlock);
    Dialog().SetText("TXT_AttTagString", kTag);
    QTest::mouseClick(Control("CMD_Start"), Qt::LeftButton);
    QTRY_VERIFY(window_->Result() != nullptr);
    QVERIFY(window_->Document()->Bytes() != Read(drawing_));
    QVERIFY(window_->RevertToFile());
    QVERIFY(!window_->Document()->Modified());
    QVERIFY(window_->Result() == nullptr);
    QCOMPARE(window_->ParcelTable().rowCount(), 0);
    QVERIFY(window_->Document()->Bytes() == Read(drawing_));
  }

  void ExportsThePictureByItsExtension() {
    QVERIFY(window_->OpenFile(drawing_));
    QVERIFY(window_->ExportPicture(In("bild.png")));
    QImage image(folder_->filePath("bild.png"));
    QVERIFY(!image.isNull());
    QVERIFY(window_->ExportPicture(In("bild.svg")));
    QVERIFY(Read(In("bild.svg")).find("<svg") != std::string::npos);
    testing::MessageBoxAnswerer answerer;
    QVERIFY(!window_->ExportPicture(In("bild.bmp")));
    QVERIFY(!fs::exists(In("bild.bmp")));
  }
};

}  // namespace
}  // namespace zav::desktop

QTEST_MAIN(zav::desktop::MainWindowTest)
#include "main_window_test.moc"
