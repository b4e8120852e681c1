// Selection filters by DXF group code, as the host's selection sets take them: 0 the entity type
// as DXF names it ("INSERT", "LWPOLYLINE"), 2 the block name, 8 the layer. Values match without
// regard to letter case and with the host's wildcard patterns (wildcard.h); an entity passes
// when it satisfies every pair.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "embedded/entity_data.h"
#include "host/cad_host.h"

namespace zav::embedded {

class Drawing;

// The DXF type name of an entity ("LWPOLYLINE", "INSERT", "ATTRIB", ..., a generic's own).
std::string DxfTypeName(const Drawing& drawing, EntityId entity);

class FilterMatcher {
 public:
  // Passes everything.
  FilterMatcher() = default;
  // Throws HostError (invalid argument) for arrays of different lengths, an unsupported group
  // code or a value that is not text.
  FilterMatcher(const Drawing& drawing, const host::SelectionFilter& filter);

  bool Matches(const Drawing& drawing, EntityId entity) const;
  // The same from what the spatial index keeps; the drawing is read only for generic entities.
  bool Matches(const Drawing& drawing, EntityId entity, EntityKind kind, LayerId layer, BlockId block) const;

 private:
  // Per layer and per block: whether its name passes (empty: no such condition).
  std::vector<char> layer_passes_;
  std::vector<char> block_passes_;
  std::vector<std::string> type_patterns_;  // tested by name for generic entities
  std::array<char, 10> kind_passes_{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // by EntityKind
  bool has_block_condition_ = false;
};

}  // namespace zav::embedded
