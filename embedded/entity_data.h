// The records of the embedded drawing's entities, one plain struct per kind, with coordinates
// as DXF stores them: polyline vertices, circle and arc centres, text and insertion points in
// the entity's object coordinate system (OCS, given by its normal); line end points in world
// coordinates. Angles in degrees, as in DXF. Records compare equal when all their fields do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "embedded/entity_id_list.h"
#include "embedded/ocs_normal.h"
#include "common/short_text.h"
#include "host/cad_host.h"

namespace zav::embedded {

using host::Point3;
using EntityId = uint32_t;
using LayerId = uint32_t;
using BlockId = uint32_t;
using UcsId = uint32_t;
using Handle = uint64_t;

inline constexpr int32_t kColorByLayer = 256;
inline constexpr int32_t kLineweightByLayer = -1;

enum class EntityKind : uint8_t {
  kLwPolyline,
  kPolyline2d,
  kBlockReference,
  kAttribute,
  kAttributeDefinition,
  kLine,
  kCircle,
  kArc,
  kText,
  kGeneric,
};

enum class Space : uint8_t { kModel, kPaper, kBlock, kReference };

struct Box3 {
  Point3 min{};
  Point3 max{};

  bool operator==(const Box3&) const = default;
};

struct Vertex {
  double x = 0;
  double y = 0;
  double bulge = 0;  // of the segment starting here: tan(included angle / 4), + counter-clockwise

  bool operator==(const Vertex&) const = default;
};

// A lightweight polyline, or an old-style 2D polyline (its VERTEX records flattened).
struct PolylineData {
  std::vector<Vertex> vertices;
  bool closed = false;
  double elevation = 0;
  OcsNormal normal;

  bool operator==(const PolylineData&) const = default;
};

struct BlockReferenceData {
  BlockId block = 0;
  Point3 insertion{};  // OCS
  Point3 scale{1, 1, 1};
  double rotation = 0;  // degrees
  OcsNormal normal;
  EntityIdList attributes;  // filled by Drawing::AddAttribute

  bool operator==(const BlockReferenceData&) const = default;
};

// Placement of a single-line text, as DXF's TEXT, ATTRIB and ATTDEF hold it.
struct TextPlacement {
  Point3 position{};   // first alignment point (OCS)
  Point3 alignment{};  // second alignment point (OCS), used when justified
  double height = 1;
  double rotation = 0;  // degrees
  double width_factor = 1;
  int16_t horizontal = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  int16_t vertical = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
  OcsNormal normal;

  bool operator==(const TextPlacement&) const = default;
};

struct TextData {
  std::string text;
  TextPlacement placement;

  bool operator==(const TextData&) const = default;
};

struct AttributeData {
  ShortText tag;
  ShortText text;
  TextPlacement placement;

  bool operator==(const AttributeData&) const = default;
};

struct AttributeDefinitionData {
  std::string tag;
  std::string prompt;
  std::string default_text;
  TextPlacement placement;

  bool operator==(const AttributeDefinitionData&) const = default;
};

struct LineData {
  Point3 start{};  // world coordinates
  Point3 end{};

  bool operator==(const LineData&) const = default;
};

struct CircleData {
  Point3 center{};  // OCS
  double radius = 0;
  Point3 normal{0, 0, 1};

  bool operator==(const CircleData&) const = default;
};

struct ArcData {
  Point3 center{};  // OCS
  double radius = 0;
  double start_angle = 0;  // degrees, counter-clockwise about the normal
  double end_angle = 0;
  Point3 normal{0, 0, 1};

  bool operator==(const ArcData&) const = default;
};

// Any other kind: its DXF type name, the name the host reports, and its extents when known.
// Without extents it never takes part in polygon selections.
struct GenericData {
  std::string dxf_type;     // "HATCH", "MTEXT", ...
  std::string object_name;  // "AcDbHatch", ...
  std::optional<Box3> extents;  // world coordinates

  bool operator==(const GenericData&) const = default;
};

}  // namespace zav::embedded
