// The component's public class: the drawing editor's loader creates an Application and calls
// AppCommand with the host application and a command string; "START_DLG" opens the dialog
// F_MAIN beside the drawing, "UNLOAD_DLL" closes it. No failure leaves AppCommand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialog/f_main.h"
#include "dialog/window_toolkit.h"
#include "host/cad_host.h"
#include "run/run_driver.h"
#include "settings/settings_store.h"

namespace zav {

// The results AppCommand gives for failures that carry no number of their own in 16 bits.
inline constexpr int16_t kNoDialogHeld = 91;         // "UNLOAD_DLL" while no dialog is held
inline constexpr int16_t kUnexpectedFailure = 51;    // a failure that is no host failure
// "UNLOAD_DLL" while one of the dialog's handlers runs (a pick waiting in the host, say): the
// dialog is "temporarily locked" and stays, since freeing it would pull it from under that handler.
inline constexpr int16_t kDialogBusy = 10;

// The 16-bit result for a failure number: the number itself when it fits, else its low 16 bits
// (the code part of an HRESULT), else kUnexpectedFailure: never 0, so that no failure reads as success.
int16_t CommandResult(int32_t failure_number);

class Application {
 public:
  // The dialog this instance opens draws itself with `toolkit`, keeps its values in `store` and
  // runs `run` on START; both must outlive the instance.
  Application(dialog::WindowToolkit& toolkit, SettingsStore& store, RunOutlines run);
  // The same, running the run loop over the outlines.
  Application(dialog::WindowToolkit& toolkit, SettingsStore& store);
  // Releasing the instance closes a held dialog by code first, which stores its values and
  // position: nothing typed is lost.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Takes the host application as CurrentApplication and its active document as CurrentDocument,
  // reads the command word after the string's first character (its delimiter, a UTF-8
  // character: "§START_DLG§" works too) and opens, brings
  // forward or unloads the dialog. With no dialog held afterwards, lets every host reference go.
  // 0 when the call ran without a failure, else the failure's number (see CommandResult).
  int16_t AppCommand(const std::shared_ptr<host::HostApplication>& AcadAppObj = nullptr,
                     const std::string& CommandString = "", int16_t StartModal = 0);

  // The dialog this instance created; none before "START_DLG" and after "UNLOAD_DLL".
  F_MAIN* DialogReference() const { return dialog_.get(); }

 private:
  void Carry(const std::shared_ptr<host::HostApplication>& application, const std::string& command);

  dialog::WindowToolkit& toolkit_;
  SettingsStore& store_;
  RunOutlines run_;
  std::unique_ptr<F_MAIN> dialog_;
};

}  // namespace zav
