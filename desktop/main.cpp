// parzello-gui [DRAWING.dxf]: the drawing's window and, with a drawing, the dialog F_MAIN beside it.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <exception>
#include <iostream>

#include "desktop/main_window.h"
#include "embedded/file_settings_store.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("parzello-gui");
  QApplication::setApplicationDisplayName("parzello-gui");
  const QStringList arguments = QApplication::arguments().mid(1);
  // The program name is already cut off by mid(1), so two files give a size of 2 and exit status
  // 2. A lone --help gives 0, but --help together with a file also counts as too many and gives 2.
  if (arguments.contains("--help") || arguments.contains("-h") || arguments.size() > 1) {
    std::cout << "usage: parzello-gui [DRAWING.dxf]\n"
                 "Shows the drawing and the dialog F_MAIN that writes parcel areas into label blocks.\n";
    return arguments.size() > 1 ? 2 : 0;
  }
  std::filesystem::path settings;
  try {
    settings = zav::embedded::FileSettingsStore::DefaultPath();
  } catch (const std::exception& failure) {
    std::cerr << "parzello-gui: " << failure.what() << "\n";
    return 1;
  }
  zav::desktop::MainWindow window(settings);
  window.show();
  // OpenFile reports its own failure, so the window then simply stays up empty and the dialog is
  // not opened.
  if (!arguments.isEmpty() && window.OpenFile(arguments.front().toUtf8().toStdString())) window.ShowDialog();
  return QApplication::exec();
}
