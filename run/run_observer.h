// What a run tells an onlooker (the command line tool's progress and summary, the record of what
// became of each outline) while it works. Every notice is optional; a run without an observer
// does the same work and makes no extra host calls. Handles are the drawing's entity handles.
// Notices are called in the middle of the run's work and must not throw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/polygon_geometry.h"
#include "host/cad_host.h"

namespace zav {

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The number of objects on the outline layer (0 when the layer could not be selected).
  virtual void OutlinesFound(int32_t /*count*/) {}
  // Member `index` of the outline set is taken up: the object the set holds, of any kind.
  virtual void OutlineBegun(int32_t /*index*/, host::Entity& /*outline*/) {}
  // The polygon that the selections of the current outline use (fewer than three points: none).
  // It stays as it is through the outline's notices that follow, OutlineDone excepted.
  virtual void OutlinePolygon(const VertexList& /*polygon*/) {}
  // Segmented: the polygon of member `index`, known ahead of that member's notices. Called on the
  // thread that read it (one of the host's, or the run's own) while the run and other such
  // notices go on, so an onlooker works there only on what belongs to that member. Called again
  // for a member whose evaluation had to be repeated: the later polygon stands.
  virtual void PolygonAhead(int32_t /*index*/, const VertexList& /*polygon*/) {}
  // A reference of the block lies inside the current outline.
  virtual void LabelFound(host::BlockReference& /*reference*/) {}
  // The value that the labels of the current outline receive: its area less the deductions.
  virtual void ValueComputed(double /*value*/) {}
  // Member `index` of `count` is done; `has_polygon` says whether it gave more than two points.
  virtual void OutlineDone(int32_t /*index*/, int32_t /*count*/, bool /*has_polygon*/) {}
  // The outline whose labels are written next: the writes until its OutlineDone are its own.
  virtual void OutlineStarted(const std::string& /*handle*/) {}
  // An attribute of the block reference received a new text.
  virtual void AttributeWritten(const std::string& /*reference_handle*/, const std::string& /*attribute_handle*/,
                                const std::string& /*tag*/, const std::string& /*old_text*/,
                                const std::string& /*new_text*/) {}
  // An attribute kept its text because it held one and overwriting was off.
  virtual void AttributeKept(const std::string& /*reference_handle*/, const std::string& /*tag*/,
                             const std::string& /*text*/) {}
  // A deduction polyline wholly inside the current outline was subtracted.
  virtual void DeductionSubtracted(const std::string& /*handle*/, double /*area*/) {}
  // A deduction polyline crossing the current outline received a red marker copy.
  virtual void MarkerAdded(const std::string& /*source_handle*/, const std::string& /*copy_handle*/) {}
  // A deduction polyline crossing the current outline got no marker copy, since an identical one
  // is in the drawing (RunChoices::SkipPresentMarkers).
  virtual void MarkerPresent(const std::string& /*source_handle*/, const std::string& /*marker_handle*/) {}
};

// Passes every notice on to two observers, first to `first`.
class ObserverPair : public RunObserver {
 public:
  ObserverPair(RunObserver& first, RunObserver& second) : first_(first), second_(second) {}

  void OutlinesFound(int32_t count) override { Both([&](RunObserver& o) { o.OutlinesFound(count); }); }
  void OutlineBegun(int32_t index, host::Entity& outline) override {
    Both([&](RunObserver& o) { o.OutlineBegun(index, outline); });
  }
  void OutlinePolygon(const VertexList& polygon) override { Both([&](RunObserver& o) { o.OutlinePolygon(polygon); }); }
  void PolygonAhead(int32_t index, const VertexList& polygon) override {
    Both([&](RunObserver& o) { o.PolygonAhead(index, polygon); });
  }
  void LabelFound(host::BlockReference& reference) override { Both([&](RunObserver& o) { o.LabelFound(reference); }); }
  void ValueComputed(double value) override { Both([&](RunObserver& o) { o.ValueComputed(value); }); }
  void OutlineDone(int32_t index, int32_t count, bool has_polygon) override {
    Both([&](RunObserver& o) { o.OutlineDone(index, count, has_polygon); });
  }
  void OutlineStarted(const std::string& handle) override { Both([&](RunObserver& o) { o.OutlineStarted(handle); }); }
  void AttributeWritten(const std::string& reference_handle, const std::string& attribute_handle,
                        const std::string& tag, const std::string& old_text, const std::string& new_text) override {
    Both([&](RunObserver& o) { o.AttributeWritten(reference_handle, attribute_handle, tag, old_text, new_text); });
  }
  void AttributeKept(const std::string& reference_handle, const std::string& tag, const std::string& text) override {
    Both([&](RunObserver& o) { o.AttributeKept(reference_handle, tag, text); });
  }
  void DeductionSubtracted(const std::string& handle, double area) override {
    Both([&](RunObserver& o) { o.DeductionSubtracted(handle, area); });
  }
  void MarkerAdded(const std::string& source_handle, const std::string& copy_handle) override {
    Both([&](RunObserver& o) { o.MarkerAdded(source_handle, copy_handle); });
  }
  void MarkerPresent(const std::string& source_handle, const std::string& marker_handle) override {
    Both([&](RunObserver& o) { o.MarkerPresent(source_handle, marker_handle); });
  }

 private:
  template <class Notice>
  void Both(Notice notice) {
    notice(first_);
    notice(second_);
  }
  RunObserver& first_;
  RunObserver& second_;
};

}  // namespace zav
