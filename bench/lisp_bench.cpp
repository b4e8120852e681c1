// The AutoLISP interpreter's speed on the program that segments an outline: defining it and
// calling it for 10,000 and 100,000 points along a path of straight and arc segments. The time
// per point should stay flat (the result text grows without copying).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "geometry/outline_vertices.h"
#include "lisp/interpreter.h"
#include "lisp/testing/fake_drawing.h"

namespace zav::lisp {
namespace {

void SegmentOutline(benchmark::State& state) {
  const auto points = static_cast<double>(state.range(0));
  // A 1000 x 1000 square at survey coordinates whose right side bulges out as a half circle.
  const double x0 = 32500000, y0 = 5600000;
  FakeDrawing drawing;
  drawing.AddPolyline("2A", {{x0, y0}, {x0 + 1000, y0, 1}, {x0 + 1000, y0 + 1000}, {x0, y0 + 1000}}, true);
  const double length = 3000 + 500 * std::acos(-1.0);
  const std::string definition = SegmentationFunctionText("2A", length / points, length);
  Interpreter interpreter(&drawing);
  size_t text_size = 0;
  for (auto _ : state) {
    interpreter.Evaluate(interpreter.Read(definition));
    Value result = interpreter.Evaluate(interpreter.Read(std::string(kSegmentationCallText)));
    text_size = result.AsString().Size();
    benchmark::DoNotOptimize(text_size);
  }
  state.counters["text_MB"] = static_cast<double>(text_size) / 1e6;
  state.counters["per_point"] = benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(SegmentOutline)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zav::lisp

BENCHMARK_MAIN();
