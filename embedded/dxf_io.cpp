/*
 * Turns a parsed DXF document into a Drawing and later carries the drawing's changes back into the
 * same document, group by group. DrawingBuilder fills the tables first, then the blocks, then the
 * entities, and gives what it reads a source id that leads back to its group. Before output, the
 * document is put back to its state as read, and ChangeWriter compares the drawing with the fields
 * of the file and drafts the groups that differ. DraftEditor is the tool for those comparisons,
 * both for groups changed in place and for copies. The two sides share the map from UCS names to
 * records, which the builder fills and the writer looks up.
 */
#include "embedded/dxf_io.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <variant>

#include "common/errors.h"
#include "common/text.h"
#include "dxf/entity_views.h"
#include "dxf/group_codes.h"
#include "embedded/dxf_io_parallel.h"

namespace zav::embedded {
namespace {

using dxf::GroupDraft;
using dxf::GroupIndex;
using dxf::GroupKind;
using dxf::GroupView;
using dxf::Point3d;

// Source ids are group indices plus one, so that 0 means "not from the file".
uint64_t SourceIdOf(GroupIndex group) { return uint64_t{group} + 1; }
// The inverse of SourceIdOf: id 1 is group 0. An id of 0 must be ruled out first, since
// subtracting one would wrap around to a huge index.
GroupIndex GroupOf(uint64_t source_id) { return static_cast<GroupIndex>(source_id - 1); }

Point3 ToPoint(const Point3d& p) { return {p.x, p.y, p.z}; }

// A text shorter than the prefix gives a shorter substring and so compares unequal. Anything may
// follow the prefix: "*PAPER_SPACE0" starts with "*Paper_Space", which is how numbered layouts are
// recognised.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return ToUpper(text.substr(0, prefix.size())) == ToUpper(prefix);
}

// The group after an entity and its followers (attributes, vertices, SEQEND).
GroupIndex EntityEnd(const dxf::Document& document, GroupIndex group) {
  const GroupKind kind = document.KindOf(group);
  // Just two kinds own followers: INSERT its ATTRIBs and POLYLINE its VERTEX records. Any other
  // kind ends at the next group.
  const GroupKind follower = kind == GroupKind::kInsert     ? GroupKind::kAttrib
                             : kind == GroupKind::kPolyline ? GroupKind::kVertex
                                                            : GroupKind::kNoType;
  GroupIndex next = group + 1;
  if (follower == GroupKind::kNoType) return next;
  const GroupIndex count = document.GroupCount();
  while (next < count && document.KindOf(next) == follower) ++next;
  // The SEQEND is taken when present but not required. An INSERT at group 10 with ATTRIBs at 11
  // and 12 and a SEQEND at 13 ends at 14; without the SEQEND it ends at 13.
  if (next < count && document.KindOf(next) == GroupKind::kSeqEnd) ++next;
  return next;
}

// Keeps the file's order and leaves out the SEQEND, so the i-th result is the i-th vertex or
// attribute of the entity.
std::vector<GroupIndex> Followers(const dxf::Document& document, GroupIndex group, GroupKind kind) {
  std::vector<GroupIndex> followers;
  const GroupIndex end = EntityEnd(document, group);
  for (GroupIndex next = group + 1; next < end; ++next)
    if (document.KindOf(next) == kind) followers.push_back(next);
  return followers;
}

// The name the host reports for entity kinds the drawing keeps generically.
std::string ObjectNameOf(std::string_view type) {
  // The keys view string literals, which live as long as the program. Worker threads get here
  // through Generic; the language makes the first initialisation of a static local safe among
  // threads, and afterwards the map is just read.
  static const std::map<std::string_view, const char*> kNames = {
      {"POINT", "AcDbPoint"},       {"MTEXT", "AcDbMText"},         {"HATCH", "AcDbHatch"},
      {"SPLINE", "AcDbSpline"},     {"ELLIPSE", "AcDbEllipse"},     {"3DFACE", "AcDbFace"},
      {"SOLID", "AcDbTrace"},       {"TRACE", "AcDbTrace"},         {"DIMENSION", "AcDbDimension"},
      {"LEADER", "AcDbLeader"},     {"MULTILEADER", "AcDbMLeader"}, {"VIEWPORT", "AcDbViewport"},
      {"IMAGE", "AcDbRasterImage"}, {"WIPEOUT", "AcDbWipeout"},     {"RAY", "AcDbRay"},
      {"XLINE", "AcDbXline"},       {"REGION", "AcDbRegion"},       {"3DSOLID", "AcDb3dSolid"},
      {"MLINE", "AcDbMline"},       {"TOLERANCE", "AcDbFcf"},       {"SHAPE", "AcDbShape"},
      {"ATTDEF", "AcDbAttributeDefinition"},
  };
  auto found = kNames.find(type);
  if (found != kNames.end()) return found->second;
  // For types not in the table, the first letter stays and the rest becomes lower case: "HELIX"
  // gives "AcDbHelix". Names with inner capitals, such as "AcDbMText", cannot come out of this
  // rule and need their entry in the table.
  std::string name = "AcDb";
  for (std::size_t i = 0; i < type.size(); ++i)
    name += i == 0 ? type[i] : static_cast<char>(std::tolower(static_cast<unsigned char>(type[i])));
  return name;
}

// Extents of the generic kinds whose points lie in world coordinates and bound them.
std::optional<Box3> GenericExtents(const GroupView& entity) {
  const std::string_view type = entity.Type();
  const bool corner_points = type == "POINT" || type == "3DFACE" || type == "SPLINE" || type == "MTEXT";
  const bool ocs_corners = type == "SOLID" || type == "TRACE";
  if (!corner_points && !ocs_corners && type != "ELLIPSE") return std::nullopt;
  // The corners of these kinds are in the entity's own coordinate system, which matches the world
  // only under the default normal. With another normal no extents are given, rather than wrong
  // ones.
  if (ocs_corners) {
    Point3d normal = dxf::ReadCircle(entity).normal;  // the 210 normal
    if (!(normal == dxf::kDefaultNormal)) return std::nullopt;
  }
  // Coordinates gathered per axis: 0 is x, 1 is y, 2 is z, in the order of their tags.
  std::vector<double> axis[3];
  entity.ForEachDataTag([&](dxf::TagIndex tag) {
    // The tens digit of the code picks the axis and the units digit the point: 21 is y (21 / 10 -
    // 1 = 1) of point 1. An ellipse takes just points 0 and 1. A value that does not parse counts
    // as 0, which keeps the axes in step with each other.
    const int code = entity.Code(tag);
    if (code >= 10 && code <= 33 && code % 10 <= 3 && (type != "ELLIPSE" || code % 10 <= 1))
      axis[code / 10 - 1].push_back(dxf::ParseReal(entity.Value(tag)).value_or(0));
    return true;
  });
  // Without an x or a y there is nothing to bound. A missing z alone means a flat entity at height
  // 0.
  if (axis[0].empty() || axis[1].empty()) return std::nullopt;
  if (axis[2].empty()) axis[2].push_back(0);
  Box3 box;
  if (type == "ELLIPSE") {
    // Centre (10) and major axis end (11, relative): the curve lies within the major radius.
    if (axis[0].size() < 2 || axis[1].size() < 2) return std::nullopt;
    const double z_major = axis[2].size() > 1 ? axis[2][1] : 0;
    // Gives a cube around the centre, not the tightest box. Centre (10, 5, 0) and major axis (3,
    // 4, 0) give radius 5 and a box from (5, 0, -5) to (15, 10, 5). Reading index 0 as the centre
    // relies on its tags coming before those of the axis end.
    const double radius = std::sqrt(axis[0][1] * axis[0][1] + axis[1][1] * axis[1][1] + z_major * z_major);
    const Point3 center{axis[0][0], axis[1][0], axis[2][0]};
    for (int i = 0; i < 3; ++i) box.min[i] = center[i] - radius, box.max[i] = center[i] + radius;
    return box;
  }
  for (int i = 0; i < 3; ++i) {
    // Each axis holds at least one value by now, so both iterators may be dereferenced.
    auto [low, high] = std::minmax_element(axis[i].begin(), axis[i].end());
    box.min[i] = *low;
    box.max[i] = *high;
  }
  return box;
}

// Serves TEXT, ATTRIB and ATTDEF alike. The numbers are taken over without rounding, so that a
// placement nobody touched compares equal to the file when changes are written.
TextPlacement PlacementOf(const dxf::TextFields& text) {
  TextPlacement placement;
  placement.position = ToPoint(text.position);
  placement.alignment = ToPoint(text.alignment);
  placement.height = text.height;
  placement.rotation = text.rotation;
  placement.width_factor = text.width_factor;
  placement.horizontal = static_cast<int16_t>(text.horizontal);
  placement.vertical = static_cast<int16_t>(text.vertical);
  placement.normal = ToPoint(text.normal);
  return placement;
}

// Builds the drawing from the document; every entity's source id names its group. The entities
// are read on worker threads and go into the drawing in the file's order.
class DrawingBuilder {
 public:
  DrawingBuilder(const dxf::Document& document, Drawing& drawing,
                 std::unordered_map<std::string, GroupIndex>& ucs_records)
      : document_(document), drawing_(drawing), ucs_records_(ucs_records) {}

  // The order matters: layers look up linetypes, and Read needs the paper space records complete
  // before worker threads start, because they consult that set without a lock.
  void Build() {
    drawing_.SetNextHandle(document_.NextHandle());
    const dxf::DrawingStructure& structure = document_.Structure();
    ReadLinetypes(structure);
    if (const dxf::TableRange* layers = structure.FindTable("LAYER"))
      for (GroupIndex record : layers->records) AddLayer(document_.View(record));
    // Remembers the handles of the paper space block records, so that an entity owned by one of
    // them can be placed in paper space even if it does not say so itself. Records without a
    // handle cannot be anyone's owner and are skipped.
    if (const dxf::TableRange* records = structure.FindTable("BLOCK_RECORD"))
      for (GroupIndex record : records->records)
        if (StartsWithNoCase(dxf::RecordName(document_.View(record)), "*Paper_Space"))
          if (auto handle = document_.HandleOf(record)) paper_space_records_.insert(*handle);
    if (const dxf::TableRange* systems = structure.FindTable("UCS"))
      for (GroupIndex record : systems->records) AddUcs(record);

    // Blocks first, so that references find their definition's base point.
    std::vector<Container> block_containers;
    // A pass of its own, so that all definitions exist before the entities of any block are added:
    // a block may refer to one that is defined further down. One container is pushed per block,
    // which keeps the list parallel to structure.blocks.
    for (const dxf::BlockRange& block : structure.blocks) {
      const dxf::BlockFields fields = dxf::ReadBlock(document_.View(block.head));
      // The blocks that stand for model and paper space do not become definitions; their entities
      // go straight into the space.
      if (StartsWithNoCase(fields.name, "*Model_Space")) block_containers.push_back(Container::Model());
      else if (StartsWithNoCase(fields.name, "*Paper_Space")) block_containers.push_back(Container::Paper());
      else block_containers.push_back(
          Container::InBlock(drawing_.AddBlock(Decode(fields.name), ToPoint(fields.base))));
    }
    // Index i pairs a block's entities with the container chosen for it in the loop above.
    for (std::size_t i = 0; i < structure.blocks.size(); ++i)
      AddEntities(structure.blocks[i].entities, block_containers[i]);
    // No container is passed here, which makes Read choose model or paper space for each entity.
    AddEntities(structure.entities, std::nullopt);
    // Placed after all reading: nothing in the build views a group from here on.
    document_.LetGoOfSource();
  }

 private:
  // What a worker needs for reading: views whose memory it uses again, and the layer of the
  // entity it read last with its decoded name (most entities share the layer of the one before).
  struct Scratch {
    GroupView entity;
    // Refilled for one ATTRIB or VERTEX after another while `entity` goes on showing the main
    // group.
    GroupView follower;
    // A copy of the undecoded name, because the view it came from is refilled for the next entity.
    // Both strings start out empty, so an empty layer name on the first entity matches at once and
    // gives an empty layer.
    std::string layer_bytes;
    std::string layer;
  };

  // An entity of the file with its numbers read and its texts decoded, ready for the drawing.
  struct LwPolyline {
    PolylineData data;
  };
  // Holds the same data as LwPolyline; the separate type is what lets Add tell which kind of
  // polyline the drawing should make.
  struct Polyline2d {
    PolylineData data;
  };
  // Carries the block's name instead of its id, since getting the id can change the drawing and so
  // has to wait for the building thread.
  struct Reference {
    std::string block;
    BlockReferenceData data;
    // Attributes travel with their reference because adding them needs its id, which does not
    // exist until Add has put the reference in.
    std::vector<std::pair<EntityProps, AttributeData>> attributes;
  };
  using Geometry = std::variant<std::monostate, LwPolyline, Polyline2d, Reference, AttributeDefinitionData,
                                LineData, CircleData, ArcData, TextData, GenericData>;
  // What passes from the worker threads to the building thread. The geometry starts as
  // std::monostate, and Add puts nothing into the drawing for that.
  struct ReadEntity {
    Container where;
    EntityProps props;
    Geometry geometry;  // none for followers without their entity
  };

  // The entities of a block definition (in `block`) or of the ENTITIES section (model or paper
  // space, as each says).
  void AddEntities(const std::vector<dxf::EntityRange>& entities, std::optional<Container> block) {
    // The first function runs on workers, each with a Scratch, and the second on the building
    // thread in index order. Read must therefore leave drawing_ and the builder's other members
    // unchanged, which its const helps to enforce, while Add may change them freely.
    ReadInOrder<Scratch>(
        entities.size(),
        [&](std::size_t i, Scratch& scratch) { return Read(entities[i], block, scratch); },
        [&](ReadEntity&& entity) { Add(std::move(entity)); });
  }

  std::string Decode(std::string_view bytes) const { return document_.Encoding().Decode(bytes); }

  void AddLayer(const GroupView& record) {
    const LayerId layer = drawing_.Layer(Decode(dxf::RecordName(record)));
    // A missing or unreadable colour leaves the layer with the one the drawing gave it.
    if (auto color = record.FindValue(62))
      if (auto number = dxf::ParseInteger(*color)) drawing_.SetLayerColor(layer, static_cast<int32_t>(*number));
    if (auto linetype = record.FindValue(6)) {
      // Needs linetypes_ to be filled already. A linetype without a record sets no dashes, while
      // one that has a record without 49 groups sets an empty list.
      auto found = linetypes_.find(ToUpper(Decode(*linetype)));
      if (found != linetypes_.end()) drawing_.SetLayerDashes(layer, found->second);
    }
  }

  // The dashes of every linetype (its 49 groups), scaled by $LTSCALE, by upper-case name.
  void ReadLinetypes(const dxf::DrawingStructure& structure) {
    double scale = 1;
    // The scale stays 1 when $LTSCALE is missing, does not parse, or is zero or negative, any of
    // which would spoil the dash lengths.
    if (auto text = document_.HeaderValue("$LTSCALE", 40))
      if (auto number = dxf::ParseReal(*text); number && *number > 0) scale = *number;
    const dxf::TableRange* types = structure.FindTable("LTYPE");
    if (!types) return;
    for (GroupIndex record : types->records) {
      const GroupView view = document_.View(record);
      std::vector<double> dashes;
      view.ForEachDataTag([&](dxf::TagIndex tag) {
        // The sign survives the scaling and so keeps gaps apart from dashes: with $LTSCALE 2,
        // lengths 12.7 and -6.35 become 25.4 and -12.7. A length that does not parse is left out
        // of the list.
        if (view.Code(tag) == 49)
          if (auto length = dxf::ParseReal(view.Value(tag))) dashes.push_back(*length * scale);
        return true;
      });
      // Of two records whose names differ in case at most, the later one wins.
      linetypes_[ToUpper(Decode(dxf::RecordName(view)))] = std::move(dashes);
    }
  }

  // The entity's own flag decides first, then its owner. Without either, or with an owner handle
  // that does not parse, the entity counts as model space.
  bool InPaperSpace(const dxf::CommonFields& common) const {
    if (common.paper_space) return true;
    if (!common.owner) return false;
    auto owner = dxf::ParseHandle(*common.owner);
    return owner && paper_space_records_.count(*owner);
  }

  // The properties of group `group`, seen in `view`.
  EntityProps PropsOf(GroupIndex group, const GroupView& view, const dxf::CommonFields& common,
                      Scratch& scratch) const {
    EntityProps props;
    // Decodes the layer name again just when its bytes differ from those of the group read before.
    // Attributes go through the same cache, so an INSERT whose attributes lie on another layer
    // replaces the entry.
    if (common.layer != scratch.layer_bytes) {
      scratch.layer_bytes.assign(common.layer);
      scratch.layer = Decode(common.layer);
    }
    props.layer = scratch.layer;
    // WriteProperties puts the same defaults in for missing tags. The two must stay alike, or an
    // entity without a colour or lineweight tag would look changed.
    props.color = common.color.value_or(kColorByLayer);
    props.lineweight = common.lineweight.value_or(kLineweightByLayer);
    // Handle 0 stands for none, whether the tag is missing or unreadable.
    if (auto tag = view.HandleTag()) props.handle = dxf::ParseHandle(view.Value(*tag)).value_or(0);
    props.source_id = SourceIdOf(group);
    return props;
  }

  void AddUcs(GroupIndex record) {
    const dxf::UcsFields fields = dxf::ReadUcs(document_.View(record));
    UcsRecord ucs;
    ucs.name = Decode(fields.name);
    ucs.origin = ToPoint(fields.origin);
    ucs.x_axis = ToPoint(fields.x_axis);
    ucs.y_axis = ToPoint(fields.y_axis);
    ucs.from_file = true;
    // Has to come before the move below, which may empty the name. The key is upper-case because
    // WriteChangedUcs searches that way; if a name occurs twice, the later record is the one that
    // gets changed.
    ucs_records_[ToUpper(ucs.name)] = record;
    drawing_.AddUcs(std::move(ucs));
  }

  // Reads the entity of `range`: its main group and its followers. Runs on worker threads.
  ReadEntity Read(const dxf::EntityRange& range, std::optional<Container> block, Scratch& scratch) const {
    // Fills scratch.entity first, which the helpers called below read from.
    const GroupIndex group = range.group;
    document_.View(group, scratch.entity);
    const GroupView& entity = scratch.entity;
    const dxf::CommonFields common = dxf::ReadCommon(entity);
    ReadEntity read;
    // Inside a block the given container wins, and the entity's own paper space flag or owner is
    // not looked at.
    read.where = block ? *block : InPaperSpace(common) ? Container::Paper() : Container::Model();
    read.props = PropsOf(group, entity, common, scratch);
    const std::string_view type = entity.Type();
    switch (document_.KindOf(group)) {
      // Vertices are copied one to one, so vertex i of the drawing stays vertex i of the group;
      // writing back depends on that pairing.
      case GroupKind::kLwPolyline: {
        const dxf::LwPolylineFields fields = dxf::ReadLwPolyline(entity);
        PolylineData data;
        data.vertices.reserve(fields.vertices.size());
        for (const dxf::LwVertex& v : fields.vertices) data.vertices.push_back({v.x, v.y, v.bulge});
        data.closed = fields.Closed();
        data.elevation = fields.elevation;
        data.normal = ToPoint(fields.normal);
        read.geometry = LwPolyline{std::move(data)};
        break;
      }
      case GroupKind::kPolyline:
        read.geometry = ReadPolyline(range, scratch);
        break;
      case GroupKind::kInsert: {
        const dxf::InsertFields fields = dxf::ReadInsert(entity);
        Reference reference;
        reference.block = Decode(fields.name);
        reference.data.insertion = ToPoint(fields.insertion);
        reference.data.scale = ToPoint(fields.scale);
        reference.data.rotation = fields.rotation;
        reference.data.normal = ToPoint(fields.normal);
        reference.attributes.reserve(range.followers);
        for (GroupIndex attribute = group + 1; attribute < range.end(); ++attribute) {
          // Passes over the SEQEND that may close the range.
          if (document_.KindOf(attribute) != GroupKind::kAttrib) continue;
          document_.View(attribute, scratch.follower);
          const dxf::TextFields text = dxf::ReadText(scratch.follower);
          // The attribute's own group index goes into its source id, so a changed text or
          // placement is later written to the ATTRIB and not to the INSERT.
          reference.attributes.emplace_back(
              PropsOf(attribute, scratch.follower, dxf::ReadCommon(scratch.follower), scratch),
              AttributeData{Decode(text.tag), Decode(text.text), PlacementOf(text)});
        }
        read.geometry = std::move(reference);
        break;
      }
      // The drawing takes attribute definitions as part of a block. One lying in model or paper
      // space has no block to go to and is kept generically.
      case GroupKind::kAttDef:
        if (read.where.space == Space::kBlock) {
          const dxf::TextFields text = dxf::ReadText(entity);
          read.geometry = AttributeDefinitionData{Decode(text.tag), Decode(text.prompt), Decode(text.text),
                                                  PlacementOf(text)};
        } else {
          read.geometry = Generic(entity, type);
        }
        break;
      case GroupKind::kLine: {
        const dxf::LineFields fields = dxf::ReadLine(entity);
        read.geometry = LineData{ToPoint(fields.start), ToPoint(fields.end)};
        break;
      }
      case GroupKind::kCircle: {
        const dxf::CircleFields fields = dxf::ReadCircle(entity);
        read.geometry = CircleData{ToPoint(fields.center), fields.radius, ToPoint(fields.normal)};
        break;
      }
      // Arcs share ReadCircle with circles, which also delivers the two angles.
      case GroupKind::kArc: {
        const dxf::CircleFields fields = dxf::ReadCircle(entity);
        read.geometry = ArcData{ToPoint(fields.center), fields.radius, fields.start_angle, fields.end_angle,
                                ToPoint(fields.normal)};
        break;
      }
      case GroupKind::kText: {
        const dxf::TextFields text = dxf::ReadText(entity);
        read.geometry = TextData{Decode(text.text), PlacementOf(text)};
        break;
      }
      case GroupKind::kAttrib:
      case GroupKind::kVertex:
      case GroupKind::kSeqEnd:
        break;  // followers without their entity: kept in the file, nothing to draw
      // Kinds without a structure of their own keep just their type, reported name and, where they
      // can be told, extents.
      default:
        read.geometry = Generic(entity, type);
        break;
    }
    return read;
  }

  static GenericData Generic(const GroupView& entity, std::string_view type) {
    return {std::string(type), ObjectNameOf(type), GenericExtents(entity)};
  }

  // Expects scratch.entity to show the POLYLINE already, as Read leaves it. The follower view is
  // refilled per vertex, so the fields are collected in a list before the kind of polyline is
  // decided.
  Geometry ReadPolyline(const dxf::EntityRange& range, Scratch& scratch) const {
    const dxf::PolylineFields fields = dxf::ReadPolyline(scratch.entity);
    std::vector<dxf::VertexFields> vertices;
    for (GroupIndex vertex : Followers(document_, range.group, GroupKind::kVertex)) {
      document_.View(vertex, scratch.follower);
      vertices.push_back(dxf::ReadVertex(scratch.follower));
    }
    if (fields.Is2d()) {
      PolylineData data;
      for (const dxf::VertexFields& v : vertices) data.vertices.push_back({v.point.x, v.point.y, v.bulge});
      data.closed = fields.Closed();
      data.elevation = fields.elevation;
      data.normal = ToPoint(fields.normal);
      // Asks both that the drawing is old enough and that no vertex or flag would lose its meaning
      // in a lightweight polyline. The group in the file stays a POLYLINE with its VERTEX records,
      // which WriteNumbers has to allow for.
      if (opens_as_lightweight_ && IsPlain2d(fields, vertices)) return LwPolyline{std::move(data)};
      return Polyline2d{std::move(data)};
    }
    // 3D polylines and meshes: their vertices are world points.
    std::optional<Box3> extents;
    // The first vertex starts the box as a single point and the others widen it. Without vertices
    // the extents stay unset.
    for (const dxf::VertexFields& v : vertices) {
      const Point3 p = ToPoint(v.point);
      if (!extents) extents = Box3{p, p};
      for (int i = 0; i < 3; ++i)
        extents->min[i] = std::min(extents->min[i], p[i]), extents->max[i] = std::max(extents->max[i], p[i]);
    }
    // Bit 16 marks a polygon mesh and bit 64 a polyface mesh; with neither, what is left is a 3D
    // polyline.
    const char* object_name = (fields.flags & 16) ? "AcDbPolygonMesh"
                              : (fields.flags & 64) ? "AcDbPolyFaceMesh" : "AcDb3dPolyline";
    return GenericData{"POLYLINE", object_name, extents};
  }

  // Of a 2D polyline: made of its vertices alone, neither curve-fit (2) nor spline-fit (4), and
  // no vertex made by fitting (1, 8), a tangent (2), a spline frame point (16) or a vertex of a
  // 3D kind (32, 64, 128).
  static bool IsPlain2d(const dxf::PolylineFields& fields, const std::vector<dxf::VertexFields>& vertices) {
    // Flags 1 (closed) pass, while flags 5 fail because 5 contains the 4 of a spline fit.
    if (fields.flags & (2 | 4)) return false;
    // An empty vertex list passes, since none of its vertices breaks the rule.
    return std::none_of(vertices.begin(), vertices.end(), [](const dxf::VertexFields& v) {
      return (v.flags & (1 | 2 | 8 | 16 | 32 | 64 | 128)) != 0;
    });
  }

  // Puts an entity read into the drawing. Runs on the building thread.
  void Add(ReadEntity&& read) {
    // Only the geometry is moved out of `read` below, so the container and the properties remain
    // valid throughout the visit.
    const Container where = read.where;
    const EntityProps& props = read.props;
    std::visit(
        [&](auto&& geometry) {
          using Kind = std::decay_t<decltype(geometry)>;
          // The chain has no branch for std::monostate, so stray ATTRIB, VERTEX and SEQEND groups
          // fall through and add nothing.
          if constexpr (std::is_same_v<Kind, LwPolyline>) {
            drawing_.AddLwPolyline(where, props, std::move(geometry.data));
          } else if constexpr (std::is_same_v<Kind, Polyline2d>) {
            drawing_.AddPolyline2d(where, props, std::move(geometry.data));
          } else if constexpr (std::is_same_v<Kind, Reference>) {
            // References mostly follow others of the same block: its name is looked up once.
            if (!last_block_name_ || geometry.block != *last_block_name_) {
              // Copied before the next line gives the name away. The comparison is exact, so a
              // name in other letter case just costs one more lookup.
              last_block_name_ = geometry.block;
              last_block_ = drawing_.AddBlock(std::move(geometry.block));
            }
            geometry.data.block = last_block_;
            // The id is needed at once for the attributes. They are added in file order, and
            // CopyDrafts later pairs them with the ATTRIB groups by position.
            const EntityId reference = drawing_.AddBlockReference(where, props, std::move(geometry.data));
            for (auto& [attribute_props, attribute] : geometry.attributes)
              drawing_.AddAttribute(reference, attribute_props, std::move(attribute));
          } else if constexpr (std::is_same_v<Kind, AttributeDefinitionData>) {
            drawing_.AddAttributeDefinition(where.block, props, std::move(geometry));
          } else if constexpr (std::is_same_v<Kind, LineData>) {
            drawing_.AddLine(where, props, geometry);
          } else if constexpr (std::is_same_v<Kind, CircleData>) {
            drawing_.AddCircle(where, props, geometry);
          } else if constexpr (std::is_same_v<Kind, ArcData>) {
            drawing_.AddArc(where, props, geometry);
          } else if constexpr (std::is_same_v<Kind, TextData>) {
            drawing_.AddText(where, props, std::move(geometry));
          } else if constexpr (std::is_same_v<Kind, GenericData>) {
            drawing_.AddGeneric(where, props, std::move(geometry));
          }
        },
        std::move(read.geometry));
  }

  const dxf::Document& document_;
  Drawing& drawing_;
  // Belongs to the DxfFile, so it outlives the builder and is there when changes are written.
  std::unordered_map<std::string, GroupIndex>& ucs_records_;
  // Handles of the paper space block records. Filled in Build before the first worker starts and
  // just read after that.
  std::unordered_set<uint64_t> paper_space_records_;
  std::unordered_map<std::string, std::vector<double>> linetypes_;  // dashes by upper-case name
  std::optional<std::string> last_block_name_;  // of the reference added last, and its block
  BlockId last_block_ = 0;
  // The drawing editor opens the plain 2D polylines of drawings before R13 as lightweight ones.
  const bool opens_as_lightweight_ = document_.Release() <= 1009;
};


// Changes the output group that stands for one group of the file, and says whether it did.
// Numbers are compared with the file's exactly: one that a run gave back exactly keeps its bytes.
class DraftEditor {
 public:
  // Takes a way to reach the draft instead of the draft itself, so that an editor can be made for
  // a group that turns out unchanged without copying it.
  DraftEditor(std::function<GroupDraft&()> draft, const dxf::TextEncoding& encoding)
      : draft_(std::move(draft)), encoding_(encoding) {}

  // For a group edited in place, the first call makes the draft and so marks the group for
  // replacement. Call it just when there is something to write.
  GroupDraft& Draft() { return draft_(); }

  void Real(int16_t code, double file, double model, std::optional<int16_t> anchor = std::nullopt) {
    // An exact comparison on purpose: a tolerance would drop small moves. A NaN differs from
    // everything, itself included, and so would be written each time.
    if (file == model) return;
    // The anchor is tried first; when Set reports that it failed with it, the value is set without
    // one.
    if (!Draft().Set(code, dxf::RealText(model), anchor)) Draft().Set(code, dxf::RealText(model));
  }
  // For code 10 the coordinates are 10, 20 and 30, and y and z name the coordinate before them as
  // their anchor. Each is compared alone, so a move along x leaves the bytes of y and z as they
  // were.
  void Point(int16_t code, const Point3d& file, const Point3& model,
             std::optional<int16_t> anchor = std::nullopt) {
    Real(code, file.x, model[0], anchor);
    Real(static_cast<int16_t>(code + 10), file.y, model[1], code);
    Real(static_cast<int16_t>(code + 20), file.z, model[2], static_cast<int16_t>(code + 10));
  }
  void Text(int16_t code, std::string_view file_bytes, std::string_view model,
            std::optional<int16_t> anchor = std::nullopt) {
    // Compares decoded text, so bytes that merely spell the same text another way are left alone.
    if (encoding_.Decode(file_bytes) == model) return;
    const std::string bytes = encoding_.Encode(model);
    if (!Draft().Set(code, bytes, anchor)) Draft().Set(code, bytes);
  }
  // Vertex `index` of a lightweight polyline: its 10/20 pair and the bulge (42) after it.
  void Vertex(std::size_t index, const dxf::LwVertex& file, const Vertex& model) {
    if (file.x == model.x && file.y == model.y && file.bulge == model.bulge) return;
    GroupDraft& draft = Draft();
    // Counts on the polyline having a code 10 tag for this index. WriteNumbers sees to that by
    // comparing the vertex counts first.
    const std::size_t x = *draft.FindNth(10, index);
    draft.SetValueAt(x, dxf::RealText(model.x));
    std::size_t at = x + 1;
    // A vertex reaches up to the next code 10, to the extended data that 1001 opens, or to the end
    // of the group.
    for (; at < draft.Tags().size() && draft.Tags()[at].code != 10 && draft.Tags()[at].code != 1001; ++at) {
      if (draft.Tags()[at].code == 20) draft.SetValueAt(at, dxf::RealText(model.y));
      if (draft.Tags()[at].code == 42) {
        draft.SetValueAt(at, dxf::RealText(model.bulge));
        return;
      }
    }
    // Reached when the vertex has no 42 tag; a bulge of 0 is the default and needs none. With tags
    // 10, 20, 10, 20 and a new bulge on vertex 0, the scan stops at the second 10 and the 42 goes
    // in front of it, where it still belongs to vertex 0.
    if (model.bulge != 0) draft.Insert(at, 42, dxf::RealText(model.bulge));
  }

 private:
  std::function<GroupDraft&()> draft_;
  // A reference to the document's encoding, so an editor must not outlive the document.
  const dxf::TextEncoding& encoding_;
};

// The editor of the output group standing for a group of the file.
using EditorFor = std::function<DraftEditor(GroupIndex)>;

// Writes the drawing's changes into the document, which holds the drawing as read.
class ChangeWriter {
 public:
  ChangeWriter(dxf::Document& document, const Drawing& drawing,
               const std::unordered_map<std::string, GroupIndex>& ucs_records)
      : document_(document), drawing_(drawing), ucs_records_(ucs_records) {}

  void Write() {
    // Lists what differs from the drawing as read; the steps below work from this one result.
    const DrawingChanges changes = drawing_.Changes();
    // Starts above what either side has used, so that new handles clash neither with the file's
    // nor with those the drawing gave out.
    next_handle_ = std::max(document_.NextHandle(), drawing_.NextHandle());
    const EditorFor in_place = [this](GroupIndex group) { return InPlace(group); };
    // Comes first, while changes gather in drafts_ alone: geometry that cannot be written throws
    // here before the document has been edited.
    for (EntityId entity : changes.geometry_changed) WriteNumbers(entity, FileGroup(entity), in_place, true);
    for (EntityId entity : changes.properties_changed) WriteEntityProperties(entity, FileGroup(entity), in_place);
    GroupView attribute;
    for (const auto& change : changes.attribute_texts) {
      const GroupIndex group = FileGroup(change.attribute);
      document_.View(group, attribute);
      auto text = attribute.Find(1);
      // The short way edits the tag in the document directly. It is closed to a group that already
      // has a draft, for example because the attribute was also moved: the replacement at the end
      // would overwrite the direct edit. A group without a code 1 tag takes the other way too,
      // since the tag has to be added.
      if (text && !drafts_.count(group)) document_.SetText(attribute, *text, change.new_text);
      else InPlace(group).Text(1, text ? attribute.Value(*text) : "", change.new_text, 40);
    }
    WriteCopies(changes.added_entities);
    for (UcsId ucs : changes.ucs_changed) WriteChangedUcs(drawing_.Ucs(ucs));
    if (!changes.ucs_added.empty()) WriteAddedUcs(changes.ucs_added);
    // Replacement waits until all steps have run, because they still compare with the groups as
    // read, and because adding UCS records may draft the head of their table.
    for (const auto& [group, draft] : drafts_) document_.ReplaceGroup(group, draft);
    // Handles the drawing gave to entities that lack one in the file stay out of the seed.
    if (!changes.added_entities.empty() || !changes.ucs_added.empty())
      document_.AdvanceHandleSeed(next_handle_);
  }

 private:
  // For a copy this is the group of the entity it stems from, as CopyDrafts relies on. The entity
  // must have a source id other than 0.
  GroupIndex FileGroup(EntityId entity) const { return GroupOf(drawing_.SourceId(entity)); }
  uint64_t TakeHandle() { return next_handle_++; }
  // Lineweights go into releases from 1015 on. When the release is 0, the entity itself is the
  // evidence: one with subclass markers (100) is in the newer form.
  bool WritesLineweights(const GroupView& entity) const {
    return document_.Release() >= 1015 || (document_.Release() == 0 && entity.Find(100));
  }

  DraftEditor InPlace(GroupIndex group) {
    // The draft is copied from the document on first use and shared by all later editors of that
    // group, so geometry, properties and texts add up in one draft. The lambda holds `this`, so
    // the editor must not outlive the writer.
    return DraftEditor(
        [this, group]() -> GroupDraft& {
          auto found = drafts_.find(group);
          if (found == drafts_.end())
            found = drafts_.emplace(group, GroupDraft::CopyOf(document_.View(group))).first;
          return found->second;
        },
        document_.Encoding());
  }

  // The properties of an entity; the VERTEX records and the SEQEND of an old-style polyline take
  // them too, as the drawing editor keeps them.
  void WriteEntityProperties(EntityId entity, GroupIndex group, const EditorFor& editor_for) {
    // Followers of an INSERT are not touched here: its attributes are entities with properties of
    // their own.
    WriteProperties(entity, group, editor_for(group));
    if (document_.KindOf(group) != GroupKind::kPolyline) return;
    const GroupIndex end = EntityEnd(document_, group);
    for (GroupIndex follower = group + 1; follower < end; ++follower)
      WriteProperties(entity, follower, editor_for(follower));
  }

  // `group` is what the entity is compared with, while the editor decides where differences go:
  // the draft of that group, or that of a copy.
  void WriteProperties(EntityId entity, GroupIndex group, DraftEditor editor) {
    const GroupView file = document_.View(group);
    const dxf::CommonFields common = dxf::ReadCommon(file);
    const std::string& layer = drawing_.LayerName(drawing_.LayerOf(entity));
    // Layer names are the same regardless of case, so a difference in case alone is not written.
    if (ToUpper(document_.Encoding().Decode(common.layer)) != ToUpper(layer))
      editor.Draft().SetEntityProperty(8, document_.Encoding().Encode(layer));
    if (drawing_.Color(entity) != common.color.value_or(kColorByLayer)) {
      editor.Draft().SetEntityProperty(62, std::to_string(drawing_.Color(entity)));
      editor.Draft().RemoveAll(420);  // a true colour or a colour name would win over the index
      editor.Draft().RemoveAll(430);
    }
    if (drawing_.Lineweight(entity) != common.lineweight.value_or(kLineweightByLayer) &&
        WritesLineweights(file))
      editor.Draft().SetEntityProperty(370, std::to_string(drawing_.Lineweight(entity)));
  }

  // The calls follow the chain of anchors 30, 40, 50, 41: a tag missing in the file that has to be
  // written is in place before the next one names it as its anchor.
  void WritePlacement(const dxf::TextFields& file, const TextPlacement& model, DraftEditor& editor) {
    editor.Point(10, file.position, model.position);
    editor.Point(11, file.alignment, model.alignment, 72);
    editor.Real(40, file.height, model.height, 30);
    editor.Real(50, file.rotation, model.rotation, 40);
    editor.Real(41, file.width_factor, model.width_factor, 50);
    editor.Point(210, file.normal, model.normal);
  }

  // The geometry of `entity` against its group in the file. `changed` says that the drawing
  // reported a change, which must then be writable.
  void WriteNumbers(EntityId entity, GroupIndex group, const EditorFor& editor_for, bool changed) {
    const GroupView file = document_.View(group);
    DraftEditor editor = editor_for(group);
    switch (drawing_.Kind(entity)) {
      case EntityKind::kLwPolyline: {
        // An old-style polyline opened as a lightweight one keeps its VERTEX records.
        if (file.Is("POLYLINE")) {
          WriteVertexRecords(entity, group, editor_for);
          break;
        }
        const dxf::LwPolylineFields fields = dxf::ReadLwPolyline(file);
        const PolylineData& model = drawing_.Polyline(entity);
        // Existing vertices can be changed but not added or removed, so a different count stops
        // the writing with an error.
        if (model.vertices.size() != fields.vertices.size()) Unwritable(entity, file);
        editor.Real(38, fields.elevation, model.elevation, 70);
        for (std::size_t i = 0; i < model.vertices.size(); ++i)
          editor.Vertex(i, fields.vertices[i], model.vertices[i]);
        break;
      }
      case EntityKind::kPolyline2d:
        WriteVertexRecords(entity, group, editor_for);
        break;
      // A missing tag is read as its default and stays missing while the drawing agrees. An INSERT
      // without scale tags that grows to twice its size gets 41 anchored at 30, 42 at 41 and 43 at
      // 42.
      case EntityKind::kBlockReference: {
        const dxf::InsertFields fields = dxf::ReadInsert(file);
        const BlockReferenceData& model = drawing_.BlockReference(entity);
        editor.Point(10, fields.insertion, model.insertion);
        editor.Real(41, fields.scale.x, model.scale[0], 30);
        editor.Real(42, fields.scale.y, model.scale[1], 41);
        editor.Real(43, fields.scale.z, model.scale[2], 42);
        editor.Real(50, fields.rotation, model.rotation, 43);
        editor.Point(210, fields.normal, model.normal);
        break;
      }
      case EntityKind::kAttribute:
        WritePlacement(dxf::ReadText(file), drawing_.Attribute(entity).placement, editor);
        break;
      case EntityKind::kAttributeDefinition:
        WritePlacement(dxf::ReadText(file), drawing_.AttributeDefinition(entity).placement, editor);
        break;
      case EntityKind::kText:
        WritePlacement(dxf::ReadText(file), drawing_.Text(entity).placement, editor);
        break;
      case EntityKind::kLine: {
        const dxf::LineFields fields = dxf::ReadLine(file);
        editor.Point(10, fields.start, drawing_.Line(entity).start);
        editor.Point(11, fields.end, drawing_.Line(entity).end);
        break;
      }
      case EntityKind::kCircle: {
        const dxf::CircleFields fields = dxf::ReadCircle(file);
        editor.Point(10, fields.center, drawing_.Circle(entity).center);
        editor.Real(40, fields.radius, drawing_.Circle(entity).radius, 30);
        break;
      }
      case EntityKind::kArc: {
        const dxf::CircleFields fields = dxf::ReadCircle(file);
        const ArcData& model = drawing_.Arc(entity);
        editor.Point(10, fields.center, model.center);
        editor.Real(40, fields.radius, model.radius, 30);
        editor.Real(50, fields.start_angle, model.start_angle, 40);
        editor.Real(51, fields.end_angle, model.end_angle, 50);
        break;
      }
      // The drawing holds no numbers for generic kinds that could be compared. A reported change
      // therefore throws, while a copy, which passes false, keeps the tags it was copied with.
      case EntityKind::kGeneric:
        if (changed) Unwritable(entity, file);
        break;
    }
  }

  // Spreads a polyline over its groups: the elevation goes to the POLYLINE's 30, and x, y and
  // bulge go to the VERTEX record at the same position. Vertices that did not change get no draft
  // when edited in place.
  void WriteVertexRecords(EntityId entity, GroupIndex group, const EditorFor& editor_for) {
    const GroupView file = document_.View(group);
    const PolylineData& model = drawing_.Polyline(entity);
    const std::vector<GroupIndex> vertices = Followers(document_, group, GroupKind::kVertex);
    if (model.vertices.size() != vertices.size()) Unwritable(entity, file);
    editor_for(group).Real(30, dxf::ReadPolyline(file).elevation, model.elevation, 20);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const dxf::VertexFields v = dxf::ReadVertex(document_.View(vertices[i]));
      DraftEditor vertex = editor_for(vertices[i]);
      vertex.Real(10, v.point.x, model.vertices[i].x);
      vertex.Real(20, v.point.y, model.vertices[i].y, 10);
      vertex.Real(42, v.bulge, model.vertices[i].bulge, 20);
    }
  }

  [[noreturn]] void Unwritable(EntityId entity, const GroupView& file) const {
    throw Error(document_.FileName() + ": cannot write the changed geometry of " +
                std::string(file.Type()) + " " + drawing_.HandleText(entity));
  }

  void SetHandle(GroupDraft& draft, uint64_t handle) const {
    // Leaving here for a copy means its main group and followers stay without a handle, like the
    // rest of such a drawing.
    if (!document_.HasHandles()) return;  // a drawing without handles gets none
    if (auto at = draft.Find(5)) draft.SetValueAt(*at, dxf::HandleText(handle));
    else draft.Insert(1, 5, dxf::HandleText(handle));
  }

  // A copy goes right behind the entity of the file that precedes it in the drawing's order.
  void WriteCopies(const std::vector<DrawingChanges::AddedEntity>& added) {
    if (added.empty()) return;
    std::unordered_set<EntityId> copies;
    for (const auto& copy : added) copies.insert(copy.entity);
    for (Space space : {Space::kModel, Space::kPaper}) {
      // Starts unset for each space, so a copy in paper space cannot be placed behind an entity of
      // model space.
      std::optional<GroupIndex> anchor;
      for (EntityId entity : drawing_.DrawingOrder(space)) {
        // An entity without a source group has no tags to copy and cannot serve as a place in the
        // file either.
        if (drawing_.SourceId(entity) == 0) continue;
        if (!copies.count(entity)) {
          // The place is behind the followers, because a copy put right after an INSERT or
          // POLYLINE would cut it off from its attributes or vertices.
          anchor = EntityEnd(document_, FileGroup(entity));
        } else if (anchor) {
          document_.InsertBefore(*anchor, CopyDrafts(entity));
        }
      }
    }
  }

  // The groups of a copy: those of the file entity it stems from, with new handles, without the
  // original's reactors and extension dictionary, and with what differs in the drawing.
  std::vector<GroupDraft> CopyDrafts(EntityId copy) {
    const GroupIndex main = FileGroup(copy);
    const GroupIndex end = EntityEnd(document_, main);
    std::vector<GroupDraft> drafts;
    // Keeps drafts[i] in step with group main + i; the pairing further down depends on it.
    for (GroupIndex group = main; group < end; ++group) {
      drafts.push_back(GroupDraft::CopyOf(document_.View(group)));
      // Has to precede the search for 330 below: the reactors and the extension dictionary may
      // hold handles of their own, and a 330 among the reactors could be taken for the owner.
      drafts.back().RemoveApplicationData("ACAD_REACTORS");
      drafts.back().RemoveApplicationData("ACAD_XDICTIONARY");
    }
    const uint64_t handle = drawing_.HandleOf(copy);
    SetHandle(drafts[0], handle);
    EntityIdList attributes;
    if (drawing_.Kind(copy) == EntityKind::kBlockReference) attributes = drawing_.BlockReference(copy).attributes;
    std::size_t next_attribute = 0;
    for (std::size_t i = 1; i < drafts.size(); ++i) {
      // Pairs the ATTRIB groups with the copy's attributes by order. Other followers, and ATTRIBs
      // beyond the drawing's list, are left as copied apart from handle and owner.
      const bool is_attribute = drafts[i].Type() == "ATTRIB" && next_attribute < attributes.size();
      // Attributes keep the handle the drawing already gave them; VERTEX and SEQEND groups are not
      // entities there and take the next free one.
      SetHandle(drafts[i], is_attribute ? drawing_.HandleOf(attributes[next_attribute]) : TakeHandle());
      // Followers are to belong to the copy, not to the original they were copied from. The main
      // group keeps its owner.
      if (auto owner = drafts[i].Find(330)) drafts[i].SetValueAt(*owner, dxf::HandleText(handle));
      if (is_attribute) {
        const EntityId attribute = attributes[next_attribute++];
        const GroupIndex group = main + static_cast<GroupIndex>(i);
        DraftEditor editor = OnDraft(drafts[i]);
        WriteProperties(attribute, group, editor);
        editor.Text(1, document_.View(group).FindValue(1).value_or(""), drawing_.Attribute(attribute).text, 40);
        // The group argument can be ignored, as an attribute consists of a single group. Passing
        // false says that differences are written without a change having been reported.
        WriteNumbers(attribute, group, [&](GroupIndex) { return OnDraft(drafts[i]); }, false);
      }
    }
    // Maps a group of the original to its draft by distance: with main at 40, the VERTEX at 42 is
    // drafts[2].
    const EditorFor on_copy = [&](GroupIndex group) { return OnDraft(drafts[group - main]); };
    WriteEntityProperties(copy, main, on_copy);
    WriteNumbers(copy, main, on_copy, false);
    return drafts;
  }

  DraftEditor OnDraft(GroupDraft& draft) const {
    // Refers to the draft in place, so the vector holding it must not grow while the editor is in
    // use. CopyDrafts has added all its groups by then.
    return DraftEditor([&draft]() -> GroupDraft& { return draft; }, document_.Encoding());
  }

  void WriteChangedUcs(const UcsRecord& ucs) {
    auto found = ucs_records_.find(ToUpper(ucs.name));
    // A system whose name has no record in the file has nothing to be changed in place and is
    // passed over.
    if (found == ucs_records_.end()) return;
    const dxf::UcsFields fields = dxf::ReadUcs(document_.View(found->second));
    DraftEditor editor = InPlace(found->second);
    editor.Point(10, fields.origin, ucs.origin);
    editor.Point(11, fields.x_axis, ucs.x_axis);
    editor.Point(12, fields.y_axis, ucs.y_axis);
  }

  static void AddPoint(GroupDraft& draft, int16_t code, const Point3& point) {
    // Code 11 gives tags 11, 21 and 31.
    for (int i = 0; i < 3; ++i) draft.Add(static_cast<int16_t>(code + 10 * i), dxf::RealText(point[i]));
  }

  // `modern` asks for the form with owner and subclass markers. Without it, the record gets a
  // handle if the drawing uses them, and `table_handle` is not used.
  GroupDraft UcsRecordDraft(const UcsRecord& ucs, bool modern, uint64_t table_handle) {
    GroupDraft record("UCS");
    if (modern) {
      record.Add(5, dxf::HandleText(TakeHandle()));
      record.Add(330, dxf::HandleText(table_handle));
      record.Add(100, "AcDbSymbolTableRecord");
      record.Add(100, "AcDbUCSTableRecord");
    } else if (document_.HasHandles()) {
      record.Add(5, dxf::HandleText(TakeHandle()));
    }
    record.Add(2, document_.Encoding().Encode(ucs.name));
    record.Add(70, "0");
    AddPoint(record, 10, ucs.origin);
    AddPoint(record, 11, ucs.x_axis);
    AddPoint(record, 12, ucs.y_axis);
    if (modern && document_.Release() >= 1015) {
      record.Add(79, "0");
      record.Add(146, "0.0");
    }
    return record;
  }

  // New records go at the end of the UCS table, which is made when the drawing has none.
  void WriteAddedUcs(const std::vector<UcsId>& added) {
    const dxf::DrawingStructure& structure = document_.Structure();
    const dxf::TableRange* table = structure.FindTable("UCS");
    if (table) {
      const GroupView head = document_.View(table->head);
      // The existing table, not the release, decides the form, so that new records look like the
      // table they join.
      const bool modern = head.Find(100).has_value();
      const uint64_t table_handle = document_.HandleOf(table->head).value_or(0);
      std::vector<GroupDraft> records;
      for (UcsId ucs : added) records.push_back(UcsRecordDraft(drawing_.Ucs(ucs), modern, table_handle));
      document_.InsertBefore(table->end_marker, records);
      const std::size_t count = table->records.size() + added.size();
      const auto listed = dxf::ParseInteger(head.FindValue(70).value_or("0")).value_or(0);
      // The count in code 70 is raised when too small but not lowered. A table listing 1 with 1
      // record that gains 2 now says 3, while one listing 10 keeps its 10. The change goes through
      // drafts_ and takes effect when Write replaces the groups.
      if (static_cast<int64_t>(count) > listed) InPlace(table->head).Draft().Set(70, std::to_string(count));
      return;
    }
    const bool modern = document_.Release() >= 1012;
    // Taken before the records are drafted, because they name it as their owner.
    const uint64_t table_handle = modern ? TakeHandle() : 0;
    std::vector<GroupDraft> groups;
    GroupDraft head("TABLE");
    head.Add(2, "UCS");
    if (modern) {
      head.Add(5, dxf::HandleText(table_handle));
      head.Add(330, "0");
      head.Add(100, "AcDbSymbolTable");
    }
    head.Add(70, std::to_string(added.size()));
    groups.push_back(std::move(head));
    for (UcsId ucs : added) groups.push_back(UcsRecordDraft(drawing_.Ucs(ucs), modern, table_handle));
    groups.emplace_back("ENDTAB");
    if (const dxf::SectionRange* tables = structure.FindSection("TABLES")) {
      // Without a better place, the new table closes the TABLES section. Otherwise it goes before
      // the APPID, DIMSTYLE or BLOCK_RECORD table that is listed first; the range check passes
      // over tables whose head lies outside this section.
      GroupIndex position = tables->end_marker;
      for (const dxf::TableRange& other : structure.tables)
        if (other.head > tables->begin && other.head < tables->end_marker &&
            (other.name == "APPID" || other.name == "DIMSTYLE" || other.name == "BLOCK_RECORD")) {
          position = other.head;
          break;
        }
      document_.InsertBefore(position, groups);
      return;
    }
    // A drawing without a TABLES section gets one wrapped around the new table.
    GroupDraft section("SECTION");
    section.Add(2, "TABLES");
    groups.insert(groups.begin(), std::move(section));
    groups.emplace_back("ENDSEC");
    // The new section goes before the BLOCKS, ENTITIES or OBJECTS section that is listed first, or
    // else before the end of the file.
    GroupIndex position = structure.end_of_file;
    for (const dxf::SectionRange& other : structure.sections)
      if (other.name == "BLOCKS" || other.name == "ENTITIES" || other.name == "OBJECTS") {
        position = other.begin;
        break;
      }
    document_.InsertBefore(position, groups);
  }

  dxf::Document& document_;
  const Drawing& drawing_;
  const std::unordered_map<std::string, GroupIndex>& ucs_records_;
  // Drafts of the groups changed in place, by group index. InPlace hands out references into this
  // map, which stay valid when further drafts are added.
  std::map<GroupIndex, GroupDraft> drafts_;
  // Write sets the real start before any handle is taken.
  uint64_t next_handle_ = 1;
};

}  // namespace

std::unique_ptr<DxfFile> DxfFile::Open(const std::filesystem::path& path) {
  return std::unique_ptr<DxfFile>(new DxfFile(dxf::Document::Read(path)));
}

std::unique_ptr<DxfFile> DxfFile::FromBytes(std::string_view bytes, std::string file_name) {
  return std::unique_ptr<DxfFile>(new DxfFile(dxf::Document::Parse(bytes, std::move(file_name))));
}

DxfFile::DxfFile(dxf::Document document)
    : document_(std::move(document)), drawing_(std::make_shared<Drawing>()) {
  // Runs in the body, when all members exist: the builder holds references to them and fills
  // ucs_records_. It is gone once Build returns.
  DrawingBuilder(document_, *drawing_, ucs_records_).Build();
}

}  // namespace zav::embedded

namespace zav::embedded {

void DxfFile::ApplyChanges() {
  // Makes repeated output possible: changes are worked out afresh against the file as read.
  // Without it, a second save would insert copies and added systems again on top of the first
  // ones.
  document_.RevertEdits();
  ChangeWriter(document_, *drawing_, ucs_records_).Write();
}

// Works the changes out again on each call, so the result includes edits made since the last one.
// Throws when changed geometry cannot be written.
std::string DxfFile::Bytes() {
  ApplyChanges();
  return document_.Bytes();
}

void DxfFile::Write(const std::function<void(std::string_view)>& sink) {
  ApplyChanges();
  document_.Write(sink);
}

void DxfFile::Save(const std::filesystem::path& path) {
  // Comes before the path is used, so a change that cannot be written throws without the target
  // having been touched.
  ApplyChanges();
  document_.Save(path);
}

}  // namespace zav::embedded
