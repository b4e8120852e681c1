/*
 * Turns short calls into entity records and hands them to the Drawing it refers to, filling in
 * defaults such as the +Z normal. Most methods pass their arguments straight on; Insert does the
 * real work, carrying the block's attribute definitions through the reference's transformation. It
 * copies the definitions the block has at that moment, so the block and its definitions have to be
 * added before the call.
 */
#include "embedded/builder.h"

#include <cmath>

#include "common/errors.h"
#include "embedded/ocs.h"

namespace zav::embedded {
namespace {

// Applies a row-major 4x4 matrix to a point: m[3], m[7] and m[11] are the translation. The last
// row is not read and nothing is divided by it, so the matrix has to be affine.
Point3 Transform(const std::array<double, 16>& m, const Point3& p) {
  Point3 out{};
  for (int r = 0; r < 3; ++r) out[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
  return out;
}

}  // namespace

// Sets the layer alone; the other properties keep the defaults of EntityProps.
EntityProps DrawingBuilder::On(std::string_view layer) const {
  EntityProps props;
  props.layer = std::string(layer);
  return props;
}

// Vertices and elevation go in as given: unlike Insert, nothing here converts them to the
// coordinate system of shape.normal.
EntityId DrawingBuilder::Polyline(std::string_view layer, std::vector<Vertex> vertices, PolylineShape shape) {
  return drawing_.AddLwPolyline(Container::Model(), On(layer),
                                {std::move(vertices), shape.closed, shape.elevation, shape.normal});
}

// Four corners are enough because PolylineShape is closed by default. They run counterclockwise
// when x0 < x1 and y0 < y1; swapping one pair reverses the direction.
EntityId DrawingBuilder::Rectangle(std::string_view layer, double x0, double y0, double x1, double y1) {
  return Polyline(layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

BlockId DrawingBuilder::Block(std::string name) { return drawing_.AddBlock(std::move(name)); }

BlockId DrawingBuilder::LabelBlock(std::string name, const std::vector<std::string>& tags, double size) {
  const BlockId block = Block(std::move(name));
  const double h = size / 2;
  // By DXF convention, block content on layer "0" takes on the layer of the reference that shows
  // it.
  drawing_.AddLwPolyline(Container::InBlock(block), On("0"),
                         {{{-h, -h}, {h, -h}, {h, h}, {-h, h}}, true, 0, {0, 0, 1}});
  const double height = size / 4;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    // Lines step down by 1.2 text heights from the upper edge. With size 1, h is 0.5 and height
    // 0.25, so the first three tags sit at y = 0.225, -0.075 and -0.375, with x = -0.45.
    BlockAttributeDefinition(block, tags[i], {-h * 0.9, h - height * (1.2 * static_cast<double>(i) + 1.1), 0},
                             height);
  }
  return block;
}

EntityId DrawingBuilder::BlockLine(BlockId block, Point3 start, Point3 end) {
  return drawing_.AddLine(Container::InBlock(block), On("0"), {start, end});
}

EntityId DrawingBuilder::BlockCircle(BlockId block, Point3 center, double radius) {
  return drawing_.AddCircle(Container::InBlock(block), On("0"), {center, radius, {0, 0, 1}});
}

EntityId DrawingBuilder::BlockAttributeDefinition(BlockId block, std::string tag, Point3 position,
                                                  double height, std::string default_text) {
  AttributeDefinitionData data;
  data.tag = std::move(tag);
  data.default_text = std::move(default_text);
  data.placement.position = position;
  // Both points are set alike, since Insert transforms position and alignment separately and the
  // attribute gets both.
  data.placement.alignment = position;
  data.placement.height = height;
  return drawing_.AddAttributeDefinition(block, On("0"), std::move(data));
}

EntityId DrawingBuilder::Insert(std::string_view layer, std::string_view block_name, Point3 insertion,
                                const AttributeTexts& texts, InsertPlacement placement) {
  const auto block = drawing_.FindBlock(block_name);
  // Thrown before anything is added, so an unknown block name leaves no half-built reference
  // behind.
  if (!block) throw Error("no block \"" + std::string(block_name) + "\"");
  const OcsAxes axes = ArbitraryAxes(placement.normal);
  BlockReferenceData data;
  data.block = *block;
  // The caller gives world coordinates, but the reference stores its insertion in the axes derived
  // from its normal.
  data.insertion = WorldToOcs(axes, insertion);
  data.scale = placement.scale;
  data.rotation = placement.rotation;
  data.normal = placement.normal;
  // The reference has to exist before its attributes: BlockTransform is asked for its matrix by
  // id, and AddAttribute attaches to that id.
  const EntityId reference = drawing_.AddBlockReference(Container::Model(), On(layer), data);
  const auto transform = drawing_.BlockTransform(reference);
  for (EntityId e : drawing_.BlockEntities(*block)) {
    if (drawing_.Kind(e) != EntityKind::kAttributeDefinition) continue;
    const auto& definition = drawing_.AttributeDefinition(e);
    AttributeData attribute;
    attribute.tag = definition.tag;
    attribute.text = definition.default_text;
    for (const auto& [tag, text] : texts) {
      // There is no break, so the last of several entries with the same tag wins. Tags must match
      // exactly, and those the block does not define are ignored.
      if (tag == definition.tag) attribute.text = text;
    }
    attribute.placement = definition.placement;
    // Two steps: the matrix takes the point from block to world coordinates, then WorldToOcs
    // brings it into the axes of the reference's normal.
    attribute.placement.position = WorldToOcs(axes, Transform(transform, definition.placement.position));
    attribute.placement.alignment = WorldToOcs(axes, Transform(transform, definition.placement.alignment));
    // The sign is dropped so that mirroring keeps the height positive: 0.25 under a y scale of -2
    // gives 0.5.
    attribute.placement.height = definition.placement.height * std::abs(placement.scale[1]);
    // Rotations add up in degrees: a definition turned by 30 in a reference turned by 90 gives
    // 120.
    attribute.placement.rotation = definition.placement.rotation + placement.rotation;
    attribute.placement.normal = placement.normal;
    drawing_.AddAttribute(reference, On(layer), std::move(attribute));
  }
  return reference;
}

EntityId DrawingBuilder::Line(std::string_view layer, Point3 start, Point3 end) {
  return drawing_.AddLine(Container::Model(), On(layer), {start, end});
}

EntityId DrawingBuilder::Circle(std::string_view layer, Point3 center, double radius) {
  // With the normal (0,0,1) the entity's own axes are the world axes, so the center needs no
  // conversion.
  return drawing_.AddCircle(Container::Model(), On(layer), {center, radius, {0, 0, 1}});
}

EntityId DrawingBuilder::Arc(std::string_view layer, Point3 center, double radius, double start_angle,
                             double end_angle) {
  return drawing_.AddArc(Container::Model(), On(layer), {center, radius, start_angle, end_angle, {0, 0, 1}});
}

EntityId DrawingBuilder::Text(std::string_view layer, Point3 position, std::string text, double height) {
  TextData data;
  data.text = std::move(text);
  data.placement.position = position;
  data.placement.alignment = position;
  data.placement.height = height;
  return drawing_.AddText(Container::Model(), On(layer), std::move(data));
}

EntityId DrawingBuilder::Generic(std::string_view layer, std::string dxf_type, std::string object_name,
                                 std::optional<Box3> extents) {
  return drawing_.AddGeneric(Container::Model(), On(layer),
                             {std::move(dxf_type), std::move(object_name), extents});
}

}  // namespace zav::embedded
