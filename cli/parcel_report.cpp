#include "cli/parcel_report.h"

#include <functional>
#include <vector>

#include "cli/csv.h"

namespace zav::cli {
namespace {

constexpr std::size_t kHandlesNamed = 8;  // a warning names this many handles, then "..."

using parcels::ParcelRow;
using parcels::ParcelStatus;

void Warn(std::ostream& err, const std::vector<std::string>& handles, const std::string& what) {
  if (handles.empty()) return;
  err << "parzello run: warning: " << what << ": " << handles.size() << " (";
  for (std::size_t i = 0; i < handles.size() && i < kHandlesNamed; ++i) err << (i ? " " : "") << handles[i];
  if (handles.size() > kHandlesNamed) err << " ...";
  err << ")\n";
}

std::vector<std::string> OutlinesWhere(const parcels::ParcelList& list, const std::function<bool(const ParcelRow&)>& test) {
  std::vector<std::string> handles;
  for (const ParcelRow& row : list.parcels)
    if (test(row)) handles.push_back(row.outcome.handle);
  return handles;
}

std::vector<std::string> WithStatus(const parcels::ParcelList& list, ParcelStatus status) {
  return OutlinesWhere(list, [&](const ParcelRow& row) { return row.status == status; });
}

}  // namespace

std::string ParcelsCsv(const parcels::ParcelList& list) {
  std::string csv = CsvRow(parcels::ParcelColumns());
  for (const std::vector<std::string>& cells : parcels::ParcelCells(list)) csv += CsvRow(cells);
  return csv;
}

void PrintLeftOut(std::ostream& err, const parcels::ParcelList& list, const RunParameters& p) {
  const std::string block = "\"" + p.BlName + "\"";
  Warn(err, WithStatus(list, ParcelStatus::kNoLabel), "outlines without a label of block " + block + " inside");
  Warn(err, WithStatus(list, ParcelStatus::kNoAttribute),
       "outlines whose labels have no attribute \"" + p.AttTagString + "\"");
  std::vector<std::string> stray;
  for (const parcels::StrayLabel& label : list.stray_labels) stray.push_back(label.handle);
  Warn(err, stray, "labels of block " + block + " inside no outline, left as they were");
  Warn(err, WithStatus(list, ParcelStatus::kNotLwPolyline),
       "objects on the outline layer without a polygon: not a lightweight polyline");
  Warn(err, WithStatus(list, ParcelStatus::kFewerThanThreePoints),
       "outlines without a polygon: fewer than three points");
  Warn(err, WithStatus(list, ParcelStatus::kSegmentationFailed),
       "outlines without a polygon: the segmentation ran out of its evaluation budget (try a larger --seg-dist)");
  Warn(err, WithStatus(list, ParcelStatus::kSelfIntersecting),
       "self-intersecting outlines: their area is not the parcel's");
  Warn(err, OutlinesWhere(list, [](const ParcelRow& r) {
         return r.status != ParcelStatus::kNotLwPolyline && !r.outcome.closed;
       }), "open outlines, measured as if closed");
  std::vector<std::string> touching;
  for (const ParcelRow& row : list.parcels)
    if (row.marked_touching > 0) touching.push_back(row.outcome.handle);
  if (list.totals.touching_deductions > 0) {
    Warn(err, touching,
         "outlines with deductions marked only because they touch the outline, not subtracted (deductions: " +
             std::to_string(list.totals.touching_deductions) + ")");
  }
}

}  // namespace zav::cli
