// parzello-gui's speed on a large map, side by side with the command in one run:
// - opening the map and painting its first full view in the window, against the whole process
//   of `parzello run` on the same map (its plain run), as a ratio (goal: under 2);
// - the frames of a scripted sequence of zooms about the cursor and pans at 1600 x 1000 pixels,
//   from the full view down to a few parcels and back, each painted in full: the median and the
//   slowest (goal: the median under 50 ms);
// - a drag with the mouse at the whole map: the frames while it moves (the last full frame
//   moved) and the full paint after the release.
// Usage: QT_QPA_PLATFORM=offscreen build/bench/gui_bench MAP.dxf [ROUNDS]
//   The map from ../shared/bench/gen_cadastre.py (layers PARZELLEN, GEBAEUDE, block PARZ_LABEL).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "desktop/drawing_view.h"
#include "desktop/main_window.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// The command's plain run on the map: the whole process, as a user starts it.
double CommandRun(const QString& map, const QString& output) {
  QElapsedTimer timer;
  timer.start();
  QProcess run;
  run.start(QString(ZAV_BUILD_DIR) + "/cli/parzello",
            {"run", map, "-o", output, "--outline-layer", "PARZELLEN", "--deduction-layer", "GEBAEUDE", "--block",
             "PARZ_LABEL", "--tag", "FLAECHE"});
  if (!run.waitForFinished(600000) || run.exitCode() != 0) {
    std::fprintf(stderr, "gui_bench: parzello run failed: %s\n", run.readAllStandardError().constData());
    std::exit(1);
  }
  return Seconds(timer);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: gui_bench MAP.dxf [ROUNDS]\n");
    return 2;
  }
  const QString map = arguments[1];
  const int rounds = arguments.size() > 2 ? arguments[2].toInt() : 3;
  QTemporaryDir folder;

  std::vector<double> command, opening, first_paint;
  std::vector<double> frames, drag_frames, after_drag;
  for (int round = 0; round < rounds; ++round) {
    command.push_back(CommandRun(map, folder.filePath("out.dxf")));

    zav::desktop::MainWindow window(folder.filePath("settings.ini").toStdString());
    zav::desktop::DrawingView& view = window.View();
    view.setFixedSize(1600, 1000);
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    if (!window.OpenFile(map.toStdString())) return 1;
    const double opened = Seconds(timer);
    view.repaint();
    opening.push_back(Seconds(timer));
    first_paint.push_back(Seconds(timer) - opened);

    // Zoom in about points off the centre, pan, zoom out again: each step one frame.
    auto frame = [&](auto&& step) {
      step();
      QElapsedTimer t;
      t.start();
      view.repaint();
      frames.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    };
    const QPointF cursor(700, 450);
    for (int i = 0; i < 12; ++i) frame([&] { view.ZoomAbout(cursor, 1.6); });
    for (int i = 0; i < 10; ++i) frame([&] { view.PanBy({120, -40}); });
    for (int i = 0; i < 6; ++i) frame([&] { view.ZoomAbout(cursor, 1 / 1.6); });
    for (int i = 0; i < 10; ++i) frame([&] { view.PanBy({-150, 60}); });
    for (int i = 0; i < 6; ++i) frame([&] { view.ZoomAbout(cursor, 1 / 1.6); });
    frame([&] { view.ZoomExtents(); });

    // A drag across the whole map, as the mouse does it: the last full frame stands in while
    // the mouse moves, the full paint follows the release.
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(&view, &event);
    };
    QPointF at(800, 500);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int i = 0; i < 20; ++i) {
      at += QPointF(12, 5);
      mouse(QEvent::MouseMove, at, Qt::LeftButton);
      QElapsedTimer t;
      t.start();
      view.repaint();
      drag_frames.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    QElapsedTimer t;
    t.start();
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    view.repaint();
    after_drag.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  const double ratio = Median(opening) / Median(command);
  std::printf("map: %s, %d rounds\n", map.toUtf8().constData(), rounds);
  std::printf("parzello run (whole process), median:     %8.3f s\n", Median(command));
  std::printf("open and first full view, median:         %8.3f s  (of it the paint %.3f s)\n", Median(opening),
              Median(first_paint));
  std::printf("  ratio to the command's run:             %8.2f  (goal: under 2)\n", ratio);
  std::printf("pan/zoom frames at 1600x1000: %zu, median %.1f ms, slowest %.1f ms  (goal: median under 50 ms)\n",
              frames.size(), Median(frames), *std::max_element(frames.begin(), frames.end()));
  std::printf("dragging at the whole map: %zu frames, median %.1f ms; the full paint after the release %.1f ms\n",
              drag_frames.size(), Median(drag_frames), Median(after_drag));
  return ratio < 2 && Median(frames) < 50 ? 0 : 1;
}
