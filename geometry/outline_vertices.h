// Turns an outline polyline into the polygon that the host's selections use: its own vertices
// carried to world coordinates (plain), or points spaced evenly along its whole path, arcs
// included, computed by generated AutoLISP code (segmented).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/worker_pool.h"
#include "geometry/polygon_geometry.h"
#include "host/visual_lisp_bridge.h"
#include "host/cad_host.h"

namespace zav {

// The outline's polygon, or an empty list when none could be made. Plain mode carries the
// vertices with the utility of `document`; segmented mode evaluates through the Visual LISP of
// `application`. Never fails; in plain mode an entity that is not a lightweight polyline is
// named on the command line. A segment distance that is not a positive finite number gives an
// empty list at once.
VertexList GetOutlineVertices(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                              host::Entity& entity, bool segment, double distance);

// The AutoLISP texts whose evaluation in order gives the entity's segmented points: the
// definition of SigFunc1 for its handle, path length and the distance, then the call. None when
// the outline can give no polygon: a distance that is not a positive finite number, or a failing
// host call (the definition of another outline would run instead). Never fails.
std::optional<std::vector<std::string>> SegmentationUnit(host::Entity& entity, double distance);

// The segmented polygons of many outlines, in the order of their units (an outline without one
// gives an empty list): the units evaluated together through the Visual LISP of `application`
// (TryEvaluateLispUnits), the point texts read on the workers of `pool`. Never fails.
std::vector<VertexList> SegmentedPolygons(const std::shared_ptr<host::HostApplication>& application,
                                          std::vector<std::optional<std::vector<std::string>>> units,
                                          WorkerPool& pool);

// The same in steps, so that the caller works on while the host evaluates and while the point
// texts are read: the units begun (BegunLispUnits, whose rules hold until Read), the host's values
// taken and their reading begun on the pool's workers, and the polygons taken. Never fails.
class BegunSegmentation {
 public:
  // Called on a worker for each outline of the block as soon as its polygon is read: the
  // outline's place in the block and its polygon (empty when it gave none).
  using EachPolygon = std::function<void(size_t outline, const VertexList& polygon)>;

  BegunSegmentation(const std::shared_ptr<host::HostApplication>& application,
                    std::vector<std::optional<std::vector<std::string>>> units);
  BegunSegmentation(BegunSegmentation&&) noexcept;
  BegunSegmentation& operator=(BegunSegmentation&&) = delete;
  ~BegunSegmentation();  // waits for a reading begun and not taken

  // Once, on the caller's thread: waits for the host's values, then begins reading them on the
  // workers of `pool`, which is then this reading's until Take.
  void Read(WorkerPool& pool, EachPolygon each = {});
  // The polygons, once, after Read: waits for the reading.
  std::vector<VertexList> Take();

 private:
  struct Reading;
  size_t outlines_;
  std::vector<size_t> outline_of_;  // the outline of each unit begun
  BegunLispUnits begun_;
  std::unique_ptr<Reading> reading_;  // where the workers write: stays put when this moves
};

// The AutoLISP text that defines SigFunc1 for the entity with this handle: it collects the
// points at 0, distance, 2 distance, ... along the path into one text ";x;y;x;y...". The handle
// is written as an AutoLISP string literal, so no handle text can change the code.
std::string SegmentationFunctionText(std::string_view handle, double distance, double length);

// The AutoLISP text that calls it.
inline constexpr std::string_view kSegmentationCallText = "(SigFunc1)";

}  // namespace zav
