/*
 * Runs the main dialog from loading to closing: it builds the window, fills its controls from the
 * settings store, answers clicks, typing and host events, and writes values and position back when
 * it closes. Events from the window system and the host arrive in the On... methods and BeginQuit,
 * which pass work that can fail through Guarded to methods such as Click, LeaveField and
 * QueryUnload. The flag loaded_ ties this together: while it is false, Show and FormVisible call
 * Load first and Unload does nothing. The close button keeps the window, hidden, whereas the other
 * ways of closing end with its destruction.
 */
#include "dialog/f_main.h"

#include <cmath>

#include "common/errors.h"
#include "common/skip_and_continue.h"
#include "common/text.h"
#include "dialog/main_form_design.h"
#include "dialog/numeric_fields.h"
#include "dialog/picks.h"
#include "host/shared_references.h"
#include "host/visual_lisp_bridge.h"

namespace zav {
namespace {

using namespace dialog;

// A control of the window as the settings walks see it: its design's name and tag, its live value.
class WindowControl : public FormControl {
 public:
  WindowControl(Window& window, const ControlDesign& design) : window_(window), design_(design) {}

  std::string Name() override { return design_.name; }
  std::string Tag() override { return design_.tag; }
  FormControlKind Kind() override {
    switch (design_.kind) {
      case ControlKind::TextField:
        return FormControlKind::TextField;
      case ControlKind::CheckBox:
        return FormControlKind::CheckBox;
      default:
        return FormControlKind::Other;
    }
  }
  std::optional<int32_t> Index() override { return std::nullopt; }
  std::string ValueText() override {
    return design_.kind == ControlKind::CheckBox ? std::to_string(window_.CheckValue(design_.name))
                                                 : window_.Text(design_.name);
  }
  // A check box takes only a text that parses to 0 or 1; "2" or a text that is no whole number
  // throws before the window is touched. Other kinds take the text as it is.
  void SetValueText(const std::string& text) override {
    if (design_.kind != ControlKind::CheckBox) {
      window_.SetText(design_.name, text);
      return;
    }
    std::optional<double> state = ParseWholeNumber(text);
    if (!state || (*state != 0.0 && *state != 1.0)) {
      throw Error("check box " + design_.name + " cannot take the value \"" + text + "\"");
    }
    window_.SetCheckValue(design_.name, static_cast<int32_t>(*state));
  }
  std::optional<int32_t> ListIndex() override { return std::nullopt; }
  int32_t ListCount() override { return 0; }
  void SetListIndex(int32_t) override {}

 private:
  Window& window_;
  // A copy, because the design that Load passes in is a local variable and ends long before the
  // controls do.
  ControlDesign design_;
};

}  // namespace

// Takes in the whole design, tagged or not. It refers to the window it was built with, so Load
// makes a new one along with each new window.
class F_MAIN::MarkedControls : public Form {
 public:
  MarkedControls(Window& window, const WindowDesign& design) {
    for (const ControlDesign& control : design.controls) controls_.emplace_back(window, control);
  }
  std::string Name() override { return kFormName; }
  std::vector<FormControl*> Controls() override {
    std::vector<FormControl*> out;
    // These pointers lead into controls_, which is filled in the constructor and not changed
    // afterwards, so they hold as long as this object lives.
    for (WindowControl& control : controls_) out.push_back(&control);
    return out;
  }

 private:
  std::vector<WindowControl> controls_;
};

F_MAIN::F_MAIN(WindowToolkit& toolkit, SettingsStore& store, RunOutlines run, const VersionInfo& version)
    : toolkit_(toolkit), registry_(store, version.ProductName, version.Major), run_(std::move(run)), version_(version) {}

// Disconnects the host first, so that no host event reaches a dialog that is being torn down.
// Nothing is stored here; that happens in QueryUnload.
F_MAIN::~F_MAIN() {
  events_.reset();
  if (window_ && !window_->IsDestroyed()) window_->Destroy();
}

void F_MAIN::Load() {
  // The host's events reach the dialog from now on.
  SetThisAcadApp(CurrentApplication);
  WindowDesign design = MainFormDesign();
  window_ = toolkit_.CreateWindow(design, *this);
  marked_controls_ = std::make_unique<MarkedControls>(*window_, design);
  // Must be set before the FormVisible call below, which would otherwise find the dialog not
  // loaded and call Load again without end.
  loaded_ = true;
  window_->SetCaption(version_.ProductName);
  window_->SetStatusPanelText(kStatusBar, 1, version_.ProductName + " (" + VersionText(version_) + ")");
  window_->SetStatusPanelText(kStatusBar, 3, version_.LegalCopyright);
  RestoreFormControls(*marked_controls_, registry_);
  // ToTop is false, so this places the window at its stored position and leaves it hidden until it
  // is shown.
  FormVisible(true, false);
}

void F_MAIN::SetThisAcadApp(std::shared_ptr<host::HostApplication> application) {
  // The old connection is dropped before the reference to its application is replaced. With a null
  // application the dialog stays disconnected.
  events_.reset();
  this_acad_app_ = std::move(application);
  if (this_acad_app_) events_ = this_acad_app_->ConnectEvents(*this);
}

// A count and not a flag, because calls nest: a pick button's click counts 1, and FormVisible
// inside it makes 2. The destructor counts down on an exception too.
class F_MAIN::Running {
 public:
  explicit Running(int& count) : count_(count) { ++count_; }
  ~Running() { --count_; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  int& count_;
};

void F_MAIN::Show() {
  const Running running(running_);
  if (!loaded_) Load();
  window_->Show();
}

void F_MAIN::FormVisible(bool Visible, const bool& ToTop) {
  const Running running(running_);
  if (!loaded_) Load();
  if (Visible) {
    // A dialog hidden by its close button let the host go; shown again, it listens again.
    if (!this_acad_app_ && CurrentApplication) SetThisAcadApp(CurrentApplication);
    // Placed before it shows, so that it does not appear at the old place first.
    window_->SetLeft(StoredEdge("Form_X", toolkit_.ScreenWidthTwips()));
    window_->SetTop(StoredEdge("Form_Y", toolkit_.ScreenHeightTwips()));
  }
  // Visible without ToTop also ends in Hide, so it takes a window that is on the screen off it.
  if (Visible && ToTop) {
    window_->Show();
  } else {
    window_->Hide();
  }
  if (Visible) {
    if (ToTop) {
      // In front of every window once, without staying in front of the drawing editor.
      window_->PlaceTopmost();
      window_->PlaceNotTopmost();
    }
    window_->Repaint();
  } else {
    WritePosition();
    if (CurrentApplication) toolkit_.ActivateWindowByTitle(CurrentApplication->Caption());
  }
  // Queued window messages are handled here, before the caller goes on. Handlers can therefore run
  // nested inside this call, which is why the function counts itself in running_.
  toolkit_.ProcessPendingMessages();
}

// An edge outside the screen puts the dialog at 0; the window's own size is not considered.
float F_MAIN::StoredEdge(const char* key, float screen_extent) {
  // Rounding down comes before the range check: 100.7 gives 100, while -0.5 gives -1 and so ends
  // at 0. An edge exactly at the screen extent is kept.
  float edge = static_cast<float>(std::floor(SettingNumber(registry_.ReadSetting(key, int16_t{0}))));
  return edge < 0.0f || edge > screen_extent ? 0.0f : edge;
}

void F_MAIN::WritePosition() {
  registry_.WriteSetting("Form_X", window_->Left());
  registry_.WriteSetting("Form_Y", window_->Top());
}

void F_MAIN::Unload() {
  if (!loaded_) return;
  bool cancel = false;
  // Has to come before Destroy, as it reads values and position from the window. The cancel flag
  // can be ignored, since only the TitleBar reason sets it.
  QueryUnload(cancel, CloseReason::Code);
  window_->Destroy();
}

void F_MAIN::QueryUnload(bool& cancel, CloseReason reason) {
  SaveFormControls(*marked_controls_, registry_);
  if (reason == CloseReason::TitleBar) {
    // The close button only hides the dialog and lets the host and Visual LISP go.
    cancel = true;
    // Hiding comes before the references are cleared, because FormVisible needs CurrentApplication
    // to find the drawing editor's window and activate it.
    FormVisible(false, true);
    ReleaseVLApplication();
    SetThisAcadApp(nullptr);
    CurrentDocument = nullptr;
    CurrentApplication = nullptr;
    // loaded_ stays true, so the hidden window is used again later instead of being built anew.
    return;
  }
  WritePosition();
  // Cleared before Unload destroys the window, so a nested Unload returns at once and the next
  // Show or FormVisible loads a new window.
  loaded_ = false;
}

// Going through FormVisible means that an activation also sets the window back to its stored
// position and reconnects a host that was let go.
void F_MAIN::Activate() {
  FormVisible(true, true);
  window_->FocusWindow();
}

// Hiding stores the position and activates the drawing editor for the pick; showing reads the same
// position back, so a dialog at 1500.6 returns at 1500. The field's present text goes to the pick
// along with the prompt.
void F_MAIN::PickInto(const char* field, std::string (*pick)(const std::string&, const std::string&),
                      const char* prompt) {
  FormVisible(false, true);
  std::string text = window_->Text(field);
  window_->SetText(field, pick(prompt, text));
  FormVisible(true, true);
}

void F_MAIN::Click(const std::string& control) {
  if (control == kCancel) {
    Unload();
  } else if (control == kStart) {
    // The run gets the dialog itself as its StartDialog, through which it can read the fields,
    // show messages, set the focus or unload.
    CMD_Start_Click(*this, run_);
  } else if (control == kSelectPolygonLayer) {
    PickInto(kPolygonLayer, PickLayer, kPromptLayer);
  } else if (control == kSelectPolygonLayerAbzugsflaechen) {
    PickInto(kPolygonLayerAbzugsflaechen, PickLayer, kPromptLayer);
  } else if (control == kSelectBlName) {
    PickInto(kBlName, PickBlockName, kPromptBlock);
  } else if (control == kSelectAttTagString) {
    PickInto(kAttTagString, PickAttributeTag, kPromptAttribute);
  }
}

void F_MAIN::LeaveField(const std::string& control) {
  if (control == kDecimalCharCount) {
    if (std::optional<std::string> text = DecimalCharCountAfterLeaving(window_->Text(control))) {
      window_->SetText(control, *text);
    }
  } else if (control == kSplineSegDist && IsZeroChordDistance(window_->Text(control))) {
    window_->ShowMessage(kZeroChordDistanceMessage);
    window_->SetFocus(kSplineSegDist);
  }
}

template <class Handler>
void F_MAIN::Guarded(const char* where, Handler&& handler) {
  const Running running(running_);
  SkipAndContinue mode;
  if (!mode.Step(std::forward<Handler>(handler))) {
    toolkit_.ReportFailure(where, mode.LastErrorNumber(), mode.LastErrorMessage());
  }
}

void F_MAIN::OnActivate() {
  Guarded("F_MAIN activation", [&] { Activate(); });
}

void F_MAIN::OnCloseRequest(bool& cancel, dialog::CloseReason reason) {
  CloseReason why = reason == dialog::CloseReason::TitleBar ? CloseReason::TitleBar : CloseReason::System;
  Guarded("F_MAIN close request", [&] { QueryUnload(cancel, why); });
  // QueryUnload clears the flag itself on success. This line also covers a failure that Guarded
  // reported before QueryUnload got that far.
  if (!cancel) loaded_ = false;  // the toolkit destroys the window now
}

void F_MAIN::OnKeyDown(int16_t& key_code, int16_t) {
  if (key_code == kKeyEscape) Guarded("F_MAIN Escape", [&] { Unload(); });
}

void F_MAIN::OnClick(const std::string& control) {
  // The joined string is a temporary that lives until Guarded returns, so the pointer is still
  // valid when a failure is reported.
  Guarded(("F_MAIN " + control).c_str(), [&] { Click(control); });
}

// The filter's result replaces the typed character in place. If the second filter fails, the
// character stays as typed.
void F_MAIN::OnChar(const std::string& control, int16_t& char_code) {
  if (control == kDecimalCharCount) {
    char_code = FilterDecimalCharCountChar(char_code);
  } else if (control == kSplineSegDist) {
    Guarded("F_MAIN typing", [&] { char_code = FilterSplineSegDistChar(char_code, window_->Text(control)); });
  }
}

void F_MAIN::OnLostFocus(const std::string& control) {
  Guarded(("F_MAIN leaving " + control).c_str(), [&] { LeaveField(control); });
}

// The host's cancel flag is left untouched, so the dialog does not hold up the quit even when
// unloading fails.
void F_MAIN::BeginQuit(bool&) {
  Guarded("F_MAIN host quit", [&] { Unload(); });
}

void F_MAIN::SysVarChanged(const std::string&, const Value&) {}

// Reads the live window, so the dialog must have been loaded. Texts are handed over unconverted,
// and the two check boxes as numbers.
RunFieldTexts F_MAIN::FieldTexts() {
  Window& w = *window_;
  RunFieldTexts t;
  t.PolygonLayer = w.Text(kPolygonLayer);
  t.PolygonLayerAbzugsflaechen = w.Text(kPolygonLayerAbzugsflaechen);
  t.BlName = w.Text(kBlName);
  t.AttTagString = w.Text(kAttTagString);
  t.OverWriteValues = w.CheckValue(kOverWriteValues);
  t.DecimalCharCount = w.Text(kDecimalCharCount);
  t.DecimalChar = w.Text(kDecimalChar);
  t.ValuePrefix = w.Text(kValuePrefix);
  t.ValueSuffix = w.Text(kValueSuffix);
  t.CalcSegmentierung = w.CheckValue(kCalcSegmentierung);
  t.SplineSegDist = w.Text(kSplineSegDist);
  return t;
}

void F_MAIN::ShowMessage(const std::string& text) { window_->ShowMessage(text); }

void F_MAIN::SetFocus(const std::string& field) { window_->SetFocus(field); }

}  // namespace zav
