// The embedded drawing editor's in-memory drawing: layers, block definitions, UCS records and
// entities in drawing order, each with a unique hexadecimal handle. Entities are compact records
// addressed by EntityId; host objects are made on demand (editor.h). Also what the file and
// AutoLISP layers use: lookup by handle, path geometry, the changes made since the drawing was built.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/short_text.h"
#include "embedded/curve_path.h"
#include "embedded/entity_data.h"

namespace zav::embedded {

class SpatialIndex;
class FilterMatcher;

// Where an entity lives: model space, paper space, a block definition, or (attributes) a block
// reference. Only model-space entities take part in selections, extents and zooms.
struct Container {
  Space space = Space::kModel;
  BlockId block = 0;  // kBlock only
  static Container Model() { return {}; }
  static Container Paper() { return {Space::kPaper, 0}; }
  static Container InBlock(BlockId block) { return {Space::kBlock, block}; }
};

// The common properties of a new entity. Handle 0 takes the next free handle; a given handle must
// be unused (and the next free handle moves beyond it). The source id is opaque to the drawing:
// the file layer uses it to find the entity's origin; copies inherit it.
struct EntityProps {
  std::string layer = "0";
  int32_t color = kColorByLayer;
  int32_t lineweight = kLineweightByLayer;
  Handle handle = 0;
  uint64_t source_id = 0;
};

struct UcsRecord {
  std::string name;
  Point3 origin{};
  Point3 x_axis{1, 0, 0};  // unit vectors
  Point3 y_axis{0, 1, 0};
  bool from_file = false;  // built from the file's UCS table (not added by a host call)
};

// What changed since the drawing was built, for writing it back.
struct DrawingChanges {
  struct AttributeText {  // one per label written: short texts
    EntityId attribute;
    ShortText old_text;
    ShortText new_text;
  };
  struct AddedEntity {
    EntityId entity;  // the copy (a block reference's copied attributes come with it)
    EntityId source;  // the entity it was copied from
  };
  std::vector<AttributeText> attribute_texts;  // texts that differ from the built ones
  std::vector<AddedEntity> added_entities;     // in creation order
  std::vector<UcsId> ucs_added;                // records added by host calls
  std::vector<UcsId> ucs_changed;              // file records redefined by host calls
  std::vector<EntityId> geometry_changed;      // built entities whose numbers differ now
  std::vector<EntityId> properties_changed;    // built entities with another layer/colour/lineweight
};

// How a selection polygon takes an entity.
enum class PolygonMode {
  kWindow,    // wholly and strictly inside (touching the boundary is not inside)
  kCrossing,  // inside, crossing or touching the boundary
  kCovered,   // inside or touching the boundary from inside: no point outside (selection_polygon.h)
};

// One thread at a time, const members included: extents and selections build what they keep
// (block shapes, the spatial index, the model extents) and reuse scratch storage of the drawing.
// The one exception, readers beside that thread: FindByHandle and Path may be called from other
// threads while they hold ShareForReading(). Every member that changes what those readers walk
// (adding, copying and scaling entities, their geometry, blocks, UCS records, the next handle, the
// caches) holds the same lock exclusively while it does, since growing a table may move it (the
// chunk index, the handle table, vertex storage). SetAttributeText, SetLayer, SetColor and
// SetLineweight do not: they change an entity's text, layer, colour or lineweight and the change
// log, which readers never look at, and grow none of those tables; a run makes them for every
// label and marker while the workers read. The thread that owns the drawing reads without the
// lock: only it writes.
class Drawing {
 public:
  Drawing();
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  // Layers. Names compare without regard to letter case; layer "0" always exists.
  LayerId Layer(std::string_view name);  // the layer of that name, created when absent
  std::optional<LayerId> FindLayer(std::string_view name) const;
  const std::string& LayerName(LayerId layer) const;
  std::size_t LayerCount() const;
  // The layer's colour index as its table record gives it (7 when it names none); negative
  // when the layer is switched off.
  int32_t LayerColor(LayerId layer) const;
  void SetLayerColor(LayerId layer, int32_t color);
  // The dashes of a layer's linetype in drawing units, the drawing's linetype scale applied, as
  // the linetype lists them: a dash > 0, a gap < 0, a dot 0. Empty: a continuous line.
  const std::vector<double>& LayerDashes(LayerId layer) const;
  void SetLayerDashes(LayerId layer, std::vector<double> dashes);

  // Block definitions. Names compare without regard to letter case.
  BlockId AddBlock(std::string name, Point3 base_point = {});  // the existing one when present
  std::optional<BlockId> FindBlock(std::string_view name) const;
  const std::string& BlockName(BlockId block) const;
  Point3 BlockBasePoint(BlockId block) const;
  const std::vector<EntityId>& BlockEntities(BlockId block) const;  // in definition order
  std::size_t BlockCount() const;

  // Building. Coordinates are as DXF stores them (see entity_data.h). Each call appends the
  // entity at the end of its container's order. A reference's attributes are added afterwards
  // with AddAttribute; block geometry may be added before or after references to the block.
  EntityId AddLwPolyline(Container where, const EntityProps& props, PolylineData data);
  EntityId AddPolyline2d(Container where, const EntityProps& props, PolylineData data);
  EntityId AddBlockReference(Container where, const EntityProps& props, BlockReferenceData data);
  EntityId AddAttribute(EntityId reference, const EntityProps& props, AttributeData data);
  EntityId AddAttributeDefinition(BlockId block, const EntityProps& props,
                                  AttributeDefinitionData data);
  EntityId AddLine(Container where, const EntityProps& props, LineData data);
  EntityId AddCircle(Container where, const EntityProps& props, CircleData data);
  EntityId AddArc(Container where, const EntityProps& props, ArcData data);
  EntityId AddText(Container where, const EntityProps& props, TextData data);
  EntityId AddGeneric(Container where, const EntityProps& props, GenericData data);

  // Handles: the next one given to a new entity (the file's $HANDSEED).
  Handle NextHandle() const;
  void SetNextHandle(Handle next);  // never below one past the highest handle in use

  // Held shared by a thread other than the owner's around FindByHandle and Path (see above).
  std::shared_lock<std::shared_mutex> ShareForReading() const;

  // Lookup. Accessors of the wrong kind throw zav::Error.
  std::size_t EntityCount() const;  // every entity, all containers
  std::optional<EntityId> FindByHandle(Handle handle) const;
  std::optional<EntityId> FindByHandle(std::string_view hex) const;  // "2A" or "2a"
  EntityKind Kind(EntityId entity) const;
  Handle HandleOf(EntityId entity) const;
  std::string HandleText(EntityId entity) const;  // upper-case hexadecimal, no leading zeros
  uint64_t SourceId(EntityId entity) const;
  Container ContainerOf(EntityId entity) const;  // attributes: Space::kReference
  EntityId OwnerReference(EntityId attribute) const;
  LayerId LayerOf(EntityId entity) const;
  int32_t Color(EntityId entity) const;
  int32_t Lineweight(EntityId entity) const;
  const PolylineData& Polyline(EntityId entity) const;  // lightweight and old-style 2D
  const BlockReferenceData& BlockReference(EntityId entity) const;
  const AttributeData& Attribute(EntityId entity) const;
  const AttributeDefinitionData& AttributeDefinition(EntityId entity) const;
  const LineData& Line(EntityId entity) const;
  const CircleData& Circle(EntityId entity) const;
  const ArcData& Arc(EntityId entity) const;
  const TextData& Text(EntityId entity) const;
  const GenericData& Generic(EntityId entity) const;
  std::vector<EntityId> DrawingOrder(Space space = Space::kModel) const;  // model or paper space

  // Geometry, world coordinates.
  std::optional<Box3> Extents(EntityId entity) const;  // none for an entity without geometry
  std::optional<Box3> ModelExtents() const;            // of all model-space entities
  std::optional<CurvePath> Path(EntityId entity) const;  // polylines only
  // A block reference's map from block to world coordinates: 4x4, row-major.
  std::array<double, 16> BlockTransform(EntityId reference) const;
  // Area of a polyline, arcs included, an open one as if closed; always >= 0.
  double Area(EntityId entity) const;

  // Editing, as the host members do it.
  EntityId Copy(EntityId entity);  // new handle, placed right after the original
  // Scales about a base point (world coordinates). When the scalings of an entity add up to
  // nothing again (0.001 then 1000 about the same point), its original numbers come back exactly.
  void Scale(EntityId entity, const Point3& base_point, double factor);
  void SetAttributeText(EntityId attribute, std::string text);
  void SetLayer(EntityId entity, std::string_view layer);
  void SetColor(EntityId entity, int32_t color);
  void SetLineweight(EntityId entity, int32_t lineweight);

  // Selections over model space, in drawing order. `matches` decides the filter.
  std::vector<EntityId> SelectAll(const FilterMatcher& matches) const;
  // The polygon is x, y, z per point in world coordinates (z ignored); at least 3 points.
  std::vector<EntityId> SelectByPolygon(const std::vector<double>& points, PolygonMode mode,
                                        const FilterMatcher& matches) const;

  // UCS records. Adding a name that exists (letter case aside) redefines that record.
  UcsId AddUcs(UcsRecord record);
  std::optional<UcsId> FindUcs(std::string_view name) const;
  const UcsRecord& Ucs(UcsId ucs) const;
  std::size_t UcsCount() const;

  DrawingChanges Changes() const;

  // Gives back the memory of what selections and extents keep (the spatial index, block
  // shapes); it is built again when needed.
  void ReleaseCaches();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zav::embedded
