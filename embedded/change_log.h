// What a drawing keeps of its state as built, to tell what changed since: the built texts of
// attributes written since, the built layer, colour and lineweight of entities given others, the
// entities added by copying, the UCS records added or redefined by host calls, and the scalings
// (which also give scaled entities their exact numbers back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "embedded/chunked_table.h"
#include "embedded/drawing.h"
#include "embedded/entity_scaling.h"
#include "embedded/entity_store.h"

namespace zav::embedded {

class ChangeLog {
 public:
  // Before a write of an attribute's text: keeps its built text once (none for a copy).
  void KeepText(EntityId attribute, EntityRecord& record, std::string_view text);
  // Before a change of an entity's layer, colour or lineweight: keeps the built ones once.
  void KeepProperties(EntityId entity, const EntityRecord& record);
  void Added(EntityId copy, EntityId source) { added_.push_back({copy, source}); }
  void UcsByHost(UcsId ucs);  // added or redefined by a host call
  EntityScalings& Scalings() { return scalings_; }

  DrawingChanges Changes(const EntityStore& store) const;

 private:
  // Where each kept text ends in text_bytes_; it begins where the one before ends (mostly empty
  // texts: no string per attribute, 8 bytes per label written).
  struct KeptText {
    EntityId attribute;
    uint32_t end;
  };
  struct Properties {
    LayerId layer;
    int32_t color;
    int32_t lineweight;
  };

  ChunkedTable<KeptText> texts_;  // in writing order; by chunks: one per label written in a run
  std::string text_bytes_;
  std::unordered_map<EntityId, Properties> properties_;
  std::vector<DrawingChanges::AddedEntity> added_;  // in creation order
  std::vector<char> ucs_by_host_;  // per UCS record below its size
  EntityScalings scalings_;
};

}  // namespace zav::embedded
