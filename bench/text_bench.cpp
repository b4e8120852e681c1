// Reading numbers back from the texts the segmentation program builds: `rtos` writes every
// coordinate with 16 decimals, some 200 million numbers on a 100,000-parcel map. LeadingNumber
// against the standard library's reader (std::from_chars) on the same texts, and a whole point
// text of 1,000 points read with ParsePointText; the time per number should be well below the
// standard reader's.
#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "geometry/point_text.h"

namespace zav {
namespace {

// `count` coordinates as `rtos` writes them (fixed, 16 decimals) between 0 and `largest`.
std::vector<std::string> CoordinateTexts(size_t count, double largest) {
  std::mt19937_64 random(14);
  std::uniform_real_distribution<double> coordinate(0.0, largest);
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, coordinate(random), std::chars_format::fixed, 16);
    texts.emplace_back(text, written.ptr);
  }
  return texts;
}

// Map coordinates (up to 50 km, as the generated test maps) or survey ones (up to 33,000 km).
const std::vector<std::string>& Texts(int64_t survey) {
  static const std::vector<std::string> map = CoordinateTexts(10'000, 5e4);
  static const std::vector<std::string> far = CoordinateTexts(10'000, 3.3e7);
  return survey != 0 ? far : map;
}

void PerNumber(benchmark::State& state, size_t numbers) {
  state.counters["per_number"] = benchmark::Counter(static_cast<double>(numbers),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void ReadLeadingNumber(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts(state.range(0));
  for (auto _ : state)
    for (const std::string& text : texts) benchmark::DoNotOptimize(LeadingNumber(text));
  PerNumber(state, texts.size());
}
BENCHMARK(ReadLeadingNumber)->Arg(0)->Arg(1);

void ReadStandardLibrary(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts(state.range(0));
  for (auto _ : state) {
    for (const std::string& text : texts) {
      double value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value);
      benchmark::DoNotOptimize(value);
    }
  }
  PerNumber(state, texts.size());
}
BENCHMARK(ReadStandardLibrary)->Arg(0)->Arg(1);

void ReadPointText(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts(state.range(0));
  std::string point_text;
  for (size_t i = 0; i < 2'000; ++i) point_text += ";" + texts[i];
  for (auto _ : state) benchmark::DoNotOptimize(ParsePointText(point_text));
  PerNumber(state, 2'000);
}
BENCHMARK(ReadPointText)->Arg(0)->Arg(1);

}  // namespace
}  // namespace zav

BENCHMARK_MAIN();
