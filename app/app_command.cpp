#include "app/app_command.h"

#include "common/errors.h"
#include "common/skip_and_continue.h"
#include "common/text.h"
#include "host/shared_references.h"
#include "host/visual_lisp_bridge.h"
#include "run/run_loop.h"

namespace zav {
namespace {

// The bytes of the text's first UTF-8 character (one for a byte that begins none).
std::size_t FirstCharacterLength(const std::string& text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  return length;
}

}  // namespace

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

Application::~Application() {
  if (!dialog_) return;
  // A failing store cannot leave a destructor; the dialog goes all the same.
  SkipAndContinue mode;
  mode.Step([&] { dialog_->Unload(); });
}

void Application::Carry(const std::shared_ptr<host::HostApplication>& application, const std::string& command) {
  if (!application) return;
  CurrentApplication = application;
  CurrentDocument = CurrentApplication->ActiveDocument();
  if (!CurrentDocument) return;

  const std::string delimiter = command.substr(0, FirstCharacterLength(command));
  const std::string rest = command.substr(delimiter.size());
  std::string word = ToUpper(GetToken(rest, 0, delimiter));

  if (word == "START_DLG") {
    // A dialog already held is left as it is: hidden, shown or unloaded.
    if (!dialog_) {
      dialog_ = std::make_unique<F_MAIN>(toolkit_, store_, run_);
      dialog_->Show();
    }
  } else if (word == "UNLOAD_DLL") {
    if (!dialog_) throw HostError(kNoDialogHeld, "no dialog to unload");
    if (dialog_->HandlerRunning()) throw HostError(kDialogBusy, "the dialog is busy: one of its handlers runs");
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
