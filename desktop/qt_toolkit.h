// The window toolkit on Qt Widgets: the dialog's window is a top-level QWidget whose controls
// stand at their designed twips positions (converted with the screen's logical dots per inch),
// with the designed tab order, tooltips and status bar panels. Key presses reach the dialog
// before its controls, typed characters pass its filter before a field takes them, and a field's
// loss of the focus is told once the focus change is complete, as the Win32 toolkit does.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dialog/window_toolkit.h"

class QWidget;

namespace zav::desktop {

class QtToolkit : public dialog::WindowToolkit {
 public:
  // Where failures of handlers go (ReportFailure); by default stderr.
  using FailureSink = std::function<void(const std::string& text)>;

  QtToolkit();
  ~QtToolkit() override;
  void SetFailureSink(FailureSink sink) { failure_sink_ = std::move(sink); }
  // The session is ending: close requests from now on come from the system, not the user.
  void SetSystemClosing(bool closing) { system_closing_ = closing; }
  bool SystemClosing() const { return system_closing_; }

  // The dialog's widget, for a test to drive it; none when `window` is no window of this toolkit.
  static QWidget* WidgetOf(dialog::Window& window);
  // The widget of one control, found by its design name; none when there is no such control.
  static QWidget* ControlWidget(dialog::Window& window, const std::string& control);

  // dialog::WindowToolkit
  std::unique_ptr<dialog::Window> CreateWindow(const dialog::WindowDesign& design,
                                               dialog::WindowEvents& events) override;
  float ScreenWidthTwips() override;
  float ScreenHeightTwips() override;
  void ActivateWindowByTitle(const std::string& title) override;
  void ProcessPendingMessages() override;
  void ReportFailure(const std::string& where, int32_t number, const std::string& message) override;

 private:
  FailureSink failure_sink_;
  bool system_closing_ = false;
};

}  // namespace zav::desktop
