// The list of parcels that a surveyor files after a run: one row per object on the outline layer
// with what the run did to it (from the run's outcome, not worked out again), then one row per
// label of the block that lies inside no outline. Two checks the run does not make are made here,
// on the polygons the run used: whether an outline crosses itself, and whether a marked
// deduction only touches the outline rather than crossing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "embedded/drawing.h"
#include "run/run_outcome.h"
#include "run/run_parameters.h"

namespace zav::parcels {

enum class ParcelStatus : uint8_t {
  kWritten,
  kKept,  // held text, overwriting off
  kNoLabel,
  kNoAttribute,  // labels inside, none with the tag
  kNotLwPolyline,
  kFewerThanThreePoints,
  kSegmentationFailed,
  kSelfIntersecting,  // written or not, its area is not the parcel's
};
inline constexpr int kStatusCount = 8;

struct ParcelRow {
  const OutlineOutcome* outcome = nullptr;  // the run's record of it, held by the list
  std::string kind;  // DXF type name: "LWPOLYLINE", "LINE", ...
  std::optional<embedded::EntityId> entity;  // in the drawing, when the handle names one
  ParcelStatus status = ParcelStatus::kNoLabel;
  double subtracted_area = 0;
  std::string label_texts;  // "TAG=text; TAG=text" of the labels' other attributes
};

struct StrayLabel {
  std::string handle;
  embedded::EntityId entity = 0;
  std::string texts;  // "TAG=text; TAG=text" of every attribute
};

struct ParcelTotals {
  int32_t status_counts[kStatusCount] = {};
  int32_t open_outlines = 0;
  int32_t subtracted_deductions = 0;  // over all outlines (one deduction in two outlines: two)
  int32_t marked_deductions = 0;
  int32_t touching_deductions = 0;    // marked only because they touch
  double gross_area = 0;            // of the outlines that gave a polygon
  double subtracted_area = 0;
  double written_area = 0;          // the values of the outlines whose labels got one
};

// Its rows point into its own record of the run: it can be moved, not copied.
struct ParcelList {
  ParcelList() = default;
  ParcelList(ParcelList&&) = default;
  ParcelList& operator=(ParcelList&&) = default;
  ParcelList(const ParcelList&) = delete;
  ParcelList& operator=(const ParcelList&) = delete;

  RunOutcome outcome;                // as the recorder made it, kept once
  std::vector<ParcelRow> parcels;    // in drawing order
  std::vector<StrayLabel> stray_labels;  // in drawing order
  ParcelTotals totals;
  int16_t decimals = 2;  // of the run, for showing areas
};

// The checks on the run's polygons, against the deductions of `drawing` (which must outlive it):
// give it to the RunRecorder whose outcome the list is built from.
class DrawingChecks : public PolygonChecks {
 public:
  explicit DrawingChecks(const embedded::Drawing& drawing) : drawing_(drawing) {}
  bool SelfIntersecting(const VertexList& polygon) override;
  bool OnlyTouches(const std::string& deduction_handle, const VertexList& polygon) override;

 private:
  const embedded::Drawing& drawing_;
};

// `drawing` is the one the run worked on, after the run.
ParcelList BuildParcelList(const embedded::Drawing& drawing, RunOutcome outcome, const RunParameters& parameters);

// An area with `decimals` places (the list's) and `decimal_point`, whatever the locale.
std::string AreaText(double value, int16_t decimals, char decimal_point = '.');

// "written", "kept (held text)", "no label", "no polygon: fewer than three points", ...
const char* StatusName(ParcelStatus status);

// Whether a closed ring through the points (x, y, z per point) crosses or touches itself.
bool SelfIntersects(const VertexList& polygon);

// The table as text cells: the column names; the parcel rows, then the stray label rows.
// Numbers with `decimal_point` and the run's decimal places; net_area is the value the run
// computed for the labels (empty when it found none).
std::vector<std::string> ParcelColumns();
std::vector<std::vector<std::string>> ParcelCells(const ParcelList& list, char decimal_point = '.');

}  // namespace zav::parcels
