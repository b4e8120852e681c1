// The storage of a drawing: per entity a compact record (handle, container, properties) and its
// data in the table of its kind; layers, block definitions and UCS records by name (letter case
// aside); handles and the drawing order. It keeps the entities and finds them; what they look
// like is drawing_geometry.h's, what changed since building change_log.h's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "embedded/chunked_table.h"
#include "embedded/drawing.h"
#include "embedded/drawing_order.h"
#include "embedded/entity_data.h"
#include "embedded/handle_table.h"

namespace zav::embedded {

// 32 bytes: a drawing has one per entity. Colours and lineweights are 16-bit numbers in DXF and
// for the host; the source ids of DXF files (a group's place) are 32-bit.
struct EntityRecord {
  Handle handle;
  uint32_t source_id;
  uint32_t data;   // index into the kind's table
  uint32_t owner;  // the block (kBlock) or the block reference (kReference)
  LayerId layer;
  int16_t color;
  int16_t lineweight;
  EntityKind kind;
  Space space;
  bool copied;     // made by Copy, not built
  bool text_kept;  // an attribute whose built text the change log keeps
};
static_assert(sizeof(EntityRecord) == 32);

struct BlockDefinition {
  std::string name;
  Point3 base;
  std::vector<EntityId> entities;
};

class EntityStore {
 public:
  EntityStore();  // with layer "0"
  EntityStore(const EntityStore&) = delete;
  EntityStore& operator=(const EntityStore&) = delete;

  // Entities. At throws zav::Error for an entity that does not exist.
  std::size_t Size() const { return records_.size(); }
  const EntityRecord& At(EntityId id) const {
    if (id >= records_.size()) NoEntity(id);
    return records_[id];
  }
  EntityRecord& At(EntityId id) { return const_cast<EntityRecord&>(std::as_const(*this).At(id)); }
  // Unchecked, for entities known to exist (from the index, the order or another record).
  const EntityRecord& Record(EntityId id) const { return records_[id]; }
  // The data of a record of kind T; unchecked.
  template <class T>
  const T& DataOf(const EntityRecord& r) const {
    return const_cast<EntityStore*>(this)->Table<T>()[r.data];
  }
  template <class T>
  T& DataOf(const EntityRecord& r) {
    return Table<T>()[r.data];
  }
  // The data of an entity that must be of one of `kinds`, else zav::Error naming `what` it is not.
  template <class T>
  const T& As(EntityId id, std::initializer_list<EntityKind> kinds, const char* what) const;
  // Calls f with the entity's data.
  template <class F>
  decltype(auto) Visit(EntityId id, F&& f);
  template <class F>
  decltype(auto) Visit(EntityId id, F&& f) const;

  // A new entity with a drawing-order slot, in no container's list yet. A handle of 0 in the
  // properties takes the next free one; a given one must be unused.
  template <class Data>
  EntityId Add(EntityKind kind, Space space, uint32_t owner, const EntityProps& props, Data&& data,
               bool copied = false);

  // Layers.
  LayerId Layer(std::string_view name);  // created when absent
  std::optional<LayerId> FindLayer(std::string_view name) const;
  const std::string& LayerName(LayerId layer) const { return layer_names_.at(layer); }
  std::size_t LayerCount() const { return layer_names_.size(); }
  int32_t LayerColor(LayerId layer) const { return layer_colors_.at(layer); }
  void SetLayerColor(LayerId layer, int32_t color) { layer_colors_.at(layer) = color; }
  const std::vector<double>& LayerDashes(LayerId layer) const { return layer_dashes_.at(layer); }
  void SetLayerDashes(LayerId layer, std::vector<double> dashes) { layer_dashes_.at(layer) = std::move(dashes); }

  // Block definitions.
  BlockId NewBlock(std::string name, Point3 base_point);  // a name not in use
  std::optional<BlockId> FindBlock(std::string_view name) const;
  const BlockDefinition& Block(BlockId block) const { return blocks_.at(block); }
  void AddToBlock(BlockId block, EntityId entity) { blocks_.at(block).entities.push_back(entity); }
  std::size_t BlockCount() const { return blocks_.size(); }

  // UCS records. Adding a name that exists redefines that record, which stays `from_file`.
  UcsId AddUcs(UcsRecord record);
  std::optional<UcsId> FindUcs(std::string_view name) const;
  const UcsRecord& Ucs(UcsId ucs) const { return ucs_.at(ucs); }
  std::size_t UcsCount() const { return ucs_.size(); }

  // Handles.
  Handle NextHandle() const { return next_handle_; }
  void SetNextHandle(Handle next);  // never below one past the highest handle in use
  std::optional<EntityId> FindByHandle(Handle handle) const {
    return by_handle_.Find(handle, [this](EntityId e) { return records_[e].handle; });
  }

  // The numbers as a record holds them; zav::Error for one it cannot hold.
  static int16_t ColorNumber(int32_t color);
  static int16_t LineweightNumber(int32_t lineweight);

  DrawingOrder& Order() { return order_; }
  const DrawingOrder& Order() const { return order_; }

 private:
  template <class T>
  ChunkedTable<T>& Table();
  Handle TakeHandle(Handle wanted);
  [[noreturn]] static void NoEntity(EntityId id);

  ChunkedTable<EntityRecord> records_;
  ChunkedTable<PolylineData> polylines_;
  ChunkedTable<BlockReferenceData> references_;
  ChunkedTable<AttributeData> attributes_;
  ChunkedTable<AttributeDefinitionData> attribute_definitions_;
  ChunkedTable<LineData> lines_;
  ChunkedTable<CircleData> circles_;
  ChunkedTable<ArcData> arcs_;
  ChunkedTable<TextData> texts_;
  ChunkedTable<GenericData> generics_;

  std::vector<std::string> layer_names_;
  std::vector<int32_t> layer_colors_;  // by layer
  std::vector<std::vector<double>> layer_dashes_;  // by layer
  std::unordered_map<std::string, LayerId> layers_by_key_;
  LayerId last_layer_ = 0;  // the layer Layer found last
  std::vector<BlockDefinition> blocks_;
  std::unordered_map<std::string, BlockId> blocks_by_key_;
  std::vector<UcsRecord> ucs_;
  std::unordered_map<std::string, UcsId> ucs_by_key_;

  HandleTable by_handle_;
  Handle next_handle_ = 1;
  DrawingOrder order_;
};

template <class T>
inline ChunkedTable<T>& EntityStore::Table() {
  if constexpr (std::is_same_v<T, PolylineData>) return polylines_;
  else if constexpr (std::is_same_v<T, BlockReferenceData>) return references_;
  else if constexpr (std::is_same_v<T, AttributeData>) return attributes_;
  else if constexpr (std::is_same_v<T, AttributeDefinitionData>) return attribute_definitions_;
  else if constexpr (std::is_same_v<T, LineData>) return lines_;
  else if constexpr (std::is_same_v<T, CircleData>) return circles_;
  else if constexpr (std::is_same_v<T, ArcData>) return arcs_;
  else if constexpr (std::is_same_v<T, TextData>) return texts_;
  else {
    static_assert(std::is_same_v<T, GenericData>);
    return generics_;
  }
}

template <class T>
inline const T& EntityStore::As(EntityId id, std::initializer_list<EntityKind> kinds, const char* what) const {
  const EntityRecord& r = At(id);
  for (EntityKind kind : kinds) {
    if (r.kind == kind) return DataOf<T>(r);
  }
  throw Error("entity " + std::to_string(id) + " is not " + what);
}

template <class F>
inline decltype(auto) EntityStore::Visit(EntityId id, F&& f) {
  const EntityRecord& r = At(id);
  switch (r.kind) {
    case EntityKind::kLwPolyline:
    case EntityKind::kPolyline2d: return f(polylines_[r.data]);
    case EntityKind::kBlockReference: return f(references_[r.data]);
    case EntityKind::kAttribute: return f(attributes_[r.data]);
    case EntityKind::kAttributeDefinition: return f(attribute_definitions_[r.data]);
    case EntityKind::kLine: return f(lines_[r.data]);
    case EntityKind::kCircle: return f(circles_[r.data]);
    case EntityKind::kArc: return f(arcs_[r.data]);
    case EntityKind::kText: return f(texts_[r.data]);
    case EntityKind::kGeneric: break;
  }
  return f(generics_[r.data]);
}

template <class F>
inline decltype(auto) EntityStore::Visit(EntityId id, F&& f) const {
  return const_cast<EntityStore*>(this)->Visit(id, [&](auto& data) -> decltype(auto) {
    return f(static_cast<const std::decay_t<decltype(data)>&>(data));
  });
}

template <class Data>
inline EntityId EntityStore::Add(EntityKind kind, Space space, uint32_t owner, const EntityProps& props,
                          Data&& data, bool copied) {
  const auto id = static_cast<EntityId>(records_.size());
  const int16_t color = ColorNumber(props.color);
  const int16_t lineweight = LineweightNumber(props.lineweight);
  if (props.source_id > UINT32_MAX) throw Error("source id " + std::to_string(props.source_id) + " out of range");
  const Handle handle = TakeHandle(props.handle);
  auto& table = Table<std::decay_t<Data>>();
  table.push_back(std::forward<Data>(data));
  const auto slot = static_cast<uint32_t>(table.size() - 1);
  records_.push_back({handle, static_cast<uint32_t>(props.source_id), slot, owner, Layer(props.layer), color,
                      lineweight, kind, space, copied, false});
  by_handle_.Add(handle, id);
  order_.AddSlot();
  return id;
}

}  // namespace zav::embedded
