// What a run tells an onlooker (the command line tool's progress and summary) while it works.
// Every notice is optional; a run without an observer does the same work and makes no extra
// host calls. Handles are the drawing's entity handles. Notices are called in the middle of the
// run's work and must not throw.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The number of objects on the outline layer (0 when the layer could not be selected).
  virtual void OutlinesFound(int32_t /*count*/) {}
  // Member `index` of `count` is done; `has_polygon` says whether it gave more than two points.
  virtual void OutlineDone(int32_t /*index*/, int32_t /*count*/, bool /*has_polygon*/) {}
  // An outline (a lightweight polyline) gave fewer than three points, so it got no value: in
  // segmented mode also when its AutoLISP evaluation failed or a limit stopped it.
  virtual void OutlineWithoutPolygon(const std::string& /*handle*/) {}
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

}  // namespace zav
