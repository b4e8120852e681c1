// Builds drawings for tests and benchmarks in a few lines: outlines from point lists with
// bulges, label blocks with attribute definitions, references whose attributes come from their
// block's definitions, and the simple entity kinds. Everything goes into model space.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "embedded/drawing.h"

namespace zav::embedded {

struct PolylineShape {
  bool closed = true;
  double elevation = 0;
  Point3 normal{0, 0, 1};
};

struct InsertPlacement {
  Point3 scale{1, 1, 1};
  double rotation = 0;  // degrees
  Point3 normal{0, 0, 1};
};

// Attribute texts of a new reference by tag; tags not given get the definition's default.
using AttributeTexts = std::vector<std::pair<std::string, std::string>>;

class DrawingBuilder {
 public:
  explicit DrawingBuilder(Drawing& drawing) : drawing_(drawing) {}

  EntityId Polyline(std::string_view layer, std::vector<Vertex> vertices, PolylineShape shape = {});
  EntityId Rectangle(std::string_view layer, double x0, double y0, double x1, double y1);

  // A block named `name` with a square frame of `size` around its base point (0,0) and one
  // attribute definition per tag, text height size / 4, stacked inside the frame.
  BlockId LabelBlock(std::string name, const std::vector<std::string>& tags, double size = 1);
  BlockId Block(std::string name);
  EntityId BlockLine(BlockId block, Point3 start, Point3 end);
  EntityId BlockCircle(BlockId block, Point3 center, double radius);
  EntityId BlockAttributeDefinition(BlockId block, std::string tag, Point3 position,
                                    double height, std::string default_text = "");

  // A reference with one attribute per definition of the block, placed as the definition is
  // under the reference's transformation (insertion with the normal's OCS, scales, rotation).
  EntityId Insert(std::string_view layer, std::string_view block, Point3 insertion,
                  const AttributeTexts& texts = {}, InsertPlacement placement = {});

  EntityId Line(std::string_view layer, Point3 start, Point3 end);
  EntityId Circle(std::string_view layer, Point3 center, double radius);
  EntityId Arc(std::string_view layer, Point3 center, double radius, double start_angle,
               double end_angle);
  EntityId Text(std::string_view layer, Point3 position, std::string text, double height = 1);
  EntityId Generic(std::string_view layer, std::string dxf_type, std::string object_name,
                   std::optional<Box3> extents);

 private:
  EntityProps On(std::string_view layer) const;
  Drawing& drawing_;
};

}  // namespace zav::embedded
