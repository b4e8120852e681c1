// What became of every object on the outline layer in one run, recorded from the run's own
// notices as it works (RunRecorder is a RunObserver): the outline's facts as the host gave them,
// what it subtracted and marked, the labels it found, the value and what the writer did with it.
// Nothing here repeats the run's work. Checks on the polygon the selections used are asked while
// the run holds it: the record keeps their answers, never the points (a segmented run of a large
// map makes some thousand points per outline).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/polygon_geometry.h"
#include "run/run_observer.h"
#include "run/run_parameters.h"

namespace zav {

// Why an outline gave its labels no value, or what they got.
enum class OutlineResult : uint8_t {
  kWritten,             // at least one label received the value
  kKept,                // labels found, each held text and overwriting was off
  kNoLabel,             // a polygon, but no reference of the block inside it
  kNoAttribute,         // references inside, none with the tag
  kNotLwPolyline,       // another kind of object on the outline layer
  kFewerThanThreePoints,
  kSegmentationFailed,  // the polyline has points, the generated AutoLISP code gave none (it failed
                        // or one of the evaluation's limits stopped it)
};

struct SubtractedDeduction {
  std::string handle;
  double area = 0;  // times the run's area factor
};

struct MarkedDeduction {
  std::string handle;       // the crossing deduction polyline
  std::string copy_handle;  // its red copy, or the identical one already in the drawing (empty when
                            // the copy's handle could not be read)
};

struct LabelText {
  std::string reference_handle;
  std::string text;
};

struct OutlineOutcome {
  int32_t index = 0;  // in the outline set, which is drawing order
  std::string handle;
  std::string object_name;  // "AcDbPolyline", ...
  int32_t vertices = 0;     // of the polyline itself (0 for other kinds)
  bool closed = false;
  std::optional<double> gross_area;  // the host's area times the run's area factor (polylines only)
  bool has_polygon = false;          // the selections had a polygon of three points or more
  bool self_intersecting = false;    // that polygon crosses or touches itself (when checked)
  int32_t marked_touching = 0;       // marked deductions that only touch it (when checked)
  std::vector<SubtractedDeduction> subtracted;
  std::vector<MarkedDeduction> marked;
  std::vector<std::string> labels;   // handles of the references inside, in selection order
  std::optional<double> value;       // area less deductions, when labels were offered it
  std::vector<LabelText> written;  // per attribute written: its reference and new text
  std::vector<LabelText> kept;     // per attribute kept: its reference and its text
  OutlineResult result = OutlineResult::kNoLabel;
};

struct RunOutcome {
  std::vector<OutlineOutcome> outlines;  // one per object of the outline set, in its order
};

// What a recorder asks of an outline's polygon before the run lets it go.
class PolygonChecks {
 public:
  virtual ~PolygonChecks() = default;
  // May be asked from several threads at once.
  virtual bool SelfIntersecting(const VertexList& polygon) = 0;
  // Whether the marked deduction only touches the polygon rather than crossing it.
  virtual bool OnlyTouches(const std::string& deduction_handle, const VertexList& polygon) = 0;
};

class RunRecorder : public RunObserver {
 public:
  // The run's parameters tell whether arcs become chords, and how long these are: an outline
  // long enough for three chords that gave no polygon then means the generated code failed.
  // `area_factor` is the run's (RunChoices::AreaFactor): areas are recorded in the units of the
  // values written. Without `checks` (which must outlive the run) the polygons go unchecked.
  explicit RunRecorder(const RunParameters& parameters, double area_factor = 1.0, PolygonChecks* checks = nullptr)
      : segmented_(parameters.CalcSegmentierung),
        chord_(parameters.SplineSegDist),
        area_factor_(area_factor),
        checks_(checks) {}

  const RunOutcome& Outcome() const { return outcome_; }
  RunOutcome TakeOutcome() { return std::move(outcome_); }

  void OutlinesFound(int32_t count) override;
  void OutlineBegun(int32_t index, host::Entity& outline) override;
  void OutlineStarted(const std::string& handle) override;
  void OutlinePolygon(const VertexList& polygon) override;
  void PolygonsAhead(int32_t first, const std::vector<VertexList>& polygons, WorkerPool& pool) override;
  void LabelFound(host::BlockReference& reference) override;
  void ValueComputed(double value) override;
  void OutlineDone(int32_t index, int32_t count, bool has_polygon) override;
  void AttributeWritten(const std::string& reference_handle, const std::string& attribute_handle,
                        const std::string& tag, const std::string& old_text, const std::string& new_text) override;
  void AttributeKept(const std::string& reference_handle, const std::string& tag, const std::string& text) override;
  void DeductionSubtracted(const std::string& handle, double area) override;
  void MarkerAdded(const std::string& source_handle, const std::string& copy_handle) override;
  void MarkerPresent(const std::string& source_handle, const std::string& marker_handle) override;

 private:
  OutlineOutcome* Current();  // null outside an outline

  bool segmented_;
  double chord_;
  double area_factor_;
  PolygonChecks* checks_;
  VertexList polygon_;      // of the current outline, while it has checks to answer
  // Whether the polygons of members ahead_first_, ... self-intersect, worked out ahead.
  int32_t ahead_first_ = 0;
  std::vector<char> ahead_self_intersecting_;
  double path_length_ = 0;  // of the current outline, when segmented
  bool in_outline_ = false;
  RunOutcome outcome_;
};

}  // namespace zav
