// What the Qt tests of the desktop front end share: acting on widgets as a user does (clicks,
// typing, keys) and answering the modal message boxes that come up, remembering their texts.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

namespace zav::desktop::testing {

inline std::string U(const QString& text) { return text.toUtf8().toStdString(); }

// Closes every modal message box as soon as it is shown, with the button given (OK by
// default), and keeps its text.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }
  void SetAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }
  const std::vector<std::string>& Texts() const { return texts_; }
  void Clear() { texts_.clear(); }

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    texts_.push_back(U(box->text()));
    QAbstractButton* button = box->button(answer_);
    if (!button) button = box->buttons().value(0);
    if (button) button->click();
  }

  QTimer timer_;
  QMessageBox::StandardButton answer_;
  std::vector<std::string> texts_;
};

// The user clicks into a field, goes to its end and types; "\b" is the backspace key.
inline void TypeInto(QWidget* field, const std::string& text) {
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_End);
  const QString typed = QString::fromUtf8(text.c_str());
  for (QChar c : typed) {
    if (c == '\b') {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else if (c.unicode() < 0x80) {
      QTest::keyClicks(field, QString(c));
    } else {  // a key of a national keyboard: no key code of its own, only its text
      QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

inline std::string FieldText(QWidget* field) {
  auto* edit = qobject_cast<QLineEdit*>(field);
  return edit ? U(edit->text()) : std::string();
}

}  // namespace zav::desktop::testing
