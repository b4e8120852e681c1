// Typed views over the groups of the entities and records the embedded editor uses. Each view
// reads its numbers from the group's tags when asked; texts are the file's bytes (the document
// decodes them). Missing tags give the format's defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dxf/groups.h"

namespace zav::dxf {

struct Point3d {
  double x = 0;
  double y = 0;
  double z = 0;
  bool operator==(const Point3d&) const = default;
};

inline constexpr Point3d kDefaultNormal{0, 0, 1};

// What every entity has: layer (8), colour (62), lineweight (370), paper space (67), owner (330).
struct CommonFields {
  std::string_view layer = "0";
  std::optional<int32_t> color;
  std::optional<int32_t> lineweight;
  bool paper_space = false;
  std::optional<std::string_view> owner;
};
CommonFields ReadCommon(const GroupView& entity);

struct LwVertex {
  double x = 0;
  double y = 0;
  double bulge = 0;
};

// LWPOLYLINE: vertices (10/20, bulge 42), flags (70, bit 1 closed), elevation (38), normal (210).
struct LwPolylineFields {
  std::vector<LwVertex> vertices;
  int32_t flags = 0;
  double elevation = 0;
  Point3d normal = kDefaultNormal;
  bool Closed() const { return flags & 1; }
};
LwPolylineFields ReadLwPolyline(const GroupView& entity);

// POLYLINE (flags 70, elevation in 30 of its point 10 or else in 38, normal 210) and its VERTEX
// records (point 10, bulge 42, flags 70).
struct PolylineFields {
  int32_t flags = 0;
  double elevation = 0;
  Point3d normal = kDefaultNormal;
  bool Closed() const { return flags & 1; }
  bool Is2d() const { return (flags & (8 | 16 | 64)) == 0; }  // not 3D, mesh or polyface
};
PolylineFields ReadPolyline(const GroupView& entity);
struct VertexFields {
  Point3d point;
  double bulge = 0;
  int32_t flags = 0;
};
VertexFields ReadVertex(const GroupView& vertex);

// INSERT: block name (2), insertion point (10), scales (41/42/43), rotation (50), normal (210).
struct InsertFields {
  std::string_view name;
  Point3d insertion;
  Point3d scale{1, 1, 1};
  double rotation = 0;
  Point3d normal = kDefaultNormal;
};
InsertFields ReadInsert(const GroupView& entity);

// TEXT, ATTRIB and ATTDEF: text (1), tag (2), prompt (3), position (10), alignment point (11),
// height (40), rotation (50), width factor (41), justification (72, and 73 for TEXT or 74 for
// the attribute kinds), normal (210).
struct TextFields {
  std::string_view text;
  std::string_view tag;
  std::string_view prompt;
  Point3d position;
  Point3d alignment;
  double height = 1;
  double rotation = 0;
  double width_factor = 1;
  int32_t horizontal = 0;
  int32_t vertical = 0;
  Point3d normal = kDefaultNormal;
};
TextFields ReadText(const GroupView& entity);

struct LineFields {
  Point3d start;
  Point3d end;
};
LineFields ReadLine(const GroupView& entity);

// CIRCLE and ARC: centre (10), radius (40), angles (50/51, degrees), normal (210).
struct CircleFields {
  Point3d center;
  double radius = 0;
  double start_angle = 0;
  double end_angle = 360;
  Point3d normal = kDefaultNormal;
};
CircleFields ReadCircle(const GroupView& entity);

// BLOCK: name (2), base point (10), flags (70: 4 external reference, 1 anonymous).
struct BlockFields {
  std::string_view name;
  Point3d base;
  int32_t flags = 0;
};
BlockFields ReadBlock(const GroupView& block);

// UCS table record: name (2), origin (10), X axis (11), Y axis (12).
struct UcsFields {
  std::string_view name;
  Point3d origin;
  Point3d x_axis{1, 0, 0};
  Point3d y_axis{0, 1, 0};
};
UcsFields ReadUcs(const GroupView& record);

// The name (2) of a table record.
std::string_view RecordName(const GroupView& record);

}  // namespace zav::dxf
