// What the dialog needs of the platform's window system: one top-level window built from a
// design (controls at twips positions), shown, hidden, placed and stacked; its controls' texts,
// check states and focus; modal messages; and the events the user's actions raise.
// Sizes and positions are twips (1/1440 inch); converting them to pixels is the toolkit's job.
// Texts are UTF-8. Everything runs on the one user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zav::dialog {

enum class ControlKind { TextField, Button, CheckBox, Label, Frame, StatusBar };

// Left, top, width, height in twips; relative to the client area, or to the frame that holds
// the control.
struct TwipsRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct ControlDesign {
  std::string name;        // unique in the window; events and calls name controls by it
  ControlKind kind = ControlKind::Label;
  std::string text;        // caption, or a text field's designed text
  std::string tooltip;     // empty: none
  TwipsRect position;
  int32_t tab_index = 0;   // focus order; labels, frames and status bars never take the focus
  std::string container;   // name of the frame holding the control; empty: the client area
  bool enabled = true;     // a disabled control is shown greyed and takes no input
  std::string tag;         // free text kept with the control
  int32_t panel_count = 0; // status bars: number of panels
};

struct WindowDesign {
  std::string caption;
  int32_t client_width = 0;   // twips
  int32_t client_height = 0;  // twips
  std::vector<ControlDesign> controls;  // in creation order
};

// Why a window is asked to close. Loading and closing by the program itself raise no event:
// the dialog fills the new window's controls itself after CreateWindow, and runs its own close
// request before it destroys the window.
enum class CloseReason {
  TitleBar,  // the user: the title bar's close button or the window menu
  System,    // the operating system or the task manager: session end, task list
};

// Shift state of a key press: any combination of these bits.
inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;

inline constexpr int16_t kKeyEscape = 27;
inline constexpr int16_t kCharBackspace = 8;

// Receives the user's actions on one window. A handler may hide or destroy the window, show
// messages and process pending messages; the toolkit touches the window no more after a
// handler that destroyed it. Handlers report their own failures: none reaches the toolkit.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The window became the active window (after a show, or the user coming back to it).
  virtual void OnActivate() = 0;
  // The window is asked to close. Unless the handler sets `cancel`, the toolkit destroys the
  // window after the handler returns.
  virtual void OnCloseRequest(bool& cancel, CloseReason reason) = 0;
  // A key went down, whichever control has the focus, before that control sees it. Setting
  // `key_code` to 0 swallows the key.
  virtual void OnKeyDown(int16_t& key_code, int16_t shift) = 0;
  // A button was pressed (mouse or keyboard), or the user toggled a check box.
  virtual void OnClick(const std::string& control) = 0;
  // A character was typed into a text field, before it is inserted. Setting `char_code` to 0
  // cancels it. Only typing raises it: text set by the program or pasted does not.
  virtual void OnChar(const std::string& control, int16_t& char_code) = 0;
  // The control lost the input focus to another control of the same window.
  virtual void OnLostFocus(const std::string& control) = 0;
};

// One top-level window: not modal, without an owner. Created hidden.
class Window {
 public:
  virtual ~Window() = default;

  virtual void Show() = 0;  // visible and active; raises OnActivate when it was not active
  virtual void Hide() = 0;
  virtual bool IsVisible() = 0;
  // Removes the window and its controls; the object stays valid, everything else on it
  // becomes a no-op, and no more events come.
  virtual void Destroy() = 0;
  virtual bool IsDestroyed() = 0;

  // The outer window's edges on the screen, twips.
  virtual float Left() = 0;
  virtual float Top() = 0;
  virtual void SetLeft(float left) = 0;
  virtual void SetTop(float top) = 0;
  // Stacking without moving or resizing: topmost puts the window above every window and keeps
  // it there; not-topmost makes it an ordinary window again, staying where it now is.
  virtual void PlaceTopmost() = 0;
  virtual void PlaceNotTopmost() = 0;
  virtual void Repaint() = 0;

  virtual std::string Caption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Panels are numbered from 1.
  virtual void SetStatusPanelText(const std::string& status_bar, int32_t panel,
                                  const std::string& text) = 0;

  // A text field's text or any other control's caption.
  virtual std::string Text(const std::string& control) = 0;
  virtual void SetText(const std::string& control, const std::string& text) = 0;
  // Check boxes: 0 clear, 1 ticked.
  virtual int32_t CheckValue(const std::string& control) = 0;
  virtual void SetCheckValue(const std::string& control, int32_t value) = 0;

  // Gives the focus to a control (raising OnLostFocus of the one losing it).
  virtual void SetFocus(const std::string& control) = 0;
  // Gives the window the focus: it goes to the control that last had it, or the first in tab order.
  virtual void FocusWindow() = 0;
  virtual std::string FocusedControl() = 0;  // empty when no control of this window has it

  // A modal message box owned by this window: the text, one OK button, the platform's default
  // title. Returns when the user has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
};

class WindowToolkit {
 public:
  virtual ~WindowToolkit() = default;
  // Builds the window and its controls, hidden. `events` must outlive the window.
  virtual std::unique_ptr<Window> CreateWindow(const WindowDesign& design, WindowEvents& events) = 0;

  virtual float ScreenWidthTwips() = 0;
  virtual float ScreenHeightTwips() = 0;
  // Brings the top-level window with exactly this title to the front, without waiting for it.
  // Nothing happens when there is none.
  virtual void ActivateWindowByTitle(const std::string& title) = 0;
  // Lets the window system deliver what is pending (events may run inside).
  virtual void ProcessPendingMessages() = 0;
  // A failure inside a handler that the window system or the host ran, where there is no
  // caller to pass it to. Shown or logged; never ends the program.
  virtual void ReportFailure(const std::string& where, int32_t number, const std::string& message) = 0;
};

}  // namespace zav::dialog
