// Polygon selections on parcel maps of 10,000 to 1,000,000 entities (a grid of square parcels,
// each with a building and a label at its centre, at survey coordinates), and the run over such
// maps. The time per query should hardly grow with the map: the R-tree gives the candidates,
// exact tests decide.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

#include "embedded/builder.h"
#include "embedded/editor.h"
#include "embedded/selection_filter.h"
#include "embedded/selection_polygon.h"
#include "run/run_loop.h"

namespace zav::embedded {
namespace {

constexpr double kEast = 32'500'000;
constexpr double kNorth = 5'600'000;
constexpr double kSide = 20;

struct ParcelMap {
  std::shared_ptr<Application> app;
  std::shared_ptr<Document> document;
  int columns = 0;
  int parcels = 0;
};

// A square grid of parcels, each with a building and a label (with one attribute) inside.
ParcelMap MakeMap(int parcels) {
  ParcelMap map;
  map.parcels = parcels;
  map.columns = 1;
  while (map.columns * map.columns < map.parcels) ++map.columns;
  auto drawing = std::make_shared<Drawing>();
  DrawingBuilder b(*drawing);
  b.LabelBlock("LABEL", {"FLAECHE"}, 2);
  for (int i = 0; i < map.parcels; ++i) {
    const double x = kEast + (i % map.columns) * kSide, y = kNorth + (i / map.columns) * kSide;
    b.Polyline("Parzellen", {{x, y}, {x + kSide, y, 0.1}, {x + kSide, y + kSide}, {x, y + kSide}});
    b.Rectangle("Gebaeude", x + 2, y + 2, x + 8, y + 7);
    b.Insert("Beschriftung", "LABEL", {x + kSide / 2, y + kSide / 2, 0}, {{"FLAECHE", ""}});
  }
  map.app = Application::Create();
  map.document = map.app->Open(drawing);
  return map;
}

// About `entities` entities: a third each parcels, buildings and labels.
ParcelMap& MapOf(int entities) {
  static std::map<int, ParcelMap> maps;
  auto found = maps.find(entities);
  if (found != maps.end()) return found->second;
  ParcelMap map = MakeMap(entities / 3);
  // Build the index before timing, as the first query of a run does.
  map.document->drawing().SelectByPolygon({kEast, kNorth, 0, kEast + 1, kNorth, 0, kEast, kNorth + 1, 0},
                                          PolygonMode::kWindow, FilterMatcher());
  return maps.emplace(entities, std::move(map)).first->second;
}

// The parcel's outline, its corners only or `per_side` points on each side (as segmented).
std::vector<double> ParcelPolygon(const ParcelMap& map, int parcel, int per_side = 1) {
  const double x = kEast + (parcel % map.columns) * kSide, y = kNorth + (parcel / map.columns) * kSide;
  const double corners[5][2] = {{x, y}, {x + kSide, y}, {x + kSide, y + kSide}, {x, y + kSide}, {x, y}};
  std::vector<double> points;
  for (int side = 0; side < 4; ++side) {
    for (int k = 0; k < per_side; ++k) {
      const double t = static_cast<double>(k) / per_side;
      points.insert(points.end(), {corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                                   corners[side][1] + t * (corners[side + 1][1] - corners[side][1]), 0});
    }
  }
  return points;
}

// Queries parcel after parcel, `hop` parcels apart: 1 is the order of a run (neighbours warm in
// the caches), a large prime scatters the queries over the whole map.
void Query(benchmark::State& state, int mode, host::SelectionFilter filter, int hop = 1, int per_side = 1) {
  ParcelMap& map = MapOf(static_cast<int>(state.range(0)));
  auto sets = map.document->SelectionSets();
  const std::string name = "Bench" + std::to_string(mode);
  std::shared_ptr<host::SelectionSet> set;
  try {
    set = sets->Item(name);
  } catch (const HostError&) {
    set = sets->Add(name);
  }
  int parcel = 0;
  int64_t found = 0;
  for (auto _ : state) {
    parcel = (parcel + hop) % map.parcels;
    set->Clear();
    set->SelectByPolygon(mode, ParcelPolygon(map, parcel, per_side), filter);
    found += set->Count();
  }
  state.counters["found_per_query"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}

void BM_WindowLabels(benchmark::State& state) {
  Query(state, host::kSelectWindowPolygon, {{0, 2}, {"INSERT", "LABEL"}});
}
void BM_WindowBuildings(benchmark::State& state) {
  Query(state, host::kSelectWindowPolygon, {{8}, {"GEBAEUDE"}});
}
void BM_CrossingBuildings(benchmark::State& state) {
  Query(state, host::kSelectCrossingPolygon, {{8}, {"GEBAEUDE"}});
}
void BM_CrossingEverything(benchmark::State& state) { Query(state, host::kSelectCrossingPolygon, {}); }
void BM_CrossingEverythingSegmented(benchmark::State& state) {
  Query(state, host::kSelectCrossingPolygon, {}, 1, 200);  // 800 points, as 0.1 apart
}
void BM_CrossingEverythingScattered(benchmark::State& state) {
  Query(state, host::kSelectCrossingPolygon, {}, 7919);
}

BENCHMARK(BM_WindowLabels)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowBuildings)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossingBuildings)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossingEverything)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossingEverythingSegmented)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossingEverythingScattered)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The selection polygon of a segmented outline: a parcel of 25 x 40 with a bulging side, as
// points 0.1 apart (about 1,400), its edge grid included; built once per outline by the run.
void BM_SegmentedOutlinePolygon(benchmark::State& state) {
  std::vector<double> points;
  auto add = [&](double x, double y) { points.insert(points.end(), {kEast + x, kNorth + y, 0.0}); };
  for (double x = 0; x < 25; x += 0.1) add(x, 0);
  for (double y = 0; y < 40; y += 0.1) add(25 + 3 * std::sin(y * 3.14159265358979 / 40), y);
  for (double x = 25; x > 0; x -= 0.1) add(x, 40);
  for (double y = 40; y > 0; y -= 0.1) add(0, y);
  for (auto _ : state) {
    SelectionPolygon polygon(points);
    benchmark::DoNotOptimize(polygon.WorldBox());
  }
}
BENCHMARK(BM_SegmentedOutlinePolygon)->Unit(benchmark::kMicrosecond);

// The run itself (the run loop over the embedded editor) on a freshly made map: shrink every
// label, per parcel the three polygon selections and the attribute writes, restore every label.
void BM_RunWorkload(benchmark::State& state) {
  RunParameters parameters;
  parameters.PolygonLayer = "Parzellen";
  parameters.PolygonLayerAbzugsflaechen = "Gebaeude";
  parameters.BlName = "LABEL";
  parameters.AttTagString = "FLAECHE";
  for (auto _ : state) {
    state.PauseTiming();
    ParcelMap map = MakeMap(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    ProcessOutlines(*map.document, map.app, parameters);
    state.PauseTiming();
    map = ParcelMap{};  // freeing the map is not part of the run
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RunWorkload)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zav::embedded

BENCHMARK_MAIN();
