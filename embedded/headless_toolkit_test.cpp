/*
 * Drives the in-memory toolkit from both sides: tests act as the user through the window, while an
 * event recorder stands in for the program. The fixture creates and shows a small dialog, then
 * clears the log, so each test sees only the events it causes. Events other than characters are
 * logged as text, which lets a test compare a whole sequence and its order at once. Tests replace
 * the recorder's callbacks or its cancel flag to make a handler interfere.
 */
#include "embedded/headless_toolkit.h"

#include <gtest/gtest.h>

#include <functional>

namespace zav::embedded {
namespace {

using dialog::ControlKind;

// Records the events and lets a test decide what each handler does.
class Events : public dialog::WindowEvents {
 public:
  std::vector<std::string> log;
  // Does nothing by default, so characters pass through unchanged.
  std::function<void(int16_t&)> on_char = [](int16_t&) {};
  std::function<void(const std::string&)> on_lost_focus = [](const std::string&) {};
  bool cancel_close = false;

  void OnActivate() override { log.push_back("activate"); }
  void OnCloseRequest(bool& cancel, dialog::CloseReason reason) override {
    log.push_back(reason == dialog::CloseReason::TitleBar ? "close title bar" : "close system");
    cancel = cancel_close;
  }
  void OnKeyDown(int16_t& key_code, int16_t shift) override {
    log.push_back("key " + std::to_string(key_code) + " " + std::to_string(shift));
  }
  void OnClick(const std::string& control) override { log.push_back("click " + control); }
  void OnChar(const std::string&, int16_t& char_code) override { on_char(char_code); }
  void OnLostFocus(const std::string& control) override {
    log.push_back("lost " + control);
    on_lost_focus(control);
  }
};

dialog::WindowDesign Design() {
  dialog::WindowDesign design;
  design.caption = "Dialog";
  auto add = [&](const char* name, ControlKind kind, int32_t tab, bool enabled = true) {
    dialog::ControlDesign c;
    c.name = name;
    c.kind = kind;
    c.tab_index = tab;
    c.enabled = enabled;
    design.controls.push_back(c);
  };
  // The label has the lowest tab index and the disabled field lies between two usable controls, so
  // a tab order that failed to skip them would show.
  add("Label", ControlKind::Label, 0);
  add("TXT_A", ControlKind::TextField, 1);
  add("TXT_Off", ControlKind::TextField, 2, false);
  add("CHK", ControlKind::CheckBox, 3);
  add("CMD", ControlKind::Button, 4);
  return design;
}

class HeadlessToolkitTest : public testing::Test {
 protected:
  // The toolkit returns the interface; LastWindow gives the same object as a HeadlessWindow, which
  // has the user's actions.
  HeadlessToolkitTest() : owned(toolkit.CreateWindow(Design(), events)), window(*toolkit.LastWindow()) {
    window.Show();
    // Drops the "activate" that Show has just raised.
    events.log.clear();
  }
  // The order of these members matters: the window is built from toolkit and events, and must be
  // destroyed before them because its destructor calls the toolkit.
  HeadlessToolkit toolkit;
  Events events;
  std::unique_ptr<dialog::Window> owned;
  HeadlessWindow& window;
};

TEST_F(HeadlessToolkitTest, TypingGoesThroughTheCharFilter) {
  events.on_char = [](int16_t& c) {
    if (c == 'x') c = 0;
    if (c == 'u') c = 0xFC;  // a handler may replace the character
  };
  // The x is swallowed and u becomes a two-byte character, so the field holds a, b and that
  // character. Two backspaces remove it and b, then c and C3 A4 follow.
  window.Type("TXT_A", "axbu\b\bc\xC3\xA4");
  EXPECT_EQ(window.Text("TXT_A"), "ac\xC3\xA4");
  window.Type("TXT_A", "\b");
  EXPECT_EQ(window.Text("TXT_A"), "ac");
}

TEST_F(HeadlessToolkitTest, ClickMovesTheFocusFirstAndIsSwallowedWhenAFieldTakesItBack) {
  window.Click("CHK");
  EXPECT_EQ(window.CheckValue("CHK"), 1);
  window.ClickInto("TXT_A");
  events.on_lost_focus = [&](const std::string& control) {
    if (control == "TXT_A") window.SetFocus("TXT_A");
  };
  // The focus reaches CMD, the handler for TXT_A pulls it back, and CMD loses it again, so no
  // "click CMD" is logged.
  window.Click("CMD");
  EXPECT_EQ(events.log, (std::vector<std::string>{"click CHK", "lost CHK", "lost TXT_A", "lost CMD"}));
  EXPECT_EQ(window.FocusedControl(), "TXT_A");
  window.Click("TXT_Off");
  EXPECT_EQ(window.FocusedControl(), "TXT_A") << "a disabled control takes no input";
}

TEST_F(HeadlessToolkitTest, TabSkipsLabelsAndDisabledControlsAndWraps) {
  std::vector<std::string> order;
  // Three controls can take the focus, so the fourth step shows the wrap.
  for (int i = 0; i < 4; ++i) {
    window.Leave();
    order.push_back(window.FocusedControl());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"TXT_A", "CHK", "CMD", "TXT_A"}));
}

TEST_F(HeadlessToolkitTest, ActivationFollowsShowHideAndTheUser) {
  window.Show();  // already active: no event
  // The title belongs to no window here, so ours becomes inactive and ComeBack raises a real
  // activation. Show after Hide raises the second.
  toolkit.ActivateWindowByTitle("Drawing Editor");
  EXPECT_EQ(toolkit.ActiveTitle(), "Drawing Editor");
  window.ComeBack();
  window.Hide();
  window.Show();
  EXPECT_EQ(events.log, (std::vector<std::string>{"activate", "activate"}));
  EXPECT_EQ(toolkit.ActiveTitle(), "Dialog");
}

TEST_F(HeadlessToolkitTest, TitleBarCloseDestroysUnlessCancelledAndADestroyedWindowIsInert) {
  events.cancel_close = true;
  window.CloseFromTitleBar();
  EXPECT_FALSE(window.IsDestroyed());
  events.cancel_close = false;
  window.CloseFromTitleBar();
  EXPECT_TRUE(window.IsDestroyed());
  // From here on calls must change nothing and raise nothing; the log below ends with the two
  // close requests.
  window.SetText("TXT_A", "ignored");
  window.PressKey(27);
  window.Show();
  EXPECT_EQ(window.Text("TXT_A"), "");
  EXPECT_FALSE(window.IsVisible());
  EXPECT_EQ(events.log, (std::vector<std::string>{"close title bar", "close title bar"}));
}

TEST_F(HeadlessToolkitTest, PendingMessagesRunWhenTheProgramLetsThemThrough) {
  toolkit.QueuePendingMessage([&] { window.PressKey(13, dialog::kShiftMask); });
  EXPECT_TRUE(events.log.empty());
  toolkit.ProcessPendingMessages();
  // The second pass shows that an action runs only once.
  toolkit.ProcessPendingMessages();
  EXPECT_EQ(events.log, (std::vector<std::string>{"key 13 1"}));
}

}  // namespace
}  // namespace zav::embedded
