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

// The same begun, so that the caller works on while the host evaluates: each outline's point
// text read into its polygon as soon as the host has it, on the host's thread that evaluated it
// (BegunLispUnits, whose rules hold until every polygon is taken), and each polygon taken as soon
// as it is read. Never fails.
class BegunSegmentation {
 public:
  // Called for each outline of the block as soon as its polygon is read, on whichever thread
  // read it: the outline's place in the block and its polygon (empty when it gave none).
  using EachPolygon = std::function<void(size_t outline, const VertexList& polygon)>;
  // How many polygons the host's threads may read past the one last taken: enough that they
  // seldom wait, few enough that the polygons read and not yet used stay small, and with them
  // the holes they leave in those threads' heaps once they are let go.
  static constexpr size_t kPolygonsAhead = 32;

  BegunSegmentation(const std::shared_ptr<host::HostApplication>& application,
                    std::vector<std::optional<std::vector<std::string>>> units, EachPolygon each = {});
  BegunSegmentation(BegunSegmentation&&) noexcept;
  BegunSegmentation& operator=(BegunSegmentation&&) = delete;
  ~BegunSegmentation();  // waits for the host while it evaluates

  // The polygon of outline `outline`, once: waits for the host until it is read.
  VertexList Take(size_t outline);

 private:
  struct Reading;
  // Where the host's threads write: stays put when this moves, and goes only after begun_,
  // whose end waits for them.
  std::unique_ptr<Reading> reading_;
  BegunLispUnits begun_;
};

// The AutoLISP text that defines SigFunc1 for the entity with this handle: it collects the
// points at 0, distance, 2 distance, ... along the path into one text ";x;y;x;y...". The handle
// is written as an AutoLISP string literal, so no handle text can change the code.
std::string SegmentationFunctionText(std::string_view handle, double distance, double length);

// The AutoLISP text that calls it.
inline constexpr std::string_view kSegmentationCallText = "(SigFunc1)";

}  // namespace zav
