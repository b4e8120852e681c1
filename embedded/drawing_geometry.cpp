#include "embedded/drawing_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/errors.h"
#include "embedded/entity_scaling.h"
#include "embedded/ocs.h"
#include "embedded/point.h"
#include "embedded/selection_filter.h"
#include "embedded/selection_polygon.h"

namespace zav::embedded {
namespace {

constexpr int kMaxBlockNesting = 32;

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

// Appends the shape that `make(shift, out)` makes in the OCS of `normal`, carried to the world
// less `origin`.
template <class Make>
void AppendInOcs(const Point3& normal, const Point3& origin, Shape3& out, Make&& make) {
  const OcsAxes axes = ArbitraryAxes(normal);
  const Shape3::Mark mark = out.End();
  make(WorldToOcs(axes, origin), out);
  ToWorld(out, mark, normal, axes);
}

void AppendText(std::string_view text, const TextPlacement& placement, const Point3& origin, Shape3& out) {
  AppendInOcs(placement.normal, origin, out,
              [&](const Point3& shift, Shape3& shape) { TextBoxShape(text, placement, shift, shape); });
}

template <class Data>
void AppendRecord(const Data& d, void (*make)(const Data&, const Point3&, Shape3&), const Point3& origin,
                  Shape3& out) {
  AppendInOcs(d.normal, origin, out, [&](const Point3& shift, Shape3& shape) { make(d, shift, shape); });
}

}  // namespace

DrawingGeometry::DrawingGeometry(const EntityStore& store) : store_(store) {}
DrawingGeometry::~DrawingGeometry() = default;

// Appends the entity's shape to `out`: world coordinates less `origin` (block coordinates
// inside a block definition).
void DrawingGeometry::AppendShape(EntityId id, const Point3& origin, Shape3& out, int depth) {
  const EntityRecord& r = store_.At(id);
  const Shape3::Mark mark = out.End();
  switch (r.kind) {
    case EntityKind::kLwPolyline:
    case EntityKind::kPolyline2d: return AppendRecord(store_.DataOf<PolylineData>(r), PolylineShape, origin, out);
    case EntityKind::kLine: {
      const auto& d = store_.DataOf<LineData>(r);
      out.segments.push_back({Minus(d.start, origin), Minus(d.end, origin)});
      return;
    }
    case EntityKind::kCircle: return AppendRecord(store_.DataOf<CircleData>(r), CircleShape, origin, out);
    case EntityKind::kArc: return AppendRecord(store_.DataOf<ArcData>(r), ArcShape, origin, out);
    case EntityKind::kText: {
      const auto& d = store_.DataOf<TextData>(r);
      return AppendText(d.text, d.placement, origin, out);
    }
    case EntityKind::kAttribute: {
      const auto& d = store_.DataOf<AttributeData>(r);
      return AppendText(d.text, d.placement, origin, out);
    }
    case EntityKind::kAttributeDefinition: {
      const auto& d = store_.DataOf<AttributeDefinitionData>(r);
      return AppendText(d.tag, d.placement, origin, out);
    }
    case EntityKind::kGeneric: {
      const auto& d = store_.DataOf<GenericData>(r);
      if (d.extents) BoxShape(*d.extents, origin, out);
      return;
    }
    case EntityKind::kBlockReference: break;
  }
  const auto& d = store_.DataOf<BlockReferenceData>(r);
  if (depth == 0) {
    if (const Shape3* block = BlockShape(d.block, 1)) out.Append(*block, ReferenceMap(d, origin));
  } else if (depth < kMaxBlockNesting) {
    // Inside a block definition a reference counts by its block's box: each block's shape is
    // then built once from what it holds itself, and blocks nested in blocks (each holding
    // two references to the next, thirty deep) never multiply into billions of copies.
    if (const auto box = BlockLooseBox(d.block, depth + 1)) BoxShape(MapBox(*box, ReferenceMap(d, origin)), {0, 0, 0}, out);
  }
  for (EntityId attribute : d.attributes) AppendShape(attribute, origin, out, depth + 1);
  if (out.EmptySince(mark)) {  // a reference shows at least where it is inserted
    const OcsAxes axes = ArbitraryAxes(d.normal);
    out.points.push_back(Minus(OcsToWorld(axes, d.insertion), origin));
  }
}

// The entity's shape projected onto the world XY plane, less `origin`; the storage is kept and
// holds until the next call.
const Shape2& DrawingGeometry::Projected(EntityId id, const Point3& origin) {
  scratch_shape_.Clear();
  AppendShape(id, origin, scratch_shape_);
  Project(scratch_shape_, scratch_projection_);
  return scratch_projection_;
}

Affine3 DrawingGeometry::ReferenceMap(const BlockReferenceData& d, const Point3& origin) const {
  const OcsAxes axes = ArbitraryAxes(d.normal);
  const double angle = d.rotation * std::numbers::pi / 180;
  const auto [c, s] = CosSinOf(angle);
  Affine3 inner;  // rotation after scaling, about the base point
  inner.linear = {c * d.scale[0], -s * d.scale[1], 0, s * d.scale[0], c * d.scale[1], 0, 0, 0, d.scale[2]};
  const Point3 base = store_.Block(d.block).base;
  const Point3 moved_base = inner.ApplyLinear(base);
  inner.offset = Minus(Minus(d.insertion, WorldToOcs(axes, origin)), moved_base);
  return inner.Then(AxesMap(axes));
}

// The drawn geometry of a block definition in block coordinates (attribute definitions are
// not drawn in references), the references in it by their blocks' boxes; none for a block
// that contains itself.
const Shape3* DrawingGeometry::BlockShape(BlockId block, int depth) {
  const std::size_t blocks = store_.BlockCount();
  if (block_shapes_.size() != blocks) {
    block_shapes_.assign(blocks, std::nullopt);
    block_loose_boxes_.assign(blocks, std::nullopt);
    block_in_progress_.assign(blocks, 0);
  }
  if (block_shapes_[block]) return &*block_shapes_[block];
  if (block_in_progress_[block]) return nullptr;
  // In progress while it is built, and no longer when building fails (memory running out): else
  // the block would count as containing itself from then on.
  struct InProgress {
    char& mark;
    explicit InProgress(char& m) : mark(m) { mark = 1; }
    ~InProgress() { mark = 0; }
  } in_progress(block_in_progress_[block]);
  Shape3 shape, part;
  for (EntityId e : store_.Block(block).entities) {
    if (store_.Record(e).kind == EntityKind::kAttributeDefinition) continue;
    part.Clear();
    AppendShape(e, {0, 0, 0}, part, depth);
    shape.Append(part, Affine3{});
  }
  block_shapes_[block] = std::move(shape);
  return &*block_shapes_[block];
}

// The box of a block's shape, arcs by their full ellipse; none for an empty block or one
// that contains itself.
std::optional<Box3> DrawingGeometry::BlockLooseBox(BlockId block, int depth) {
  const Shape3* shape = BlockShape(block, depth);
  if (!shape) return std::nullopt;
  auto& known = block_loose_boxes_[block];
  if (!known) known = LooseBox(*shape);
  return *known;
}

Point3 DrawingGeometry::AnchorWorld(EntityId id) const {
  return store_.Visit(id, [](const auto& d) { return OcsToWorld(ArbitraryAxes(NormalOf(d)), AnchorOf(d)); });
}

std::optional<Box3> DrawingGeometry::Extents(EntityId id) { return EntityExtents(id); }

std::optional<Box3> DrawingGeometry::EntityExtents(EntityId id) {
  const EntityRecord& r = store_.At(id);
  if (r.kind == EntityKind::kLwPolyline || r.kind == EntityKind::kPolyline2d) {
    const auto& polyline = store_.DataOf<PolylineData>(r);
    if (IsWorldNormal(polyline.normal)) return PolylineExtents(polyline);
  }
  const Point3 origin = AnchorWorld(id);
  return ExtentsOf(Projected(id, origin), origin);
}

// A box containing the entity, cheaper than its extents for block references.
std::optional<Box3> DrawingGeometry::IndexExtents(EntityId id) {
  const EntityRecord& r = store_.At(id);
  if (r.kind != EntityKind::kBlockReference) return EntityExtents(id);
  const auto& d = store_.DataOf<BlockReferenceData>(r);
  std::optional<Box3> box;
  if (const auto loose = BlockLooseBox(d.block)) box = MapBox(*loose, ReferenceMap(d, {0, 0, 0}));
  for (EntityId attribute : d.attributes) Unite(box, EntityExtents(attribute));
  if (!box) {
    const Point3 at = OcsToWorld(ArbitraryAxes(d.normal), d.insertion);
    box = Box3{at, at};
  }
  return box;
}

IndexEntry DrawingGeometry::EntryOf(EntityId id) const {
  const EntityRecord& r = store_.Record(id);
  const BlockId block = r.kind == EntityKind::kBlockReference ? store_.DataOf<BlockReferenceData>(r).block : 0;
  return {id, r.layer, block, r.kind};
}

// Builds the index from the entities' extents, which give the drawing's extents on the way. The
// items go straight into the index (a list of them all first would add its size to the peak);
// the first query packs the tree from them, as Build does.
void DrawingGeometry::EnsureIndex() {
  if (index_) return;
  index_ = std::make_unique<SpatialIndex>();
  std::optional<Box3> all;
  const DrawingOrder& order = store_.Order();
  for (EntityId e = order.First(Space::kModel); e != DrawingOrder::kEnd; e = order.Next(e)) {
    if (auto box = EntityExtents(e)) {
      Unite(all, box);
      index_->Insert(ToIndexBox(*box), EntryOf(e));
    }
  }
  model_extents_ = all;
}

std::optional<Box3> DrawingGeometry::ModelExtents() {
  if (!index_) EnsureIndex();
  if (!model_extents_) {
    std::optional<Box3> all;
    const DrawingOrder& order = store_.Order();
    for (EntityId e = order.First(Space::kModel); e != DrawingOrder::kEnd; e = order.Next(e)) {
      Unite(all, EntityExtents(e));
    }
    model_extents_ = all;
  }
  return *model_extents_;
}

const SelectionPolygon& DrawingGeometry::PolygonOf(const std::vector<double>& points) {
  // Compared bit for bit: the polygon is built from exactly these numbers.
  const bool same = last_polygon_ && points.size() == last_polygon_points_.size() &&
                    std::memcmp(points.data(), last_polygon_points_.data(), points.size() * sizeof(double)) == 0;
  if (!same) {
    // Checked here only: a polygon equal to the last one was checked when that one was built.
    bool finite = true;
    for (double value : points) finite &= std::isfinite(value);
    if (!finite) throw HostError(host_error::kInvalidArgument, "a polygon point is not a number");
    last_polygon_.reset();
    last_polygon_ = std::make_unique<SelectionPolygon>(points);
    last_polygon_points_ = points;
  }
  return *last_polygon_;
}

std::vector<EntityId> DrawingGeometry::SelectByPolygon(const std::vector<double>& points, PolygonMode mode,
                                                       const Drawing& drawing, const FilterMatcher& matches) {
  if (points.size() / 3 < 3) {
    throw HostError(host_error::kInvalidArgument, "a selection polygon needs at least three points");
  }
  const SelectionPolygon& polygon = PolygonOf(points);
  EnsureIndex();
  std::vector<IndexItem>& candidates = scratch_candidates_;
  candidates.clear();
  index_->Query(ToIndexBox(polygon.WorldBox()), candidates);
  std::vector<EntityId> selected;
  for (const IndexItem& candidate : candidates) {
    const IndexEntry& entry = candidate.entry;
    const EntityId e = entry.entity;
    if (!matches.Matches(drawing, e, entry.kind, entry.layer, entry.block)) continue;
    // Most candidates lie well inside or outside: their box decides, and their shape is only
    // worked out near the polygon's edges.
    const IndexBox& box = candidate.box;
    const auto place = polygon.Place(box.x0, box.y0, box.x1, box.y1);
    if (place == SelectionPolygon::BoxPlace::kApart) continue;
    bool taken = place == SelectionPolygon::BoxPlace::kInside;
    if (!taken) {
      const Shape2& shape = Projected(e, polygon.Origin());
      taken = mode == PolygonMode::kWindow    ? polygon.HasInside(shape)
              : mode == PolygonMode::kCovered ? polygon.Covers(shape)
                                              : polygon.InsideOrCrossing(shape);
    }
    if (taken) selected.push_back(e);
  }
  const DrawingOrder& order = store_.Order();
  std::sort(selected.begin(), selected.end(), [&](EntityId a, EntityId b) { return order.Key(a) < order.Key(b); });
  return selected;
}

void DrawingGeometry::BlockAdded() { block_shapes_.clear(); }

void DrawingGeometry::BlockChanged() {
  block_shapes_.clear();
  index_.reset();
  model_extents_.reset();
}

void DrawingGeometry::EntityAdded(EntityId id) {
  const Space space = store_.Record(id).space;
  if (space == Space::kModel) model_extents_.reset();
  if (!index_ || space != Space::kModel) return;
  if (auto box = IndexExtents(id)) index_->Insert(ToIndexBox(*box), EntryOf(id));
}

// The indexed box must still contain the entity. A shrunken entity keeps its larger box (the
// exact tests decide), so that shrinking and restoring cost no index updates.
void DrawingGeometry::GeometryChanged(EntityId id) {
  model_extents_.reset();
  if (!index_) return;
  const EntityRecord& r = store_.Record(id);
  if (r.space == Space::kReference) {
    GeometryChanged(r.owner);
    return;
  }
  if (r.space != Space::kModel) return;
  const auto box = IndexExtents(id);
  if (!box) return;
  const IndexBox wanted = ToIndexBox(*box);
  const IndexBox* kept = index_->BoxOf(id);
  if (kept && kept->Contains(wanted)) return;
  if (kept) index_->SetBox(id, wanted);
  else index_->Insert(wanted, EntryOf(id));
}

// A shrink to half or less about a point well inside the indexed box (of the entity, or of an
// attribute's reference) moves every point towards that point and away from the box's sides by
// far more than rounding: the box still holds it.
void DrawingGeometry::Scaled(EntityId id, const Point3& base_point, double factor) {
  const EntityRecord& r = store_.Record(id);
  const EntityId indexed = r.space == Space::kReference ? r.owner : id;
  if (index_ && factor <= 0.5 && store_.Record(indexed).space == Space::kModel) {
    if (const IndexBox* kept = index_->BoxOf(indexed)) {
      const double x = base_point[0], y = base_point[1];
      const double margin = 1e-9 * (std::abs(x) + std::abs(y) + (kept->x1 - kept->x0) + (kept->y1 - kept->y0));
      if (x - margin > kept->x0 && x + margin < kept->x1 && y - margin > kept->y0 && y + margin < kept->y1) {
        model_extents_.reset();
        return;
      }
    }
  }
  GeometryChanged(id);
}

// The box of the attribute's reference mostly still holds it.
void DrawingGeometry::AttributeTextChanged(EntityId attribute) {
  const EntityId owner = store_.Record(attribute).owner;
  if (index_ && store_.Record(owner).space == Space::kModel) {
    const IndexBox* kept = index_->BoxOf(owner);
    const auto box = EntityExtents(attribute);
    if (kept && (!box || kept->Contains(ToIndexBox(*box)))) {
      model_extents_.reset();
      return;
    }
  }
  GeometryChanged(attribute);
}

// The index keeps each entity's layer.
void DrawingGeometry::LayerChanged(EntityId id) {
  if (index_ && store_.Record(id).space == Space::kModel) index_->SetEntry(EntryOf(id));
}

void DrawingGeometry::Release() {
  index_.reset();
  block_shapes_ = {};
  block_loose_boxes_ = {};
  block_in_progress_ = {};
  scratch_shape_ = {};
  scratch_projection_ = {};
  scratch_candidates_ = {};
  last_polygon_points_ = {};
  last_polygon_.reset();
}

}  // namespace zav::embedded
