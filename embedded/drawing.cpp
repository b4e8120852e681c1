#include "embedded/drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "common/errors.h"
#include "common/text.h"
#include "embedded/chunked_table.h"
#include "embedded/entity_scaling.h"
#include "embedded/ocs.h"
#include "embedded/polygon_test.h"
#include "embedded/selection_filter.h"
#include "embedded/shape.h"
#include "embedded/spatial_index.h"

namespace zav::embedded {
namespace {

constexpr EntityId kNone = std::numeric_limits<EntityId>::max();
constexpr uint64_t kOrderGap = uint64_t{1} << 20;
constexpr int kMaxBlockNesting = 32;
constexpr int32_t kDefaultLayerColor = 7;  // white on dark, black on light

struct Record {
  Handle handle;
  uint64_t source_id;
  uint32_t data;   // index into the kind's table
  uint32_t owner;  // the block (kBlock) or the block reference (kReference)
  LayerId layer;
  int32_t color;
  int32_t lineweight;
  EntityKind kind;
  Space space;
  bool copied;     // made by Copy, not built
  bool text_kept;  // an attribute whose built text is in Impl::original_texts
};

struct BlockDefinition {
  std::string name;
  Point3 base;
  std::vector<EntityId> entities;
};

struct OrderList {
  EntityId head = kNone;
  EntityId tail = kNone;
};

// Handles to entities, compact for the usual case of handles given in increasing order: the
// entities in that order (their records hold the handles), and a hash map for the few that
// come out of order.
class HandleTable {
 public:
  std::optional<EntityId> Find(Handle handle, const ChunkedTable<Record>& records) const {
    if (handle > highest_) return std::nullopt;  // the out-of-order ones lie below it too
    std::size_t low = 0, high = ascending_.size();  // the first with a handle >= `handle`
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (records[ascending_[middle]].handle < handle) low = middle + 1;
      else high = middle;
    }
    if (low < ascending_.size() && records[ascending_[low]].handle == handle) return ascending_[low];
    auto other = out_of_order_.find(handle);
    if (other != out_of_order_.end()) return other->second;
    return std::nullopt;
  }
  bool Contains(Handle handle, const ChunkedTable<Record>& records) const {
    return handle <= highest_ && Find(handle, records).has_value();
  }
  void Add(Handle handle, EntityId entity) {
    if (ascending_.empty() || handle > highest_) {
      ascending_.push_back(entity);
      highest_ = handle;
    } else {
      out_of_order_.emplace(handle, entity);
    }
  }

 private:
  ChunkedTable<EntityId> ascending_;
  Handle highest_ = 0;
  std::unordered_map<Handle, EntityId> out_of_order_;
};

struct Properties {
  LayerId layer;
  int32_t color;
  int32_t lineweight;
};

std::string Key(std::string_view name) { return ToUpper(name); }

Point3 Minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

IndexBox ToIndexBox(const Box3& box) { return {box.min[0], box.min[1], box.max[0], box.max[1]}; }

bool IsWorldNormal(const Point3& normal) { return normal == Point3{0, 0, 1}; }

Affine3 AxesMap(const OcsAxes& axes) {
  Affine3 map;
  for (int r = 0; r < 3; ++r) {
    map.linear[r * 3 + 0] = axes.x[r];
    map.linear[r * 3 + 1] = axes.y[r];
    map.linear[r * 3 + 2] = axes.z[r];
  }
  return map;
}

// The parts of a shape appended since `mark`, given in an OCS, carried to the world (nothing to
// do for the world's own normal).
void ToWorld(Shape3& shape, const Shape3::Mark& mark, const Point3& normal, const OcsAxes& axes) {
  if (!IsWorldNormal(normal)) shape.MapSince(mark, AxesMap(axes));
}

// Box around a shape in its own coordinates (arcs by their full ellipse).
std::optional<Box3> LooseBox(const Shape3& shape) {
  if (shape.Empty()) return std::nullopt;
  Box3 box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
  auto add = [&](const Point3& p, double reach[3]) {
    for (int i = 0; i < 3; ++i) {
      box.min[i] = std::min(box.min[i], p[i] - reach[i]);
      box.max[i] = std::max(box.max[i], p[i] + reach[i]);
    }
  };
  double none[3] = {0, 0, 0};
  for (const auto& s : shape.segments) {
    add(s.a, none);
    add(s.b, none);
  }
  for (const auto& p : shape.points) add(p, none);
  for (const auto& a : shape.arcs) {
    double reach[3];
    for (int i = 0; i < 3; ++i) reach[i] = std::hypot(a.u[i], a.v[i]);
    add(a.center, reach);
  }
  return box;
}

Box3 MapBox(const Box3& box, const Affine3& map) {
  Box3 out{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
  for (int corner = 0; corner < 8; ++corner) {
    const Point3 p{(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                   (corner & 4) ? box.max[2] : box.min[2]};
    const Point3 q = map.Apply(p);
    for (int i = 0; i < 3; ++i) {
      out.min[i] = std::min(out.min[i], q[i]);
      out.max[i] = std::max(out.max[i], q[i]);
    }
  }
  return out;
}

void Unite(std::optional<Box3>& into, const std::optional<Box3>& box) {
  if (!box) return;
  if (!into) {
    into = box;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    into->min[i] = std::min(into->min[i], box->min[i]);
    into->max[i] = std::max(into->max[i], box->max[i]);
  }
}

std::string HexText(Handle handle) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[handle & 0xF]);
    handle >>= 4;
  } while (handle != 0);
  return text;
}

}  // namespace

struct Drawing::Impl {
  ChunkedTable<Record> records;
  ChunkedTable<PolylineData> polylines;
  ChunkedTable<BlockReferenceData> references;
  ChunkedTable<AttributeData> attributes;
  ChunkedTable<AttributeDefinitionData> attribute_definitions;
  ChunkedTable<LineData> lines;
  ChunkedTable<CircleData> circles;
  ChunkedTable<ArcData> arcs;
  ChunkedTable<TextData> texts;
  ChunkedTable<GenericData> generics;

  std::vector<std::string> layer_names;
  std::vector<int32_t> layer_colors;  // by layer
  std::unordered_map<std::string, LayerId> layers_by_key;
  LayerId last_layer = 0;  // the layer LayerFor found last
  std::vector<BlockDefinition> blocks;
  std::unordered_map<std::string, BlockId> blocks_by_key;
  std::vector<UcsRecord> ucs;
  std::vector<char> ucs_touched;  // added or redefined by a host call
  std::unordered_map<std::string, UcsId> ucs_by_key;

  HandleTable by_handle;
  Handle next_handle = 1;

  // Drawing order of model and paper space: a linked list with ordered keys, so that a copy
  // goes in right after its original without moving the rest.
  OrderList order[2];
  ChunkedTable<EntityId> next, previous;
  ChunkedTable<uint64_t> order_key;

  // Changes since building.
  // The built texts of attributes written since, in writing order: where each lies in
  // original_text_bytes (mostly empty texts: no string per attribute).
  struct KeptText {
    EntityId attribute;
    uint32_t size;
    std::size_t offset;
  };
  std::vector<KeptText> original_texts;
  std::string original_text_bytes;
  EntityScalings scalings;
  std::unordered_map<EntityId, Properties> original_properties;
  std::vector<DrawingChanges::AddedEntity> added;

  // Caches built on demand.
  mutable std::vector<std::optional<Shape3>> block_shapes;
  mutable std::vector<std::optional<std::optional<Box3>>> block_loose_boxes;  // outer: whether known
  mutable std::vector<char> block_in_progress;
  mutable std::unique_ptr<SpatialIndex> index;
  mutable std::optional<std::optional<Box3>> model_extents;  // outer: whether known
  mutable Shape3 scratch_shape;  // storage of Projected
  mutable Shape2 scratch_projection;
  mutable std::vector<IndexItem> scratch_candidates;  // storage of SelectByPolygon

  const Record& At(EntityId id) const {
    if (id >= records.size()) throw Error("no entity " + std::to_string(id));
    return records[id];
  }

  template <class T>
  const T& As(EntityId id, const ChunkedTable<T>& table, std::initializer_list<EntityKind> kinds,
              const char* what) const {
    const Record& r = At(id);
    if (std::find(kinds.begin(), kinds.end(), r.kind) == kinds.end()) {
      throw Error("entity " + std::to_string(id) + " is not " + what);
    }
    return table[r.data];
  }

  // A block's references look different when its content changes.
  void BlockChanged() {
    block_shapes.clear();
    index.reset();
    model_extents.reset();
  }

  template <class F>
  decltype(auto) Visit(EntityId id, F&& f) {
    const Record& r = At(id);
    switch (r.kind) {
      case EntityKind::kLwPolyline:
      case EntityKind::kPolyline2d: return f(polylines[r.data]);
      case EntityKind::kBlockReference: return f(references[r.data]);
      case EntityKind::kAttribute: return f(attributes[r.data]);
      case EntityKind::kAttributeDefinition: return f(attribute_definitions[r.data]);
      case EntityKind::kLine: return f(lines[r.data]);
      case EntityKind::kCircle: return f(circles[r.data]);
      case EntityKind::kArc: return f(arcs[r.data]);
      case EntityKind::kText: return f(texts[r.data]);
      case EntityKind::kGeneric: break;
    }
    return f(generics[r.data]);
  }

  template <class F>
  decltype(auto) Visit(EntityId id, F&& f) const {
    return const_cast<Impl*>(this)->Visit(id, [&](auto& data) -> decltype(auto) {
      return f(static_cast<const std::decay_t<decltype(data)>&>(data));
    });
  }

  uint32_t Store(auto&& data) {
    auto push = [&](auto& table) {
      table.push_back(std::forward<decltype(data)>(data));
      return static_cast<uint32_t>(table.size() - 1);
    };
    using T = std::decay_t<decltype(data)>;
    if constexpr (std::is_same_v<T, PolylineData>) return push(polylines);
    else if constexpr (std::is_same_v<T, BlockReferenceData>) return push(references);
    else if constexpr (std::is_same_v<T, AttributeData>) return push(attributes);
    else if constexpr (std::is_same_v<T, AttributeDefinitionData>) return push(attribute_definitions);
    else if constexpr (std::is_same_v<T, LineData>) return push(lines);
    else if constexpr (std::is_same_v<T, CircleData>) return push(circles);
    else if constexpr (std::is_same_v<T, ArcData>) return push(arcs);
    else if constexpr (std::is_same_v<T, TextData>) return push(texts);
    else {
      static_assert(std::is_same_v<T, GenericData>);
      return push(generics);
    }
  }

  Handle TakeHandle(Handle wanted) {
    if (wanted == 0) wanted = next_handle;
    if (by_handle.Contains(wanted, records)) throw Error("duplicate handle " + HexText(wanted));
    next_handle = std::max(next_handle, wanted + 1);
    return wanted;
  }

  LayerId LayerFor(std::string_view name) {
    // A file holds its entities in runs on one layer: the last answer first.
    if (last_layer < layer_names.size() && layer_names[last_layer] == name) return last_layer;
    auto key = Key(name);
    auto found = layers_by_key.find(key);
    if (found != layers_by_key.end()) return last_layer = found->second;
    const auto id = static_cast<LayerId>(layer_names.size());
    layer_names.emplace_back(name);
    layer_colors.push_back(kDefaultLayerColor);
    layers_by_key.emplace(std::move(key), id);
    return last_layer = id;
  }

  EntityId NewRecord(EntityKind kind, Space space, uint32_t owner, const EntityProps& props,
                     auto&& data, bool copied = false) {
    const auto id = static_cast<EntityId>(records.size());
    const Handle handle = TakeHandle(props.handle);
    const uint32_t slot = Store(std::forward<decltype(data)>(data));
    records.push_back({handle, props.source_id, slot, owner, LayerFor(props.layer), props.color,
                       props.lineweight, kind, space, copied, false});
    by_handle.Add(handle, id);
    next.push_back(kNone);
    previous.push_back(kNone);
    order_key.push_back(0);
    return id;
  }

  EntityId Place(Container where, EntityKind kind, const EntityProps& props, auto&& data) {
    if (where.space == Space::kReference) throw Error("attributes are added with AddAttribute");
    if (where.space == Space::kBlock && where.block >= blocks.size()) {
      throw Error("no block " + std::to_string(where.block));
    }
    const EntityId id = NewRecord(kind, where.space, where.block, props, std::forward<decltype(data)>(data));
    if (where.space == Space::kBlock) {
      blocks[where.block].entities.push_back(id);
      BlockChanged();
    } else {
      Append(where.space, id);
      IndexNew(id);
    }
    return id;
  }

  OrderList& ListOf(Space space) { return order[space == Space::kPaper ? 1 : 0]; }

  void Append(Space space, EntityId id) {
    OrderList& list = ListOf(space);
    order_key[id] = list.tail == kNone ? kOrderGap : order_key[list.tail] + kOrderGap;
    previous[id] = list.tail;
    if (list.tail != kNone) next[list.tail] = id;
    else list.head = id;
    list.tail = id;
  }

  void InsertAfter(Space space, EntityId after, EntityId id) {
    OrderList& list = ListOf(space);
    const EntityId following = next[after];
    if (following == kNone) {
      Append(space, id);
      return;
    }
    if (order_key[following] - order_key[after] < 2) Renumber(list);
    order_key[id] = order_key[after] + (order_key[following] - order_key[after]) / 2;
    previous[id] = after;
    next[id] = following;
    next[after] = id;
    previous[following] = id;
  }

  void Renumber(const OrderList& list) {
    uint64_t key = 0;
    for (EntityId e = list.head; e != kNone; e = next[e]) order_key[e] = key += kOrderGap;
  }

  // Appends the entity's shape to `out`: world coordinates less `origin` (block coordinates
  // inside a block definition).
  void AppendShape(EntityId id, const Point3& origin, Shape3& out, int depth = 0) const {
    const Record& r = At(id);
    const Shape3::Mark mark = out.End();
    switch (r.kind) {
      case EntityKind::kLwPolyline:
      case EntityKind::kPolyline2d: {
        const auto& d = polylines[r.data];
        const OcsAxes axes = ArbitraryAxes(d.normal);
        PolylineShape(d, WorldToOcs(axes, origin), out);
        return ToWorld(out, mark, d.normal, axes);
      }
      case EntityKind::kLine: {
        const auto& d = lines[r.data];
        out.segments.push_back({Minus(d.start, origin), Minus(d.end, origin)});
        return;
      }
      case EntityKind::kCircle: {
        const auto& d = circles[r.data];
        const OcsAxes axes = ArbitraryAxes(d.normal);
        CircleShape(d, WorldToOcs(axes, origin), out);
        return ToWorld(out, mark, d.normal, axes);
      }
      case EntityKind::kArc: {
        const auto& d = arcs[r.data];
        const OcsAxes axes = ArbitraryAxes(d.normal);
        ArcShape(d, WorldToOcs(axes, origin), out);
        return ToWorld(out, mark, d.normal, axes);
      }
      case EntityKind::kText: return AppendText(texts[r.data].text, texts[r.data].placement, origin, out);
      case EntityKind::kAttribute:
        return AppendText(attributes[r.data].text, attributes[r.data].placement, origin, out);
      case EntityKind::kAttributeDefinition:
        return AppendText(attribute_definitions[r.data].tag, attribute_definitions[r.data].placement, origin, out);
      case EntityKind::kGeneric: {
        const auto& d = generics[r.data];
        if (d.extents) BoxShape(*d.extents, origin, out);
        return;
      }
      case EntityKind::kBlockReference: break;
    }
    const auto& d = references[r.data];
    if (depth < kMaxBlockNesting) {
      if (const Shape3* block = BlockShape(d.block, depth + 1)) out.Append(*block, ReferenceMap(d, origin));
    }
    for (EntityId attribute : d.attributes) AppendShape(attribute, origin, out, depth + 1);
    if (out.EmptySince(mark)) {  // a reference shows at least where it is inserted
      const OcsAxes axes = ArbitraryAxes(d.normal);
      out.points.push_back(Minus(OcsToWorld(axes, d.insertion), origin));
    }
  }

  static void AppendText(const std::string& text, const TextPlacement& placement, const Point3& origin, Shape3& out) {
    const OcsAxes axes = ArbitraryAxes(placement.normal);
    const Shape3::Mark mark = out.End();
    TextBoxShape(text, placement, WorldToOcs(axes, origin), out);
    ToWorld(out, mark, placement.normal, axes);
  }

  // The entity's shape projected onto the world XY plane, less `origin`; the storage is the
  // drawing's own and holds until the next call.
  const Shape2& Projected(EntityId id, const Point3& origin) const {
    scratch_shape.Clear();
    AppendShape(id, origin, scratch_shape);
    Project(scratch_shape, scratch_projection);
    return scratch_projection;
  }

  // Block coordinates -> world less origin: insertion in the normal's OCS, rotation, scales.
  Affine3 ReferenceMap(const BlockReferenceData& d, const Point3& origin) const {
    const OcsAxes axes = ArbitraryAxes(d.normal);
    const double angle = d.rotation * std::numbers::pi / 180;
    const auto [c, s] = CosSinOf(angle);
    Affine3 inner;  // rotation after scaling, about the base point
    inner.linear = {c * d.scale[0], -s * d.scale[1], 0, s * d.scale[0], c * d.scale[1], 0, 0, 0, d.scale[2]};
    const Point3 base = blocks[d.block].base;
    const Point3 moved_base = inner.ApplyLinear(base);
    inner.offset = Minus(Minus(d.insertion, WorldToOcs(axes, origin)), moved_base);
    return inner.Then(AxesMap(axes));
  }

  // The drawn geometry of a block definition in block coordinates (attribute definitions are
  // not drawn in references); none for a block that contains itself.
  const Shape3* BlockShape(BlockId block, int depth) const {
    if (block_shapes.size() != blocks.size()) {
      block_shapes.assign(blocks.size(), std::nullopt);
      block_loose_boxes.assign(blocks.size(), std::nullopt);
      block_in_progress.assign(blocks.size(), 0);
    }
    if (block_shapes[block]) return &*block_shapes[block];
    if (block_in_progress[block]) return nullptr;
    block_in_progress[block] = 1;
    Shape3 shape, part;
    for (EntityId e : blocks[block].entities) {
      if (records[e].kind == EntityKind::kAttributeDefinition) continue;
      part.Clear();
      AppendShape(e, {0, 0, 0}, part, depth);
      shape.Append(part, Affine3{});
    }
    block_in_progress[block] = 0;
    block_shapes[block] = std::move(shape);
    return &*block_shapes[block];
  }

  // The box of a block's shape, arcs by their full ellipse; none for an empty block or one
  // that contains itself.
  std::optional<Box3> BlockLooseBox(BlockId block) const {
    const Shape3* shape = BlockShape(block, 1);
    if (!shape) return std::nullopt;
    auto& known = block_loose_boxes[block];
    if (!known) known = LooseBox(*shape);
    return *known;
  }

  Point3 AnchorWorld(EntityId id) const {
    return Visit(id, [](const auto& d) { return OcsToWorld(ArbitraryAxes(NormalOf(d)), AnchorOf(d)); });
  }

  std::optional<Box3> Extents(EntityId id) const {
    const Record& r = At(id);
    if (r.kind == EntityKind::kLwPolyline || r.kind == EntityKind::kPolyline2d) {
      if (IsWorldNormal(polylines[r.data].normal)) return PolylineExtents(polylines[r.data]);
    }
    const Point3 origin = AnchorWorld(id);
    return ExtentsOf(Projected(id, origin), origin);
  }

  // A box containing the entity, cheaper than its extents for block references.
  std::optional<Box3> IndexExtents(EntityId id) const {
    const Record& r = At(id);
    if (r.kind != EntityKind::kBlockReference) return Extents(id);
    const auto& d = references[r.data];
    std::optional<Box3> box;
    if (const auto loose = BlockLooseBox(d.block)) box = MapBox(*loose, ReferenceMap(d, {0, 0, 0}));
    for (EntityId attribute : d.attributes) Unite(box, Extents(attribute));
    if (!box) {
      const Point3 at = OcsToWorld(ArbitraryAxes(d.normal), d.insertion);
      box = Box3{at, at};
    }
    return box;
  }

  IndexEntry EntryOf(EntityId id) const {
    const Record& r = records[id];
    const BlockId block = r.kind == EntityKind::kBlockReference ? references[r.data].block : 0;
    return {id, r.layer, block, r.kind};
  }

  // Builds the index from the entities' extents, which give the drawing's extents on the way.
  void EnsureIndex() const {
    if (index) return;
    index = std::make_unique<SpatialIndex>();
    std::vector<IndexItem> items;
    items.reserve(records.size());
    std::optional<Box3> all;
    for (EntityId e = order[0].head; e != kNone; e = next[e]) {
      if (auto box = Extents(e)) {
        Unite(all, box);
        items.push_back({ToIndexBox(*box), EntryOf(e)});
      }
    }
    index->Build(std::move(items));
    model_extents = all;
  }

  std::optional<Box3> ModelExtents() const {
    if (!index) EnsureIndex();
    if (!model_extents) {
      std::optional<Box3> all;
      for (EntityId e = order[0].head; e != kNone; e = next[e]) Unite(all, Extents(e));
      model_extents = all;
    }
    return *model_extents;
  }

  void IndexNew(EntityId id) {
    if (records[id].space == Space::kModel) model_extents.reset();
    if (!index || records[id].space != Space::kModel) return;
    if (auto box = IndexExtents(id)) index->Insert(ToIndexBox(*box), EntryOf(id));
  }

  // After a change of an entity's geometry: the indexed box must still contain it. A shrunken
  // entity keeps its larger box (the exact tests decide), so that shrinking and restoring
  // cost no index updates.
  void Reindex(EntityId id) {
    model_extents.reset();
    if (!index) return;
    const Record& r = records[id];
    if (r.space == Space::kReference) {
      Reindex(r.owner);
      return;
    }
    if (r.space != Space::kModel) return;
    const auto box = IndexExtents(id);
    if (!box) return;
    const IndexBox wanted = ToIndexBox(*box);
    const IndexBox* kept = index->BoxOf(id);
    if (kept && kept->Contains(wanted)) return;
    if (kept) index->SetBox(id, wanted);
    else index->Insert(wanted, EntryOf(id));
  }

  // After a scaling about a base point. A shrink to half or less about a point well inside the
  // indexed box (of the entity, or of an attribute's reference) moves every point towards that
  // point and away from the box's sides by far more than rounding: the box still holds it.
  void ReindexScaled(EntityId id, const Point3& base_point, double factor) {
    const EntityId indexed = records[id].space == Space::kReference ? records[id].owner : id;
    if (index && factor <= 0.5 && records[indexed].space == Space::kModel) {
      if (const IndexBox* kept = index->BoxOf(indexed)) {
        const double x = base_point[0], y = base_point[1];
        const double margin = 1e-9 * (std::abs(x) + std::abs(y) + (kept->x1 - kept->x0) + (kept->y1 - kept->y0));
        if (x - margin > kept->x0 && x + margin < kept->x1 && y - margin > kept->y0 && y + margin < kept->y1) {
          model_extents.reset();
          return;
        }
      }
    }
    Reindex(id);
  }

  // After a change of an attribute's text: the box of its reference mostly still holds it.
  void ReindexText(EntityId attribute) {
    const EntityId owner = records[attribute].owner;
    if (index && records[owner].space == Space::kModel) {
      const IndexBox* kept = index->BoxOf(owner);
      const auto box = Extents(attribute);
      if (kept && (!box || kept->Contains(ToIndexBox(*box)))) {
        model_extents.reset();
        return;
      }
    }
    Reindex(attribute);
  }

  // The index keeps each entity's layer.
  void ChangeLayer(EntityId id, LayerId layer) {
    records[id].layer = layer;
    if (index && records[id].space == Space::kModel) index->SetEntry(EntryOf(id));
  }

  void RememberProperties(EntityId id) {
    const Record& r = records[id];
    if (!r.copied) original_properties.try_emplace(id, Properties{r.layer, r.color, r.lineweight});
  }

  void ScaleOne(EntityId id, const Point3& base_point, double factor) {
    Visit(id, [&](auto& data) { scalings.Scale(id, data, base_point, factor); });
  }
};

Drawing::Drawing() : impl_(std::make_unique<Impl>()) { impl_->LayerFor("0"); }
Drawing::~Drawing() = default;

LayerId Drawing::Layer(std::string_view name) { return impl_->LayerFor(name); }

std::optional<LayerId> Drawing::FindLayer(std::string_view name) const {
  auto found = impl_->layers_by_key.find(Key(name));
  if (found == impl_->layers_by_key.end()) return std::nullopt;
  return found->second;
}

const std::string& Drawing::LayerName(LayerId layer) const { return impl_->layer_names.at(layer); }
std::size_t Drawing::LayerCount() const { return impl_->layer_names.size(); }
int32_t Drawing::LayerColor(LayerId layer) const { return impl_->layer_colors.at(layer); }
void Drawing::SetLayerColor(LayerId layer, int32_t color) { impl_->layer_colors.at(layer) = color; }

BlockId Drawing::AddBlock(std::string name, Point3 base_point) {
  auto key = Key(name);
  auto found = impl_->blocks_by_key.find(key);
  if (found != impl_->blocks_by_key.end()) return found->second;
  const auto id = static_cast<BlockId>(impl_->blocks.size());
  impl_->blocks.push_back({std::move(name), base_point, {}});
  impl_->blocks_by_key.emplace(std::move(key), id);
  impl_->block_shapes.clear();
  return id;
}

std::optional<BlockId> Drawing::FindBlock(std::string_view name) const {
  auto found = impl_->blocks_by_key.find(Key(name));
  if (found == impl_->blocks_by_key.end()) return std::nullopt;
  return found->second;
}

const std::string& Drawing::BlockName(BlockId block) const { return impl_->blocks.at(block).name; }
Point3 Drawing::BlockBasePoint(BlockId block) const { return impl_->blocks.at(block).base; }
const std::vector<EntityId>& Drawing::BlockEntities(BlockId block) const {
  return impl_->blocks.at(block).entities;
}
std::size_t Drawing::BlockCount() const { return impl_->blocks.size(); }

// Vertices read one by one leave room for more; a map holds many polylines.
EntityId Drawing::AddLwPolyline(Container where, const EntityProps& props, PolylineData data) {
  data.vertices.shrink_to_fit();
  return impl_->Place(where, EntityKind::kLwPolyline, props, std::move(data));
}
EntityId Drawing::AddPolyline2d(Container where, const EntityProps& props, PolylineData data) {
  data.vertices.shrink_to_fit();
  return impl_->Place(where, EntityKind::kPolyline2d, props, std::move(data));
}
EntityId Drawing::AddBlockReference(Container where, const EntityProps& props, BlockReferenceData data) {
  if (data.block >= impl_->blocks.size()) throw Error("no block " + std::to_string(data.block));
  data.attributes.clear();
  return impl_->Place(where, EntityKind::kBlockReference, props, std::move(data));
}
EntityId Drawing::AddAttribute(EntityId reference, const EntityProps& props, AttributeData data) {
  if (Kind(reference) != EntityKind::kBlockReference) throw Error("attributes belong to block references");
  const EntityId id = impl_->NewRecord(EntityKind::kAttribute, Space::kReference, reference, props, std::move(data));
  impl_->references[impl_->records[reference].data].attributes.push_back(id);
  if (impl_->records[reference].space == Space::kBlock) impl_->BlockChanged();
  impl_->Reindex(reference);
  return id;
}
EntityId Drawing::AddAttributeDefinition(BlockId block, const EntityProps& props, AttributeDefinitionData data) {
  return impl_->Place(Container::InBlock(block), EntityKind::kAttributeDefinition, props, std::move(data));
}
EntityId Drawing::AddLine(Container where, const EntityProps& props, LineData data) {
  return impl_->Place(where, EntityKind::kLine, props, std::move(data));
}
EntityId Drawing::AddCircle(Container where, const EntityProps& props, CircleData data) {
  return impl_->Place(where, EntityKind::kCircle, props, std::move(data));
}
EntityId Drawing::AddArc(Container where, const EntityProps& props, ArcData data) {
  return impl_->Place(where, EntityKind::kArc, props, std::move(data));
}
EntityId Drawing::AddText(Container where, const EntityProps& props, TextData data) {
  return impl_->Place(where, EntityKind::kText, props, std::move(data));
}
EntityId Drawing::AddGeneric(Container where, const EntityProps& props, GenericData data) {
  return impl_->Place(where, EntityKind::kGeneric, props, std::move(data));
}

Handle Drawing::NextHandle() const { return impl_->next_handle; }

void Drawing::SetNextHandle(Handle next) {
  Handle highest = 0;
  for (std::size_t i = 0; i < impl_->records.size(); ++i) highest = std::max(highest, impl_->records[i].handle);
  impl_->next_handle = std::max({next, highest + 1, Handle{1}});
}

std::size_t Drawing::EntityCount() const { return impl_->records.size(); }

std::optional<EntityId> Drawing::FindByHandle(Handle handle) const {
  return impl_->by_handle.Find(handle, impl_->records);
}

std::optional<EntityId> Drawing::FindByHandle(std::string_view hex) const {
  if (hex.empty() || hex.size() > 16) return std::nullopt;
  Handle handle = 0;
  for (char c : hex) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return std::nullopt;
    handle = handle * 16 + static_cast<Handle>(digit);
  }
  return FindByHandle(handle);
}

EntityKind Drawing::Kind(EntityId entity) const { return impl_->At(entity).kind; }
Handle Drawing::HandleOf(EntityId entity) const { return impl_->At(entity).handle; }
std::string Drawing::HandleText(EntityId entity) const { return HexText(HandleOf(entity)); }
uint64_t Drawing::SourceId(EntityId entity) const { return impl_->At(entity).source_id; }

Container Drawing::ContainerOf(EntityId entity) const {
  const Record& r = impl_->At(entity);
  return {r.space, r.space == Space::kBlock ? r.owner : 0};
}

EntityId Drawing::OwnerReference(EntityId attribute) const {
  const Record& r = impl_->At(attribute);
  if (r.kind != EntityKind::kAttribute) throw Error("not an attribute");
  return r.owner;
}

LayerId Drawing::LayerOf(EntityId entity) const { return impl_->At(entity).layer; }
int32_t Drawing::Color(EntityId entity) const { return impl_->At(entity).color; }
int32_t Drawing::Lineweight(EntityId entity) const { return impl_->At(entity).lineweight; }


const PolylineData& Drawing::Polyline(EntityId e) const {
  return impl_->As(e, impl_->polylines, {EntityKind::kLwPolyline, EntityKind::kPolyline2d}, "a polyline");
}
const BlockReferenceData& Drawing::BlockReference(EntityId e) const {
  return impl_->As(e, impl_->references, {EntityKind::kBlockReference}, "a block reference");
}
const AttributeData& Drawing::Attribute(EntityId e) const {
  return impl_->As(e, impl_->attributes, {EntityKind::kAttribute}, "an attribute");
}
const AttributeDefinitionData& Drawing::AttributeDefinition(EntityId e) const {
  return impl_->As(e, impl_->attribute_definitions, {EntityKind::kAttributeDefinition},
                "an attribute definition");
}
const LineData& Drawing::Line(EntityId e) const {
  return impl_->As(e, impl_->lines, {EntityKind::kLine}, "a line");
}
const CircleData& Drawing::Circle(EntityId e) const {
  return impl_->As(e, impl_->circles, {EntityKind::kCircle}, "a circle");
}
const ArcData& Drawing::Arc(EntityId e) const {
  return impl_->As(e, impl_->arcs, {EntityKind::kArc}, "an arc");
}
const TextData& Drawing::Text(EntityId e) const {
  return impl_->As(e, impl_->texts, {EntityKind::kText}, "a text");
}
const GenericData& Drawing::Generic(EntityId e) const {
  return impl_->As(e, impl_->generics, {EntityKind::kGeneric}, "a generic entity");
}

std::vector<EntityId> Drawing::DrawingOrder(Space space) const {
  std::vector<EntityId> order;
  if (space != Space::kModel && space != Space::kPaper) return order;
  for (EntityId e = impl_->order[space == Space::kPaper ? 1 : 0].head; e != kNone; e = impl_->next[e]) {
    order.push_back(e);
  }
  return order;
}

std::optional<Box3> Drawing::Extents(EntityId entity) const { return impl_->Extents(entity); }

std::optional<Box3> Drawing::ModelExtents() const { return impl_->ModelExtents(); }

std::optional<CurvePath> Drawing::Path(EntityId entity) const {
  const EntityKind kind = Kind(entity);
  if (kind != EntityKind::kLwPolyline && kind != EntityKind::kPolyline2d) return std::nullopt;
  return CurvePath(Polyline(entity));
}

std::array<double, 16> Drawing::BlockTransform(EntityId reference) const {
  const Affine3 map = impl_->ReferenceMap(BlockReference(reference), {0, 0, 0});
  std::array<double, 16> matrix{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) matrix[r * 4 + c] = map.linear[r * 3 + c];
    matrix[r * 4 + 3] = map.offset[r];
  }
  matrix[15] = 1;
  return matrix;
}

double Drawing::Area(EntityId entity) const {
  const PolylineData& polyline = Polyline(entity);
  const auto& v = polyline.vertices;
  if (v.size() < 2) return 0;
  // Relative to the first vertex, so that survey coordinates lose nothing.
  const double x0 = v[0].x, y0 = v[0].y;
  double twice_area = 0;
  double arcs = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t j = (i + 1) % v.size();
    const double ax = v[i].x - x0, ay = v[i].y - y0, bx = v[j].x - x0, by = v[j].y - y0;
    twice_area += ax * by - bx * ay;
    const bool closing = j == 0;
    const double bulge = v[i].bulge;
    if (bulge == 0 || (closing && !polyline.closed)) continue;  // open: a straight close
    const double chord = std::hypot(bx - ax, by - ay);
    const double angle = 4 * std::atan(std::abs(bulge));
    const double radius = chord * (1 + bulge * bulge) / (4 * std::abs(bulge));
    const double segment = radius * radius / 2 * (angle - std::sin(angle));
    arcs += bulge > 0 ? segment : -segment;
  }
  return std::abs(twice_area / 2 + arcs);
}

EntityId Drawing::Copy(EntityId entity) {
  Impl& m = *impl_;
  const Record original = m.At(entity);
  if (original.space != Space::kModel && original.space != Space::kPaper) {
    throw HostError(host_error::kInvalidArgument, "only entities of a drawing space can be copied");
  }
  const EntityProps props{m.layer_names[original.layer], original.color, original.lineweight, 0,
                          original.source_id};
  const EntityId copy = m.Visit(entity, [&](const auto& data) {
    auto duplicate = data;
    return m.NewRecord(original.kind, original.space, original.owner, props, std::move(duplicate), true);
  });
  if (original.kind == EntityKind::kBlockReference) {
    auto& attributes = m.references[m.records[copy].data].attributes;
    for (EntityId& attribute : attributes) {
      const Record& a = m.records[attribute];
      const EntityProps attribute_props{m.layer_names[a.layer], a.color, a.lineweight, 0, a.source_id};
      AttributeData data = m.attributes[a.data];
      attribute = m.NewRecord(EntityKind::kAttribute, Space::kReference, copy, attribute_props,
                              std::move(data), true);
    }
  }
  m.InsertAfter(original.space, entity, copy);
  m.IndexNew(copy);
  m.added.push_back({copy, entity});
  return copy;
}

void Drawing::Scale(EntityId entity, const Point3& base_point, double factor) {
  Impl& m = *impl_;
  const Record& r = m.At(entity);
  if (!(factor > 0) || !std::isfinite(factor)) {
    throw HostError(host_error::kInvalidArgument, "the scale factor must be a positive number");
  }
  if (r.space == Space::kBlock) {
    throw HostError(host_error::kInvalidArgument, "entities of a block definition cannot be scaled");
  }
  m.ScaleOne(entity, base_point, factor);
  if (r.kind == EntityKind::kBlockReference) {
    for (EntityId attribute : m.references[r.data].attributes) m.ScaleOne(attribute, base_point, factor);
  }
  if (r.space == Space::kReference && m.records[r.owner].space == Space::kBlock) m.BlockChanged();
  m.ReindexScaled(entity, base_point, factor);
}

void Drawing::SetAttributeText(EntityId attribute, std::string text) {
  Impl& m = *impl_;
  if (m.At(attribute).kind != EntityKind::kAttribute) throw Error("not an attribute");
  Record& r = m.records[attribute];
  auto& current = m.attributes[r.data].text;
  if (!r.copied && !r.text_kept) {
    m.original_texts.push_back({attribute, static_cast<uint32_t>(current.size()), m.original_text_bytes.size()});
    m.original_text_bytes += current;
    r.text_kept = true;
  }
  current = std::move(text);
  if (m.records[r.owner].space == Space::kBlock) m.BlockChanged();
  m.ReindexText(attribute);
}

void Drawing::SetLayer(EntityId entity, std::string_view layer) {
  impl_->At(entity);
  impl_->RememberProperties(entity);
  impl_->ChangeLayer(entity, impl_->LayerFor(layer));
}

void Drawing::SetColor(EntityId entity, int32_t color) {
  impl_->At(entity);
  impl_->RememberProperties(entity);
  impl_->records[entity].color = color;
}

void Drawing::SetLineweight(EntityId entity, int32_t lineweight) {
  impl_->At(entity);
  impl_->RememberProperties(entity);
  impl_->records[entity].lineweight = lineweight;
}

std::vector<EntityId> Drawing::SelectAll(const FilterMatcher& matches) const {
  std::vector<EntityId> selected;
  for (EntityId e = impl_->order[0].head; e != kNone; e = impl_->next[e]) {
    if (matches.Matches(*this, e)) selected.push_back(e);
  }
  return selected;
}

std::vector<EntityId> Drawing::SelectByPolygon(const std::vector<double>& points, PolygonMode mode,
                                               const FilterMatcher& matches) const {
  if (points.size() / 3 < 3) {
    throw HostError(host_error::kInvalidArgument, "a selection polygon needs at least three points");
  }
  for (double value : points) {
    if (!std::isfinite(value)) throw HostError(host_error::kInvalidArgument, "a polygon point is not a number");
  }
  const SelectionPolygon polygon(points);
  impl_->EnsureIndex();
  std::vector<IndexItem>& candidates = impl_->scratch_candidates;
  candidates.clear();
  impl_->index->Query(ToIndexBox(polygon.WorldBox()), candidates);
  std::vector<EntityId> selected;
  for (const IndexItem& candidate : candidates) {
    const IndexEntry& entry = candidate.entry;
    const EntityId e = entry.entity;
    if (!matches.Matches(*this, e, entry.kind, entry.layer, entry.block)) continue;
    // Most candidates lie well inside or outside: their box decides, and their shape is only
    // worked out near the polygon's edges.
    const IndexBox& box = candidate.box;
    const auto place = polygon.Place(box.x0, box.y0, box.x1, box.y1);
    if (place == SelectionPolygon::BoxPlace::kApart) continue;
    bool taken = place == SelectionPolygon::BoxPlace::kInside;
    if (!taken) {
      const Shape2& shape = impl_->Projected(e, polygon.Origin());
      taken = mode == PolygonMode::kWindow ? polygon.HasInside(shape) : polygon.InsideOrCrossing(shape);
    }
    if (taken) selected.push_back(e);
  }
  std::sort(selected.begin(), selected.end(),
            [&](EntityId a, EntityId b) { return impl_->order_key[a] < impl_->order_key[b]; });
  return selected;
}

UcsId Drawing::AddUcs(UcsRecord record) {
  Impl& m = *impl_;
  auto key = Key(record.name);
  auto found = m.ucs_by_key.find(key);
  if (found != m.ucs_by_key.end()) {
    UcsRecord& existing = m.ucs[found->second];
    const bool from_file = existing.from_file;
    const bool by_host = !record.from_file;
    existing = std::move(record);
    existing.from_file = from_file;
    if (by_host) m.ucs_touched[found->second] = 1;
    return found->second;
  }
  const auto id = static_cast<UcsId>(m.ucs.size());
  m.ucs_touched.push_back(record.from_file ? 0 : 1);
  m.ucs.push_back(std::move(record));
  m.ucs_by_key.emplace(std::move(key), id);
  return id;
}

std::optional<UcsId> Drawing::FindUcs(std::string_view name) const {
  auto found = impl_->ucs_by_key.find(Key(name));
  if (found == impl_->ucs_by_key.end()) return std::nullopt;
  return found->second;
}

const UcsRecord& Drawing::Ucs(UcsId ucs) const { return impl_->ucs.at(ucs); }
std::size_t Drawing::UcsCount() const { return impl_->ucs.size(); }

void Drawing::ReleaseCaches() {
  Impl& m = *impl_;
  m.index.reset();
  m.block_shapes = {};
  m.block_loose_boxes = {};
  m.block_in_progress = {};
  m.scratch_shape = {};
  m.scratch_projection = {};
  m.scratch_candidates = {};
}

DrawingChanges Drawing::Changes() const {
  const Impl& m = *impl_;
  DrawingChanges changes;
  changes.attribute_texts.reserve(m.original_texts.size());
  for (const auto& [id, size, offset] : m.original_texts) {
    const std::string_view old_text(m.original_text_bytes.data() + offset, size);
    const std::string& now = m.attributes[m.records[id].data].text;
    if (now != old_text) changes.attribute_texts.push_back({id, std::string(old_text), now});
  }
  std::sort(changes.attribute_texts.begin(), changes.attribute_texts.end(),
            [](const auto& a, const auto& b) { return a.attribute < b.attribute; });
  changes.added_entities = m.added;
  for (UcsId id = 0; id < m.ucs.size(); ++id) {
    if (!m.ucs_touched[id]) continue;
    (m.ucs[id].from_file ? changes.ucs_changed : changes.ucs_added).push_back(id);
  }
  for (EntityId id = 0; id < m.scalings.SlotCount(); ++id) {
    if (m.scalings.IsScaled(id) && !m.records[id].copied) changes.geometry_changed.push_back(id);
  }
  for (const auto& [id, before] : m.original_properties) {
    const Record& r = m.records[id];
    if (r.layer != before.layer || r.color != before.color || r.lineweight != before.lineweight) {
      changes.properties_changed.push_back(id);
    }
  }
  std::sort(changes.properties_changed.begin(), changes.properties_changed.end());
  return changes;
}

}  // namespace zav::embedded
