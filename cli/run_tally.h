// What `parzello run` learns from a run as it goes: the counts of the summary, the rows of the
// report, and the moments for the progress line on a terminal (console.h draws it).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/csv.h"
#include "run/run_observer.h"

namespace zav::cli {

struct RunCounts {
  int32_t outlines_on_layer = 0;    // objects on the outline layer
  int32_t outlines_with_polygon = 0;
  int32_t attributes_written = 0;   // every write, also a second one by an overlapping outline
  int32_t attributes_kept = 0;      // held text, overwriting off
  int32_t deductions_subtracted = 0;
  int32_t markers_added = 0;
  int32_t markers_present = 0;      // not added: an identical marker was in the drawing
};

// One changed attribute: its text before the run and after it (several writes fold into one),
// and the outline whose value it holds (the last one that wrote it).
struct AttributeChange {
  std::string reference_handle;
  std::string attribute_handle;
  std::string tag;
  std::string old_text;
  std::string new_text;
  std::string outline_handle;
};

struct MarkerCopy {
  std::string source_handle;
  std::string copy_handle;
};

class RunTally : public RunObserver {
 public:
  // `progress` gets (outlines done, outlines in all) now and then; empty: no progress.
  // `keeps_rows`: the rows of the report are kept (a run without a report only counts).
  using Progress = std::function<void(int32_t done, int32_t count)>;
  explicit RunTally(Progress progress = {}, bool keeps_rows = true)
      : progress_(std::move(progress)), keeps_rows_(keeps_rows) {}

  const RunCounts& Counts() const { return counts_; }
  // The attributes whose text differs after the run, in the order they were first written.
  std::vector<AttributeChange> Changes() const;
  const std::vector<MarkerCopy>& Markers() const { return markers_; }

  void OutlinesFound(int32_t count) override;
  void OutlineDone(int32_t index, int32_t count, bool has_polygon) override;
  void OutlineStarted(const std::string& handle) override;
  void AttributeWritten(const std::string& reference_handle, const std::string& attribute_handle,
                        const std::string& tag, const std::string& old_text, const std::string& new_text) override;
  void AttributeKept(const std::string& reference_handle, const std::string& tag,
                     const std::string& text) override;
  void DeductionSubtracted(const std::string& handle, double area) override;
  void MarkerAdded(const std::string& source_handle, const std::string& copy_handle) override;
  void MarkerPresent(const std::string& source_handle, const std::string& marker_handle) override;

 private:
  Progress progress_;
  bool keeps_rows_;
  std::chrono::steady_clock::time_point last_progress_{};
  RunCounts counts_;
  std::vector<AttributeChange> changes_;
  std::string outline_;  // the handle of the outline being worked on
  std::map<std::string, std::size_t> change_of_attribute_;  // by the attribute's handle
  std::vector<MarkerCopy> markers_;
};

// The report: a header row, one row per changed attribute, one per marker (csv.h). Columns:
// kind, handle (the reference's, the marker's), tag, old_text, new_text, source_handle (the
// outline's, the crossing deduction's), attribute_handle.
std::string ReportCsv(const RunTally& tally, const CsvDialect& dialect = kCsvRfc4180);

// The summary lines for stdout, and the same in one line (for a drawing among several).
void PrintSummary(std::ostream& out, const RunCounts& counts);
std::string SummaryLine(const RunCounts& counts);

}  // namespace zav::cli
