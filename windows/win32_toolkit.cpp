/*
 * Gives the dialog its windows, the screen size in twips, activation of a window by title, a
 * bounded message pump and failure reports. Each service goes straight to Win32, and the only
 * state kept between calls is the title that heads the failure reports. Text arrives as UTF-8 and
 * is widened just before it goes to the system.
 */
#include "windows/win32_toolkit.h"

#include <utility>

#include "windows/wide_text.h"
#include "windows/win32.h"
#include "windows/win32_window.h"

namespace zav::win {
namespace {

// Pixels to twips, 1440 to the inch: 1920 pixels at 96 dpi give 1920 * 1440 / 96 = 28800. `axis`
// must name the same direction as `metric`.
float ScreenTwips(int metric, int axis) {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, axis);
  ::ReleaseDC(nullptr, screen);
  return static_cast<float>(::GetSystemMetrics(metric)) * 1440.0f / static_cast<float>(dpi);
}

}  // namespace

Win32Toolkit::Win32Toolkit(std::string application_title) : application_title_(std::move(application_title)) {}

std::unique_ptr<dialog::Window> Win32Toolkit::CreateWindow(const dialog::WindowDesign& design,
                                                           dialog::WindowEvents& events) {
  return std::make_unique<Win32Window>(design, events);
}

float Win32Toolkit::ScreenWidthTwips() { return ScreenTwips(SM_CXSCREEN, LOGPIXELSX); }
float Win32Toolkit::ScreenHeightTwips() { return ScreenTwips(SM_CYSCREEN, LOGPIXELSY); }

void Win32Toolkit::ActivateWindowByTitle(const std::string& title) {
  const HWND window = ::FindWindowW(nullptr, Utf8ToWide(title).c_str());
  if (window != nullptr) ::SetForegroundWindow(window);
}

void Win32Toolkit::ProcessPendingMessages() {
  // What is queued now, and what its handling queues, up to a bound: a handler that keeps
  // posting must not hold the caller here for ever.
  constexpr int kMostMessages = 10000;
  MSG message{};
  // The bound is tested first, so no further message is taken off the queue once it is reached.
  for (int handled = 0; handled < kMostMessages && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++handled) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));  // the host's loop must still see it
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Win32Toolkit::ReportFailure(const std::string& where, int32_t number, const std::string& message) {
  const std::wstring text =
      Utf8ToWide(message + "\n\n(" + where + ", Fehlernummer " + std::to_string(number) + ")");
  ::OutputDebugStringW((Utf8ToWide(application_title_ + ": ") + text + L"\n").c_str());
  ::MessageBoxW(nullptr, text.c_str(), Utf8ToWide(application_title_).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace zav::win
