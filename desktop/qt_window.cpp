#include "desktop/qt_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/errors.h"
#include "desktop/qt_toolkit.h"

namespace zav::desktop {
namespace {

using dialog::ControlKind;

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string U(const QString& text) { return text.toUtf8().toStdString(); }

bool TakesFocus(const dialog::ControlDesign& design) {
  return design.kind == ControlKind::TextField || design.kind == ControlKind::Button ||
         design.kind == ControlKind::CheckBox;
}

// The key code of a key press as the dialog's key events carry it (the Windows virtual key);
// 0 for keys the dialog has no code for.
int16_t KeyCode(const QKeyEvent& key) {
  const int k = key.key();
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<int16_t>(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<int16_t>(112 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return 0;
  }
}

int16_t ShiftState(const QKeyEvent& key) {
  int16_t shift = 0;
  if (key.modifiers() & Qt::ShiftModifier) shift |= dialog::kShiftMask;
  if (key.modifiers() & Qt::ControlModifier) shift |= dialog::kCtrlMask;
  if (key.modifiers() & Qt::AltModifier) shift |= dialog::kAltMask;
  return shift;
}

// The character a key press types, as Windows would give it to a field: backspace, return and
// escape are characters, Ctrl with a letter gives its control character; keys that type
// nothing (Delete, the arrows) give none.
std::optional<int16_t> TypedChar(const QKeyEvent& key) {
  const int k = key.key();
  const bool ctrl = key.modifiers() & Qt::ControlModifier;
  if (k == Qt::Key_Backspace) return dialog::kCharBackspace;
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return int16_t{13};
  if (k == Qt::Key_Escape) return int16_t{27};
  if (ctrl && !(key.modifiers() & Qt::AltModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) {
    return static_cast<int16_t>(k - Qt::Key_A + 1);
  }
  const QString text = key.text();
  if (text.isEmpty() || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Delete) return std::nullopt;
  return static_cast<int16_t>(text.at(0).unicode());
}

// Deletes a hidden window once the window system no longer has it as the focus window: Qt
// keeps that one by a plain pointer until the next activation is processed.
void DeleteWhenInactive(QWidget* window) {
  if (QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == window->windowHandle()) {
    QTimer::singleShot(20, window, [window] { DeleteWhenInactive(window); });
    return;
  }
  window->deleteLater();
}

// The design's sizes were made for a narrow dialog font of 8 points. The platform's font runs
// wider: it is made smaller, down to 6 points, until every label's and check box's caption fits
// its designed width, so that no caption is cut off.
QFont DialogFont(const dialog::WindowDesign& design, QFont font, double dots_per_inch) {
  constexpr double kCheckIndicator = 20;  // pixels of a check box's box and gap
  for (double points = 8; points > 6; points -= 0.25) {
    font.setPointSizeF(points);
    const QFontMetricsF metrics(font);
    const bool fits = std::all_of(design.controls.begin(), design.controls.end(), [&](const auto& c) {
      const double room = c.position.width * dots_per_inch / 1440.0 - (c.kind == ControlKind::CheckBox ? kCheckIndicator : 0);
      const bool captioned = c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox;
      return !captioned || metrics.horizontalAdvance(Q(c.text)) <= room;
    });
    if (fits) break;
  }
  return font;
}

// Captions are shown as written: an ampersand is no mnemonic.
QString ButtonCaption(const std::string& text) { return Q(text).replace('&', "&&"); }

}  // namespace

QtWindow::QtWindow(QtToolkit& toolkit, const dialog::WindowDesign& design, dialog::WindowEvents& events)
    : toolkit_(toolkit), events_(events) {
  auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  widget_ = window;
  window->setWindowTitle(Q(design.caption));
  if (QScreen* screen = QGuiApplication::primaryScreen()) dots_per_inch_ = screen->logicalDotsPerInchX();
  window->setFont(DialogFont(design, window->font(), dots_per_inch_));
  window->setFixedSize(Pixels(design.client_width), Pixels(design.client_height));
  window->installEventFilter(this);
  CreateControls(design);
}

QtWindow::~QtWindow() {
  *alive_ = false;
  Destroy();
  if (retired_) DeleteWhenInactive(retired_);
}

int QtWindow::Pixels(double twips) const { return static_cast<int>(std::lround(twips * dots_per_inch_ / 1440.0)); }
float QtWindow::Twips(int pixels) const { return static_cast<float>(pixels * 1440.0 / dots_per_inch_); }

void QtWindow::CreateControls(const dialog::WindowDesign& design) {
  for (const dialog::ControlDesign& control : design.controls) {
    QWidget* parent = widget_;
    if (!control.container.empty()) parent = Require(control.container).widget;  // positions relative to the frame
    QWidget* created = CreateControl(control, parent);
    created->setObjectName(Q(control.name));
    const dialog::TwipsRect& at = control.position;
    created->setGeometry(Pixels(at.left), Pixels(at.top), Pixels(at.width), Pixels(at.height));
    if (!control.tooltip.empty()) created->setToolTip(Q(control.tooltip));
    created->setEnabled(control.enabled);
    created->setFocusPolicy(TakesFocus(control) ? Qt::StrongFocus : Qt::NoFocus);
    if (TakesFocus(control)) created->installEventFilter(this);
    controls_[control.name] = Control{control, created};
  }
  // Frames below the other controls, so that what is drawn inside them stays visible.
  for (auto& [name, control] : controls_) {
    if (control.design.kind == ControlKind::Frame) control.widget->lower();
  }
  std::vector<const Control*> order;
  for (const auto& [name, control] : controls_) {
    if (TakesFocus(control.design)) order.push_back(&control);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return a->design.tab_index < b->design.tab_index; });
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1]->widget, order[i]->widget);
}

QWidget* QtWindow::CreateControl(const dialog::ControlDesign& design, QWidget* parent) {
  const std::string name = design.name;
  switch (design.kind) {
    case ControlKind::TextField: {
      return new QLineEdit(Q(design.text), parent);
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(ButtonCaption(design.text), parent);
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, this, [this, name] { Clicked(name); });
      return button;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(ButtonCaption(design.text), parent);
      QObject::connect(box, &QCheckBox::clicked, this, [this, name] { Clicked(name); });
      return box;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(Q(design.text), parent);
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case ControlKind::Frame:
      return new QGroupBox(Q(design.text), parent);
    case ControlKind::StatusBar: {
      auto* bar = new QStatusBar(parent);
      bar->setSizeGripEnabled(false);
      // Panel widths: the caption and version, a narrow free panel, the rights notice.
      for (int32_t panel = 1; panel <= design.panel_count; ++panel) {
        auto* text = new QLabel(bar);
        text->setTextFormat(Qt::PlainText);
        text->setObjectName(QStringLiteral("panel%1").arg(panel));
        bar->addWidget(text, panel == 1 ? 40 : panel == design.panel_count ? 50 : 10);
      }
      return bar;
    }
  }
  throw Error("dialog window: unknown kind of control " + name);
}

QtWindow::Control& QtWindow::Require(const std::string& name) {
  auto found = controls_.find(name);
  if (found == controls_.end()) throw Error("dialog window: no control named " + name);
  return found->second;
}

const QtWindow::Control* QtWindow::FindByWidget(const QObject* widget) const {
  for (const auto& [name, control] : controls_) {
    if (control.widget == widget) return &control;
  }
  return nullptr;
}

QWidget* QtWindow::ControlWidget(const std::string& control) const {
  auto found = controls_.find(control);
  return found == controls_.end() || !widget_ ? nullptr : found->second.widget;
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!widget_) return false;
  if (watched == widget_) {
    switch (event->type()) {
      case QEvent::Close:
        event->ignore();
        CloseRequest();
        return true;
      case QEvent::WindowActivate:
        // Only a show makes the dialog's activation an event: coming back to it from the
        // drawing's window is none, so a click into the dialog does not move it back to its place.
        if (activation_pending_) {
          activation_pending_ = false;
          events_.OnActivate();
        }
        return false;
      case QEvent::KeyPress:
        return KeyPress(nullptr, static_cast<QKeyEvent&>(*event));
      default:
        return false;
    }
  }
  const Control* control = FindByWidget(watched);
  if (!control) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return KeyPress(control, static_cast<QKeyEvent&>(*event));
    case QEvent::ShortcutOverride: {
      // Escape reaches the dialog as a key press, not as some shortcut of the field.
      auto& key = static_cast<QKeyEvent&>(*event);
      if (key.key() == Qt::Key_Escape) key.accept();
      return false;
    }
    case QEvent::InputMethod:
      return InputMethod(*control, static_cast<QInputMethodEvent&>(*event));
    case QEvent::FocusIn:
      last_focused_ = control->design.name;
      return false;
    case QEvent::FocusOut: {
      // A change of focus inside the window; the window losing its activation is none.
      const Qt::FocusReason reason = static_cast<QFocusEvent&>(*event).reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        pending_lost_focus_ = control->design.name;
        QMetaObject::invokeMethod(this, [this] { FlushLostFocus(); }, Qt::QueuedConnection);
      }
      return false;
    }
    default:
      return false;
  }
}

bool QtWindow::KeyPress(const Control* control, QKeyEvent& key) {
  const std::shared_ptr<bool> alive = alive_;
  auto gone = [&] { return !*alive || !widget_; };
  int16_t key_code = KeyCode(key);
  if (key_code != 0) {
    events_.OnKeyDown(key_code, ShiftState(key));
    if (gone() || key_code == 0) return true;
  }
  if (!control || control->design.kind != ControlKind::TextField) return false;
  std::optional<int16_t> typed = TypedChar(key);
  if (!typed) return false;
  const std::string name = control->design.name;
  int16_t char_code = *typed;
  events_.OnChar(name, char_code);
  if (gone() || char_code == 0) return true;
  if (char_code != *typed) {  // the handler typed another character instead
    auto* field = static_cast<QLineEdit*>(Require(name).widget);
    field->insert(QString(QChar(static_cast<char16_t>(char_code))));
    return true;
  }
  return false;
}

// Characters composed by an input method (dead keys, compose sequences) are typed too: each
// goes through the filter, and the field takes what passes.
bool QtWindow::InputMethod(const Control& control, QInputMethodEvent& input) {
  if (control.design.kind != ControlKind::TextField || input.commitString().isEmpty()) return false;
  const std::shared_ptr<bool> alive = alive_;
  const std::string name = control.design.name;
  QString accepted;
  for (QChar typed : input.commitString()) {
    int16_t char_code = static_cast<int16_t>(typed.unicode());
    events_.OnChar(name, char_code);
    if (!*alive || !widget_) return true;
    if (char_code != 0) accepted += QChar(static_cast<char16_t>(char_code));
  }
  if (accepted == input.commitString()) return false;
  static_cast<QLineEdit*>(Require(name).widget)->insert(accepted);
  return true;
}

void QtWindow::FlushLostFocus() {
  if (pending_lost_focus_.empty() || !widget_) return;
  std::string control;
  control.swap(pending_lost_focus_);
  events_.OnLostFocus(control);
}

void QtWindow::Clicked(const std::string& control) {
  const std::shared_ptr<bool> alive = alive_;
  // The field left for this control is checked first; a field that takes the focus back
  // swallows the click, as it does on Windows, where the leave is handled before the click.
  FlushLostFocus();
  if (!*alive || !widget_) return;
  Control& target = Require(control);
  // The window's own focus: a message box may still hold the application's.
  const Control* focused = FindByWidget(widget_->focusWidget());
  if (focused && focused != &target) {
    if (auto* box = qobject_cast<QCheckBox*>(target.widget)) {
      const QSignalBlocker block(box);
      box->setChecked(!box->isChecked());
    }
    return;
  }
  events_.OnClick(control);
}

void QtWindow::CloseRequest() {
  const std::shared_ptr<bool> alive = alive_;
  bool cancel = false;
  events_.OnCloseRequest(cancel,
                         toolkit_.SystemClosing() ? dialog::CloseReason::System : dialog::CloseReason::TitleBar);
  if (*alive && !cancel) Destroy();
}

void QtWindow::Show() {
  if (!widget_) return;
  if (!widget_->isActiveWindow()) activation_pending_ = true;
  if (widget_->isMinimized()) widget_->showNormal();
  widget_->show();
  widget_->activateWindow();
}

void QtWindow::Hide() {
  if (widget_) widget_->hide();
}

bool QtWindow::IsVisible() { return widget_ && widget_->isVisible(); }

void QtWindow::Destroy() {
  if (!widget_) return;
  QWidget* window = widget_;
  widget_ = nullptr;  // first: nothing that the destruction raises reaches the dialog
  window->removeEventFilter(this);
  for (auto& [name, control] : controls_) control.widget->removeEventFilter(this);
  controls_.clear();
  window->hide();
  // The widget goes with this object, not now: the handler that destroys the window may be
  // running inside one of its events, and the window system may still have news of it queued.
  retired_ = window;
}

float QtWindow::Left() { return widget_ ? Twips(widget_->frameGeometry().x()) : 0.0f; }
float QtWindow::Top() { return widget_ ? Twips(widget_->frameGeometry().y()) : 0.0f; }

void QtWindow::SetLeft(float left) {
  if (widget_) widget_->move(Pixels(left), widget_->frameGeometry().y());
}

void QtWindow::SetTop(float top) {
  if (widget_) widget_->move(widget_->frameGeometry().x(), Pixels(top));
}

// Qt has no stacking call that leaves the window's flags alone: raising it puts it in front of
// every ordinary window once, which is what the two placing calls together do on Windows.
void QtWindow::PlaceTopmost() {
  if (widget_ && widget_->isVisible() && QGuiApplication::platformName() != "offscreen") widget_->raise();
}

void QtWindow::PlaceNotTopmost() {}

void QtWindow::Repaint() {
  if (widget_) widget_->update();
}

std::string QtWindow::Caption() { return widget_ ? U(widget_->windowTitle()) : std::string(); }

void QtWindow::SetCaption(const std::string& caption) {
  if (widget_) widget_->setWindowTitle(Q(caption));
}

void QtWindow::SetStatusPanelText(const std::string& status_bar, int32_t panel, const std::string& text) {
  if (!widget_) return;
  Control& control = Require(status_bar);
  if (control.design.kind != ControlKind::StatusBar) throw Error("dialog window: " + status_bar + " is no status bar");
  auto* label = control.widget->findChild<QLabel*>(QStringLiteral("panel%1").arg(panel));
  if (!label) throw Error("dialog window: " + status_bar + " has no panel " + std::to_string(panel));
  label->setText(Q(text));
}

std::string QtWindow::Text(const std::string& control) {
  if (!widget_) return {};
  QWidget* widget = Require(control).widget;
  if (auto* field = qobject_cast<QLineEdit*>(widget)) return U(field->text());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return U(button->text().replace("&&", "&"));
  if (auto* label = qobject_cast<QLabel*>(widget)) return U(label->text());
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return U(frame->title());
  return {};
}

void QtWindow::SetText(const std::string& control, const std::string& text) {
  if (!widget_) return;
  QWidget* widget = Require(control).widget;
  if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    field->setText(Q(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ButtonCaption(text));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(Q(text));
  } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
    frame->setTitle(Q(text));
  }
}

int32_t QtWindow::CheckValue(const std::string& control) {
  if (!widget_) return 0;
  auto* box = qobject_cast<QCheckBox*>(Require(control).widget);
  if (!box) return 0;
  switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}

void QtWindow::SetCheckValue(const std::string& control, int32_t value) {
  if (!widget_) return;
  auto* box = qobject_cast<QCheckBox*>(Require(control).widget);
  if (!box) throw Error("dialog window: " + control + " is no check box");
  if (value < 0 || value > 2) throw Error("dialog window: check box " + control + " cannot take " + std::to_string(value));
  box->setTristate(value == 2);
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void QtWindow::SetFocus(const std::string& control) {
  if (widget_) Require(control).widget->setFocus(Qt::OtherFocusReason);
}

void QtWindow::FocusWindow() {
  if (!widget_) return;
  auto found = controls_.find(last_focused_);
  QWidget* target = found != controls_.end() && found->second.widget->isEnabled() ? found->second.widget : nullptr;
  if (!target) {
    const Control* first = nullptr;
    for (const auto& [name, control] : controls_) {
      if (TakesFocus(control.design) && control.widget->isEnabled() &&
          (!first || control.design.tab_index < first->design.tab_index)) {
        first = &control;
      }
    }
    if (first) target = first->widget;
  }
  if (target) target->setFocus(Qt::OtherFocusReason);
}

std::string QtWindow::FocusedControl() {
  if (!widget_) return {};
  const Control* control = FindByWidget(QApplication::focusWidget());
  return control ? control->design.name : std::string();
}

void QtWindow::ShowMessage(const std::string& text) {
  if (!widget_) return;
  // The dialog's caption (the product name) heads the box, as on Windows.
  QMessageBox box(QMessageBox::NoIcon, widget_->windowTitle(), Q(text), QMessageBox::Ok, widget_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  // Back to the dialog, as a box with an owner window returns there on Windows.
  if (widget_ && widget_->isVisible()) widget_->activateWindow();
}

}  // namespace zav::desktop
