// A drawing editor reduced to what the dialog's life needs (caption, active document, events),
// and a fixture that holds one Application with the headless toolkit and an in-memory store.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_command.h"
#include "common/errors.h"
#include "embedded/headless_toolkit.h"
#include "host/shared_references.h"
#include "host/visual_lisp_bridge.h"
#include "settings/memory_settings_store.h"

namespace zav::testing {

// Replaces the drawing editor with objects that answer only what the dialog asks for and fail when
// a test tells them to. FakeHost hands out the document and caption and remembers connected event
// sinks, so a test can announce a quit and see whether it is refused. DialogTest passes commands
// to one Application along with this host, and its run callback records the parameters instead of
// labelling a drawing. Tests then look at the window, the recorded runs and the stored settings.
class FakeDocument : public host::HostDocument {
 public:
  std::shared_ptr<host::Utility> Utility() override { throw HostError(host_error::kFailed, "no utility"); }
  std::shared_ptr<host::SelectionSets> SelectionSets() override { return nullptr; }
  std::shared_ptr<host::UcsCollection> UserCoordinateSystems() override { return nullptr; }
  std::shared_ptr<host::Ucs> ActiveUCS() override { return nullptr; }
  void SetActiveUCS(const std::shared_ptr<host::Ucs>&) override {}
  std::shared_ptr<host::HostApplication> Application() override { return nullptr; }
};

class FakeHost : public host::HostApplication {
 public:
  std::string caption = "Zeichnungseditor - [Flur7.dxf]";
  std::shared_ptr<host::HostDocument> document = std::make_shared<FakeDocument>();  // none: ActiveDocument fails
  bool caption_fails = false;
  bool events_fail = false;
  // Not owned; an entry stays until the connection returned by ConnectEvents is released.
  std::vector<host::ApplicationEvents*> sinks;

  // Whether the quit goes on.
  bool FireBeginQuit() {
    bool cancel = false;
    // The loop walks a copy, because a sink may release its connection while handling the event,
    // which erases it from sinks. All sinks share one flag, so one that sets it can stop the quit.
    for (host::ApplicationEvents* sink : std::vector<host::ApplicationEvents*>(sinks)) sink->BeginQuit(cancel);
    return !cancel;
  }

  std::shared_ptr<host::HostDocument> ActiveDocument() override {
    if (!document) throw HostError(host_error::kNoActiveDocument, "no active document");
    return document;
  }
  std::string Caption() override {
    if (caption_fails) throw HostError(host_error::kInjected, "Caption");
    return caption;
  }
  std::string Version() override { return "17.0s (LMS Tech)"; }
  std::shared_ptr<host::Automation> GetInterfaceObject(const std::string&) override {
    throw HostError(host_error::kNotFound, "no interface objects");
  }
  void ZoomExtents() override {}
  void ZoomWindow(const host::Point3&, const host::Point3&) override {}
  host::EventConnection ConnectEvents(host::ApplicationEvents& sink) override {
    // Thrown before the sink is added, so a failed connection leaves no entry behind.
    if (events_fail) throw HostError(static_cast<int32_t>(0x80040202), "no connection point");
    sinks.push_back(&sink);
    // The int is only a token to give the pointer something to own; the work is in the deleter,
    // which removes the sink when the last copy of the connection goes. It holds a plain pointer
    // to this host, so the host must outlive the connection.
    return std::shared_ptr<void>(new int(0), [this, s = &sink](void* token) {
      delete static_cast<int*>(token);
      sinks.erase(std::remove(sinks.begin(), sinks.end(), s), sinks.end());
    });
  }
};

inline constexpr const char* kApplicationKey = "ZAV_PARZELLO_17_00";

// A run that does nothing, for dialogs whose START is not pressed.
inline void NoRun(host::HostDocument&, const std::shared_ptr<host::HostApplication>&, const RunParameters&) {}

class DialogTest : public ::testing::Test {
 public:
  // The application goes first, while the host, store and toolkit it works with still exist. The
  // shared references live outside the fixture and would otherwise carry this test's document and
  // host into the next test.
  void TearDown() override {
    app.reset();
    CurrentDocument.reset();
    CurrentApplication.reset();
    ReleaseVLApplication();
  }

  int16_t Command(const std::string& command) { return app->AppCommand(host, command); }
  embedded::HeadlessWindow& Window() {
    embedded::HeadlessWindow* window = toolkit.LastWindow();
    // Throwing makes a missing window a failed test rather than a null dereference.
    if (!window) throw Error("no window");
    return *window;
  }
  // Empty when nothing was saved under the key; it uses the same application key and section "2"
  // as Store.
  std::optional<std::string> Stored(const std::string& key) { return store.Stored(kApplicationKey, "2", key); }
  void Store(const std::string& key, const std::string& value) { store.SaveSetting(kApplicationKey, "2", key, value); }
  int WindowsCreated() const {
    return static_cast<int>(std::count(toolkit.Calls().begin(), toolkit.Calls().end(), "CreateWindow"));
  }
  // Together with the designed values of the other fields, these three are enough for START to
  // run.
  void FillRunFields() {
    Window().SetText("TXT_PolygonLayer", "FLST");
    Window().SetText("TXT_BlName", "FLSTNR");
    Window().SetText("TXT_AttTagString", "FLAECHE");
  }

  embedded::HeadlessToolkit toolkit;
  MemorySettingsStore store;
  std::vector<RunParameters> runs;
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  // Declared last, so that the toolkit, store, run list and host exist before it and are destroyed
  // after it.
  std::unique_ptr<Application> app =
      std::make_unique<Application>(toolkit, store,
                                    [this](host::HostDocument&, const std::shared_ptr<host::HostApplication>&,
                                           const RunParameters& p) { runs.push_back(p); });
};

}  // namespace zav::testing
