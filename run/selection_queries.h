// Gathers drawing objects through the host's named selection sets: get or recreate a set, fill
// it with the objects of a layer, with the references of a block, or with those references
// lying wholly inside a polygon. The host decides what lies where.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/polygon_geometry.h"
#include "host/cad_host.h"

namespace zav {

// The document's set of that name, made anew (deleted, added, emptied) when `recreate` is set;
// otherwise the present set with its members, or a new one. None when the host refuses both.
// Never fails.
std::shared_ptr<host::SelectionSet> GetSelectionSet(host::HostDocument& document,
                                                    const std::string& name, bool recreate);

// Empties the set and fills it with every object on the layer (name as given); the member count,
// 0 when it cannot be read, -1 when there is no set. Never fails.
int32_t SelectByLayer(const std::shared_ptr<host::SelectionSet>& set, const std::string& layer);

// Adds every reference of the block to the set, emptying it first when `clear` is set; the
// member count, -1 when there is no set. Never fails.
int32_t SelectBlocksByName(const std::shared_ptr<host::SelectionSet>& set,
                           const std::string& block_name, bool clear);

// Empties the set and fills it with the references of the block lying wholly inside the
// polygon; the member count. A failing host call fails.
int32_t SelectBlocksInPolygon(host::SelectionSet& set, const std::string& block_name,
                              const VertexList& polygon);

// The filters: objects on a layer; references of a block.
host::SelectionFilter LayerFilter(const std::string& layer);
host::SelectionFilter BlockFilter(const std::string& block_name);

}  // namespace zav
