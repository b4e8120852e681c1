/*
 * Turns the notices of a run into counts, rows for the report and calls for the progress line, and
 * formats them as CSV or summary text. Order matters: OutlineStarted sets the outline to which the
 * writes that follow are credited. Counting goes on in any case, while changes and markers are
 * stored only when rows are kept. Nothing is locked, so a tally must not be fed from several
 * threads at once.
 */
#include "cli/run_tally.h"

#include "cli/csv.h"

namespace zav::cli {
namespace {

// Often enough to look alive, rarely enough to cost nothing.
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

}  // namespace

void RunTally::OutlinesFound(int32_t count) {
  counts_.outlines_on_layer = count;
  if (progress_) progress_(0, count);
}

// The polygon is counted before the early returns, so neither a missing callback nor the throttle
// affects the summary.
void RunTally::OutlineDone(int32_t index, int32_t count, bool has_polygon) {
  if (has_polygon) ++counts_.outlines_with_polygon;
  if (!progress_) return;
  auto now = std::chrono::steady_clock::now();
  // `index` counts from 0, so the last of 1000 outlines has index 999, fails the second condition
  // and is shown however short the wait was.
  if (now - last_progress_ < kProgressInterval && index + 1 < count) return;
  last_progress_ = now;
  progress_(index + 1, count);
}


void RunTally::OutlineStarted(const std::string& handle) { outline_ = handle; }

void RunTally::AttributeWritten(const std::string& reference_handle, const std::string& attribute_handle,
                                const std::string& tag, const std::string& old_text, const std::string& new_text) {
  ++counts_.attributes_written;
  if (!keeps_rows_) return;
  // The key is the attribute's own handle, since one reference can carry the same tag twice. The
  // value offered is the index that the row pushed next will get, so `changes_` may only grow at
  // its end. For a known attribute the map stays as it is, and the row keeps its first old text.
  auto [it, is_first] = change_of_attribute_.try_emplace(attribute_handle, changes_.size());
  if (is_first) {
    changes_.push_back({reference_handle, attribute_handle, tag, old_text, new_text, outline_});
  } else {
    changes_[it->second].new_text = new_text;
    changes_[it->second].outline_handle = outline_;
  }
}

void RunTally::AttributeKept(const std::string&, const std::string&, const std::string&) {
  ++counts_.attributes_kept;
}

void RunTally::DeductionSubtracted(const std::string&, double) { ++counts_.deductions_subtracted; }

void RunTally::MarkerAdded(const std::string& source_handle, const std::string& copy_handle) {
  ++counts_.markers_added;
  if (!keeps_rows_) return;
  markers_.push_back({source_handle, copy_handle});
}

void RunTally::MarkerPresent(const std::string&, const std::string&) { ++counts_.markers_present; }

// Compares only the first and last text: an attribute written from "a" to "b" and back to "a"
// gives no row, though it counts as two writes. The report can thus have fewer attribute rows than
// the summary has writes.
std::vector<AttributeChange> RunTally::Changes() const {
  std::vector<AttributeChange> changed;
  for (const AttributeChange& change : changes_) {
    if (change.new_text != change.old_text) changed.push_back(change);
  }
  return changed;
}

// Both kinds of row fill the header's seven cells, with empty ones where a marker has no value; a
// new column has to be added in all three places.
std::string ReportCsv(const RunTally& tally, const CsvDialect& dialect) {
  std::string csv = CsvStart(dialect) + CsvRow({"kind", "handle", "tag", "old_text", "new_text", "source_handle",
                                                 "attribute_handle"},
                                                dialect);
  for (const AttributeChange& c : tally.Changes()) {
    csv += CsvRow({"attribute", c.reference_handle, c.tag, c.old_text, c.new_text, c.outline_handle,
                   c.attribute_handle},
                  dialect);
  }
  for (const MarkerCopy& m : tally.Markers()) {
    csv += CsvRow({"marker", m.copy_handle, "", "", "", m.source_handle, ""}, dialect);
  }
  return csv;
}

void PrintSummary(std::ostream& out, const RunCounts& c) {
  out << "  objects on the outline layer:   " << c.outlines_on_layer << "\n"
      << "  outlines that gave a polygon:   " << c.outlines_with_polygon << "\n"
      << "  attributes written:             " << c.attributes_written << "\n"
      << "  attributes kept (held text):    " << c.attributes_kept << "\n"
      << "  deductions subtracted:          " << c.deductions_subtracted << "\n"
      << "  crossing markers added:         " << c.markers_added << "\n"
      << "  crossings already marked:       " << c.markers_present << "\n";
}

// Has no line end, unlike PrintSummary. A new count must be added to both.
std::string SummaryLine(const RunCounts& c) {
  return std::to_string(c.outlines_on_layer) + " on the outline layer, " + std::to_string(c.outlines_with_polygon) +
         " with a polygon, " + std::to_string(c.attributes_written) + " attributes written, " +
         std::to_string(c.attributes_kept) + " kept, " + std::to_string(c.deductions_subtracted) +
         " deductions subtracted, " + std::to_string(c.markers_added) + " markers added, " +
         std::to_string(c.markers_present) + " crossings already marked";
}

}  // namespace zav::cli
