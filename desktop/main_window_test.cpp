// placeholder
#include <QTest>
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void Nothing() {}
};
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
