// Outline extraction on the embedded editor with its Visual LISP object: both modes against the
// host's real geometry, and the run choosing between them.
#include <gtest/gtest.h>

#include <cmath>

#include "embedded/visual_lisp.h"
#include "geometry/outline_vertices.h"
#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

class SegmentedTest : public ::testing::Test {
 protected:
  SegmentedTest() { embedded::RegisterVisualLisp(map_.application()); }

  VertexList Vertices(EntityId outline, bool segment, double distance) {
    return GetOutlineVertices(map_.Open(), map_.host_application(), *map_.Open().EntityObject(outline), segment,
                              distance);
  }

  ParcelMap map_;
};

TEST_F(SegmentedTest, ArcBulgingOverALabelIsFoundOnlyWhenSegmented) {
  for (bool segment : {false, true}) {
    SCOPED_TRACE(segment ? "segmented" : "plain");
    ParcelMap map;
    embedded::RegisterVisualLisp(map.application());
    // A 100 x 100 square whose north side is a half circle bulging up to y = 150.
    map.build().Polyline("FLURST", {{0, 0, 0}, {100, 0, 0}, {100, 100, 1}, {0, 100, 0}});
    EntityId below_chord = map.Label(50, 50);
    EntityId in_bulge = map.Label(50, 130);
    map.Deduction(45, 110, 55, 120);  // inside the outline, beyond the chord
    RunParameters parameters = ParcelMap::Parameters();
    parameters.CalcSegmentierung = segment;
    parameters.SplineSegDist = 1;
    map.Run(parameters);
    // 10000 + pi 50^2 / 2 = 13926.99; the area always comes from the host.
    EXPECT_EQ(map.Text(below_chord), segment ? "13826,99" : "13926,99");
    EXPECT_EQ(map.Text(in_bulge), segment ? "13826,99" : "");
    EXPECT_TRUE(map.drawing().Changes().added_entities.empty());
  }
}

TEST_F(SegmentedTest, PointsLieEvenlyAlongThePathFromItsStart) {
  constexpr double kE = 32500000, kN = 5600000;
  EntityId square = map_.build().Rectangle("FLURST", kE, kN, kE + 10, kN + 10);
  VertexList points = Vertices(square, true, 0.1);
  size_t count = points.size() / 3;
  EXPECT_GE(count, 399u);
  EXPECT_LE(count, 400u);
  ASSERT_GE(count, 2u);
  EXPECT_DOUBLE_EQ(points[0], kE);
  EXPECT_DOUBLE_EQ(points[1], kN);
  for (size_t k = 0; k < points.size(); k += 3) {
    double x = points[k] - kE, y = points[k + 1] - kN;
    bool on_side = std::fabs(x) < 1e-6 || std::fabs(x - 10) < 1e-6 || std::fabs(y) < 1e-6 ||
                   std::fabs(y - 10) < 1e-6;
    ASSERT_TRUE(on_side && x > -1e-6 && x < 10 + 1e-6 && y > -1e-6 && y < 10 + 1e-6) << x << ", " << y;
    EXPECT_EQ(points[k + 2], 0.0);
  }
  EXPECT_NEAR(std::hypot(points[3] - points[0], points[4] - points[1]), 0.1, 1e-6);
  // What the generated function leaves in the document's namespace.
  EXPECT_TRUE(EvaluateLisp(map_.host_application(), "a").IsText());
}

TEST_F(SegmentedTest, ShortOrOpenPaths) {
  EntityId short_one = map_.Outline(0, 0, 0.01, 0.01);
  EXPECT_TRUE(Vertices(short_one, true, 0.1).empty());

  // An open L of length 20: points at 0, 5, 10, 15 only; the corner lies at 10.
  EntityId open = map_.build().Polyline("FLURST", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {.closed = false});
  VertexList points = Vertices(open, true, 5);
  ASSERT_EQ(points.size(), 12u);
  const double expected[] = {0, 0, 0, 5, 0, 0, 10, 0, 0, 10, 5, 0};
  for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(points[i], expected[i], 1e-9) << i;

  EntityId circle = map_.build().Circle("FLURST", {0, 0, 0}, 5);
  EXPECT_TRUE(Vertices(circle, true, 0.1).empty());
  EXPECT_EQ(map_.Open().CommandLine(), "");
}

TEST_F(SegmentedTest, PlainModeGivesWorldPositionsAtZeroHeight) {
  embedded::PolylineShape downward;
  downward.normal = {0, 0, -1};
  downward.elevation = 5;
  EntityId outline = map_.build().Polyline("FLURST", {{1, 2, 0}, {3, 2, 0}, {3, 2, 0}, {3, 4, 0}}, downward);
  // The OCS x axis of a downward normal runs against the world's.
  EXPECT_EQ(Vertices(outline, false, 0), (VertexList{-1, 2, 0, -3, 2, 0, -3, 4, 0}));

  EntityId circle = map_.build().Circle("FLURST", {0, 0, 0}, 5);
  EXPECT_TRUE(Vertices(circle, false, 0).empty());
  EXPECT_EQ(map_.Open().CommandLine(), "Unsupported Entity: AcDbCircle (" + map_.drawing().HandleText(circle) + ")");
}

TEST_F(SegmentedTest, WithoutVisualLispTheOutlineGivesNoPolygon) {
  map_.Outline(0, 0, 100, 100);
  EntityId label = map_.Label(50, 50);
  map_.Fail("Application.GetInterfaceObject");
  RunParameters parameters = ParcelMap::Parameters();
  parameters.CalcSegmentierung = true;
  map_.Run(parameters);
  EXPECT_EQ(map_.Text(label), "");
  EXPECT_TRUE(map_.drawing().Changes().geometry_changed.empty());
}

// More outlines than two blocks evaluated ahead, arcs bulging over labels among them, and a
// deduction crossing every outline, so that the run adds a marker copy for each while the next
// block is evaluated: the values, the markers and what the namespace holds afterwards are those of
// a run that evaluates one block at a time (a host without BeginUnits) and of one that evaluates
// each outline alone (without EvaluateUnits too).
TEST(SegmentedBlocksTest, OutlinesEvaluatedAheadGiveTheDrawingOfOneByOne) {
  struct Outcome {
    std::vector<std::string> texts;
    std::vector<EntityId> marker_sources;
    std::string last_points;
  };
  struct Way {
    const char* name;
    std::vector<const char*> failing;
  };
  const Way ways[] = {{"begun ahead", {}},
                      {"one request per block", {"VLDocument.BeginUnits"}},
                      {"one by one", {"VLDocument.BeginUnits", "VLDocument.EvaluateUnits"}}};
  std::vector<Outcome> outcomes;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ParcelMap map;
    embedded::RegisterVisualLisp(map.application());
    for (const char* member : way.failing) map.Fail(member);
    std::vector<EntityId> labels;
    for (int k = 0; k < 600; ++k) {
      const double x = 200.0 * (k % 30), y = 200.0 * (k / 30);
      if (k % 3 == 0) {
        map.build().Polyline("FLURST", {{x, y, 0}, {x + 100, y, 0}, {x + 100, y + 100, 1}, {x, y + 100, 0}});
        labels.push_back(map.Label(x + 50, y + 130));  // in the bulge only
      } else {
        map.Outline(x, y, x + 100 - k % 7, y + 100);
        labels.push_back(map.Label(x + 50, y + 50));
      }
      map.Deduction(x + 80, y + 20, x + 120, y + 40);  // across the east side
    }
    RunParameters parameters = ParcelMap::Parameters();
    parameters.CalcSegmentierung = true;
    parameters.SplineSegDist = 1;
    map.Run(parameters);
    Outcome& outcome = outcomes.emplace_back();
    for (EntityId label : labels) outcome.texts.push_back(map.Text(label));
    outcome.marker_sources = map.MarkerSources();
    outcome.last_points = EvaluateLisp(map.host_application(), "a").AsText();
  }
  for (size_t w = 1; w < outcomes.size(); ++w) {
    SCOPED_TRACE(ways[w].name);
    EXPECT_EQ(outcomes[w].texts, outcomes[0].texts);
    EXPECT_EQ(outcomes[w].marker_sources, outcomes[0].marker_sources);
    EXPECT_EQ(outcomes[w].last_points, outcomes[0].last_points);
  }
  EXPECT_EQ(outcomes[0].texts[0], "13926,99");  // 10000 + pi 50² / 2, found in the bulge
  EXPECT_EQ(outcomes[0].texts[1], "9900,00");
  EXPECT_EQ(outcomes[0].marker_sources.size(), 600u);
  EXPECT_FALSE(outcomes[0].last_points.empty());
}

}  // namespace
}  // namespace zav::testing
