// The dialog F_MAIN: the run's fields and options, the picks, START and Cancel, a status bar.
// It stands beside the drawing editor, not modal and without an owner; it keeps its values and
// position in the settings store, and unloads on Cancel, Escape and the host quitting, while
// its close button only hides it and lets the host references go.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialog/version_info.h"
#include "dialog/window_toolkit.h"
#include "host/cad_host.h"
#include "run/run_driver.h"
#include "settings/forms.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

namespace zav {

class F_MAIN : private dialog::WindowEvents, private host::ApplicationEvents, private StartDialog {
 public:
  // `run` carries out one run with the values of a START press. The toolkit and the store
  // must outlive the dialog.
  F_MAIN(dialog::WindowToolkit& toolkit, SettingsStore& store, RunOutlines run,
         const VersionInfo& version = ComponentVersion());
  ~F_MAIN() override;
  F_MAIN(const F_MAIN&) = delete;
  F_MAIN& operator=(const F_MAIN&) = delete;

  // Shows the dialog not modal and without an owner, loading it first when it is not loaded.
  void Show();
  // Visible with ToTop shows it at its stored position in front of every window; visible alone
  // only places it; not visible hides it, stores its position and activates the drawing
  // editor's window. Loads the dialog first when it is not loaded.
  void FormVisible(bool Visible, const bool& ToTop);
  // Closes the dialog by code: its values and position are stored and its window goes.
  // Nothing happens when it is not loaded.
  void Unload() override;

  bool IsLoaded() const { return loaded_; }
  // Whether one of the dialog's handlers, or Show or FormVisible (which let the window system
  // run handlers), is on the stack: the dialog must not be freed then.
  bool HandlerRunning() const { return running_ > 0; }
  std::shared_ptr<host::HostApplication> ThisAcadApp() override { return this_acad_app_; }
  // The window while the dialog is loaded (the last one, destroyed, after an unload); none before.
  dialog::Window* window() const { return window_.get(); }

 private:
  enum class CloseReason { TitleBar, Code, System };
  class MarkedControls;

  void Load();
  void SetThisAcadApp(std::shared_ptr<host::HostApplication> application);
  void Activate();
  void QueryUnload(bool& cancel, CloseReason reason);
  void WritePosition();
  float StoredEdge(const char* key, float screen_extent);
  void PickInto(const char* field, std::string (*pick)(const std::string&, const std::string&), const char* prompt);
  void Click(const std::string& control);
  void LeaveField(const std::string& control);
  // Runs a handler that the window system or the host called: a failure has no caller to go
  // to, so the toolkit reports it.
  template <class Handler>
  void Guarded(const char* where, Handler&& handler);
  // Counts a call on the stack for HandlerRunning while it lives.
  class Running;

  // dialog::WindowEvents
  void OnActivate() override;
  void OnCloseRequest(bool& cancel, dialog::CloseReason reason) override;
  void OnKeyDown(int16_t& key_code, int16_t shift) override;
  void OnClick(const std::string& control) override;
  void OnChar(const std::string& control, int16_t& char_code) override;
  void OnLostFocus(const std::string& control) override;
  // host::ApplicationEvents
  void BeginQuit(bool& Cancel) override;
  void SysVarChanged(const std::string& SysvarName, const Value& newVal) override;
  // StartDialog
  RunFieldTexts FieldTexts() override;
  void ShowMessage(const std::string& text) override;
  void SetFocus(const std::string& field) override;

  dialog::WindowToolkit& toolkit_;
  Registry registry_;
  RunOutlines run_;
  VersionInfo version_;
  std::unique_ptr<dialog::Window> window_;
  std::unique_ptr<MarkedControls> marked_controls_;
  bool loaded_ = false;
  int running_ = 0;  // handlers, Show and FormVisible on the stack
  std::shared_ptr<host::HostApplication> this_acad_app_;
  host::EventConnection events_;
};

}  // namespace zav
