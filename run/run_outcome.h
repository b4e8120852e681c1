// What became of every object on the outline layer in one run, recorded from the run's own
// notices as it works (RunRecorder is a RunObserver): the outline's facts as the host gave them,
// what it subtracted and marked, the labels it found, the value and what the writer did with it.
// Nothing here repeats the run's work. Checks on the polygon the selections used are asked while
// the run holds it: the record keeps their answers, never the points (a segmented run of a large
// map makes some thousand points per outline).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/short_text.h"
#include "geometry/polygon_geometry.h"
#include "run/handle_text.h"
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
  HandleText handle;
  double area = 0;  // times the run's area factor
};

struct MarkedDeduction {
  HandleText handle;       // the crossing deduction polyline
  HandleText copy_handle;  // its red copy, or the identical one already in the drawing (empty when
                           // the copy's handle could not be read)
  bool only_touches = false;  // it only touches the outline rather than crossing it (when checked)
};

struct LabelText {
  HandleText reference_handle;
  ShortText text;
};

// The lists of an outline (what it subtracted, marked, found and wrote) are kept once for the
// whole run, in RunOutcome: ask it for them.
struct OutlineOutcome {
  HandleText handle;
  int32_t vertices = 0;  // of the polyline itself (0 for other kinds)
  uint16_t object_name = 0;  // in RunOutcome::ObjectName ("AcDbPolyline", ...)
  bool closed = false;
  bool has_polygon = false;        // the selections had a polygon of three points or more
  bool self_intersecting = false;  // that polygon crosses or touches itself (when checked)
  OutlineResult result = OutlineResult::kNoLabel;

  // The host's area times the run's area factor (polylines only).
  std::optional<double> GrossArea() const { return Known(has_gross_area_, gross_area_); }
  void SetGrossArea(double area) { has_gross_area_ = true, gross_area_ = area; }
  // Area less deductions, when labels were offered it.
  std::optional<double> Value() const { return Known(has_value_, value_); }
  void SetValue(double value) { has_value_ = true, value_ = value; }

 private:
  friend class RunOutcome;
  static std::optional<double> Known(bool known, double number) {
    return known ? std::optional<double>(number) : std::nullopt;
  }
  // Flags and numbers apart, ordered to leave no padding: a record of 56 bytes (two optionals
  // made it 88), one per outline of the map.
  bool has_gross_area_ = false;
  bool has_value_ = false;
  // Where the outline's entries begin in each of the run's lists; they end where the next
  // outline's begin.
  uint32_t first_subtracted_ = 0;
  uint32_t first_marked_ = 0;
  uint32_t first_label_ = 0;
  uint32_t first_written_ = 0;
  uint32_t first_kept_ = 0;
  double gross_area_ = 0;
  double value_ = 0;
};
static_assert(sizeof(OutlineOutcome) <= 56);

// One record per object of the outline set, in its order, and the lists of all of them. The lists
// of an outline are asked with one of Outlines().
class RunOutcome {
 public:
  const std::vector<OutlineOutcome>& Outlines() const { return outlines_; }
  std::size_t size() const { return outlines_.size(); }

  std::span<const SubtractedDeduction> Subtracted(const OutlineOutcome& o) const {
    return Part(subtracted_, o, &OutlineOutcome::first_subtracted_);
  }
  std::span<const MarkedDeduction> Marked(const OutlineOutcome& o) const {
    return Part(marked_, o, &OutlineOutcome::first_marked_);
  }
  // Of the marked deductions, those that only touch it.
  int32_t MarkedTouching(const OutlineOutcome& o) const;
  // Handles of the references inside, in selection order.
  std::span<const HandleText> Labels(const OutlineOutcome& o) const { return Part(labels_, o, &OutlineOutcome::first_label_); }
  // Per attribute written: its reference and new text.
  std::span<const LabelText> Written(const OutlineOutcome& o) const {
    return Part(written_, o, &OutlineOutcome::first_written_);
  }
  // Per attribute kept: its reference and its text.
  std::span<const LabelText> Kept(const OutlineOutcome& o) const { return Part(kept_, o, &OutlineOutcome::first_kept_); }
  const std::string& ObjectName(const OutlineOutcome& o) const { return object_names_[o.object_name]; }

  // Recording, one outline after the other: entries go to the last one begun.
  void Reserve(std::size_t outlines);
  OutlineOutcome& Begin();
  OutlineOutcome& Last() { return outlines_.back(); }
  void SetObjectName(const std::string& name);
  void AddSubtracted(SubtractedDeduction d) { subtracted_.push_back(std::move(d)); }
  MarkedDeduction& AddMarked(MarkedDeduction m) { return marked_.emplace_back(std::move(m)); }
  void AddLabel(HandleText handle) { labels_.push_back(std::move(handle)); }
  void AddWritten(LabelText t) { written_.push_back(std::move(t)); }
  void AddKept(LabelText t) { kept_.push_back(std::move(t)); }

 private:
  template <class T>
  std::span<const T> Part(const std::vector<T>& list, const OutlineOutcome& o, uint32_t OutlineOutcome::*first) const {
    const auto at = static_cast<std::size_t>(&o - outlines_.data());
    const std::size_t end = at + 1 < outlines_.size() ? outlines_[at + 1].*first : list.size();
    return std::span<const T>(list).subspan(o.*first, end - o.*first);
  }

  std::vector<OutlineOutcome> outlines_;
  std::vector<SubtractedDeduction> subtracted_;
  std::vector<MarkedDeduction> marked_;
  std::vector<HandleText> labels_;
  std::vector<LabelText> written_;
  std::vector<LabelText> kept_;
  std::vector<std::string> object_names_{std::string()};  // few: one per kind of object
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
  void PolygonAhead(int32_t index, const VertexList& polygon) override;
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
  void Marked(const std::string& source_handle, const std::string& marker_handle);

  // The current outline's polygon as the run gave it, while it has checks to answer; the run
  // keeps it through that outline's notices.
  const VertexList* polygon_ = nullptr;
  int32_t index_ = 0;  // of the current outline
  // Per member, segmented: whether its polygon self-intersects, when worked out ahead (each
  // worker writes only its member's entry).
  enum class Ahead : char { kNotChecked, kSimple, kSelfIntersecting };
  std::vector<Ahead> ahead_;
  double path_length_ = 0;  // of the current outline, when segmented
  bool in_outline_ = false;
  RunOutcome outcome_;
};

}  // namespace zav
