// One dialog window on Win32: a top-level window without owner, its controls at their twips
// positions converted with the screen's DPI, the tab order, tooltips and a status bar. The
// host's message loop runs no dialog manager, so every control is subclassed: key presses
// reach the dialog first (Escape whichever control has the focus), Tab moves the focus, typed
// characters pass the dialog's filter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialog/window_toolkit.h"
#include "windows/com_module.h"
#include "windows/win32.h"

namespace zav::win {

class Win32Window final : public dialog::Window {
 public:
  Win32Window(const dialog::WindowDesign& design, dialog::WindowEvents& events);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND Handle() const { return window_; }

  void Show() override;
  void Hide() override;
  bool IsVisible() override;
  void Destroy() override;
  bool IsDestroyed() override;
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
    HWND handle = nullptr;
    WNDPROC original_procedure = nullptr;
    std::wstring tooltip;  // kept alive: the tooltip window points into it
  };

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ControlProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static bool IsComponentWindow(HWND window);  // one of this component's dialog windows
  LRESULT HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleControlMessage(Control& control, UINT message, WPARAM wparam, LPARAM lparam);

  void CreateControls(const dialog::WindowDesign& design);
  void CreateTooltips();
  // A key press (WM_KEYDOWN or WM_SYSKEYDOWN): runs the dialog's key handler, then Tab moves the
  // focus. True when the key is to go on to the window's own handling.
  bool KeyGoesOn(UINT message, WPARAM& key);
  void MoveFocus(bool backwards);
  void RaiseCloseRequest(dialog::CloseReason reason);
  Control* Find(const std::string& name);
  Control& Require(const std::string& name);
  Control* FindByHandle(HWND handle);
  bool Live() const { return window_ != nullptr; }
  RECT Frame() const;
  int PixelsX(float twips) const;
  int PixelsY(float twips) const;
  float TwipsX(int pixels) const;
  float TwipsY(int pixels) const;

  dialog::WindowEvents& events_;
  HWND window_ = nullptr;
  HWND tooltips_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_x_ = 96;
  int dpi_y_ = 96;
  bool active_ = false;
  bool activation_pending_ = false;  // Show() asked for activation; its event is still to come
  HWND last_focus_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
  // False once the object is gone, so that a message procedure further up the stack, whose
  // handler destroyed the window and the object with it, touches neither again.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<ModuleLock> module_lock_ = std::make_unique<ModuleLock>();  // while the window exists
};

}  // namespace zav::win
