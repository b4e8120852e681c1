// The dialog's window system on Windows: top-level windows built from a design with the Win32
// controls and the common controls' status bar and tooltips, and the window-system services
// the dialog needs (screen size, activating a window by its title, pending messages).
#pragma once

#include <memory>
#include <string>

#include "dialog/window_toolkit.h"

namespace zav::win {

class Win32Toolkit : public dialog::WindowToolkit {
 public:
  // `application_title` heads the failure reports.
  explicit Win32Toolkit(std::string application_title);

  std::unique_ptr<dialog::Window> CreateWindow(const dialog::WindowDesign& design,
                                               dialog::WindowEvents& events) override;
  float ScreenWidthTwips() override;
  float ScreenHeightTwips() override;
  void ActivateWindowByTitle(const std::string& title) override;
  void ProcessPendingMessages() override;
  // Written to the debugger's output and shown in a message box; the program goes on.
  void ReportFailure(const std::string& where, int32_t number, const std::string& message) override;

 private:
  std::string application_title_;
};

}  // namespace zav::win
