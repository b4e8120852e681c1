// The core's speed on the embedded drawing editor: the segmented extraction of one long outline,
// and whole runs on tiled parcel maps at survey coordinates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "embedded/builder.h"
#include "embedded/drawing.h"
#include "embedded/editor.h"
#include "embedded/visual_lisp.h"
#include "geometry/outline_vertices.h"
#include "host/visual_lisp_bridge.h"
#include "run/run_loop.h"

namespace zav {
namespace {

constexpr double kEastOrigin = 32500000;
constexpr double kNorthOrigin = 5600000;

// Parcels of 20 x 30 tiling a square grid; every fifth vertical shared edge an arc (bulge b on
// one side, -b on the other); a building in every third parcel, every twentieth building
// straddling the parcel's right edge; one label with an empty area attribute per parcel.
std::shared_ptr<embedded::Drawing> ParcelMap(int parcels) {
  auto drawing = std::make_shared<embedded::Drawing>();
  embedded::DrawingBuilder build(*drawing);
  build.LabelBlock("PARZ", {"FLAECHE", "NR"}, 2);
  int columns = static_cast<int>(std::ceil(std::sqrt(parcels)));
  auto arc_right_of = [](int column, int row) { return (column + row) % 5 == 0 ? 0.2 : 0.0; };
  for (int n = 0; n < parcels; ++n) {
    int column = n % columns, row = n / columns;
    double x0 = kEastOrigin + 20.0 * column, y0 = kNorthOrigin + 30.0 * row;
    double x1 = x0 + 20, y1 = y0 + 30;
    double right = column + 1 < columns ? arc_right_of(column, row) : 0.0;
    double left = column > 0 ? -arc_right_of(column - 1, row) : 0.0;
    build.Polyline("FLURST", {{x0, y0, 0}, {x1, y0, right}, {x1, y1, 0}, {x0, y1, left}});
    if (n % 3 == 0) {
      bool straddles = n % 60 == 0 && column + 1 < columns;
      double bx = straddles ? x1 - 3 : x0 + 4;
      build.Rectangle("GEB", bx, y0 + 4, bx + 6, y0 + 12);
    }
    build.Insert("LABEL", "PARZ", {x0 + 10, y0 + 20, 0}, {{"FLAECHE", ""}, {"NR", std::to_string(n)}});
  }
  return drawing;
}

RunParameters MapParameters() {
  RunParameters parameters;
  parameters.PolygonLayer = "FLURST";
  parameters.PolygonLayerAbzugsflaechen = "GEB";
  parameters.BlName = "PARZ";
  parameters.AttTagString = "FLAECHE";
  return parameters;
}

// With repetitions: the fastest one, the least disturbed on a shared machine.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

struct Session {
  std::shared_ptr<embedded::Application> application = embedded::Application::Create();
  std::shared_ptr<embedded::Document> document;

  explicit Session(std::shared_ptr<embedded::Drawing> drawing) {
    embedded::RegisterVisualLisp(*application);
    document = application->Open(std::move(drawing));
  }
  ~Session() { ReleaseVLApplication(); }
};

// A run on a freshly opened drawing, as a user makes it: the first query builds the index and
// every label gets its value. The map is made and dropped outside the timing, so that both map
// sizes time the same work.
void BM_WholeRun(benchmark::State& state) {
  RunParameters parameters = MapParameters();
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<Session>(ParcelMap(static_cast<int>(state.range(0))));
    state.ResumeTiming();
    ProcessOutlines(*session->document, session->application, parameters);
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WholeRun)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// One square outline whose perimeter gives the wanted number of points at distance 0.1.
void BM_SegmentedExtraction(benchmark::State& state) {
  auto drawing = std::make_shared<embedded::Drawing>();
  double side = static_cast<double>(state.range(0)) * 0.1 / 4;
  embedded::EntityId outline = embedded::DrawingBuilder(*drawing).Rectangle(
      "FLURST", kEastOrigin, kNorthOrigin, kEastOrigin + side, kNorthOrigin + side);
  Session session(drawing);
  auto entity = session.document->EntityObject(outline);
  size_t points = 0;
  for (auto _ : state) {
    VertexList polygon = GetOutlineVertices(*session.document, session.application, *entity, true, 0.1);
    points = polygon.size() / 3;
    benchmark::DoNotOptimize(polygon.data());
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_SegmentedExtraction)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace zav

BENCHMARK_MAIN();
