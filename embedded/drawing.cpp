/*
 * Holds the drawing behind a private implementation and keeps three parts in step: the store with
 * the records, the change log, and the geometry with its caches. A new entity is put in the store,
 * then listed in its block or in the drawing order, then reported to the geometry. Property and
 * text edits hand the old state to the log before they overwrite it. Lookups go straight to the
 * store, while extents and polygon selections go to the geometry. Members that alter what reader
 * threads walk take the exclusive lock first.
 */
#include "embedded/drawing.h"

#include <cmath>
#include <mutex>

#include "common/errors.h"
#include "embedded/change_log.h"
#include "embedded/drawing_geometry.h"
#include "embedded/entity_store.h"
#include "embedded/selection_filter.h"

namespace zav::embedded {

// The drawing is the entities kept, the change log beside them and their geometry with its
// caches; each editing member below tells the log and the geometry what it changed.
struct Drawing::Impl {
  // Shared by the readers on other threads, held exclusively by every change (drawing.h).
  std::shared_mutex readers;
  // Must stay declared before the geometry, which is constructed from it; members are built in
  // declaration order and destroyed in reverse.
  EntityStore store;
  ChangeLog log;
  DrawingGeometry geometry{store};

  // The caller has to keep the returned lock in a named variable, since a discarded one unlocks at
  // once. The mutex is not recursive: a member that holds this lock must not call another that
  // takes it, such as Place or Drawing::Layer.
  std::unique_lock<std::shared_mutex> Changing() { return std::unique_lock(readers); }

  // The common way in for new entities other than attributes and copies. It takes the lock itself,
  // so callers must not hold it. Both container checks come before the store is touched, so a
  // refused call adds nothing.
  EntityId Place(Container where, EntityKind kind, const EntityProps& props, auto&& data) {
    const auto changing = Changing();
    if (where.space == Space::kReference) throw Error("attributes are added with AddAttribute");
    if (where.space == Space::kBlock && where.block >= store.BlockCount()) {
      throw Error("no block " + std::to_string(where.block));
    }
    // The third argument becomes the record's owner, whose meaning depends on the space: a block
    // id here, but a reference's entity id for attributes.
    const EntityId id = store.Add(kind, where.space, where.block, props, std::forward<decltype(data)>(data));
    if (where.space == Space::kBlock) {
      // Entities of a block are listed in the block and not in the drawing order, so walks over
      // model or paper space do not meet them. The geometry is told that a block changed, because
      // references to it may already exist.
      store.AddToBlock(where.block, id);
      geometry.BlockChanged();
    } else {
      store.Order().Append(where.space, id);
      geometry.EntityAdded(id);
    }
    return id;
  }

  // Properties for a copy: handle 0 makes the store give out a fresh one, while the source id is
  // carried over.
  EntityProps PropsOf(const EntityRecord& r) const {
    return {store.LayerName(r.layer), r.color, r.lineweight, 0, r.source_id};
  }

  // Visit passes the data in its concrete type, so one body serves every kind. The numbers are
  // changed through the log's record of scalings, not multiplied here, which is what lets scalings
  // that cancel out restore the originals exactly.
  void ScaleOne(EntityId id, const Point3& base_point, double factor) {
    store.Visit(id, [&](auto& data) { log.Scalings().Scale(id, data, base_point, factor); });
  }

  // Whether an attribute belongs to a reference inside a block definition, whose look it is part of.
  bool InBlock(const EntityRecord& attribute) const {
    // Only valid for an attribute record, whose owner is an entity id. For an entity in a block
    // the owner is a block id, and this would look up an unrelated record.
    return store.At(attribute.owner).space == Space::kBlock;
  }
};

Drawing::Drawing() : impl_(std::make_unique<Impl>()) {}
// Defined here and not in the header, because the unique_ptr needs the complete Impl to delete it.
Drawing::~Drawing() = default;

LayerId Drawing::Layer(std::string_view name) {
  const auto changing = impl_->Changing();
  return impl_->store.Layer(name);
}
std::optional<LayerId> Drawing::FindLayer(std::string_view name) const { return impl_->store.FindLayer(name); }
const std::string& Drawing::LayerName(LayerId layer) const { return impl_->store.LayerName(layer); }
std::size_t Drawing::LayerCount() const { return impl_->store.LayerCount(); }
int32_t Drawing::LayerColor(LayerId layer) const { return impl_->store.LayerColor(layer); }
void Drawing::SetLayerColor(LayerId layer, int32_t color) {
  const auto changing = impl_->Changing();
  impl_->store.SetLayerColor(layer, color);
}
const std::vector<double>& Drawing::LayerDashes(LayerId layer) const { return impl_->store.LayerDashes(layer); }
void Drawing::SetLayerDashes(LayerId layer, std::vector<double> dashes) {
  const auto changing = impl_->Changing();
  impl_->store.SetLayerDashes(layer, std::move(dashes));
}

BlockId Drawing::AddBlock(std::string name, Point3 base_point) {
  const auto changing = impl_->Changing();
  // For a name already present the given base point is ignored and the existing block stays as it
  // is.
  if (const auto found = impl_->store.FindBlock(name)) return *found;
  impl_->geometry.BlockAdded();
  return impl_->store.NewBlock(std::move(name), base_point);
}
std::optional<BlockId> Drawing::FindBlock(std::string_view name) const { return impl_->store.FindBlock(name); }
const std::string& Drawing::BlockName(BlockId block) const { return impl_->store.Block(block).name; }
Point3 Drawing::BlockBasePoint(BlockId block) const { return impl_->store.Block(block).base; }
const std::vector<EntityId>& Drawing::BlockEntities(BlockId block) const {
  return impl_->store.Block(block).entities;
}
std::size_t Drawing::BlockCount() const { return impl_->store.BlockCount(); }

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
  // The block has to exist before a reference to it, though its contents may follow later.
  if (data.block >= impl_->store.BlockCount()) throw Error("no block " + std::to_string(data.block));
  // The list may only hold ids that AddAttribute has created for this very reference, so ids
  // passed in are dropped.
  data.attributes.clear();
  return impl_->Place(where, EntityKind::kBlockReference, props, std::move(data));
}
// Bypasses Place because an attribute is listed by its reference, not by a container. The new id
// is appended to that list, so attributes keep the order in which they were added. When the
// reference itself sits in a block, the block's look changes as well.
EntityId Drawing::AddAttribute(EntityId reference, const EntityProps& props, AttributeData data) {
  if (Kind(reference) != EntityKind::kBlockReference) throw Error("attributes belong to block references");
  Impl& m = *impl_;
  const auto changing = m.Changing();
  const EntityId id = m.store.Add(EntityKind::kAttribute, Space::kReference, reference, props, std::move(data));
  const EntityRecord& owner = m.store.At(reference);
  m.store.DataOf<BlockReferenceData>(owner).attributes.push_back(id);
  if (owner.space == Space::kBlock) m.geometry.BlockChanged();
  m.geometry.GeometryChanged(reference);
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

Handle Drawing::NextHandle() const { return impl_->store.NextHandle(); }
void Drawing::SetNextHandle(Handle next) {
  const auto changing = impl_->Changing();
  impl_->store.SetNextHandle(next);
}

std::shared_lock<std::shared_mutex> Drawing::ShareForReading() const { return std::shared_lock(impl_->readers); }

std::size_t Drawing::EntityCount() const { return impl_->store.Size(); }

std::optional<EntityId> Drawing::FindByHandle(Handle handle) const { return impl_->store.FindByHandle(handle); }

std::optional<EntityId> Drawing::FindByHandle(std::string_view hex) const {
  // Sixteen digits are 64 bits; longer text is refused, even when the extra digits are leading
  // zeros.
  if (hex.empty() || hex.size() > 16) return std::nullopt;
  Handle handle = 0;
  for (char c : hex) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return std::nullopt;
    // "2A" gives 2, then 2 * 16 + 10 = 42. A character that is no hex digit, as in "0x2A", yields
    // no result instead of a partial number.
    handle = handle * 16 + static_cast<Handle>(digit);
  }
  return FindByHandle(handle);
}

EntityKind Drawing::Kind(EntityId entity) const { return impl_->store.At(entity).kind; }
Handle Drawing::HandleOf(EntityId entity) const { return impl_->store.At(entity).handle; }
std::string Drawing::HandleText(EntityId entity) const { return HexText(HandleOf(entity)); }
uint64_t Drawing::SourceId(EntityId entity) const { return impl_->store.At(entity).source_id; }

Container Drawing::ContainerOf(EntityId entity) const {
  const EntityRecord& r = impl_->store.At(entity);
  // The owner is passed on only when it is a block id. For an attribute it is the reference, which
  // OwnerReference returns.
  return {r.space, r.space == Space::kBlock ? r.owner : 0};
}

EntityId Drawing::OwnerReference(EntityId attribute) const {
  const EntityRecord& r = impl_->store.At(attribute);
  if (r.kind != EntityKind::kAttribute) throw Error("not an attribute");
  return r.owner;
}

LayerId Drawing::LayerOf(EntityId entity) const { return impl_->store.At(entity).layer; }
int32_t Drawing::Color(EntityId entity) const { return impl_->store.At(entity).color; }
int32_t Drawing::Lineweight(EntityId entity) const { return impl_->store.At(entity).lineweight; }

// Both polyline kinds share one data type, so callers such as Area need not tell them apart.
const PolylineData& Drawing::Polyline(EntityId e) const {
  return impl_->store.As<PolylineData>(e, {EntityKind::kLwPolyline, EntityKind::kPolyline2d}, "a polyline");
}
const BlockReferenceData& Drawing::BlockReference(EntityId e) const {
  return impl_->store.As<BlockReferenceData>(e, {EntityKind::kBlockReference}, "a block reference");
}
const AttributeData& Drawing::Attribute(EntityId e) const {
  return impl_->store.As<AttributeData>(e, {EntityKind::kAttribute}, "an attribute");
}
const AttributeDefinitionData& Drawing::AttributeDefinition(EntityId e) const {
  return impl_->store.As<AttributeDefinitionData>(e, {EntityKind::kAttributeDefinition},
                                                  "an attribute definition");
}
const LineData& Drawing::Line(EntityId e) const {
  return impl_->store.As<LineData>(e, {EntityKind::kLine}, "a line");
}
const CircleData& Drawing::Circle(EntityId e) const {
  return impl_->store.As<CircleData>(e, {EntityKind::kCircle}, "a circle");
}
const ArcData& Drawing::Arc(EntityId e) const { return impl_->store.As<ArcData>(e, {EntityKind::kArc}, "an arc"); }
const TextData& Drawing::Text(EntityId e) const {
  return impl_->store.As<TextData>(e, {EntityKind::kText}, "a text");
}
const GenericData& Drawing::Generic(EntityId e) const {
  return impl_->store.As<GenericData>(e, {EntityKind::kGeneric}, "a generic entity");
}

std::vector<EntityId> Drawing::DrawingOrder(Space space) const {
  std::vector<EntityId> order;
  // Blocks and references have no chain in the drawing order and give an empty list; BlockEntities
  // lists a block's contents.
  if (space != Space::kModel && space != Space::kPaper) return order;
  const auto& list = impl_->store.Order();
  // The qualified name is needed: inside this class, plain DrawingOrder means the member function.
  // The ids are copied out, so the caller can add or copy entities while going through the result.
  for (EntityId e = list.First(space); e != embedded::DrawingOrder::kEnd; e = list.Next(e)) order.push_back(e);
  return order;
}

std::optional<Box3> Drawing::Extents(EntityId entity) const { return impl_->geometry.Extents(entity); }

std::optional<Box3> Drawing::ModelExtents() const { return impl_->geometry.ModelExtents(); }

std::optional<CurvePath> Drawing::Path(EntityId entity) const {
  const EntityKind kind = Kind(entity);
  // Other kinds give no path here, whereas Polyline would throw for them.
  if (kind != EntityKind::kLwPolyline && kind != EntityKind::kPolyline2d) return std::nullopt;
  return CurvePath(Polyline(entity));
}

std::array<double, 16> Drawing::BlockTransform(EntityId reference) const {
  // The map is the linear 3x3 part plus an offset. Its offset fills the fourth column (elements 3,
  // 7 and 11), and the bottom row is 0, 0, 0, 1.
  const Affine3 map = impl_->geometry.ReferenceMap(BlockReference(reference), {0, 0, 0});
  std::array<double, 16> matrix{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) matrix[r * 4 + c] = map.linear[r * 3 + c];
    matrix[r * 4 + 3] = map.offset[r];
  }
  matrix[15] = 1;
  return matrix;
}

// Adds the signed area of the straight-sided polygon and the signed circular segments between
// chords and arcs. Two vertices at (0, 0) and (2, 0), closed and both with bulge 1, form a circle:
// the polygon part is 0, each segment is pi / 2, and the area is pi.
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
    // Twice the signed triangle area, positive counterclockwise. The square (0,0), (2,0), (2,2),
    // (0,2) sums to 0 + 4 + 4 + 0 = 8, so its area is 4.
    twice_area += ax * by - bx * ay;
    const bool closing = j == 0;
    const double bulge = v[i].bulge;
    // Skipping a zero bulge also keeps the radius below from dividing by zero.
    if (bulge == 0 || (closing && !polyline.closed)) continue;  // open: a straight close
    const double chord = std::hypot(bx - ax, by - ay);
    const double angle = 4 * std::atan(std::abs(bulge));
    const double radius = chord * (1 + bulge * bulge) / (4 * std::abs(bulge));
    const double segment = radius * radius / 2 * (angle - std::sin(angle));
    // A positive bulge lies to the right of its chord, outside a counterclockwise outline, so it
    // adds area. In a clockwise outline both sums change sign together, and the absolute value at
    // the end gives the same area.
    arcs += bulge > 0 ? segment : -segment;
  }
  return std::abs(twice_area / 2 + arcs);
}

EntityId Drawing::Copy(EntityId entity) {
  Impl& m = *impl_;
  const auto changing = m.Changing();
  // A copy of the record, not a reference, taken before anything is added to the store.
  const EntityRecord original = m.store.At(entity);
  if (original.space != Space::kModel && original.space != Space::kPaper) {
    throw HostError(host_error::kInvalidArgument, "only entities of a drawing space can be copied");
  }
  const EntityProps props = m.PropsOf(original);
  const EntityId copy = m.store.Visit(entity, [&](const auto& data) {
    // The data is duplicated first, so the original keeps its own. For a block reference the
    // duplicate still lists the original's attribute ids until the loop below replaces them.
    auto duplicate = data;
    return m.store.Add(original.kind, original.space, original.owner, props, std::move(duplicate), true);
  });
  if (original.kind == EntityKind::kBlockReference) {
    // A reference's copy has copies of the attributes (the tables never move their records).
    auto& attributes = m.store.DataOf<BlockReferenceData>(m.store.At(copy)).attributes;
    // Each id is replaced in place by that of a new attribute owned by the copy, so the order is
    // kept. Without this, both references would list the same attributes, and scaling one would
    // move the labels of the other.
    for (EntityId& attribute : attributes) {
      const EntityRecord& a = m.store.At(attribute);
      const EntityProps attribute_props = m.PropsOf(a);
      AttributeData data = m.store.DataOf<AttributeData>(a);
      attribute = m.store.Add(EntityKind::kAttribute, Space::kReference, copy, attribute_props,
                              std::move(data), true);
    }
  }
  m.store.Order().InsertAfter(original.space, entity, copy);
  m.geometry.EntityAdded(copy);
  // Only the reference is logged; its attributes are reached through it.
  m.log.Added(copy, entity);
  return copy;
}

void Drawing::Scale(EntityId entity, const Point3& base_point, double factor) {
  Impl& m = *impl_;
  const auto changing = m.Changing();
  const EntityRecord& r = m.store.At(entity);
  // The negated test catches NaN along with zero and negative factors; infinity needs the second
  // check.
  if (!(factor > 0) || !std::isfinite(factor)) {
    throw HostError(host_error::kInvalidArgument, "the scale factor must be a positive number");
  }
  if (r.space == Space::kBlock) {
    throw HostError(host_error::kInvalidArgument, "entities of a block definition cannot be scaled");
  }
  m.ScaleOne(entity, base_point, factor);
  if (r.kind == EntityKind::kBlockReference) {
    // Attributes store their own coordinates, so they are scaled about the same base point to stay
    // in place relative to the reference.
    for (EntityId attribute : m.store.DataOf<BlockReferenceData>(r).attributes) m.ScaleOne(attribute, base_point, factor);
  }
  // An attribute can be scaled by itself. The space is tested first because InBlock is meaningful
  // only for attributes.
  if (r.space == Space::kReference && m.InBlock(r)) m.geometry.BlockChanged();
  m.geometry.Scaled(entity, base_point, factor);
}

void Drawing::SetAttributeText(EntityId attribute, std::string text) {
  Impl& m = *impl_;
  EntityRecord& r = m.store.At(attribute);
  if (r.kind != EntityKind::kAttribute) throw Error("not an attribute");
  auto& current = m.store.DataOf<AttributeData>(r).text;
  // Has to come before the assignment, while the current text is still the old one.
  m.log.KeepText(attribute, r, current);
  current = std::move(text);
  if (m.InBlock(r)) m.geometry.BlockChanged();
  m.geometry.AttributeTextChanged(attribute);
}

void Drawing::SetLayer(EntityId entity, std::string_view layer) {
  Impl& m = *impl_;
  EntityRecord& r = m.store.At(entity);
  // Recorded before the layer is replaced, since the log reads the old properties from the record.
  m.log.KeepProperties(entity, r);
  r.layer = m.store.Layer(layer);
  m.geometry.LayerChanged(entity);
}

void Drawing::SetColor(EntityId entity, int32_t color) {
  EntityRecord& r = impl_->store.At(entity);
  // Converted before the log is touched, so a colour refused there would leave both the log and
  // the record as they were.
  const int16_t number = EntityStore::ColorNumber(color);
  impl_->log.KeepProperties(entity, r);
  r.color = number;
}

void Drawing::SetLineweight(EntityId entity, int32_t lineweight) {
  EntityRecord& r = impl_->store.At(entity);
  const int16_t number = EntityStore::LineweightNumber(lineweight);
  impl_->log.KeepProperties(entity, r);
  r.lineweight = number;
}

std::vector<EntityId> Drawing::SelectAll(const FilterMatcher& matches) const {
  std::vector<EntityId> selected;
  const auto& order = impl_->store.Order();
  for (EntityId e = order.First(Space::kModel); e != embedded::DrawingOrder::kEnd; e = order.Next(e)) {
    // The filter gets the drawing and the id, and looks up what it needs itself.
    if (matches.Matches(*this, e)) selected.push_back(e);
  }
  return selected;
}

std::vector<EntityId> Drawing::SelectByPolygon(const std::vector<double>& points, PolygonMode mode,
                                               const FilterMatcher& matches) const {
  return impl_->geometry.SelectByPolygon(points, mode, *this, matches);
}

UcsId Drawing::AddUcs(UcsRecord record) {
  const auto changing = impl_->Changing();
  // Read before the record is moved into the store. Only records from host calls are logged, so
  // building from a file does not count as a change.
  const bool by_host = !record.from_file;
  const UcsId id = impl_->store.AddUcs(std::move(record));
  if (by_host) impl_->log.UcsByHost(id);
  return id;
}
std::optional<UcsId> Drawing::FindUcs(std::string_view name) const { return impl_->store.FindUcs(name); }
const UcsRecord& Drawing::Ucs(UcsId ucs) const { return impl_->store.Ucs(ucs); }
std::size_t Drawing::UcsCount() const { return impl_->store.UcsCount(); }

void Drawing::ReleaseCaches() {
  const auto changing = impl_->Changing();
  impl_->geometry.Release();
}

// Worked out on request from the log and the store's present state.
DrawingChanges Drawing::Changes() const { return impl_->log.Changes(impl_->store); }

}  // namespace zav::embedded
