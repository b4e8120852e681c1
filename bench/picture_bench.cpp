// The picture code's speed on a large map (100 000 parcels): a whole view and a close view (about
// a hundred parcels, a pan or zoom frame of the desktop view) painted into a 1600 x 1000 image,
// the drawing alone and with a run's result over it. The map is the one bench/cached_map.sh
// makes (or ZAV_PICTURE_MAP names); without it the benchmarks say so.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "embedded/dxf_io.h"
#include "embedded/editor.h"
#include "parcels/parcel_list.h"
#include "picture/picture.h"
#include "run/run_loop.h"
#include "run/run_outcome.h"

namespace zav::picture {
namespace {

namespace fs = std::filesystem;

struct Map {
  std::unique_ptr<embedded::DxfFile> file;
  parcels::ParcelList result;
};

RunParameters MapParameters() {
  RunParameters parameters;
  parameters.PolygonLayer = "PARZELLEN";
  parameters.PolygonLayerAbzugsflaechen = "GEBAEUDE";
  parameters.BlName = "PARZ_LABEL";
  parameters.AttTagString = "FLAECHE";
  return parameters;
}

// Opened and run once for all benchmarks; null when there is no map.
Map* TheMap() {
  static std::unique_ptr<Map> map = [] {
    const char* named = std::getenv("ZAV_PICTURE_MAP");
    const fs::path path = named ? fs::path(named) : fs::path(ZAV_BUILD_DIR) / "bench-data" / "cadastre_100000_arcs.dxf";
    if (!fs::exists(path)) return std::unique_ptr<Map>();
    auto loaded = std::make_unique<Map>();
    loaded->file = embedded::DxfFile::Open(path);
    auto application = embedded::Application::Create();
    auto document = application->Open(loaded->file->drawing(), path.filename().string());
    parcels::DrawingChecks checks(*loaded->file->drawing());
    RunRecorder recorder(MapParameters(), 1.0, &checks);
    ProcessOutlines(*document, application, MapParameters(), &recorder);
    loaded->result = parcels::BuildParcelList(*loaded->file->drawing(), recorder.TakeOutcome(), MapParameters());
    return loaded;
  }();
  return map.get();
}

// Paints the view whose side is `part` of the extent's, about its centre.
void Paint(benchmark::State& state, bool with_result, double part) {
  EnsureGuiApplication();
  Map* map = TheMap();
  if (!map) {
    state.SkipWithError("no map: run `bash bench/cached_map.sh 100000` or set ZAV_PICTURE_MAP");
    return;
  }
  const Picture picture(*map->file->drawing(), with_result ? &map->result : nullptr);
  const WorldRect extent = *picture.Extent();
  const double cx = (extent.x0 + extent.x1) / 2, cy = (extent.y0 + extent.y1) / 2;
  const double hw = extent.Width() * part / 2, hh = extent.Height() * part / 2;
  const WorldRect view{cx - hw, cy - hh, cx + hw, cy + hh};
  QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
  PaintStats stats;
  for (auto _ : state) {
    QPainter painter(&image);
    stats = picture.PaintMap(painter, QRectF(0, 0, 1600, 1000), view);
    picture.PaintDecorations(painter, QRectF(0, 0, 1600, 1000), view);
  }
  state.counters["entities"] = stats.entities;
  state.counters["texts"] = stats.texts;
}

void BM_WholeView(benchmark::State& state) { Paint(state, false, 1.0); }
void BM_WholeViewWithResult(benchmark::State& state) { Paint(state, true, 1.0); }
void BM_CloseView(benchmark::State& state) { Paint(state, false, 0.03); }
void BM_CloseViewWithResult(benchmark::State& state) { Paint(state, true, 0.03); }

BENCHMARK(BM_WholeView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeViewWithResult)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseViewWithResult)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zav::picture

BENCHMARK_MAIN();
