/*
 * Builds a dialog window from a design and turns its Win32 messages into calls on the dialog's
 * event interface. Construction creates the window, then its controls and tooltips; from then on
 * the two static procedures find the object behind a handle and pass messages to
 * HandleWindowMessage and HandleControlMessage. An event handler may close or delete the window
 * while it runs, so code that touches the object afterwards first tests its own copy of `alive_`.
 * Sizes and positions come in twips and are converted with the screen resolution read at
 * construction. Once the window is destroyed, calls from outside do nothing or return empty or
 * zero values.
 */
#include "windows/win32_window.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <string_view>

#include <commctrl.h>

#include "common/errors.h"
#include "windows/wide_text.h"

namespace zav::win {
namespace {

constexpr wchar_t kWindowClass[] = L"ZAV_Parzello_Dialog";
constexpr wchar_t kControlProperty[] = L"ZAV_Parzello_Control";
// Posted when a control lost the focus, so that the dialog's handler (which may show a message
// box and move the focus back) runs after the focus change is complete.
constexpr UINT kLostFocusMessage = WM_APP + 1;
// No sizing border and no maximise box, since the controls are placed once from the design.
// WS_VISIBLE is left out too, so the window stays hidden until Show().
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

using dialog::ControlKind;

void RegisterWindowClass() {
  // Runs on the first window, and the result is kept for later ones. A class that already exists
  // counts as registered.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&common);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = ::DefWindowProcW;  // replaced per window once it exists
    window_class.hInstance = ModuleHandle();
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one stands in for a brush here, and there is nothing to delete
    // afterwards.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) throw Error("dialog window: the window class cannot be registered");
}

int16_t ShiftState() {
  int16_t shift = 0;
  // GetKeyState sets the top bit of its result while the key is down, which makes the value
  // negative.
  if (::GetKeyState(VK_SHIFT) < 0) shift |= dialog::kShiftMask;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= dialog::kCtrlMask;
  if (::GetKeyState(VK_MENU) < 0) shift |= dialog::kAltMask;
  return shift;
}

// Decides which controls are subclassed, which ones Tab visits and which one FocusWindow() may
// fall back to.
bool TakesFocus(ControlKind kind) {
  return kind == ControlKind::TextField || kind == ControlKind::Button || kind == ControlKind::CheckBox;
}

std::wstring WindowText(HWND window) {
  // One character more than the length, for the terminating NUL. The resize to the count really
  // copied drops it again, and also covers a reported length larger than the text.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

// The window starts out with the default procedure and is switched to WindowProcedure only after
// `window_` and the user data are set, so messages sent during its creation do not reach this
// object.
Win32Window::Win32Window(const dialog::WindowDesign& design, dialog::WindowEvents& events) : events_(events) {
  RegisterWindowClass();
  HDC screen = ::GetDC(nullptr);
  dpi_x_ = ::GetDeviceCaps(screen, LOGPIXELSX);
  dpi_y_ = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);

  // The design gives the client area. The rectangle is then widened by caption and borders, which
  // moves its left and top below zero, so the outer size is taken from the differences of its
  // edges.
  RECT frame{0, 0, PixelsX(static_cast<float>(design.client_width)), PixelsY(static_cast<float>(design.client_height))};
  ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
  // No owner: the dialog stands beside the host's window, not above it.
  window_ = ::CreateWindowExW(kWindowExStyle, kWindowClass, Utf8ToWide(design.caption).c_str(), kWindowStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                              nullptr, nullptr, ModuleHandle(), nullptr);
  if (window_ == nullptr) throw Error("dialog window: the window cannot be created");
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::WindowProcedure));

  // The design's sizes were made for the classic dialog font at 8 points; the larger message
  // font of newer systems would cut its captions off.
  LOGFONTW font{};
  // A negative height asks for the character height without internal leading. At 96 dpi, 8 points
  // give 8 * 96 / 72 = 10.67, rounded to -11.
  font.lfHeight = -::MulDiv(8, dpi_y_, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  ::wcscpy(font.lfFaceName, L"MS Shell Dlg");
  font_ = ::CreateFontIndirectW(&font);
  CreateControls(design);
  CreateTooltips();
}

// The flag is cleared before anything is torn down: a caller further up the stack that holds a
// copy of `alive_` can then tell that the object is gone before it touches a member.
Win32Window::~Win32Window() {
  *alive_ = false;
  Destroy();
}

// Creates the controls in the design's order, which `controls_` keeps. A frame has to come before
// its members, because Require() looks it up among the controls made so far and throws if it is
// not there. A member at left 120 in a frame at left 600 is placed at 720.
void Win32Window::CreateControls(const dialog::WindowDesign& design) {
  for (const dialog::ControlDesign& control_design : design.controls) {
    auto control = std::make_unique<Control>();
    control->design = control_design;
    dialog::TwipsRect at = control_design.position;
    if (!control_design.container.empty()) {  // frame members are placed relative to the frame
      const Control& frame = Require(control_design.container);
      at.left += frame.design.position.left;
      at.top += frame.design.position.top;
    }
    const wchar_t* window_class = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD ex_style = 0;
    switch (control_design.kind) {
      case ControlKind::TextField:
        window_class = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        ex_style = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::Button:
        window_class = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case ControlKind::CheckBox:
        window_class = L"BUTTON";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
      case ControlKind::Label:
        style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;  // one line, as designed, even where a font runs wider
        break;
      case ControlKind::Frame:
        window_class = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
      case ControlKind::StatusBar:
        window_class = STATUSCLASSNAMEW;
        // The status bar sets itself along the bottom edge whatever rectangle it is given; the
        // width computed below still serves to place its panel edges.
        style |= CCS_BOTTOM;
        break;
    }
    // Edges rounded to pixels, not widths: controls that meet in twips meet on the screen, at any
    // resolution, and neither covers the other.
    const int left = PixelsX(static_cast<float>(at.left));
    const int top = PixelsY(static_cast<float>(at.top));
    // At 96 dpi a pixel is 15 twips. A control at 100 twips, 100 wide, runs from pixel 7 (6.67) to
    // pixel 13 (13.33), so it is 6 wide; rounding the width by itself would give 7 and cover the
    // first pixel of a neighbour starting at 200.
    const int width = PixelsX(static_cast<float>(at.left + at.width)) - left;
    const int height = PixelsY(static_cast<float>(at.top + at.height)) - top;
    control->handle = ::CreateWindowExW(ex_style, window_class, Utf8ToWide(control_design.text).c_str(), style, left,
                                        top, width, height, window_, nullptr, ModuleHandle(), nullptr);
    if (control->handle == nullptr) throw Error("dialog window: control " + control_design.name + " cannot be created");
    if (font_ != nullptr) ::SendMessageW(control->handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (!control_design.enabled) ::EnableWindow(control->handle, FALSE);
    if (control_design.kind == ControlKind::StatusBar) {
      // Panel widths: the caption and version, a narrow free panel, the rights notice.
      std::vector<int> edges;
      // The entries are right edges, not widths. A bar 600 pixels wide with three panels gets 240,
      // 300 and -1, so the second panel is 60 wide. With a single panel the loop adds nothing.
      for (int32_t panel = 1; panel < control_design.panel_count; ++panel) {
        edges.push_back(width * (panel == 1 ? 40 : 50) / 100);
      }
      // -1 lets the last panel run to the right border.
      edges.push_back(-1);
      ::SendMessageW(control->handle, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    }
    // The property is set before the procedure is swapped, because ControlProcedure finds its
    // Control through it. The pointer stays good when the unique_ptr moves into `controls_` below,
    // as the Control itself does not move.
    if (TakesFocus(control_design.kind)) {
      ::SetPropW(control->handle, kControlProperty, control.get());
      control->original_procedure = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
          control->handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Window::ControlProcedure)));
    }
    controls_.push_back(std::move(control));
  }
  // Frames below every other control, so that the members drawn inside them stay visible.
  for (const auto& control : controls_) {
    if (control->design.kind == ControlKind::Frame) {
      ::SetWindowPos(control->handle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

void Win32Window::CreateTooltips() {
  // Owned by the dialog window, so it is destroyed along with it and Destroy() only has to forget
  // the handle.
  tooltips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                ModuleHandle(), nullptr);
  if (tooltips_ == nullptr) return;  // the dialog works without them
  ::SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0, PixelsX(5000.0f));  // long tips wrap
  for (const auto& control : controls_) {
    if (control->design.tooltip.empty()) continue;
    // Kept in the control because `lpszText` below points into it.
    control->tooltip = Utf8ToWide(control->design.tooltip);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
    // TTF_IDISHWND says that `uId` is a window handle; TTF_SUBCLASS lets the tooltip watch that
    // window's mouse messages itself, so nothing has to be relayed from here.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control->handle);
    tool.lpszText = control->tooltip.data();
    ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// The window system calls the two procedures below: no exception may unwind through its frames.
// The dialog's handlers report their own failures; what is left here is running out of memory.
LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Destroy() clears `window_` before it destroys the window, so the remaining messages get
  // default handling and raise no events.
  if (self == nullptr || self->window_ != window) return ::DefWindowProcW(window, message, wparam, lparam);
  try {
    return self->HandleWindowMessage(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

LRESULT CALLBACK Win32Window::ControlProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* control = static_cast<Control*>(::GetPropW(window, kControlProperty));
  if (control == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  const WNDPROC original = control->original_procedure;
  // Handled before the dialog object is looked up: during Destroy() that object no longer answers
  // for its window, yet the control must still get its own procedure back and lose the property.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    ::RemovePropW(window, kControlProperty);
    return ::CallWindowProcW(original, window, message, wparam, lparam);
  }
  // A control reaches the dialog object through its parent's user data, which the constructor sets
  // before it creates any control.
  auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(::GetParent(window), GWLP_USERDATA));
  if (self == nullptr || !self->Live()) return ::CallWindowProcW(original, window, message, wparam, lparam);
  try {
    return self->HandleControlMessage(*control, message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

// Recognises by class name any dialog window of this kind, not just the one asking. WM_ACTIVATE
// uses it to tell a switch between such windows from a return from another window.
bool Win32Window::IsComponentWindow(HWND window) {
  if (window == nullptr) return false;
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return std::wstring_view(name) == kWindowClass;
}

// Offers a key to the dialog before the window system acts on it. The handler may change the code,
// which is written back to `key` for the caller to pass on, or set it to 0 to swallow it. False
// means the caller must stop: the window is gone, the key was swallowed, or Tab has already moved
// the focus.
bool Win32Window::KeyGoesOn(UINT message, WPARAM& key) {
  // A copy of the shared pointer, because the handler may delete this object and the member with
  // it.
  const std::shared_ptr<bool> alive = alive_;
  int16_t key_code = static_cast<int16_t>(key);
  events_.OnKeyDown(key_code, ShiftState());
  if (!*alive || !Live()) return false;  // the handler closed the dialog
  // Through uint16_t, so that a negative code is not sign-extended: -1 becomes 65535.
  key = static_cast<WPARAM>(static_cast<uint16_t>(key_code));
  if (key_code == 0) return false;
  // Tested after the handler, so a key it has changed to or from Tab counts as what it is now.
  // With Alt held, Tab comes as WM_SYSKEYDOWN and is left to the system.
  if (key == VK_TAB && message == WM_KEYDOWN) {
    MoveFocus(::GetKeyState(VK_SHIFT) < 0);
    return false;
  }
  return true;
}

// Sees the messages of a focusable control before the control does. A case that returns keeps the
// message from the control, except WM_GETDLGCODE, which asks it directly; one that breaks passes
// the message on, possibly with a changed key or character.
LRESULT Win32Window::HandleControlMessage(Control& control, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND handle = control.handle;
  const WNDPROC original = control.original_procedure;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!KeyGoesOn(message, wparam)) return 0;
      break;
    case WM_CHAR:
      if (wparam == L'\t') return 0;  // Tab moved the focus on its key press
      if (control.design.kind == ControlKind::TextField) {
        const std::shared_ptr<bool> alive = alive_;
        int16_t char_code = static_cast<int16_t>(wparam);
        events_.OnChar(control.design.name, char_code);
        // `*alive` has to be tested first, as Live() may not be called on a deleted object. A code
        // of 0 swallows the character.
        if (!*alive || !Live() || char_code == 0) return 0;
        wparam = static_cast<WPARAM>(static_cast<uint16_t>(char_code));
      }
      break;
    case WM_GETDLGCODE:
      // Claims every key, so that a message loop running IsDialogMessage leaves Tab, Enter and the
      // arrows to arrive here as key messages.
      return DLGC_WANTALLKEYS | ::CallWindowProcW(original, handle, message, wparam, lparam);
    case WM_SETFOCUS:
      // Remembered for FocusWindow(), which returns the focus here when the dialog is activated
      // again.
      last_focus_ = handle;
      break;
    case WM_KILLFOCUS:
      // `wparam` is the window receiving the focus. Only a move to another control of this dialog
      // is reported; leaving for another window, or for none, is not. The message carries the
      // control's index in `controls_`, which the receiver checks against the size.
      if (FindByHandle(reinterpret_cast<HWND>(wparam)) != nullptr) {
        const auto index = static_cast<WPARAM>(
            std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c.get() == &control; }) -
            controls_.begin());
        ::PostMessageW(window_, kLostFocusMessage, index, 0);
      }
      break;
    default:
      break;
  }
  return ::CallWindowProcW(original, handle, message, wparam, lparam);
}

// Turns the window's messages into events. After an event has been raised the cases return without
// touching a member, since the handler may have deleted the object; only KeyGoesOn() lets a
// message continue, after its own check.
LRESULT Win32Window::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND window = window_;
  const std::shared_ptr<bool> alive = alive_;
  switch (message) {
    case WM_COMMAND:
      // BN_CLICKED is 0, the same high word a menu command carries, so the non-zero `lparam` is
      // what shows that a control sent it.
      if (HIWORD(wparam) == BN_CLICKED && lparam != 0) {
        if (Control* control = FindByHandle(reinterpret_cast<HWND>(lparam))) {
          // A copy, so that the name outlives the control if the handler deletes the window.
          const std::string name = control->design.name;
          events_.OnClick(name);
        }
        return 0;
      }
      break;
    case kLostFocusMessage:
      if (wparam < controls_.size()) {
        const std::string name = controls_[wparam]->design.name;
        events_.OnLostFocus(name);
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        active_ = false;
        const HWND focus = ::GetFocus();
        if (FindByHandle(focus) != nullptr) last_focus_ = focus;
        return 0;
      }
      if (!active_) {
        active_ = true;
        FocusWindow();
        // As the dialog's own window system would: activation is an event of the component's
        // windows among themselves. Coming back from the host's window is none, so a click
        // into the dialog does not move it back to its stored place.
        const bool from_component = Win32Window::IsComponentWindow(reinterpret_cast<HWND>(lparam));
        if (activation_pending_ || from_component) {
          // Cleared before the call, as the object may be gone after it. The flag comes from
          // Show(), so a dialog shown while inactive raises the event even when the host's window
          // was active before.
          activation_pending_ = false;
          events_.OnActivate();
        }
      }
      // DefWindowProc would give the focus to the window itself and so undo FocusWindow().
      return 0;
    // Keys arrive at the window itself when it, and not one of its controls, has the focus.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!KeyGoesOn(message, wparam)) return 0;
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself, so they are masked off. Left to DefWindowProc,
      // the command would come back as WM_CLOSE and be reported with the reason System.
      if ((wparam & 0xFFF0) == SC_CLOSE) {  // the title bar's close button, the window menu, Alt+F4
        RaiseCloseRequest(dialog::CloseReason::TitleBar);
        return 0;
      }
      break;
    case WM_CLOSE:  // sent by others: the task list, another program
      RaiseCloseRequest(dialog::CloseReason::System);
      return 0;
    case WM_ENDSESSION:
      // `wparam` is zero when the end of the session was called off; the dialog then stays.
      if (wparam) RaiseCloseRequest(dialog::CloseReason::System);
      return 0;
    case WM_DESTROY:
      // Destroyed from outside (the host going away): the object forgets the window.
      if (*alive && window_ == window) {
        window_ = nullptr;
        tooltips_ = nullptr;
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// Asks the dialog whether it may close and destroys the window unless the handler sets `cancel`.
// If the handler has already destroyed it, Destroy() finds nothing left to do.
void Win32Window::RaiseCloseRequest(dialog::CloseReason reason) {
  const std::shared_ptr<bool> alive = alive_;
  bool cancel = false;
  events_.OnCloseRequest(cancel, reason);
  if (*alive && !cancel) Destroy();
}

// Moves the focus in tab order among the enabled, visible controls, wrapping at both ends.
// Controls with equal tab indices keep the design's order, which the stable sort guarantees.
void Win32Window::MoveFocus(bool backwards) {
  std::vector<Control*> order;
  for (const auto& control : controls_) {
    if (TakesFocus(control->design.kind) && ::IsWindowEnabled(control->handle) &&
        ::IsWindowVisible(control->handle)) {
      order.push_back(control.get());
    }
  }
  if (order.empty()) return;
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return a->design.tab_index < b->design.tab_index; });
  const HWND focus = ::GetFocus();
  auto current = std::find_if(order.begin(), order.end(), [&](const Control* c) { return c->handle == focus; });
  // With the focus on none of these controls, forwards begins at the first and backwards at the
  // last.
  size_t next = 0;
  if (current != order.end()) {
    const size_t at = static_cast<size_t>(current - order.begin());
    // The size is added before 1 is taken away because size_t cannot go below zero: backwards from
    // the first of three, (0 + 3 - 1) % 3 = 2, the last.
    next = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
  } else if (backwards) {
    next = order.size() - 1;
  }
  ::SetFocus(order[next]->handle);
  if (order[next]->design.kind == ControlKind::TextField) {
    ::SendMessageW(order[next]->handle, EM_SETSEL, 0, -1);  // as a dialog does on Tab
  }
}

Win32Window::Control* Win32Window::Find(const std::string& name) {
  for (const auto& control : controls_) {
    if (control->design.name == name) return control.get();
  }
  return nullptr;
}

// For names that must exist: an unknown one throws, where Find() returns null.
Win32Window::Control& Win32Window::Require(const std::string& name) {
  Control* control = Find(name);
  if (control == nullptr) throw Error("dialog window: no control named " + name);
  return *control;
}

Win32Window::Control* Win32Window::FindByHandle(HWND handle) {
  // Callers pass on what GetFocus() or a message gave them, which may be null.
  if (handle == nullptr) return nullptr;
  for (const auto& control : controls_) {
    if (control->handle == handle) return control.get();
  }
  return nullptr;
}

// 1440 twips make an inch, so at 96 dpi 5000 twips are 333.33 pixels, rounded to 333. Halves round
// away from zero, for negative positions too.
int Win32Window::PixelsX(float twips) const { return static_cast<int>(std::lround(twips * dpi_x_ / 1440.0f)); }
int Win32Window::PixelsY(float twips) const { return static_cast<int>(std::lround(twips * dpi_y_ / 1440.0f)); }
float Win32Window::TwipsX(int pixels) const { return static_cast<float>(pixels) * 1440.0f / static_cast<float>(dpi_x_); }
float Win32Window::TwipsY(int pixels) const { return static_cast<float>(pixels) * 1440.0f / static_cast<float>(dpi_y_); }

void Win32Window::Show() {
  if (!Live()) return;
  // Only an inactive dialog is owed the event. For an active one no activation would follow, and
  // the flag would stay set until some later return from the host's window.
  if (!active_) activation_pending_ = true;
  ::ShowWindow(window_, ::IsIconic(window_) ? SW_RESTORE : SW_SHOW);  // a minimised dialog comes back too
  // Asked again, because ShowWindow sends messages before it returns and a handler may have closed
  // the dialog in the meantime.
  if (Live()) ::SetForegroundWindow(window_);
}

void Win32Window::Hide() {
  if (Live()) ::ShowWindow(window_, SW_HIDE);
}

bool Win32Window::IsVisible() { return Live() && ::IsWindowVisible(window_); }

void Win32Window::Destroy() {
  if (!Live()) return;
  const HWND window = window_;
  window_ = nullptr;  // first: the messages of the destruction find no object to call
  tooltips_ = nullptr;
  ::DestroyWindow(window);
  // Deleted only after the window, since the controls use the font until they are destroyed.
  if (font_ != nullptr) {
    ::DeleteObject(font_);
    font_ = nullptr;
  }
  module_lock_.reset();
}

bool Win32Window::IsDestroyed() { return !Live(); }

// The frame's place; for a minimised window the place it has when restored, rather than the
// far-off position the system parks it at.
RECT Win32Window::Frame() const {
  RECT frame{};
  // The empty rectangle makes Left() and Top() return 0 for a destroyed window.
  if (!Live()) return frame;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (::IsIconic(window_) && ::GetWindowPlacement(window_, &placement)) return placement.rcNormalPosition;
  ::GetWindowRect(window_, &frame);
  return frame;
}

float Win32Window::Left() { return TwipsX(Frame().left); }
float Win32Window::Top() { return TwipsY(Frame().top); }

// SetWindowPos takes both coordinates, so the current top is read first and passed back unchanged;
// SetTop() does the same with the left edge.
void Win32Window::SetLeft(float left) {
  if (!Live()) return;
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  ::SetWindowPos(window_, nullptr, PixelsX(left), frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::SetTop(float top) {
  if (!Live()) return;
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  ::SetWindowPos(window_, nullptr, frame.left, PixelsY(top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Stays in force until PlaceNotTopmost(). The zeros are ignored because of SWP_NOMOVE and
// SWP_NOSIZE.
void Win32Window::PlaceTopmost() {
  if (Live()) ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Window::PlaceNotTopmost() {
  if (Live()) ::SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Window::Repaint() {
  // RDW_UPDATENOW paints before the call returns, so a busy caller can show its progress without
  // pumping messages.
  if (Live()) ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

std::string Win32Window::Caption() { return Live() ? WideToUtf8(WindowText(window_)) : std::string(); }

void Win32Window::SetCaption(const std::string& caption) {
  if (Live()) ::SetWindowTextW(window_, Utf8ToWide(caption).c_str());
}

void Win32Window::SetStatusPanelText(const std::string& status_bar, int32_t panel, const std::string& text) {
  if (!Live()) return;
  Control& control = Require(status_bar);
  // Panels count from 1 here and from 0 in the control, so panel 1 is sent as part 0.
  if (panel < 1 || panel > control.design.panel_count) {
    throw Error("dialog window: " + status_bar + " has no panel " + std::to_string(panel));
  }
  ::SendMessageW(control.handle, SB_SETTEXTW, static_cast<WPARAM>(panel - 1),
                 reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
}

std::string Win32Window::Text(const std::string& control) {
  return Live() ? WideToUtf8(WindowText(Require(control).handle)) : std::string();
}

void Win32Window::SetText(const std::string& control, const std::string& text) {
  if (Live()) ::SetWindowTextW(Require(control).handle, Utf8ToWide(text).c_str());
}

int32_t Win32Window::CheckValue(const std::string& control) {
  if (!Live()) return 0;
  switch (::SendMessageW(Require(control).handle, BM_GETCHECK, 0, 0)) {
    case BST_CHECKED:
      return 1;
    case BST_INDETERMINATE:
      return 2;
    default:
      return 0;
  }
}

// BM_SETCHECK sends no BN_CLICKED, so a value set from here raises no OnClick.
void Win32Window::SetCheckValue(const std::string& control, int32_t value) {
  if (!Live()) return;
  if (value < 0 || value > 2) throw Error("dialog window: check box " + control + " cannot take " + std::to_string(value));
  const WPARAM state = value == 1 ? BST_CHECKED : value == 2 ? BST_INDETERMINATE : BST_UNCHECKED;
  ::SendMessageW(Require(control).handle, BM_SETCHECK, state, 0);
}

void Win32Window::SetFocus(const std::string& control) {
  if (Live()) ::SetFocus(Require(control).handle);
}

// Returns the focus to the control that last had it. If there is none, or it is disabled, the
// enabled control with the lowest tab index gets it; on a tie the earlier one in the design wins.
void Win32Window::FocusWindow() {
  if (!Live()) return;
  HWND target = FindByHandle(last_focus_) != nullptr ? last_focus_ : nullptr;
  if (target == nullptr || !::IsWindowEnabled(target)) {
    const Control* first = nullptr;
    for (const auto& control : controls_) {
      if (TakesFocus(control->design.kind) && ::IsWindowEnabled(control->handle) &&
          (first == nullptr || control->design.tab_index < first->design.tab_index)) {
        first = control.get();
      }
    }
    if (first != nullptr) target = first->handle;
  }
  if (target != nullptr) ::SetFocus(target);
}

// Empty when the focus is outside this dialog's controls, on the window itself included.
std::string Win32Window::FocusedControl() {
  if (!Live()) return {};
  const Control* control = FindByHandle(::GetFocus());
  return control != nullptr ? control->design.name : std::string();
}

// Returns only when the box is closed; the dialog owns the box and is disabled until then. For an
// empty caption null is passed, and Windows supplies its default title.
void Win32Window::ShowMessage(const std::string& text) {
  if (!Live()) return;
  // The dialog's caption (the product name) heads the box, as the dialog has no title of its own for it.
  const std::wstring caption = WindowText(window_);
  ::MessageBoxW(window_, Utf8ToWide(text).c_str(), caption.empty() ? nullptr : caption.c_str(), MB_OK);
}

}  // namespace zav::win
