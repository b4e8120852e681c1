/*
 * Implements the dialog's toolkit interface on Qt: it makes QtWindow objects, measures the screen
 * in twips and passes failures to a replaceable sink. The static lookups go the other way, from
 * the abstract window back to its Qt widgets.
 */
#include "desktop/qt_toolkit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <iostream>

#include "desktop/qt_window.h"

namespace zav::desktop {
namespace {

// The primary screen's size in twips, at its logical dots per inch.
QSizeF ScreenTwips() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {0, 0};
  const QRect area = screen->geometry();
  // A twip is 1/1440 inch, so 1920 pixels at 96 dots per inch give 28800.
  return {area.width() * 1440.0 / screen->logicalDotsPerInchX(), area.height() * 1440.0 / screen->logicalDotsPerInchY()};
}

}  // namespace

QtToolkit::QtToolkit()
    : failure_sink_([](const std::string& text) { std::cerr << "parzello-gui: " << text << "\n"; }) {}

QtToolkit::~QtToolkit() = default;

QWidget* QtToolkit::WidgetOf(dialog::Window& window) {
  // The checked cast turns a window of another toolkit into null instead of a bad pointer.
  auto* qt_window = dynamic_cast<QtWindow*>(&window);
  return qt_window ? qt_window->Widget() : nullptr;
}

QWidget* QtToolkit::ControlWidget(dialog::Window& window, const std::string& control) {
  auto* qt_window = dynamic_cast<QtWindow*>(&window);
  return qt_window ? qt_window->ControlWidget(control) : nullptr;
}

std::unique_ptr<dialog::Window> QtToolkit::CreateWindow(const dialog::WindowDesign& design,
                                                        dialog::WindowEvents& events) {
  // The window asks this toolkit for SystemClosing on a close request, so the toolkit must outlive
  // it.
  return std::make_unique<QtWindow>(*this, design, events);
}

float QtToolkit::ScreenWidthTwips() { return static_cast<float>(ScreenTwips().width()); }
float QtToolkit::ScreenHeightTwips() { return static_cast<float>(ScreenTwips().height()); }

void QtToolkit::ActivateWindowByTitle(const std::string& title) {
  const QString wanted = QString::fromStdString(title);
  // Only the first visible window with exactly this title is activated; without a match nothing
  // happens.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->windowTitle() == wanted) {
      if (QGuiApplication::platformName() != "offscreen") window->raise();  // it has no stacking
      window->activateWindow();
      return;
    }
  }
}

// Handlers can run inside this call, so callers must expect dialog state to change across it.
void QtToolkit::ProcessPendingMessages() { QCoreApplication::processEvents(); }

void QtToolkit::ReportFailure(const std::string& where, int32_t number, const std::string& message) {
  // For example, "Start", 13 and "bad value" become "Start: bad value (13)".
  failure_sink_(where + ": " + message + " (" + std::to_string(number) + ")");
}

}  // namespace zav::desktop
