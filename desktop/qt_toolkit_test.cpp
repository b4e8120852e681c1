// The dialog F_MAIN on the Qt toolkit, driven with real key and mouse events: its design on the
// screen, the numeric fields' filters and leave rules, START's checks, and its ways of closing.
#include <QCheckBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "desktop/qt_test_support.h"
#include "desktop/qt_toolkit.h"
#include "dialog/main_form_design.h"
#include "embedded/editor.h"
#include "embedded/file_settings_store.h"
#include "host/visual_lisp_bridge.h"
#include "app/app_command.h"
#include "host/shared_references.h"

namespace zav::desktop {
namespace {

using testing::FieldText;
using testing::TypeInto;
using testing::U;

class QtToolkitTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<QtToolkit> toolkit_;
  std::unique_ptr<embedded::FileSettingsStore> store_;
  std::shared_ptr<embedded::Application> host_;
  std::vector<RunParameters> runs_;
  std::unique_ptr<Application> app_;

  dialog::Window& Window() { return *app_->DialogReference()->window(); }
  QWidget* Dialog() { return QtToolkit::WidgetOf(Window()); }
  QWidget* Control(const char* name) { return QtToolkit::ControlWidget(Window(), name); }
  std::string Stored(const std::string& key) {
    return store_->GetSetting("ZAV_PARZELLO_17_00", "2", key, "<none>");
  }
  void Open() {
    // START_DLG leaves a dialog that is held alone, even an unloaded one; any other word shows it.
    QCOMPARE(app_->AppCommand(host_, app_->DialogReference() ? "|SHOW|" : "|START_DLG|"), int16_t{0});
    QVERIFY(QTest::qWaitForWindowActive(Dialog()));
  }

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    toolkit_ = std::make_unique<QtToolkit>();
    store_ = std::make_unique<embedded::FileSettingsStore>(folder_->filePath("settings.ini").toStdString());
    host_ = embedded::Application::Create();
    host_->Open(std::make_shared<embedded::Drawing>(), "Flur7.dxf");
    runs_.clear();
    app_ = std::make_unique<Application>(
        *toolkit_, *store_,
        [this](host::HostDocument&, const std::shared_ptr<host::HostApplication>&, const RunParameters& p) {
          runs_.push_back(p);
        });
  }
  void cleanup() {
    app_.reset();
    CurrentDocument.reset();
    CurrentApplication.reset();
    ReleaseVLApplication();
    host_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Every control at its twips position (frame members inside their frame), with its caption,
  // tooltip and kind; the tab key walks the controls in the designed order.
  void DesignIsLaidOutInTwipsWithItsTabOrder() {
    Open();
    QCOMPARE(U(Dialog()->windowTitle()), std::string("ZAV_Parzello_17_00"));
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    auto px = [&](int twips) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); };
    const dialog::WindowDesign design = dialog::MainFormDesign();
    QCOMPARE(Dialog()->size(), QSize(px(design.client_width), px(design.client_height)));
    std::vector<std::string> tab_order;
    for (const dialog::ControlDesign& c : design.controls) {
      QWidget* widget = Control(c.name.c_str());
      QVERIFY2(widget, c.name.c_str());
      const QRect expected(px(c.position.left), px(c.position.top), px(c.position.width), px(c.position.height));
      QCOMPARE(widget->geometry(), expected);
      QCOMPARE(widget->parentWidget(), c.container.empty() ? Dialog() : Control(c.container.c_str()));
      QCOMPARE(U(widget->toolTip()), c.tooltip);
      if (c.kind != dialog::ControlKind::StatusBar) QCOMPARE(Window().Text(c.name), c.text);
      const bool focusable = c.kind == dialog::ControlKind::TextField || c.kind == dialog::ControlKind::Button ||
                             c.kind == dialog::ControlKind::CheckBox;
      QCOMPARE(widget->focusPolicy() != Qt::NoFocus, focusable);
      if (focusable) tab_order.push_back(c.name);
    }
    QVERIFY(qobject_cast<QGroupBox*>(Control("Frame1")));
    QVERIFY(qobject_cast<QCheckBox*>(Control("CHK_CalcSegmentierung")));
    QCOMPARE(U(Control("StatusBar1")->findChild<QLabel*>("panel1")->text()),
             std::string("ZAV_Parzello_17_00 (02.01.0012)"));
    QVERIFY(!Control("StatusBar1")->findChild<QLabel*>("panel3")->text().isEmpty());

    std::sort(tab_order.begin(), tab_order.end(), [&](const std::string& a, const std::string& b) {
      auto index = [&](const std::string& name) {
        for (const auto& c : design.controls) {
          if (c.name == name) return c.tab_index;
        }
        return -1;
      };
      return index(a) < index(b);
    });
    Control(tab_order.front().c_str())->setFocus();
    std::vector<std::string> walked{Window().FocusedControl()};
    for (size_t i = 1; i < tab_order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked.push_back(Window().FocusedControl());
    }
    QCOMPARE(walked, tab_order);
  }

  void NumericFieldsTakeOnlyWhatTheirRulesAllow() {
    Open();
    struct Case {
      const char* field;
      const char* typed;  // after the designed text; "\b" is backspace
      const char* shown;
    };
    const Case cases[] = {
        {"TXT_DecimalCharCount", "\ba1-b.2 ", "12"},
        {"TXT_SplineSegDist", "\b\b\b\b1,,5,x", "1,5"},
        {"TXT_SplineSegDist", ",", "0,10"},
        {"TXT_ValuePrefix", "a.-", "F=a.-"},  // no rules for the other fields
    };
    for (const Case& c : cases) {
      Window().SetText("TXT_DecimalCharCount", "2");
      Window().SetText("TXT_SplineSegDist", "0,10");
      Window().SetText("TXT_ValuePrefix", "F=");
      QWidget* field = Control(c.field);
      TypeInto(field, c.typed);
      QVERIFY2(FieldText(field) == c.shown, (std::string(c.field) + " shows " + FieldText(field)).c_str());
    }
    // Ctrl with a letter types a control character: refused in a numeric field.
    TypeInto(Control("TXT_DecimalCharCount"), "3");
    QTest::keyClick(Control("TXT_DecimalCharCount"), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(Control("TXT_DecimalCharCount"), Qt::Key_Delete);  // types nothing: passes
    QCOMPARE(FieldText(Control("TXT_DecimalCharCount")), std::string("23"));
    // What an input method composes is typed as well.
    QInputMethodEvent composed;
    composed.setCommitString("é4,");
    QApplication::sendEvent(Control("TXT_DecimalCharCount"), &composed);
    QCOMPARE(FieldText(Control("TXT_DecimalCharCount")), std::string("234"));
    QApplication::sendEvent(Control("TXT_ValuePrefix"), &composed);
    QVERIFY(FieldText(Control("TXT_ValuePrefix")).find("é4,") != std::string::npos);
  }

  void LeavingRulesRunWhenTheFocusMovesOn() {
    Open();
    testing::MessageBoxAnswerer answerer;
    TypeInto(Control("TXT_DecimalCharCount"), "\b");
    QTest::keyClick(Control("TXT_DecimalCharCount"), Qt::Key_Tab);
    QTRY_COMPARE(FieldText(Control("TXT_DecimalCharCount")), std::string("0"));

    qobject_cast<QLineEdit*>(Control("TXT_SplineSegDist"))->setText("0");
    TypeInto(Control("TXT_SplineSegDist"), "");
    QTest::keyClick(Control("TXT_SplineSegDist"), Qt::Key_Tab);
    QTRY_COMPARE(answerer.Texts(), std::vector<std::string>{"Wert 'Segementierung Abstand' darf nicht 0.0 sein"});
    QTRY_COMPARE(Window().FocusedControl(), std::string("TXT_SplineSegDist"));
    // START is clicked while the field holds 0: the field takes the focus back, no run.
    QTest::mouseClick(Control("CMD_Start"), Qt::LeftButton);
    QTRY_COMPARE(answerer.Texts().size(), size_t{2});
    QTest::qWait(50);
    QVERIFY(runs_.empty());
    QCOMPARE(Window().FocusedControl(), std::string("TXT_SplineSegDist"));
  }

  void StartChecksTheFieldsThenRuns() {
    Open();
    testing::MessageBoxAnswerer answerer;
    QTest::mouseClick(Control("CMD_Start"), Qt::LeftButton);
    QTRY_COMPARE(answerer.Texts(), std::vector<std::string>{"Kein PLine-Layer angegeben"});
    QTRY_COMPARE(Window().FocusedControl(), std::string("TXT_PolygonLayer"));
    TypeInto(Control("TXT_PolygonLayer"), "Flurstücke");
    TypeInto(Control("TXT_BlName"), "Flächenbeschriftung");
    TypeInto(Control("TXT_AttTagString"), "FLAECHE");
    QTest::mouseClick(Control("CHK_CalcSegmentierung"), Qt::LeftButton);
    QTest::mouseClick(Control("CMD_Start"), Qt::LeftButton);
    QTRY_COMPARE(runs_.size(), size_t{1});
    QCOMPARE(runs_[0].PolygonLayer, std::string("Flurstücke"));
    QCOMPARE(runs_[0].BlName, std::string("Flächenbeschriftung"));
    QVERIFY(runs_[0].CalcSegmentierung);
    QCOMPARE(answerer.Texts().size(), size_t{1});
  }

  // The stored position in twips places the window's frame in pixels; moved and hidden, the
  // dialog stores where it stands.
  void StoredPositionPlacesTheDialog() {
    store_->SaveSetting("ZAV_PARZELLO_17_00", "2", "Form_X", "1500");
    store_->SaveSetting("ZAV_PARZELLO_17_00", "2", "Form_Y", "-300");  // off the screen: 0
    Open();
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    QCOMPARE(Dialog()->frameGeometry().topLeft(), QPoint(static_cast<int>(std::lround(1500 * dpi / 1440)), 0));
    Dialog()->move(60, 30);
    Dialog()->close();  // the title bar: hides
    QCOMPARE(std::lround(std::stod(Stored("Form_X"))), std::lround(60 * 1440 / dpi));
    QCOMPARE(std::lround(std::stod(Stored("Form_Y"))), std::lround(30 * 1440 / dpi));
  }

  // Escape in a field and Cancel unload the dialog and store its values; the title bar's close
  // button only hides it, and the dialog comes back with the same values.
  void ClosingWaysAsOnWindows() {
    Open();
    TypeInto(Control("TXT_PolygonLayer"), "FLST");
    QTest::keyClick(Control("TXT_PolygonLayer"), Qt::Key_Escape);
    QVERIFY(Window().IsDestroyed());
    QCOMPARE(Stored("F_MAIN\\TXT_PolygonLayer"), std::string("FLST"));

    Open();
    QCOMPARE(FieldText(Control("TXT_PolygonLayer")), std::string("FLST"));
    TypeInto(Control("TXT_BlName"), "LABEL");
    Dialog()->close();
    QVERIFY(!Window().IsDestroyed());
    QVERIFY(!Dialog()->isVisible());
    QCOMPARE(Stored("F_MAIN\\TXT_BlName"), std::string("LABEL"));
    QVERIFY(!CurrentApplication);
    Open();
    QCOMPARE(FieldText(Control("TXT_BlName")), std::string("LABEL"));

    QTest::mouseClick(Control("CMD_Cancel"), Qt::LeftButton);
    QVERIFY(Window().IsDestroyed());
    QVERIFY(Stored("Form_X") != "<none>");
  }
};

}  // namespace
}  // namespace zav::desktop

QTEST_MAIN(zav::desktop::QtToolkitTest)
#include "qt_toolkit_test.moc"
