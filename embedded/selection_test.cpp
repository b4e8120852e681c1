// Window and crossing polygon selections decided on true geometry, near the origin and at
// survey coordinates.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numbers>

#include "common/errors.h"

#include "embedded/builder.h"
#include "embedded/drawing.h"
#include "embedded/selection_filter.h"

namespace zav::embedded {
namespace {

struct Offset {
  const char* name;
  double x, y;
};
// Near 32.5 million neighbouring doubles lie about 3.7e-9 apart. SelectionPolygon's contact
// tolerance for a polygon of size 10 is 1e-9 * 10 = 1e-8, so the touching cases have little room
// at the second offset.
constexpr Offset kOffsets[] = {{"origin", 0, 0}, {"UTM", 32'500'000, 5'600'000}};

// The selection polygon is the square (0,0)-(10,10), moved by the offset, with `per_side` points
// on each side (many, as a segmented outline has them).
std::vector<double> Square(const Offset& at, int per_side = 1) {
  // Each side adds its start corner but not its end, which the next side adds, so no point occurs
  // twice: 1 per side gives 4 points, 100 give 400. The outline is left open; the edge from the
  // last point back to the first closes it.
  std::vector<double> points;
  // The first corner is repeated at the end so that side 3 finds its end at corners[side + 1].
  const double corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int side = 0; side < 4; ++side) {
    for (int k = 0; k < per_side; ++k) {
      const double t = static_cast<double>(k) / per_side;
      points.push_back(at.x + corners[side][0] + t * (corners[side + 1][0] - corners[side][0]));
      points.push_back(at.y + corners[side][1] + t * (corners[side + 1][1] - corners[side][1]));
      points.push_back(0);
    }
  }
  return points;
}

// A row of the table below: how to make the entity, and whether a window and a crossing selection
// should find it. `make` must add exactly one entity that can be selected, since the test compares
// the number found with 1.
struct Case {
  const char* name;
  std::function<void(DrawingBuilder&, double x, double y)> make;  // one entity, moved by x, y
  bool window;
  bool crossing;
};

// Corners are relative to the selection square's lower left corner, so the same numbers serve at
// both offsets.
void Box(DrawingBuilder& b, double x, double y, double x0, double y0, double x1, double y1) {
  b.Rectangle("P", x + x0, y + y0, x + x1, y + y1);
}

// A row that expects window also expects crossing, since what lies inside counts for both. A
// rectangle or circle around the whole polygon expects neither: only its outline counts, and that
// neither touches the polygon nor has a point within it.
const Case kCases[] = {
    {"rectangle inside", [](auto& b, double x, double y) { Box(b, x, y, 2, 2, 4, 4); }, true, true},
    {"rectangle touching an edge from inside", [](auto& b, double x, double y) { Box(b, x, y, 0, 2, 4, 4); },
     false, true},
    {"rectangle touching a corner from inside", [](auto& b, double x, double y) { Box(b, x, y, 0, 0, 3, 3); },
     false, true},
    {"rectangle crossing", [](auto& b, double x, double y) { Box(b, x, y, 8, 2, 12, 4); }, false, true},
    {"rectangle touching from outside", [](auto& b, double x, double y) { Box(b, x, y, 10, 2, 12, 4); },
     false, true},
    {"rectangle outside", [](auto& b, double x, double y) { Box(b, x, y, 12, 2, 14, 4); }, false, false},
    {"rectangle around the polygon", [](auto& b, double x, double y) { Box(b, x, y, -1, -1, 11, 11); },
     false, false},
    {"line ending on the boundary",
     [](auto& b, double x, double y) { b.Line("P", {x + 5, y + 5, 0}, {x + 10, y + 5, 0}); }, false, true},
    {"arc segment bulging over the boundary",
     [](auto& b, double x, double y) {
       // A bulge times half the chord gives the arc's rise. Here the chord (8,8)-(2,8) has half
       // length 3 and bulge 1, a half circle, so the arc climbs to y = 11, past the side at 10,
       // although all the vertices are inside.
       b.Polyline("P", {{x + 2, y + 2}, {x + 8, y + 2}, {x + 8, y + 8, 1}, {x + 2, y + 8}});
     },
     false, true},
    {"arc segment bulging within the boundary",
     [](auto& b, double x, double y) {
       // The same chord with bulge 0.5 rises 1.5 to y = 9.5 and stays inside.
       b.Polyline("P", {{x + 2, y + 2}, {x + 8, y + 2}, {x + 8, y + 8, 0.5}, {x + 2, y + 8}});
     },
     true, true},
    {"arc segment bulging close to the boundary",
     [](auto& b, double x, double y) {
       // The chord (1,9)-(9,9) is inside; the arc rises to 9 + 4 * 0.2 = 9.8.
       b.Polyline("P", {{x + 1, y + 1}, {x + 9, y + 1}, {x + 9, y + 9, 0.2}, {x + 1, y + 9}});
     },
     true, true},
    {"circle inside", [](auto& b, double x, double y) { b.Circle("P", {x + 5, y + 5, 0}, 2); }, true, true},
    {"circle touching all sides", [](auto& b, double x, double y) { b.Circle("P", {x + 5, y + 5, 0}, 5); },
     false, true},
    {"circle around the polygon", [](auto& b, double x, double y) { b.Circle("P", {x + 5, y + 5, 0}, 8); },
     false, false},
    {"arc whose circle would cross, the arc does not",
     [](auto& b, double x, double y) { b.Arc("P", {x + 8, y + 5, 0}, 3, 90, 270); }, true, true},
    {"text inside", [](auto& b, double x, double y) { b.Text("P", {x + 2, y + 2, 0}, "Haus 12", 1); }, true,
     true},
    {"text running over the boundary",
     [](auto& b, double x, double y) { b.Text("P", {x + 8, y + 2, 0}, "Flurstück 1234/5", 1); }, false, true},
    {"polyline with normal (0,0,-1) whose mirror image lies inside",
     [](auto& b, double x, double y) {
       // OCS x runs against world x: OCS -4..-2 is world 2..4.
       b.Polyline("P", {{-x - 4, y + 2}, {-x - 2, y + 2}, {-x - 2, y + 4}, {-x - 4, y + 4}},
                  {.closed = true, .elevation = 0, .normal = {0, 0, -1}});
     },
     true, true},
    {"polyline with normal (0,0,-1) lying outside",
     [](auto& b, double x, double y) {
       // OCS 2..4 is world -4..-2, left of the square. At the origin the unconverted numbers would
       // lie inside, so this row fails if the normal is ignored.
       b.Polyline("P", {{-x + 2, y + 2}, {-x + 4, y + 2}, {-x + 4, y + 4}, {-x + 2, y + 4}},
                  {.closed = true, .elevation = 0, .normal = {0, 0, -1}});
     },
     false, false},
    {"generic entity by its extents",
     [](auto& b, double x, double y) {
       // The box from 3 to 6 is all the geometry such an entity offers. Without extents, as in the
       // next row, there is nothing to test and neither mode finds it.
       b.Generic("P", "HATCH", "AcDbHatch", Box3{{x + 3, y + 3, 0}, {x + 6, y + 6, 0}});
     },
     true, true},
    {"generic entity without extents",
     [](auto& b, double, double) { b.Generic("P", "XLINE", "AcDbXline", std::nullopt); }, false, false},
};

// Runs each row at both offsets and with 4 and 400 points for the same outline, so neither
// position nor point count may change an answer. More than 32 points make SelectionPolygon use its
// edge grid, so both ways of finding nearby edges matter here. A fresh drawing each time keeps the
// count at 0 or 1.
TEST(PolygonSelection, WindowAndCrossingOnTrueGeometry) {
  for (const Offset& at : kOffsets) {
    for (int per_side : {1, 100}) {
      for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " at " + at.name + ", points per side " + std::to_string(per_side));
        Drawing drawing;
        DrawingBuilder builder(drawing);
        c.make(builder, at.x, at.y);
        const auto polygon = Square(at, per_side);
        EXPECT_EQ(drawing.SelectByPolygon(polygon, PolygonMode::kWindow, FilterMatcher()).size() == 1, c.window);
        EXPECT_EQ(drawing.SelectByPolygon(polygon, PolygonMode::kCrossing, FilterMatcher()).size() == 1, c.crossing);
      }
    }
  }
}

// Many short edges along the base and two long slanted ones that span many grid cells.
TEST(PolygonSelection, ManyPointedPolygonWithLongEdges) {
  // The base gives 101 points from (0,0) to (10,0) and the apex (5,10) makes 102, enough for a
  // grid of 8 by 8 cells: the square root of 102 / 2 is 7.14, rounded up. Each slant climbs the
  // full height and so passes through all 8 rows. The left one is the closing edge from the last
  // point to the first.
  std::vector<double> triangle;
  for (int k = 0; k <= 100; ++k) triangle.insert(triangle.end(), {k * 0.1, 0, 0});
  triangle.insert(triangle.end(), {5, 10, 0});
  struct Probe {
    const char* name;
    double x0, y0, x1, y1;
    bool window, crossing;
  };
  // The slants follow y = 2x and y = 20 - 2x. The right one stands at 6 for x = 7 and at 3 for x =
  // 8.5, so the box (7,4)-(8.5,5) has corners on both sides. The box (0.2,8)-(1,9) is within the
  // triangle's bounds but above the left slant, which has only reached 2 at x = 1.
  const Probe probes[] = {
      {"inside, left of both slants' cells", 1.5, 0.5, 2, 1, true, true},
      {"inside, in the middle", 4.5, 4.5, 5, 5, true, true},
      {"across the right slant", 7, 4, 8.5, 5, false, true},
      {"outside beyond the left slant", 0.2, 8, 1, 9, false, false},
      {"touching the base", 3, 0, 4, 1, false, true},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    Drawing drawing;
    DrawingBuilder(drawing).Rectangle("P", p.x0, p.y0, p.x1, p.y1);
    EXPECT_EQ(drawing.SelectByPolygon(triangle, PolygonMode::kWindow, FilterMatcher()).size() == 1, p.window);
    EXPECT_EQ(drawing.SelectByPolygon(triangle, PolygonMode::kCrossing, FilterMatcher()).size() == 1, p.crossing);
  }
}

// Entities near a slanted edge whose boxes meet the edge or lie beyond it, at both offsets: the
// boxes alone must not decide them.
TEST(PolygonSelection, EntitiesWhoseBoxesMeetASlantedEdge) {
  struct Probe {
    const char* name;
    double cx, cy, r;  // a circle; r = 0: the square (cx, cy)-(cx + 1, cy + 1)
    bool window, crossing;
  };
  // The slanted edge is x + y = 10. The circle at (3.5,3.5) is 3 / 1.414 = 2.12 from it, more than
  // its radius 2, yet its box corner (5.5,5.5) lies beyond. The one at (6,6) is 1.41 away with
  // radius 1, while its box corner (5,5) is exactly on the edge. At (4.5,4.5) the distance 0.71 is
  // less than the radius 1, so that circle really crosses.
  const Probe probes[] = {
      {"circle inside, its box across the edge", 3.5, 3.5, 2, true, true},
      {"circle outside, its box corner on the edge", 6, 6, 1, false, false},
      {"circle crossing the edge", 4.5, 4.5, 1, false, true},
      {"square within the polygon's box, beyond the edge", 6, 6, 0, false, false},
      {"square well inside", 1, 1, 0, true, true},
  };
  for (const Offset& at : kOffsets) {
    const std::vector<double> triangle{at.x, at.y, 0, at.x + 10, at.y, 0, at.x, at.y + 10, 0};
    for (const Probe& p : probes) {
      SCOPED_TRACE(std::string(p.name) + " at " + at.name);
      Drawing drawing;
      DrawingBuilder b(drawing);
      if (p.r > 0) {
        b.Circle("P", {at.x + p.cx, at.y + p.cy, 0}, p.r);
      } else {
        b.Rectangle("P", at.x + p.cx, at.y + p.cy, at.x + p.cx + 1, at.y + p.cy + 1);
      }
      EXPECT_EQ(drawing.SelectByPolygon(triangle, PolygonMode::kWindow, FilterMatcher()).size() == 1, p.window);
      EXPECT_EQ(drawing.SelectByPolygon(triangle, PolygonMode::kCrossing, FilterMatcher()).size() == 1, p.crossing);
    }
  }
}

TEST(PolygonSelection, NestedPolygonsAreBothInside) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  const EntityId outer = b.Rectangle("P", 1, 1, 9, 9);
  const EntityId inner = b.Rectangle("P", 3, 3, 5, 5);
  const auto window = drawing.SelectByPolygon(Square(kOffsets[0]), PolygonMode::kWindow, FilterMatcher());
  // Comparing vectors checks the order as well: the entity made first is expected first.
  EXPECT_EQ(window, (std::vector<EntityId>{outer, inner}));
  // Seen from the outer one as the polygon, only the inner one is inside; the outer one's own
  // boundary touches it.
  std::vector<double> outer_polygon = {1, 1, 0, 9, 1, 0, 9, 9, 0, 1, 9, 0};
  EXPECT_EQ(drawing.SelectByPolygon(outer_polygon, PolygonMode::kWindow, FilterMatcher()),
            std::vector<EntityId>{inner});
  EXPECT_EQ(drawing.SelectByPolygon(outer_polygon, PolygonMode::kCrossing, FilterMatcher()),
            (std::vector<EntityId>{outer, inner}));
}

// A label whose frame reaches over the outline is found once it is shrunk about its
// insertion point, and its attribute texts shrink with it.
TEST(PolygonSelection, BlockReferenceIsFoundByItsShrunkenImage) {
  for (const Offset& at : kOffsets) {
    SCOPED_TRACE(at.name);
    Drawing drawing;
    DrawingBuilder b(drawing);
    b.LabelBlock("LABEL", {"FLAECHE"}, 2);
    // The insertion point is 0.5 inside the right side, so whatever reaches farther than that to
    // its right crosses the boundary.
    const Point3 insertion{at.x + 9.5, at.y + 5, 0};
    const EntityId label = b.Insert("L", "LABEL", insertion, {{"FLAECHE", "F=123,45m²"}});
    const auto polygon = Square(at);
    EXPECT_TRUE(drawing.SelectByPolygon(polygon, PolygonMode::kWindow, FilterMatcher()).empty());
    EXPECT_EQ(drawing.SelectByPolygon(polygon, PolygonMode::kCrossing, FilterMatcher()).size(), 1u);

    // Scaling about the insertion point leaves that point where it is. At 0.001, parts up to 500
    // units to its right would still fit into the 0.5 left before the side.
    drawing.Scale(label, insertion, 0.001);
    EXPECT_EQ(drawing.SelectByPolygon(polygon, PolygonMode::kWindow, FilterMatcher()),
              std::vector<EntityId>{label});
    // Undoes the shrinking. The window selection must be empty again, which fails if the small
    // image is still used.
    drawing.Scale(label, insertion, 1000);
    EXPECT_TRUE(drawing.SelectByPolygon(polygon, PolygonMode::kWindow, FilterMatcher()).empty());
  }
}

TEST(PolygonSelection, BlockGeometryFollowsRotationScaleAndNormal) {
  struct Placement {
    const char* name;
    Point3 insertion;
    InsertPlacement placement;
    bool inside;
  };
  // The bar is 4 long and starts at (8,5). Plain it ends at x = 12, outside; turned by 90 degrees
  // at (8,9); scaled by 0.25 at x = 9. With the normal (0,0,-1) it runs to (4,5), which holds only
  // when the insertion point is taken in world coordinates.
  const Placement placements[] = {
      {"plain, reaching over x=10", {8, 5, 0}, {}, false},
      {"rotated by 90 degrees", {8, 5, 0}, {.scale = {1, 1, 1}, .rotation = 90, .normal = {0, 0, 1}}, true},
      {"scaled by 0.25", {8, 5, 0}, {.scale = {0.25, 0.25, 1}, .rotation = 0, .normal = {0, 0, 1}}, true},
      {"mirrored by normal (0,0,-1)", {8, 5, 0}, {.scale = {1, 1, 1}, .rotation = 0, .normal = {0, 0, -1}}, true},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    Drawing d;
    DrawingBuilder builder(d);
    const BlockId block = builder.Block("BAR");
    builder.BlockLine(block, {0, 0, 0}, {4, 0, 0});  // along the block's x axis
    builder.Insert("0", "BAR", p.insertion, {}, p.placement);
    EXPECT_EQ(d.SelectByPolygon(Square(kOffsets[0]), PolygonMode::kWindow, FilterMatcher()).size() == 1, p.inside);
  }
}

// A circle in a block becomes an ellipse under unequal scales; its true outline decides.
TEST(PolygonSelection, UnequalScalesTurnBlockCirclesIntoEllipses) {
  struct Placement {
    const char* name;
    Point3 scale;
    bool inside;
  };
  // The ring has radius 1 about (8.5,5). Doubled in x it ends at 8.5 + 2 = 10.5; doubled in y it
  // ends at x = 9.5 and spans y 3 to 7. Using one scale for both directions would get one of the
  // rows wrong.
  const Placement placements[] = {
      {"wide: reaches x = 10.5", {2, 1, 1}, false},
      {"tall: stays within", {1, 2, 1}, true},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    Drawing d;
    DrawingBuilder builder(d);
    builder.BlockCircle(builder.Block("RING"), {0, 0, 0}, 1);
    builder.Insert("0", "RING", {8.5, 5, 0}, {}, {.scale = p.scale, .rotation = 0, .normal = {0, 0, 1}});
    EXPECT_EQ(d.SelectByPolygon(Square(kOffsets[0]), PolygonMode::kWindow, FilterMatcher()).size() == 1, p.inside);
    // Both ellipses count as crossing: the wide one is cut by the side x = 10, the tall one is
    // inside.
    EXPECT_EQ(d.SelectByPolygon(Square(kOffsets[0]), PolygonMode::kCrossing, FilterMatcher()).size(), 1u);
  }
}

TEST(PolygonSelection, OnlyModelSpaceTakesPart) {
  Drawing drawing;
  // Three lines with the same coordinates inside the square, so only the container can tell them
  // apart. The block is not inserted anywhere, so its line has no image in model space.
  drawing.AddLine(Container::Paper(), {}, {{2, 2, 0}, {3, 3, 0}});
  const BlockId block = drawing.AddBlock("B");
  drawing.AddLine(Container::InBlock(block), {}, {{2, 2, 0}, {3, 3, 0}});
  const EntityId model = drawing.AddLine(Container::Model(), {}, {{2, 2, 0}, {3, 3, 0}});
  EXPECT_EQ(drawing.SelectByPolygon(Square(kOffsets[0]), PolygonMode::kCrossing, FilterMatcher()),
            std::vector<EntityId>{model});
  EXPECT_EQ(drawing.SelectAll(FilterMatcher()), std::vector<EntityId>{model});
}

TEST(PolygonSelection, IndexFollowsCopiesAndGrowth) {
  Drawing drawing;
  DrawingBuilder b(drawing);
  const EntityId small = b.Rectangle("P", 4, 4, 5, 5);
  const auto polygon = Square(kOffsets[0]);
  ASSERT_EQ(drawing.SelectByPolygon(polygon, PolygonMode::kWindow, FilterMatcher()).size(), 1u);  // index built
  // The copy is made after the index was built and before the original is scaled, so it must enter
  // the index and stay at (4,4)-(5,5) when the original moves away.
  const EntityId copy = drawing.Copy(small);
  drawing.Scale(small, {0, 0, 0}, 3);  // now (12,12)-(15,15): outside
  // Takes the opposite way: it enters the index outside the polygon and is then scaled into it.
  const EntityId far = b.Rectangle("P", 20, 20, 21, 21);
  drawing.Scale(far, {0, 0, 0}, 0.25);  // now (5,5)-(5.25,5.25): inside
  EXPECT_EQ(drawing.SelectByPolygon(polygon, PolygonMode::kWindow, FilterMatcher()),
            (std::vector<EntityId>{copy, far}));
  // At x = 12, the left side of the scaled square, this small triangle spans y 13 to 13.5. Finding
  // the square here shows that it is indexed at its new place, besides being gone from the old
  // one.
  EXPECT_EQ(drawing.SelectByPolygon({11, 13, 0, 13, 13, 0, 13, 14, 0}, PolygonMode::kCrossing, FilterMatcher()),
            std::vector<EntityId>{small});
}

TEST(PolygonSelection, FewerThanThreePointsOrAPointThatIsNoNumberFail) {
  Drawing drawing;
  DrawingBuilder(drawing).Rectangle("P", 2, 2, 3, 3);
  EXPECT_THROW(drawing.SelectByPolygon({0, 0, 0, 1, 1, 0}, PolygonMode::kWindow, FilterMatcher()), HostError);
  // Also right after the same polygon with numbers, and asked twice: the last polygon is kept
  // for the next selection, a failing one never.
  const std::vector<double> square = Square(kOffsets[0], 10);
  // Infinity equals itself and NaN does not, so the two behave differently when a polygon is
  // compared with the one kept from the last selection.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(drawing.SelectByPolygon(square, PolygonMode::kWindow, FilterMatcher()).size(), 1u);
    std::vector<double> broken = square;
    // Index 31 is 3 * 10 + 1, the y of point 10, the corner (10,0). The point count and the other
    // numbers stay the same, so a comparison that looked only at those would take the broken
    // polygon for the good one just used.
    broken[31] = bad;
    // The second ask fails the test if the broken polygon was kept by the first and is then
    // accepted without a new check.
    for (int ask = 0; ask < 2; ++ask) {
      EXPECT_THROW(drawing.SelectByPolygon(broken, PolygonMode::kWindow, FilterMatcher()), HostError);
    }
  }
}

}  // namespace
}  // namespace zav::embedded
