// One dialog window of the Qt toolkit (qt_toolkit.h): the top-level widget, its controls by
// design name, and the event filter that turns Qt's events into the dialog's window events.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "dialog/window_toolkit.h"

class QEvent;
class QInputMethodEvent;
class QKeyEvent;

namespace zav::desktop {

class QtToolkit;

class QtWindow : public dialog::Window, private QObject {
 public:
  QtWindow(QtToolkit& toolkit, const dialog::WindowDesign& design, dialog::WindowEvents& events);
  ~QtWindow() override;

  QWidget* Widget() const { return widget_; }
  QWidget* ControlWidget(const std::string& control) const;

  // dialog::Window
  void Show() override;
  void Hide() override;
  bool IsVisible() override;
  void Destroy() override;
  bool IsDestroyed() override { return widget_ == nullptr; }
  float Left() override;
  float Top() override;
  void SetLeft(float left) override;
  void SetTop(float top) override;
  void PlaceTopmost() override;
  void PlaceNotTopmost() override;
  void Repaint() override;
  std::string Caption() override;
  void SetCaption(const std::string& caption) override;
  void SetStatusPanelText(const std::string& status_bar, int32_t panel, const std::string& text) override;
  std::string Text(const std::string& control) override;
  void SetText(const std::string& control, const std::string& text) override;
  int32_t CheckValue(const std::string& control) override;
  void SetCheckValue(const std::string& control, int32_t value) override;
  void SetFocus(const std::string& control) override;
  void FocusWindow() override;
  std::string FocusedControl() override;
  void ShowMessage(const std::string& text) override;

 private:
  struct Control {
    dialog::ControlDesign design;
    QWidget* widget = nullptr;  // owned by the window's widget
  };

  void CreateControls(const dialog::WindowDesign& design);
  QWidget* CreateControl(const dialog::ControlDesign& design, QWidget* parent);
  Control& Require(const std::string& name);
  const Control* FindByWidget(const QObject* widget) const;
  int Pixels(double twips) const;
  float Twips(int pixels) const;

  bool eventFilter(QObject* watched, QEvent* event) override;
  bool KeyPress(const Control* control, QKeyEvent& key);  // true: swallowed
  bool InputMethod(const Control& control, QInputMethodEvent& input);
  void FlushLostFocus();
  void Clicked(const std::string& control);
  void CloseRequest();

  QtToolkit& toolkit_;
  dialog::WindowEvents& events_;
  QPointer<QWidget> widget_;
  QPointer<QWidget> retired_;  // the widget after Destroy
  std::map<std::string, Control> controls_;
  double dots_per_inch_ = 96;
  std::string pending_lost_focus_;
  std::string last_focused_;
  bool activation_pending_ = false;
  // Cleared when the object goes, so that a handler that destroyed the window is noticed.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zav::desktop
