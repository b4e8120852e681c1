/*
 * Turns the finished list of parcels into text for the user: a CSV table, and warnings about what
 * was left out or measured with reservations. LeftOutWarnings gathers the handles of each kind, by
 * status, by another test on the row or from the stray labels, and Warn makes at most one line of
 * them. The order of the Warn calls is the order of the lines.
 */
#include "cli/parcel_report.h"

#include <functional>
#include <vector>

#include "cli/console.h"
#include "cli/csv.h"

namespace zav::cli {
namespace {

constexpr std::size_t kHandlesNamed = 8;  // a warning names this many handles, then "..."

using parcels::ParcelRow;
using parcels::ParcelStatus;

void Warn(std::vector<std::string>& warnings, const std::vector<std::string>& handles, const std::string& what) {
  // An empty list adds no line, so callers need not test for it.
  if (handles.empty()) return;
  std::string line = "warning: " + what + ": " + std::to_string(handles.size()) + " (";
  // The count covers all handles even when not all are named: ten give ": 10 (", eight handles and
  // " ...)".
  for (std::size_t i = 0; i < handles.size() && i < kHandlesNamed; ++i) line += (i ? " " : "") + Printable(handles[i]);
  if (handles.size() > kHandlesNamed) line += " ...";
  warnings.push_back(line + ")");
}

// Handles keep the order of list.parcels. A row that passes the test must have its outcome set, as
// it is dereferenced here.
std::vector<std::string> OutlinesWhere(const parcels::ParcelList& list, const std::function<bool(const ParcelRow&)>& test) {
  std::vector<std::string> handles;
  for (const ParcelRow& row : list.parcels)
    if (test(row)) handles.push_back(row.outcome->handle);
  return handles;
}

std::vector<std::string> WithStatus(const parcels::ParcelList& list, ParcelStatus status) {
  return OutlinesWhere(list, [&](const ParcelRow& row) { return row.status == status; });
}

}  // namespace

std::string ParcelsCsv(const parcels::ParcelList& list, const CsvDialect& dialect) {
  std::string csv = CsvStart(dialect) + CsvRow(parcels::ParcelColumns(), dialect);
  // The decimal point is chosen while the cells are made, because CsvRow gets them as finished
  // text.
  for (const std::vector<std::string>& cells : parcels::ParcelCells(list, dialect.decimal_point)) {
    csv += CsvRow(cells, dialect);
  }
  return csv;
}

std::vector<std::string> LeftOutWarnings(const parcels::ParcelList& list, const RunParameters& p) {
  std::vector<std::string> warnings;
  const std::string block = "\"" + Printable(p.BlName) + "\"";
  Warn(warnings, WithStatus(list, ParcelStatus::kNoLabel), "outlines without a label of block " + block + " inside");
  Warn(warnings, WithStatus(list, ParcelStatus::kNoAttribute),
       "outlines whose labels have no attribute \"" + Printable(p.AttTagString) + "\"");
  std::vector<std::string> stray;
  // Stray labels are a list of their own, not rows with a status, so WithStatus cannot find them.
  for (const parcels::StrayLabel& label : list.stray_labels) stray.push_back(label.handle);
  Warn(warnings, stray, "labels of block " + block + " inside no outline, left as they were");
  Warn(warnings, WithStatus(list, ParcelStatus::kNotLwPolyline),
       "objects on the outline layer without a polygon: not a lightweight polyline");
  Warn(warnings, WithStatus(list, ParcelStatus::kFewerThanThreePoints),
       "outlines without a polygon: fewer than three points");
  Warn(warnings, WithStatus(list, ParcelStatus::kSegmentationFailed),
       "outlines without a polygon: the segmentation's AutoLISP evaluation failed or a limit stopped it");
  Warn(warnings, WithStatus(list, ParcelStatus::kSelfIntersecting),
       "self-intersecting outlines: their area is not the parcel's");
  // Tests the closed flag, not a status of its own, so an open outline with status kNoLabel is
  // named in both lines. Objects that are not lightweight polylines are kept out, having their own
  // line above.
  Warn(warnings, OutlinesWhere(list, [](const ParcelRow& r) {
         return r.status != ParcelStatus::kNotLwPolyline && !r.outcome->closed;
       }), "open outlines, measured as if closed");
  std::vector<std::string> touching;
  for (const ParcelRow& row : list.parcels)
    if (list.outcome.MarkedTouching(*row.outcome) > 0) touching.push_back(row.outcome->handle);
  // The bracket counts deductions, the number after it outlines: a single outline touched by three
  // deductions gives "(deductions: 3): 1 (" and its handle.
  if (list.totals.touching_deductions > 0) {
    Warn(warnings, touching,
         "outlines with deductions marked only because they touch the outline, not subtracted (deductions: " +
             std::to_string(list.totals.touching_deductions) + ")");
  }
  return warnings;
}

}  // namespace zav::cli
