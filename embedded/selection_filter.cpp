/*
 * Works a selection filter out into flags once, so that testing an entity is mostly table lookups.
 * The constructor checks each pair and narrows flags per entity kind, layer or block; flags are
 * only ever cleared, so several pairs of one group code must all match. Matches reads the flags
 * and returns to the patterns only for generic entities, whose type names vary by entity. Layer
 * and block flags are indexed by the ids of the constructor's drawing, so the matcher belongs with
 * that drawing.
 */
#include "embedded/selection_filter.h"

#include <string_view>

#include "common/errors.h"
#include "common/text.h"
#include "embedded/drawing.h"
#include "embedded/wildcard.h"

namespace zav::embedded {
namespace {

constexpr int16_t kTypeCode = 0;
constexpr int16_t kBlockNameCode = 2;
constexpr int16_t kLayerCode = 8;

// DXF type names by EntityKind; generic entities carry their own.
constexpr std::string_view kKindNames[] = {"LWPOLYLINE", "POLYLINE", "INSERT", "ATTRIB", "ATTDEF",
                                           "LINE",       "CIRCLE",   "ARC",    "TEXT",   ""};

// The comma counts too, so "LINE,ARC" goes to the wildcard matcher and is not compared as one
// literal name.
bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?#@.[]~`,") != std::string_view::npos;
}

// A name against a pattern; a pattern without wildcard characters is compared directly.
bool NameMatches(const std::string& pattern, std::string_view name) {
  if (HasWildcards(pattern)) return WildcardMatch(pattern, name);
  return pattern.size() == name.size() && ToUpper(pattern) == ToUpper(name);
}

// Narrows `passes` (one flag per name) to the names that match the pattern; a pattern without
// wildcard characters is looked up directly.
template <class Find, class NameOf>
void Narrow(std::vector<char>& passes, std::size_t count, const std::string& pattern, Find find,
            NameOf name_of) {
  if (passes.empty()) passes.assign(count, 1);
  if (!HasWildcards(pattern)) {
    // A name that is not found clears all flags: the condition then passes nothing instead of
    // being dropped.
    const auto only = find(pattern);
    for (std::size_t i = 0; i < count; ++i) passes[i] = passes[i] && only && *only == i;
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (passes[i]) passes[i] = WildcardMatch(pattern, name_of(static_cast<uint32_t>(i)));
  }
}

}  // namespace

std::string DxfTypeName(const Drawing& drawing, EntityId entity) {
  const EntityKind kind = drawing.Kind(entity);
  if (kind == EntityKind::kGeneric) return drawing.Generic(entity).dxf_type;
  return std::string(kKindNames[static_cast<std::size_t>(kind)]);
}

FilterMatcher::FilterMatcher(const Drawing& drawing, const host::SelectionFilter& filter) {
  if (filter.types.size() != filter.values.size()) {
    throw HostError(host_error::kInvalidArgument, "filter types and values differ in number");
  }
  for (std::size_t i = 0; i < filter.types.size(); ++i) {
    const int16_t code = filter.types[i];
    if (code != kTypeCode && code != kBlockNameCode && code != kLayerCode) {
      throw HostError(host_error::kInvalidArgument,
                      "unsupported filter group code " + std::to_string(code));
    }
    if (!filter.values[i].IsText()) {
      throw HostError(host_error::kTypeMismatch,
                      "filter value for group code " + std::to_string(code) + " is not text");
    }
    const std::string& pattern = filter.values[i].AsText();
    if (code == kTypeCode) {
      type_patterns_.push_back(pattern);
      for (std::size_t kind = 0; kind < kind_passes_.size(); ++kind) {
        const auto name = kKindNames[kind];
        // "INSERT" clears the other named kinds, but the unnamed generic kind keeps its flag; its
        // entities are decided in Matches by the stored patterns.
        if (kind_passes_[kind] && !name.empty()) kind_passes_[kind] = NameMatches(pattern, name);
      }
    } else if (code == kLayerCode) {
      Narrow(layer_passes_, drawing.LayerCount(), pattern,
             [&](const std::string& name) { return drawing.FindLayer(name); },
             [&](LayerId id) { return drawing.LayerName(id); });
    } else {
      // Kept apart from the table because a drawing without blocks leaves the table empty, which
      // alone would read as no condition.
      has_block_condition_ = true;
      Narrow(block_passes_, drawing.BlockCount(), pattern,
             [&](const std::string& name) { return drawing.FindBlock(name); },
             [&](BlockId id) { return drawing.BlockName(id); });
    }
  }
}

bool FilterMatcher::Matches(const Drawing& drawing, EntityId entity) const {
  const EntityKind kind = drawing.Kind(entity);
  // The 0 for other kinds is never looked up: a block condition rejects them by kind first.
  const BlockId block = kind == EntityKind::kBlockReference ? drawing.BlockReference(entity).block : 0;
  return Matches(drawing, entity, kind, drawing.LayerOf(entity), block);
}

bool FilterMatcher::Matches(const Drawing& drawing, EntityId entity, EntityKind kind, LayerId layer,
                            BlockId block) const {
  // An id past the end of the table, as of a layer added after the matcher was built, fails the
  // condition.
  if (!layer_passes_.empty() && (layer >= layer_passes_.size() || !layer_passes_[layer])) return false;
  if (has_block_condition_) {
    if (kind != EntityKind::kBlockReference) return false;
    if (block >= block_passes_.size() || !block_passes_[block]) return false;
  }
  if (!kind_passes_[static_cast<std::size_t>(kind)]) return false;
  if (kind == EntityKind::kGeneric && !type_patterns_.empty()) {
    const std::string& type = drawing.Generic(entity).dxf_type;
    for (const auto& pattern : type_patterns_) {
      if (!NameMatches(pattern, type)) return false;
    }
  }
  return true;
}

}  // namespace zav::embedded
