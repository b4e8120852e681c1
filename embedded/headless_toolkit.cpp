/*
 * Plays a window system in memory: user actions and program calls change the same fields of a
 * window, and events are raised synchronously from inside the call that causes them. User actions
 * end in the same SetFocus, Activate and Destroy that the program calls, so both follow one set of
 * rules. A handler may move the focus or destroy the window in the middle of an action, which is
 * why state is tested again after an event; it must not delete the window object while one of its
 * methods runs. The toolkit holds plain pointers that windows add and remove themselves, so it has
 * to outlive them.
 */
#include "embedded/headless_toolkit.h"

#include <algorithm>

#include "common/errors.h"
#include "common/text.h"

namespace zav::embedded {
namespace {

using dialog::ControlKind;

// The UTF-8 text of one character code as a window's char event carries it (UTF-16 unit).
std::string Utf8(uint16_t code) {
  // Takes one, two or three bytes by the size of the code: 0xFC gives 0xC0 | 3 = 0xC3 and 0x80 |
  // 0x3C = 0xBC.
  std::string out;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return out;
}

// The character codes of a UTF-8 text, one per character of the basic plane.
std::vector<uint16_t> CharCodes(const std::string& text) {
  std::vector<uint16_t> codes;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length and holds the top bits. For C3 A4 the length is 2, the lead
    // leaves 3, and (3 << 6) | 0x24 gives 0xE4.
    size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    // The second condition keeps a sequence cut off at the end of the text from reading past it.
    for (size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    codes.push_back(static_cast<uint16_t>(code));
    i += length;
  }
  return codes;
}

// Drops the continuation bytes (10xxxxxx) and then the lead byte, so C3 A4 goes as one character.
// An empty text stays empty.
void EraseLastCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

}  // namespace

// The caption is read from design_ because the parameter has been moved from by then; this needs
// design_ to be declared before caption_.
HeadlessWindow::HeadlessWindow(HeadlessToolkit& toolkit, dialog::WindowDesign design, dialog::WindowEvents& events)
    : toolkit_(toolkit), design_(std::move(design)), events_(events), caption_(design_.caption) {
  // Gives each control an entry up front, so a failed lookup in State means a wrong name.
  for (const dialog::ControlDesign& control : design_.controls) controls_[control.name].text = control.text;
  toolkit_.windows_.push_back(this);
}

// Without this the toolkit would keep a dangling pointer in its list and perhaps as the active
// window.
HeadlessWindow::~HeadlessWindow() { toolkit_.Forget(this); }

void HeadlessWindow::Record(const std::string& call) { toolkit_.Record(call); }

// Throws on an unknown name, so a misspelt control fails a test instead of passing unnoticed.
const dialog::ControlDesign& HeadlessWindow::Control(const std::string& control) const {
  for (const dialog::ControlDesign& c : design_.controls) {
    if (c.name == control) return c;
  }
  throw Error("the window has no control named " + control);
}

HeadlessWindow::ControlState& HeadlessWindow::State(const std::string& control) {
  // Uses find because operator[] would silently create a control.
  auto found = controls_.find(control);
  if (found == controls_.end()) throw Error("the window has no control named " + control);
  return found->second;
}

// Decides for clicks, tabbing and program calls alike which controls can hold the focus.
bool HeadlessWindow::TakesFocus(const dialog::ControlDesign& control) const {
  return control.enabled && (control.kind == ControlKind::TextField || control.kind == ControlKind::Button ||
                             control.kind == ControlKind::CheckBox);
}

bool HeadlessWindow::IsActive() const { return toolkit_.active_ == this; }

std::string HeadlessWindow::StatusPanelText(int32_t panel) const {
  auto found = panels_.find(panel);
  return found == panels_.end() ? "" : found->second;
}

void HeadlessWindow::Type(const std::string& control, const std::string& text) {
  if (!Usable()) return;
  ClickInto(control);
  // The handler of the field left behind may have destroyed the window or taken the focus back;
  // the text is then dropped.
  if (destroyed_ || focused_ != control) return;
  for (uint16_t code : CharCodes(text)) {
    int16_t char_code = static_cast<int16_t>(code);
    // The handler gets the code by reference: it may replace it, or set it to 0 to swallow the
    // character.
    events_.OnChar(control, char_code);
    if (destroyed_) return;
    if (char_code == 0) continue;
    std::string& field = State(control).text;
    // Tested after the handler, so a replacement by a backspace erases too.
    if (char_code == dialog::kCharBackspace) {
      EraseLastCharacter(field);
    } else {
      field += Utf8(static_cast<uint16_t>(char_code));
    }
  }
}

void HeadlessWindow::ClickInto(const std::string& control) {
  if (!Usable()) return;
  // A user may click a label or a disabled control without effect, whereas SetFocus throws for the
  // same control.
  if (!TakesFocus(Control(control))) return;
  SetFocus(control);
}

void HeadlessWindow::Leave() {
  if (!Usable()) return;
  std::vector<const dialog::ControlDesign*> order;
  for (const dialog::ControlDesign& c : design_.controls) {
    if (TakesFocus(c)) order.push_back(&c);
  }
  if (order.empty()) return;
  // The stable sort keeps design order among equal tab indexes.
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tab_index < b->tab_index; });
  auto current = std::find_if(order.begin(), order.end(), [&](auto* c) { return c->name == focused_; });
  // With no focus yet, or from the last control, the move goes to the first one.
  auto next = current == order.end() || current + 1 == order.end() ? order.begin() : current + 1;
  SetFocus((*next)->name);
}

void HeadlessWindow::Click(const std::string& control) {
  if (!Usable()) return;
  const dialog::ControlDesign& design = Control(control);
  if (!design.enabled) return;
  if (TakesFocus(design)) {
    SetFocus(control);
    // Leaving the previous field may have moved the focus elsewhere; then there is neither a
    // toggle nor a click.
    if (destroyed_ || focused_ != control) return;
  }
  if (design.kind == ControlKind::CheckBox) {
    ControlState& state = State(control);
    // Toggled before OnClick, so the handler reads the new value. A value other than 1 becomes 1.
    state.check_value = state.check_value == 1 ? 0 : 1;
  }
  events_.OnClick(control);
}

void HeadlessWindow::PressKey(int16_t key_code, int16_t shift) {
  if (!Usable()) return;
  events_.OnKeyDown(key_code, shift);
}

void HeadlessWindow::CloseFromTitleBar() {
  if (!Usable()) return;
  bool cancel = false;
  // A handler that leaves cancel alone lets the window close.
  events_.OnCloseRequest(cancel, dialog::CloseReason::TitleBar);
  if (!cancel && !destroyed_) Destroy();
}

void HeadlessWindow::CloseBySystem() {
  // Tests destroyed_ and not Usable, so a hidden window gets the system's close request as well.
  if (destroyed_) return;
  bool cancel = false;
  events_.OnCloseRequest(cancel, dialog::CloseReason::System);
  if (!cancel && !destroyed_) Destroy();
}

void HeadlessWindow::ComeBack() {
  if (!Usable()) return;
  toolkit_.Activate(this);
}

void HeadlessWindow::Drag(float left, float top) {
  if (!Usable()) return;
  // Set directly and not through SetLeft, since the call log holds what the program does, not the
  // user.
  left_ = left;
  top_ = top;
}

void HeadlessWindow::Show() {
  if (destroyed_) return;
  Record("Show");
  // Set before activation, so an OnActivate handler already finds the window usable.
  visible_ = true;
  toolkit_.Activate(this);
}

void HeadlessWindow::Hide() {
  if (destroyed_) return;
  Record("Hide");
  visible_ = false;
  if (IsActive()) toolkit_.Activate(nullptr);
}

void HeadlessWindow::Destroy() {
  if (destroyed_) return;
  Record("Destroy");
  // The object lives on for its owner, but from here its calls do nothing and its reads give empty
  // or default values.
  destroyed_ = true;
  visible_ = false;
  if (IsActive()) toolkit_.Activate(nullptr);
}

void HeadlessWindow::SetLeft(float left) {
  if (destroyed_) return;
  Record("SetLeft " + NumberText(left));
  left_ = left;
}

void HeadlessWindow::SetTop(float top) {
  if (destroyed_) return;
  Record("SetTop " + NumberText(top));
  top_ = top;
}

void HeadlessWindow::PlaceTopmost() {
  if (!destroyed_) Record("PlaceTopmost");
}

void HeadlessWindow::PlaceNotTopmost() {
  if (!destroyed_) Record("PlaceNotTopmost");
}

void HeadlessWindow::Repaint() {
  if (!destroyed_) Record("Repaint");
}

void HeadlessWindow::SetCaption(const std::string& caption) {
  if (destroyed_) return;
  Record("SetCaption " + caption);
  caption_ = caption;
}

void HeadlessWindow::SetStatusPanelText(const std::string& status_bar, int32_t panel, const std::string& text) {
  if (destroyed_) return;
  if (Control(status_bar).kind != ControlKind::StatusBar) throw Error(status_bar + " is no status bar");
  Record("SetStatusPanelText " + std::to_string(panel) + " " + text);
  panels_[panel] = text;
}

std::string HeadlessWindow::Text(const std::string& control) {
  if (destroyed_) return "";
  return State(control).text;
}

void HeadlessWindow::SetText(const std::string& control, const std::string& text) {
  if (destroyed_) return;
  Record("SetText " + control + " " + text);
  State(control).text = text;
}

int32_t HeadlessWindow::CheckValue(const std::string& control) {
  if (destroyed_) return 0;
  return State(control).check_value;
}

void HeadlessWindow::SetCheckValue(const std::string& control, int32_t value) {
  if (destroyed_) return;
  if (Control(control).kind != ControlKind::CheckBox) throw Error(control + " is no check box");
  // Unlike a user's click, a value set by the program raises no OnClick.
  Record("SetCheckValue " + control + " " + std::to_string(value));
  State(control).check_value = value;
}

void HeadlessWindow::SetFocus(const std::string& control) {
  if (destroyed_) return;
  if (!TakesFocus(Control(control))) throw Error(control + " cannot take the focus");
  Record("SetFocus " + control);
  // The call is already recorded, but focusing the control that has the focus raises no event.
  if (focused_ == control) return;
  std::string losing = focused_;
  // The focus moves before OnLostFocus is raised, so the handler can send it back by a nested
  // SetFocus. Going from A to B with such a handler raises "lost A" and "lost B" and ends on A.
  focused_ = control;
  last_focused_ = control;
  if (!losing.empty()) events_.OnLostFocus(losing);
}

void HeadlessWindow::FocusWindow() {
  if (destroyed_) return;
  Record("FocusWindow");
  std::string target = last_focused_;
  if (target.empty()) {
    const dialog::ControlDesign* first = nullptr;
    for (const dialog::ControlDesign& c : design_.controls) {
      // The strict comparison lets the earlier control win among equal tab indexes, as in Leave.
      if (TakesFocus(c) && (!first || c.tab_index < first->tab_index)) first = &c;
    }
    if (!first) return;
    target = first->name;
  }
  SetFocus(target);
}

void HeadlessWindow::ShowMessage(const std::string& text) {
  if (destroyed_) return;
  Record("ShowMessage " + text);
  messages_.push_back(text);
}

void HeadlessToolkit::SetScreenSize(float width_twips, float height_twips) {
  screen_width_ = width_twips;
  screen_height_ = height_twips;
}

// The window copies the design but keeps a reference to events, which must outlive it. It starts
// hidden, and its constructor enters it in windows_.
std::unique_ptr<dialog::Window> HeadlessToolkit::CreateWindow(const dialog::WindowDesign& design,
                                                              dialog::WindowEvents& events) {
  Record("CreateWindow");
  return std::make_unique<HeadlessWindow>(*this, design, events);
}

float HeadlessToolkit::ScreenWidthTwips() { return screen_width_; }
float HeadlessToolkit::ScreenHeightTwips() { return screen_height_; }

void HeadlessToolkit::ActivateWindowByTitle(const std::string& title) {
  Record("ActivateWindowByTitle " + title);
  for (HeadlessWindow* window : windows_) {
    if (window->Usable() && window->caption_ == title) {
      Activate(window);
      return;
    }
  }
  // No usable window of ours has the title, so it stands for another program's window: ours lose
  // activation without an event.
  active_ = nullptr;
  active_title_ = title;
}

void HeadlessToolkit::ProcessPendingMessages() {
  Record("ProcessPendingMessages");
  std::vector<std::function<void()>> actions;
  // Swapped out first, so an action that queues another does not disturb this loop; the new one
  // waits for the next call.
  actions.swap(pending_);
  for (auto& action : actions) action();
}

void HeadlessToolkit::ReportFailure(const std::string& where, int32_t number, const std::string& message) {
  Record("ReportFailure " + where);
  failures_.push_back({where, number, message});
}

void HeadlessToolkit::Activate(HeadlessWindow* window) {
  if (active_ == window && window) return;
  active_ = window;
  // Set before the event, so a handler that asks for the active title gets the new one.
  active_title_ = window ? window->caption_ : "";
  if (window) window->events_.OnActivate();
}

void HeadlessToolkit::Forget(HeadlessWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  if (active_ == window) active_ = nullptr;
}

}  // namespace zav::embedded
