/*
 * Keeps a record of what became of each outline while the run goes on. RunRecorder turns the run's
 * notices into entries of a RunOutcome, which holds flat lists shared by all outlines; each
 * outline notes where its own share of a list starts. OutlineBegun opens a record, the notices up
 * to OutlineDone add to it, and OutlineDone settles its result from what was collected.
 * PolygonAhead stands apart: it may come from other threads and touches only its own member's slot
 * in ahead_.
 */
#include "run/run_outcome.h"

#include <algorithm>
#include <memory>

#include "common/skip_and_continue.h"

namespace zav {

void RunOutcome::Reserve(std::size_t outlines) {
  outlines_.reserve(outlines);
  labels_.reserve(outlines);  // most outlines have one label and write it
  written_.reserve(outlines);
}

int32_t RunOutcome::MarkedTouching(const OutlineOutcome& o) const {
  const auto marked = Marked(o);
  const auto touching = [](const MarkedDeduction& m) { return m.only_touches; };
  return static_cast<int32_t>(std::count_if(marked.begin(), marked.end(), touching));
}

// The list sizes at this moment mark where the new outline's entries start: with 5 labels already
// recorded, first_label_ is 5. Entries must therefore be added for the last outline only.
OutlineOutcome& RunOutcome::Begin() {
  OutlineOutcome& o = outlines_.emplace_back();
  o.first_subtracted_ = static_cast<uint32_t>(subtracted_.size());
  o.first_marked_ = static_cast<uint32_t>(marked_.size());
  o.first_label_ = static_cast<uint32_t>(labels_.size());
  o.first_written_ = static_cast<uint32_t>(written_.size());
  o.first_kept_ = static_cast<uint32_t>(kept_.size());
  return o;
}

void RunOutcome::SetObjectName(const std::string& name) {
  auto known = std::find(object_names_.begin(), object_names_.end(), name);
  // With 65,535 names held, one more still fits and gets index 65,535, the largest a uint16_t can
  // hold.
  if (known == object_names_.end() && object_names_.size() <= UINT16_MAX) known = object_names_.insert(known, name);
  // Past 65 536 kinds of objects (never seen) a name is no longer told apart: it reads as none.
  outlines_.back().object_name = known == object_names_.end() ? 0 : static_cast<uint16_t>(known - object_names_.begin());
}

// Null between outlines, and for a member the run could not fetch, which gets no OutlineBegun;
// without the flag its notices would alter the previous outline's record.
OutlineOutcome* RunRecorder::Current() { return in_outline_ ? &outcome_.Last() : nullptr; }

void RunRecorder::OutlinesFound(int32_t count) {
  outcome_.Reserve(static_cast<std::size_t>(std::max(count, 0)));
  // Sized once, before polygons are read ahead, because PolygonAhead writes from several threads
  // and must not make the vector grow.
  if (segmented_ && checks_) ahead_.assign(static_cast<std::size_t>(std::max(count, 0)), Ahead::kNotChecked);
}

void RunRecorder::OutlineBegun(int32_t index, host::Entity& outline) {
  OutlineOutcome& o = outcome_.Begin();
  in_outline_ = true;
  index_ = index;
  SkipAndContinue mode;  // a fact the host cannot give stays empty
  mode.Step([&] { outcome_.SetObjectName(outline.ObjectName()); });
  auto* polyline = dynamic_cast<host::LwPolyline*>(&outline);
  if (!polyline) {
    mode.Step([&] { o.handle = outline.Handle(); });  // a polyline's comes with OutlineStarted
    o.result = OutlineResult::kNotLwPolyline;
    return;
  }
  mode.Step([&] { o.vertices = polyline->VertexCount(); });
  mode.Step([&] { o.closed = polyline->Closed(); });
  // Scaled by the same factor as the subtracted areas, so that the two can be compared.
  mode.Step([&] { o.SetGrossArea(polyline->Area() * area_factor_); });
  path_length_ = segmented_ ? PolylineLength(outline) : 0;
}

void RunRecorder::OutlineStarted(const std::string& handle) {
  if (OutlineOutcome* o = Current()) o->handle = handle;
}

void RunRecorder::OutlinePolygon(const VertexList& polygon) {
  OutlineOutcome* o = Current();
  if (!o) return;
  o->has_polygon = polygon.size() / 3 > 2;
  if (o->has_polygon) {
    if (!checks_) return;
    const auto at = static_cast<std::size_t>(index_);
    // Without a result from PolygonAhead, the check is made here instead.
    const Ahead ahead = at < ahead_.size() ? ahead_[at] : Ahead::kNotChecked;
    o->self_intersecting =
        ahead == Ahead::kNotChecked ? checks_->SelfIntersecting(polygon) : ahead == Ahead::kSelfIntersecting;
    // Held only until OutlineDone; it stays null without checks_, which Marked relies on.
    polygon_ = &polygon;
    return;
  }
  // A path at least three chords long should have given three points: with a chord of 2, a length
  // of 7 counts as a failed segmentation, a length of 5 as too few points.
  const bool room_for_three_chords = path_length_ >= 3 * chord_;
  o->result = segmented_ && o->vertices > 2 && room_for_three_chords ? OutlineResult::kSegmentationFailed
                                                                     : OutlineResult::kFewerThanThreePoints;
}

void RunRecorder::LabelFound(host::BlockReference& reference) {
  OutlineOutcome* o = Current();
  if (!o) return;
  SkipAndContinue mode;
  if (auto handle = mode.Value([&] { return reference.Handle(); })) outcome_.AddLabel(*handle);
}

void RunRecorder::ValueComputed(double value) {
  if (OutlineOutcome* o = Current()) o->SetValue(value);
}

void RunRecorder::AttributeWritten(const std::string& reference_handle, const std::string&, const std::string&,
                                   const std::string&, const std::string& new_text) {
  if (Current()) outcome_.AddWritten({reference_handle, new_text});
}

void RunRecorder::AttributeKept(const std::string& reference_handle, const std::string&, const std::string& text) {
  if (Current()) outcome_.AddKept({reference_handle, text});
}

void RunRecorder::DeductionSubtracted(const std::string& handle, double area) {
  if (Current()) outcome_.AddSubtracted({handle, area * area_factor_});
}

void RunRecorder::MarkerAdded(const std::string& source_handle, const std::string& copy_handle) {
  Marked(source_handle, copy_handle);
}

void RunRecorder::MarkerPresent(const std::string& source_handle, const std::string& marker_handle) {
  Marked(source_handle, marker_handle);
}

void RunRecorder::Marked(const std::string& source_handle, const std::string& marker_handle) {
  OutlineOutcome* o = Current();
  if (!o) return;
  MarkedDeduction& marked = outcome_.AddMarked({source_handle, marker_handle});
  if (polygon_) marked.only_touches = checks_->OnlyTouches(source_handle, *polygon_);
}

void RunRecorder::PolygonAhead(int32_t index, const VertexList& polygon) {
  // An empty ahead_ also ends here, so checks_ is not used when it is null.
  if (index < 0 || static_cast<std::size_t>(index) >= ahead_.size() || polygon.size() / 3 <= 2) return;
  ahead_[static_cast<std::size_t>(index)] = checks_->SelfIntersecting(polygon) ? Ahead::kSelfIntersecting : Ahead::kSimple;
}

void RunRecorder::OutlineDone(int32_t, int32_t, bool has_polygon) {
  OutlineOutcome* o = Current();
  in_outline_ = false;
  polygon_ = nullptr;
  if (!o || !has_polygon) return;
  // The first match wins: one written label makes the outline kWritten even if another kept its
  // text.
  if (!outcome_.Written(*o).empty()) o->result = OutlineResult::kWritten;
  else if (!outcome_.Kept(*o).empty()) o->result = OutlineResult::kKept;
  else if (!outcome_.Labels(*o).empty()) o->result = OutlineResult::kNoAttribute;
  else o->result = OutlineResult::kNoLabel;
}

}  // namespace zav
