// The drawing model: areas and paths at survey coordinates, extents with arcs, exact restore
// after scaling, copies in drawing order, handles and the change list.
#include "embedded/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/errors.h"

#include "embedded/builder.h"
#include "embedded/selection_filter.h"

namespace zav::embedded {
namespace {

constexpr double kPi = std::numbers::pi;
// Doubles near kX lie about 4e-9 apart, and a product such as kX * kY only hits steps of about
// 0.03, so areas summed from absolute coordinates could not meet the 1e-9 tolerances below.
constexpr double kX = 32'512'345.678;  // UTM east with zone prefix
constexpr double kY = 5'612'345.678;

// A bulge is the tangent of a quarter of the arc's angle, positive when the arc runs
// counter-clockwise to the next vertex. A bulge of 1 is thus a half circle: over the 20 unit edge
// its radius is 10 and it adds 50 pi, over the 30 unit closing edge the radius is 15 and it adds
// 112.5 pi.
TEST(Area, ArcsOpenAndOrientationAtSurveyCoordinates) {
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;  // relative to (kX, kY)
    bool closed;
    double area;
  };
  const Case cases[] = {
      {"rectangle 20 x 30", {{0, 0}, {20, 0}, {20, 30}, {0, 30}}, true, 600},
      {"clockwise", {{0, 0}, {0, 30}, {20, 30}, {20, 0}}, true, 600},
      {"half circle bulging out", {{0, 0, 1}, {20, 0}, {20, 30}, {0, 30}}, true, 600 + 50 * kPi},
      {"half circle bulging in", {{0, 0, -1}, {20, 0}, {20, 30}, {0, 30}}, true, 600 - 50 * kPi},
      {"closing segment as arc", {{0, 0}, {20, 0}, {20, 30}, {0, 30, 1}}, true, 600 + 112.5 * kPi},
      {"open: closed straight, its last bulge unused", {{0, 0}, {20, 0}, {20, 30}, {0, 30, 1}}, false, 600},
      {"full circle of two vertices", {{0, 0, 1}, {10, 0, 1}}, true, 25 * kPi},
      // A 90 degree arc of radius 10/sqrt(2) over a chord of 10, bulging into the square.
      {"quarter arc bulging in", {{0, 0, std::tan(kPi / 8)}, {10, 0}, {10, -10}, {0, -10}}, true,
       100 - (12.5 * kPi - 25)},
      {"one vertex", {{0, 0}}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing drawing;
    std::vector<Vertex> vertices = c.vertices;
    // Whole offsets add without rounding here, since the sums stay between the same powers of two
    // as kX and kY. The differences between vertices are therefore exact, and the expected areas
    // need no allowance for the shift.
    for (Vertex& v : vertices) {
      v.x += kX;
      v.y += kY;
    }
    DrawingBuilder b(drawing);
    const EntityId outline = b.Polyline("P", vertices, {.closed = c.closed});
    EXPECT_NEAR(drawing.Area(outline), c.area, 1e-9);
  }
}

// With this normal the OCS x axis runs against the world's, so vertices from -kX to -kX + 20 lie
// at world x from kX down to kX - 20. The elevation only shifts the plane and adds nothing to the
// area.
TEST(Area, NormalPointingDownKeepsTheArea) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  const EntityId outline =
      b.Polyline("P", {{-kX, kY, 1}, {-kX + 20, kY}, {-kX + 20, kY + 30}, {-kX, kY + 30}},
                 {.closed = true, .elevation = 12.5, .normal = {0, 0, -1}});
  EXPECT_NEAR(drawing.Area(outline), 600 + 50 * kPi, 1e-9);
}

TEST(Extents, ArcsIncludedInWorldCoordinates) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  // Bottom edge bulges down to y - 10 (a half circle of radius 10).
  const EntityId outline = b.Polyline("P", {{kX, kY, 1}, {kX + 20, kY}, {kX + 20, kY + 30}, {kX, kY + 30}});
  const auto box = drawing.Extents(outline);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->min[0], kX, 1e-7);
  EXPECT_NEAR(box->min[1], kY - 10, 1e-7);
  EXPECT_NEAR(box->max[0], kX + 20, 1e-7);
  EXPECT_NEAR(box->max[1], kY + 30, 1e-7);
  // Mirrored by its normal, at an elevation: world x = -OCS x, world z = -elevation.
  const EntityId mirrored = b.Polyline("P", {{1, 2}, {3, 2}, {3, 5}}, {.closed = true, .elevation = 4, .normal = {0, 0, -1}});
  const auto mirrored_box = drawing.Extents(mirrored);
  ASSERT_TRUE(mirrored_box);
  // OCS x from 1 to 3 becomes world x from -1 to -3, so the smallest world x comes from the
  // largest OCS x.
  EXPECT_EQ(mirrored_box->min, (Point3{-3, 2, -4}));
  EXPECT_EQ(mirrored_box->max, (Point3{-1, 5, -4}));
}

// Thirty blocks, each holding two references to the next, the last a line: flattened that is
// 2^29 lines; by the blocks' boxes it is sixty references, asked in no time and little memory.
TEST(Extents, NestedBlocksCountByTheirBoxes) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  // Small enough for kMaxBlockNesting, 32: a reference nested that deep no longer adds its block's
  // box, and the extents expected below would not hold.
  constexpr int kDepth = 30;
  std::vector<BlockId> blocks;
  for (int i = 0; i < kDepth; ++i) blocks.push_back(b.Block("B" + std::to_string(i)));
  b.BlockLine(blocks.back(), {0, 0, 0}, {1, 1, 0});
  // Each level puts the next block's box down at x = 0 and x = 1, which widens it by 1 and keeps
  // its height: B29 is 1 wide, B28 is 2, and B0 is 30, the kDepth expected below.
  for (int i = 0; i + 1 < kDepth; ++i)
    for (double x : {0.0, 1.0}) {
      BlockReferenceData reference;
      reference.block = blocks[i + 1];
      reference.insertion = {x, 0, 0};
      drawing.AddBlockReference(Container::InBlock(blocks[i]), EntityProps{}, reference);
    }
  const EntityId top = b.Insert("0", "B0", {kX, kY, 0});
  for (int pass = 0; pass < 2; ++pass) {  // the second time from what is kept
    const auto box = drawing.ModelExtents();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->min, (Point3{kX, kY, 0}));
    EXPECT_EQ(box->max, (Point3{kX + kDepth, kY + 1, 0}));
    EXPECT_EQ(drawing.Extents(top)->max, box->max);
  }
  // A triangle whose long side cuts through the reference's box: less kX it passes the box's
  // bottom at about x = 12.7 and its top at about 26.3. The box alone cannot decide then, so the
  // selection has to test the shape built from the nested boxes.
  const std::vector<double> around = {kX - 1, kY - 1, 0, kX + 40, kY - 1, 0, kX + 40, kY + 2, 0};
  EXPECT_EQ(drawing.SelectByPolygon(around, PolygonMode::kCrossing, FilterMatcher()), std::vector<EntityId>{top});
}

TEST(CurvePath, LengthPointsAndParameters) {
  // Parameters count vertices from 0, so each 10 unit side spans one: distance 25 is two sides and
  // half the third, parameter 2.5, and parameter 3.25 lies 32.5 along.
  const CurvePath square(PolylineData{{{kX, kY}, {kX + 10, kY}, {kX + 10, kY + 10}, {kX, kY + 10}}, true, 0, {0, 0, 1}});
  EXPECT_DOUBLE_EQ(square.Length(), 40);
  EXPECT_DOUBLE_EQ(square.EndParameter(), 4);
  const auto p = square.PointAtDistance(15);
  ASSERT_TRUE(p);
  EXPECT_NEAR((*p)[0] - kX, 10, 1e-9);
  EXPECT_NEAR((*p)[1] - kY, 5, 1e-9);
  EXPECT_EQ(*square.PointAtDistance(40), square.EndPoint());
  EXPECT_EQ(square.EndPoint(), (Point3{kX, kY, 0}));  // closed: back at the start
  // A distance past either end gives no point instead of the nearest end, while exactly 40 still
  // counts as on the path.
  EXPECT_FALSE(square.PointAtDistance(40.001));
  EXPECT_FALSE(square.PointAtDistance(-0.001));
  EXPECT_DOUBLE_EQ(*square.ParameterAtDistance(25), 2.5);
  EXPECT_DOUBLE_EQ(*square.DistanceAtParameter(3.25), 32.5);

  // A half circle from (0,0) to (2,0), counter-clockwise: it passes (1,-1).
  const CurvePath arc(PolylineData{{{0, 0, 1}, {2, 0}}, false, 0, {0, 0, 1}});
  EXPECT_DOUBLE_EQ(arc.Length(), kPi);
  const auto middle = arc.PointAtDistance(kPi / 2);
  EXPECT_NEAR((*middle)[0], 1, 1e-12);
  EXPECT_NEAR((*middle)[1], -1, 1e-12);
  EXPECT_EQ(arc.EndPoint(), (Point3{2, 0, 0}));

  // Normal (0,0,-1): world x runs against OCS x; the elevation becomes -z.
  const CurvePath down(PolylineData{{{1, 1}, {4, 1}}, false, 2, {0, 0, -1}});
  EXPECT_EQ(*down.PointAtDistance(1), (Point3{-2, 1, -2}));
}

// Multiplying by 0.001 and then by 1000 rounds at each step and can miss the start by a last bit.
// The exact equality asked for below therefore cannot rest on that arithmetic alone.
TEST(Scaling, ShrinkAndRestoreGiveBackTheExactNumbers) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  b.LabelBlock("LABEL", {"FLAECHE", "NR"}, 3);
  const Point3 insertion{kX + 0.123456789, kY + 0.987654321, 0};
  const EntityId label = b.Insert("L", "LABEL", insertion, {{"NR", "17/3"}},
                                  {.scale = {1.7, 1.7, 1}, .rotation = 33.3, .normal = {0, 0, 1}});
  const EntityId outline = b.Polyline("P", {{kX, kY, 0.3}, {kX + 7.1, kY}, {kX + 3, kY + 9}});
  // Copied, not held by reference: Scale changes the stored data, and the comparisons at the end
  // need the numbers from before.
  const BlockReferenceData before = drawing.BlockReference(label);
  std::vector<AttributeData> attributes_before;
  for (EntityId a : before.attributes) attributes_before.push_back(drawing.Attribute(a));
  const PolylineData outline_before = drawing.Polyline(outline);

  drawing.Scale(label, insertion, 0.001);
  drawing.Scale(outline, {kX + 1, kY + 1, 0}, 0.001);
  EXPECT_NE(drawing.BlockReference(label).scale, before.scale);
  // The reference, its attributes and the outline: scaling a reference takes its attributes along,
  // and each is listed on its own.
  EXPECT_EQ(drawing.Changes().geometry_changed.size(), 1 + before.attributes.size() + 1);
  drawing.Scale(label, insertion, 1000);
  drawing.Scale(outline, {kX + 1, kY + 1, 0}, 1000);

  EXPECT_EQ(drawing.BlockReference(label), before);
  for (std::size_t i = 0; i < before.attributes.size(); ++i) {
    EXPECT_EQ(drawing.Attribute(before.attributes[i]), attributes_before[i]);
  }
  EXPECT_EQ(drawing.Polyline(outline), outline_before);
  // The list goes by the difference from the drawing as built, so a change that is undone drops
  // out again.
  EXPECT_TRUE(drawing.Changes().geometry_changed.empty());
}

// The run writes the labels while they are shrunk; restoring their size keeps the new text.
TEST(Scaling, TextWrittenWhileShrunkSurvivesTheRestore) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  b.LabelBlock("LABEL", {"FLAECHE"});
  const Point3 insertion{kX, kY, 0};
  const EntityId label = b.Insert("L", "LABEL", insertion, {{"FLAECHE", ""}});
  const EntityId attribute = drawing.BlockReference(label).attributes[0];
  const TextPlacement placement = drawing.Attribute(attribute).placement;
  drawing.Scale(label, insertion, 0.001);
  drawing.SetAttributeText(attribute, "F=123,45m²");
  drawing.Scale(label, insertion, 1000);
  EXPECT_EQ(drawing.Attribute(attribute).text, "F=123,45m²");
  EXPECT_EQ(drawing.Attribute(attribute).placement, placement);
  const DrawingChanges changes = drawing.Changes();
  EXPECT_TRUE(changes.geometry_changed.empty());
  ASSERT_EQ(changes.attribute_texts.size(), 1u);
  EXPECT_EQ(changes.attribute_texts[0].new_text, "F=123,45m²");
}

// Every kind that can be scaled, some in a tilted OCS, through a shrink and restore about one
// point and through steps that multiply to one: the numbers come back bit for bit.
TEST(Scaling, EveryKindComesBackExactly) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  const EntityId line = b.Line("0", {kX + 0.1, kY + 0.2, 0.3}, {kX + 5.7, kY - 3.1, 0});
  const EntityId circle = b.Circle("0", {kX + 1.1, kY + 2.2, 0}, 0.77);
  const EntityId arc = b.Arc("0", {kX - 1.3, kY + 0.4, 0}, 1.9, 10, 250);
  const EntityId text = b.Text("0", {kX + 3.3, kY + 4.4, 0}, "Flst. 17/3", 0.35);
  const EntityId generic = b.Generic("0", "HATCH", "AcDbHatch", Box3{{kX, kY, 0}, {kX + 2.5, kY + 1.5, 0}});
  // Has no extents to scale, yet it is listed as changed while shrunk, as the comparison with all
  // further down shows.
  const EntityId bare = b.Generic("0", "MTEXT", "AcDbMText", std::nullopt);
  // The normal is a unit vector (0.36 + 0.64 = 1). The centre is given in its OCS but the
  // scaling's base point in world coordinates, so the two must be brought into one system first.
  const EntityId tilted = drawing.AddCircle(Container::Model(), {}, {{1.25, -7.5, 3}, 2.5, {0.6, 0, 0.8}});
  // Facing down, this outline lies near world x = -kX, some 65 million units from the base point,
  // so its vertices move the farthest of all.
  const EntityId outline = b.Polyline("P", {{kX, kY, 0.3}, {kX + 7.1, kY}, {kX + 3, kY + 9, -1}},
                                      {.closed = true, .elevation = 2.5, .normal = {0, 0, -1}});
  const std::vector<EntityId> all{line, circle, arc, text, generic, bare, tilted, outline};
  const LineData line_before = drawing.Line(line);
  const CircleData circle_before = drawing.Circle(circle), tilted_before = drawing.Circle(tilted);
  const ArcData arc_before = drawing.Arc(arc);
  const TextData text_before = drawing.Text(text);
  const GenericData generic_before = drawing.Generic(generic), bare_before = drawing.Generic(bare);
  const PolylineData outline_before = drawing.Polyline(outline);

  const Point3 base{kX + 0.5, kY - 0.25, 0};
  // All entities are shrunk before the first is restored, so whatever the restore needs must be
  // kept for each entity by itself.
  for (EntityId e : all) drawing.Scale(e, base, 0.001);
  EXPECT_EQ(drawing.Changes().geometry_changed, all);
  for (EntityId e : all) drawing.Scale(e, base, 1000);
  // Each list multiplies to 1, as 0.5 * 0.5 * 4 does, and starts from what the round before
  // restored. The restore must therefore work repeatedly, in three steps as well as two, and also
  // when growing comes first.
  for (const std::vector<double>& factors : {std::vector<double>{0.001, 1000}, {0.5, 0.5, 4}, {8, 0.125}}) {
    SCOPED_TRACE(factors.size());
    for (double factor : factors) {
      for (EntityId e : all) drawing.Scale(e, base, factor);
    }
    EXPECT_EQ(drawing.Line(line), line_before);
    EXPECT_EQ(drawing.Circle(circle), circle_before);
    EXPECT_EQ(drawing.Circle(tilted), tilted_before);
    EXPECT_EQ(drawing.Arc(arc), arc_before);
    EXPECT_EQ(drawing.Text(text), text_before);
    EXPECT_EQ(drawing.Generic(generic), generic_before);
    EXPECT_EQ(drawing.Generic(bare), bare_before);
    EXPECT_EQ(drawing.Polyline(outline), outline_before);
    EXPECT_TRUE(drawing.Changes().geometry_changed.empty());
  }
}

// An attribute of a reference inside a block definition is part of the block's look: scaling
// it changes every reference to that block.
TEST(Scaling, AttributeInsideABlockChangesItsReferences) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  const BlockId outer = b.Block("OUTER");
  b.BlockLine(outer, {0, 0, 0}, {1, 0, 0});
  // EMPTY holds nothing to draw, so this nested reference shows only through its attribute: OUTER
  // looks like the line plus that text.
  BlockReferenceData nested_data;
  nested_data.block = b.Block("EMPTY");
  const EntityId nested = drawing.AddBlockReference(Container::InBlock(outer), {}, nested_data);
  AttributeData text{"A", "a rather long label text", {}};
  text.placement.position = {0, 1, 0};
  const EntityId attribute = drawing.AddAttribute(nested, {}, text);
  const EntityId reference = b.Insert("0", "OUTER", {kX, kY, 0});
  const std::vector<double> window{kX - 1, kY - 1, 0, kX + 20, kY - 1, 0, kX + 20, kY + 20, 0, kX - 1, kY + 20, 0};
  const Box3 before = *drawing.Extents(reference);
  EXPECT_EQ(drawing.SelectByPolygon(window, PolygonMode::kWindow, FilterMatcher()), std::vector<EntityId>{reference});

  // The base point is the text's own position, so the text stays in place and grows tenfold.
  // DrawingGeometry::GeometryChanged alone would not do here, as it leaves the kept block shapes
  // standing; BlockChanged drops them together with the index.
  drawing.Scale(attribute, {0, 1, 0}, 10);
  const Box3 after = *drawing.Extents(reference);
  EXPECT_GT(after.max[0] - after.min[0], 5 * (before.max[0] - before.min[0]));
  EXPECT_GT(after.max[1], before.max[1]);
  EXPECT_TRUE(drawing.SelectByPolygon(window, PolygonMode::kWindow, FilterMatcher()).empty());
}

TEST(Scaling, ARealChangeStaysAndIsReported) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  const EntityId line = b.Line("0", {kX, kY, 0}, {kX + 10, kY, 0});
  // Less kX, the line first runs from 0 to 20 and then, halved about 10, from 5 to 15. Factors
  // that multiply to 1 restore an entity only if the base point is the same too.
  drawing.Scale(line, {kX, kY, 0}, 2);
  drawing.Scale(line, {kX + 10, kY, 0}, 0.5);  // factors cancel, base points differ: moved by 5
  EXPECT_NEAR(drawing.Line(line).start[0] - kX, 5, 1e-9);
  EXPECT_NEAR(drawing.Line(line).end[0] - kX, 15, 1e-9);
  EXPECT_EQ(drawing.Changes().geometry_changed, std::vector<EntityId>{line});
  // A factor has to be positive: 0 would collapse the line to a point and a negative one would
  // mirror it.
  EXPECT_THROW(drawing.Scale(line, {0, 0, 0}, 0), HostError);
  EXPECT_THROW(drawing.Scale(line, {0, 0, 0}, -2), HostError);
}

TEST(Copy, NewHandleRightAfterTheOriginal) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  b.LabelBlock("LABEL", {"FLAECHE"});
  const EntityId a = b.Rectangle("P", 0, 0, 1, 1);
  const EntityId label = b.Insert("L", "LABEL", {5, 5, 0}, {{"FLAECHE", "x"}});
  const EntityId c = b.Rectangle("P", 2, 2, 3, 3);
  const Handle next = drawing.NextHandle();

  const EntityId first = drawing.Copy(a);
  const EntityId second = drawing.Copy(a);
  const EntityId label_copy = drawing.Copy(label);
  const EntityId last_copy = drawing.Copy(c);
  // The second copy of a stands before the first, since each goes in directly behind the original
  // and pushes earlier copies back. The copy of c follows the last entity, the case InsertAfter
  // hands to Append.
  EXPECT_EQ(drawing.DrawingOrder(), (std::vector<EntityId>{a, second, first, label, label_copy, c, last_copy}));
  EXPECT_EQ(drawing.HandleOf(first), next);
  EXPECT_EQ(drawing.HandleOf(second), next + 1);
  EXPECT_EQ(drawing.FindByHandle(drawing.HandleText(second)), second);

  // A reference's copy has attributes of its own.
  const auto& copied = drawing.BlockReference(label_copy).attributes;
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_NE(copied[0], drawing.BlockReference(label).attributes[0]);
  EXPECT_EQ(drawing.OwnerReference(copied[0]), label_copy);
  EXPECT_EQ(drawing.Attribute(copied[0]).text, "x");

  const auto added = drawing.Changes().added_entities;
  // Four copies were made and four are listed, in the order of copying, so the attribute copied
  // along with the label has no entry of its own.
  ASSERT_EQ(added.size(), 4u);
  EXPECT_EQ(added[0].entity, first);
  EXPECT_EQ(added[0].source, a);
  EXPECT_EQ(added[2].source, label);
}

TEST(Copy, ManyCopiesOfOneEntityKeepTheirOrder) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  const EntityId a = b.Rectangle("P", 0, 0, 1, 1);
  const EntityId z = b.Rectangle("P", 2, 2, 3, 3);
  std::vector<EntityId> expected{a};
  std::vector<EntityId> copies;
  // The gap of 2^20 behind a halves with each copy and is down to 1 after twenty, so copies 21,
  // 41, 61 and 81 each make InsertAfter renumber the list first.
  for (int i = 0; i < 100; ++i) copies.push_back(drawing.Copy(a));  // exhausts the key gaps
  expected.insert(expected.end(), copies.rbegin(), copies.rend());
  expected.push_back(z);
  EXPECT_EQ(drawing.DrawingOrder(), expected);
}

TEST(Handles, GivenHandlesAndTheNextOne) {
  Drawing drawing;
  EntityProps props;
  props.handle = 0x2A;
  const EntityId given = drawing.AddLine(Container::Model(), props, {});
  EXPECT_EQ(drawing.HandleText(given), "2A");
  EXPECT_EQ(drawing.FindByHandle("2a"), given);
  // G is no hexadecimal digit: a malformed handle text finds nothing rather than throwing.
  EXPECT_FALSE(drawing.FindByHandle("2G"));
  EXPECT_EQ(drawing.NextHandle(), 0x2Bu);
  drawing.SetNextHandle(0x10);  // below a handle in use: ignored
  EXPECT_EQ(drawing.NextHandle(), 0x2Bu);
  drawing.SetNextHandle(0x400);
  EXPECT_EQ(drawing.HandleText(drawing.AddLine(Container::Model(), {}, {})), "400");
  EXPECT_THROW(drawing.AddLine(Container::Model(), props, {}), Error);  // 2A again

  // Handles given out of order, as files may hold them.
  props.handle = 0x21;
  // Accepted although 2A and 400 came earlier, so a lookup cannot rely on handles rising with the
  // order of adding.
  const EntityId earlier = drawing.AddLine(Container::Model(), props, {});
  EXPECT_EQ(drawing.FindByHandle(Handle{0x21}), earlier);
  EXPECT_EQ(drawing.FindByHandle(Handle{0x2A}), given);
  EXPECT_THROW(drawing.AddLine(Container::Model(), props, {}), Error);
}

// The record holds colours and lineweights in 16 bits: one beyond is refused, never cut short,
// and leaves the entity (or the drawing) as it was.
TEST(Properties, NumbersBeyondSixteenBitsAreRefused) {
  Drawing drawing;
  EntityProps props;
  // Both ends of the 16 bit range are still accepted; the setters below are tried one past them.
  props.color = -32768;
  props.lineweight = 32767;
  const EntityId line = drawing.AddLine(Container::Model(), props, {});
  EXPECT_EQ(drawing.Color(line), -32768);
  EXPECT_EQ(drawing.Lineweight(line), 32767);
  EXPECT_THROW(drawing.SetColor(line, 32768), Error);
  EXPECT_THROW(drawing.SetLineweight(line, -32769), Error);
  EXPECT_EQ(drawing.Color(line), -32768);
  EXPECT_EQ(drawing.Lineweight(line), 32767);
  EXPECT_TRUE(drawing.Changes().properties_changed.empty());
  const std::size_t count = drawing.EntityCount();
  // Cut to 16 bits this would turn into 4464, a different but storable colour.
  props.color = 70000;
  EXPECT_THROW(drawing.AddLine(Container::Model(), props, {}), Error);
  // Back in range, so that the next refusal comes from source_id alone: 2^32 is the first number
  // that needs more than 32 bits.
  props.color = 1;
  props.source_id = uint64_t{1} << 32;
  EXPECT_THROW(drawing.AddLine(Container::Model(), props, {}), Error);
  EXPECT_EQ(drawing.EntityCount(), count);
}

TEST(Changes, OnlyWhatDiffersFromTheBuiltDrawing) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  b.LabelBlock("LABEL", {"A", "B"});
  const EntityId label = b.Insert("L", "LABEL", {0, 0, 0}, {{"A", "old"}, {"B", "same"}});
  const EntityId outline = b.Rectangle("P", 0, 0, 1, 1);
  const auto attributes = drawing.BlockReference(label).attributes;
  drawing.SetAttributeText(attributes[0], "new");
  drawing.SetAttributeText(attributes[1], "other");
  drawing.SetAttributeText(attributes[1], "same");  // back to the built text
  drawing.SetColor(outline, 1);
  drawing.SetColor(label, 256);  // unchanged value
  drawing.AddUcs({"ZAV_TempUCS", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false});
  drawing.AddUcs({"ZAV_TempUCS", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false});  // redefined, one record
  // Passed with true as its last value, this one counts towards UcsCount but is not reported as
  // added.
  drawing.AddUcs({"FROM_FILE", {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, true});

  const DrawingChanges changes = drawing.Changes();
  ASSERT_EQ(changes.attribute_texts.size(), 1u);
  EXPECT_EQ(changes.attribute_texts[0].attribute, attributes[0]);
  EXPECT_EQ(changes.attribute_texts[0].old_text, "old");
  EXPECT_EQ(changes.attribute_texts[0].new_text, "new");
  EXPECT_EQ(changes.properties_changed, std::vector<EntityId>{outline});
  EXPECT_EQ(changes.ucs_added.size(), 1u);
  EXPECT_TRUE(changes.ucs_changed.empty());
  EXPECT_EQ(drawing.UcsCount(), 2u);
}

}  // namespace
}  // namespace zav::embedded
