// Load plus save of a large cadastral drawing (100,000 parcels, about 100 MB) in MB/s: unchanged,
// from memory and through files, with every area attribute changed as a run changes it, and
// opened as a drawing of the embedded editor.
// The drawing is generated once and cached beside the benchmark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dxf/document.h"
#include "dxf/entity_views.h"
#include "embedded/dxf_io.h"

namespace zav::dxf {
namespace {

namespace fs = std::filesystem;

const fs::path kDrawing = fs::path(ZAV_BENCH_DIR) / "cadastre_100000.dxf";
const fs::path kGenerator = fs::path(ZAV_SHARED_DIR) / "bench" / "gen_cadastre.py";

// Empty when the drawing is missing and cannot be generated.
std::string GeneratedDrawingPath() {
  if (fs::exists(kDrawing)) return kDrawing;
  if (!fs::exists(kGenerator)) return {};
  const fs::path part = kDrawing.string() + ".part";
  const std::string command = "/usr/bin/python3 '" + kGenerator.string() + "' 100000 '" +
                              part.string() + "' --arcs > /dev/null";
  if (std::system(command.c_str()) != 0) return {};
  fs::rename(part, kDrawing);
  return kDrawing;
}

const std::string& DrawingPath() {
  static const std::string path = GeneratedDrawingPath();
  return path;
}

const std::string& DrawingBytes() {
  static const std::string bytes = [] {
    std::ifstream in(DrawingPath(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }();
  return bytes;
}

bool HaveDrawing(benchmark::State& state) {
  if (!DrawingPath().empty()) return true;
  state.SkipWithError("no drawing: ../shared/bench/gen_cadastre.py is absent");
  return false;
}

double PeakMemoryMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Read from disk, saved through a temporary file and a rename (with the flush to disk).
void BM_ReadAndSaveFileUnchanged(benchmark::State& state) {
  if (!HaveDrawing(state)) return;
  const fs::path output = fs::path(ZAV_BENCH_DIR) / "cadastre_100000.out.dxf";
  for (auto _ : state) {
    Document document = Document::Read(DrawingPath());
    document.Save(output);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(DrawingPath())));
  state.counters["peak_memory_MB"] = PeakMemoryMegabytes();
  fs::remove(output);
}

// The same written to a file without the flush to disk and the rename: what the safety of the
// atomic save costs.
void BM_ReadAndWriteFileUnchangedWithoutFlush(benchmark::State& state) {
  if (!HaveDrawing(state)) return;
  const fs::path output = fs::path(ZAV_BENCH_DIR) / "cadastre_100000.out.dxf";
  for (auto _ : state) {
    Document document = Document::Read(DrawingPath());
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    document.Write([&](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(DrawingPath())));
  fs::remove(output);
}

// The file's bytes taken over from memory, the output counted.
void BM_ParseAndWriteUnchanged(benchmark::State& state) {
  if (!HaveDrawing(state)) return;
  const std::string& bytes = DrawingBytes();
  for (auto _ : state) {
    Document document = Document::Parse(bytes, "cadastre.dxf");
    std::size_t written = 0;
    document.Write([&](std::string_view piece) { written += piece.size(); });
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// As a run leaves it: every area attribute holds a value.
void BM_ParseEditAreasAndWrite(benchmark::State& state) {
  if (!HaveDrawing(state)) return;
  const std::string& bytes = DrawingBytes();
  std::size_t changed = 0;
  for (auto _ : state) {
    Document document = Document::Parse(bytes, "cadastre.dxf");
    changed = 0;
    GroupView attribute;
    for (const EntityRange& entity : document.Structure().entities) {
      for (GroupIndex follower = entity.group + 1; follower < entity.end(); ++follower) {
        if (document.KindOf(follower) != GroupKind::kAttrib) continue;
        document.View(follower, attribute);
        if (ReadText(attribute).tag != "FLAECHE") continue;
        document.SetText(attribute, *attribute.Find(1), "F=512,37m²");
        ++changed;
      }
    }
    std::size_t written = 0;
    document.Write([&](std::string_view piece) { written += piece.size(); });
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["attributes"] = static_cast<double>(changed);
}

// The embedded editor's whole road: the drawing built from the file (every entity in the
// model), then written back.
void BM_OpenAsDrawingAndWrite(benchmark::State& state) {
  if (!HaveDrawing(state)) return;
  std::size_t entities = 0;
  for (auto _ : state) {
    auto file = embedded::DxfFile::FromBytes(DrawingBytes(), "cadastre.dxf");
    entities = file->drawing()->EntityCount();
    std::size_t written = 0;
    file->Write([&](std::string_view piece) { written += piece.size(); });
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DrawingBytes().size()));
  state.counters["entities"] = static_cast<double>(entities);
}

BENCHMARK(BM_ReadAndSaveFileUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndWriteFileUnchangedWithoutFlush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseAndWriteUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseEditAreasAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAsDrawingAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zav::dxf

BENCHMARK_MAIN();
