#include "app/app_command.h"

#include "common/errors.h"
#include "common/text.h"
#include "host/shared_references.h"
#include "host/visual_lisp_bridge.h"
#include "run/run_loop.h"

namespace zav {

int16_t CommandResult(int32_t failure_number) {
  if (failure_number >= INT16_MIN && failure_number <= INT16_MAX && failure_number != 0) {
    return static_cast<int16_t>(failure_number);
  }
  auto code = static_cast<int16_t>(static_cast<uint32_t>(failure_number) & 0xFFFF);
  return code != 0 ? code : kUnexpectedFailure;
}

Application::Application(dialog::WindowToolkit& toolkit, SettingsStore& store, RunOutlines run)
    : toolkit_(toolkit), store_(store), run_(std::move(run)) {}

Application::Application(dialog::WindowToolkit& toolkit, SettingsStore& store)
    : Application(toolkit, store,
                  [](host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                     const RunParameters& parameters) { ProcessOutlines(document, application, parameters); }) {}

Application::~Application() = default;

void Application::Carry(const std::shared_ptr<host::HostApplication>& application, const std::string& command) {
  if (!application) return;
  CurrentApplication = application;
  CurrentDocument = CurrentApplication->ActiveDocument();
  if (!CurrentDocument) return;

  std::string delimiter = command.substr(0, 1);
  std::string rest = command.size() > 1 ? command.substr(1) : "";
  std::string word = ToUpper(GetToken(rest, 0, delimiter));

  if (word == "START_DLG") {
    // A dialog already held is left as it is: hidden, shown or unloaded.
    if (!dialog_) {
      dialog_ = std::make_unique<F_MAIN>(toolkit_, store_, run_);
      dialog_->Show();
    }
  } else if (word == "UNLOAD_DLL") {
    if (!dialog_) throw HostError(kNoDialogHeld, "no dialog to unload");
    dialog_->Unload();
    dialog_.reset();
  } else if (dialog_) {
    // Every other word brings the held dialog back in front of every window.
    dialog_->FormVisible(true, true);
  }
}

int16_t Application::AppCommand(const std::shared_ptr<host::HostApplication>& AcadAppObj,
                                const std::string& CommandString, int16_t) {
  int16_t result = 0;
  // The one boundary towards the drawing editor: a failure becomes the result.
  try {
    Carry(AcadAppObj, CommandString);
  } catch (const HostError& failure) {
    result = CommandResult(failure.Number());
  } catch (...) {
    result = kUnexpectedFailure;
  }
  if (!dialog_) {
    ReleaseVLApplication();
    CurrentDocument = nullptr;
    CurrentApplication = nullptr;
  }
  return result;
}

}  // namespace zav
