// A window toolkit without a screen, for tests and the command line: it keeps each window's
// state (visibility, position, texts, check values, focus, activation), records every call
// the program makes, and lets a test act as the user: type, leave a field, click, press a key,
// close from the title bar, come back to the window, drag it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialog/window_toolkit.h"

namespace zav::embedded {

class HeadlessToolkit;

class HeadlessWindow : public dialog::Window {
 public:
  HeadlessWindow(HeadlessToolkit& toolkit, dialog::WindowDesign design, dialog::WindowEvents& events);
  ~HeadlessWindow() override;

  // The user's actions. Each raises the events a real window would, in the same order; on a
  // destroyed or hidden window they do nothing.
  // Focuses the field and types the text character by character through the char filter;
  // a backspace (character 8) removes the last character.
  void Type(const std::string& control, const std::string& text);
  void ClickInto(const std::string& control);  // the focus moves there
  void Leave();                                 // Tab: the focus moves to the next control
  // A button or check box: the focus moves there first; the click follows only when it got
  // there (a field that takes the focus back swallows the click). A check box toggles.
  void Click(const std::string& control);
  void PressKey(int16_t key_code, int16_t shift = 0);
  void CloseFromTitleBar();
  void CloseBySystem();
  void ComeBack();  // the user activates the window again, e.g. by clicking its title bar
  void Drag(float left, float top);

  // What the window shows.
  const dialog::WindowDesign& Design() const { return design_; }
  const dialog::ControlDesign& Control(const std::string& control) const;
  std::string StatusPanelText(int32_t panel) const;
  const std::vector<std::string>& Messages() const { return messages_; }  // message boxes shown
  bool IsActive() const;

  // dialog::Window
  void Show() override;
  void Hide() override;
  bool IsVisible() override { return visible_; }
  void Destroy() override;
  bool IsDestroyed() override { return destroyed_; }
  float Left() override { return left_; }
  float Top() override { return top_; }
  void SetLeft(float left) override;
  void SetTop(float top) override;
  void PlaceTopmost() override;
  void PlaceNotTopmost() override;
  void Repaint() override;
  std::string Caption() override { return caption_; }
  void SetCaption(const std::string& caption) override;
  void SetStatusPanelText(const std::string& status_bar, int32_t panel, const std::string& text) override;
  std::string Text(const std::string& control) override;
  void SetText(const std::string& control, const std::string& text) override;
  int32_t CheckValue(const std::string& control) override;
  void SetCheckValue(const std::string& control, int32_t value) override;
  void SetFocus(const std::string& control) override;
  void FocusWindow() override;
  std::string FocusedControl() override { return focused_; }
  void ShowMessage(const std::string& text) override;

 private:
  friend class HeadlessToolkit;
  struct ControlState {
    std::string text;
    int32_t check_value = 0;
  };
  ControlState& State(const std::string& control);
  bool TakesFocus(const dialog::ControlDesign& control) const;
  bool Usable() const { return !destroyed_ && visible_; }
  void Record(const std::string& call);

  HeadlessToolkit& toolkit_;
  dialog::WindowDesign design_;
  dialog::WindowEvents& events_;
  std::map<std::string, ControlState> controls_;
  std::map<int32_t, std::string> panels_;
  std::vector<std::string> messages_;
  std::string caption_;
  std::string focused_;
  std::string last_focused_;
  float left_ = 0;
  float top_ = 0;
  bool visible_ = false;
  bool destroyed_ = false;
};

struct ReportedFailure {
  std::string where;
  int32_t number = 0;
  std::string message;
};

class HeadlessToolkit : public dialog::WindowToolkit {
 public:
  HeadlessToolkit() = default;
  HeadlessToolkit(const HeadlessToolkit&) = delete;
  HeadlessToolkit& operator=(const HeadlessToolkit&) = delete;

  // A screen of 1920 by 1080 pixels at 96 dots per inch, unless a test says otherwise.
  void SetScreenSize(float width_twips, float height_twips);

  // The window created last that still exists, or none.
  HeadlessWindow* LastWindow() const { return windows_.empty() ? nullptr : windows_.back(); }
  // The title of the active window: one of ours, or one activated by title (the drawing
  // editor's); empty when none.
  const std::string& ActiveTitle() const { return active_title_; }
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  const std::vector<ReportedFailure>& Failures() const { return failures_; }
  // Actions to run the next time the program lets pending messages through.
  void QueuePendingMessage(std::function<void()> action) { pending_.push_back(std::move(action)); }

  // dialog::WindowToolkit
  std::unique_ptr<dialog::Window> CreateWindow(const dialog::WindowDesign& design,
                                               dialog::WindowEvents& events) override;
  float ScreenWidthTwips() override;
  float ScreenHeightTwips() override;
  void ActivateWindowByTitle(const std::string& title) override;
  void ProcessPendingMessages() override;
  void ReportFailure(const std::string& where, int32_t number, const std::string& message) override;

 private:
  friend class HeadlessWindow;
  void Record(const std::string& call) { calls_.push_back(call); }
  void Activate(HeadlessWindow* window);  // raises OnActivate when it was not active
  void Forget(HeadlessWindow* window);

  std::vector<HeadlessWindow*> windows_;
  HeadlessWindow* active_ = nullptr;
  std::string active_title_;
  std::vector<std::string> calls_;
  std::vector<ReportedFailure> failures_;
  std::vector<std::function<void()>> pending_;
  float screen_width_ = 1920 * 15.0f;
  float screen_height_ = 1080 * 15.0f;
};

}  // namespace zav::embedded
