// What the command line may ask of the run beyond the dialog: no stacked markers, areas in other
// units, deductions touching the outline from inside subtracted. Without the choices the run is
// the dialog's (run_loop_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

using embedded::Vertex;

struct MarkerCounts : RunObserver {
  int added = 0;
  int present = 0;
  void MarkerAdded(const std::string&, const std::string&) override { ++added; }
  void MarkerPresent(const std::string&, const std::string&) override { ++present; }
};

RunChoices SkippingMarkers() {
  RunChoices choices;
  choices.SkipPresentMarkers = true;
  return choices;
}

// The outline (0,0)-(100,100) and a deduction (90,10)-(110,20) crossing it; beside them a
// polyline that is, or almost is, a marker copy of the deduction.
TEST(RunChoicesTest, AMarkerIsLeftOutOnlyWhereAnIdenticalOneIsPresent) {
  const std::vector<Vertex> crossing = {{90, 10}, {110, 10}, {110, 20}, {90, 20}};
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    const char* layer;
    int32_t color, lineweight;
    bool closed;
    int added;
  } cases[] = {
      {"identical", crossing, "0", 1, 200, true, 0},
      {"another bulge", {{90, 10, 0.1}, {110, 10}, {110, 20}, {90, 20}}, "0", 1, 200, true, 1},
      {"a vertex moved by a millimetre", {{90, 10}, {110, 10}, {110, 20.001}, {90, 20}}, "0", 1, 200, true, 1},
      {"the vertices in another order", {{110, 10}, {110, 20}, {90, 20}, {90, 10}}, "0", 1, 200, true, 1},
      {"open", crossing, "0", 1, 200, false, 1},
      {"another colour", crossing, "0", 3, 200, true, 1},
      {"another lineweight", crossing, "0", 1, 50, true, 1},
      {"another layer", crossing, "MARK", 1, 200, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParcelMap map;
    map.Outline(0, 0, 100, 100);
    map.Label(50, 50);
    map.build().Polyline("GEB", crossing);
    EntityId present = map.build().Polyline(c.layer, c.vertices, {c.closed});
    map.drawing().SetColor(present, c.color);
    map.drawing().SetLineweight(present, c.lineweight);
    MarkerCounts counts;
    map.Run(ParcelMap::Parameters(), &counts, SkippingMarkers());
    EXPECT_EQ(counts.added, c.added);
    EXPECT_EQ(counts.present, 1 - c.added);
    EXPECT_EQ(map.MarkerSources().size(), static_cast<size_t>(c.added));
  }
}

// The first run marks the deduction for each outline it crosses, as the dialog's run does; a run
// over that result finds both copies in place and adds none.
TEST(RunChoicesTest, RunsAgainAddNoMarkers) {
  ParcelMap map;
  map.Outline(0, 0, 100, 100);
  map.Outline(100, 0, 200, 100);
  map.Deduction(90, 10, 110, 20);  // crosses both outlines
  MarkerCounts first, second;
  map.Run(ParcelMap::Parameters(), &first, SkippingMarkers());
  EXPECT_EQ(first.added, 2);
  EXPECT_EQ(first.present, 0);
  map.Run(ParcelMap::Parameters(), &second, SkippingMarkers());
  EXPECT_EQ(second.added, 0);
  EXPECT_EQ(second.present, 2);
  EXPECT_EQ(map.MarkerSources().size(), 2u);
  EXPECT_FALSE(map.HasSelectionSet("Markers"));
}

TEST(RunChoicesTest, AreaFactorScalesTheValueWritten) {
  ParcelMap map;
  map.Outline(0, 0, 100000, 100000);  // 100 m by 100 m, in millimetres
  map.Deduction(10000, 10000, 20000, 20000);
  EntityId label = map.Label(50000, 50000);
  RunChoices choices;
  choices.AreaFactor = 1e-6;
  map.Run(ParcelMap::Parameters(), nullptr, choices);
  EXPECT_EQ(map.Text(label), "9900,00");
}

// Each deduction with the outline (0,0)-(100,100), at the origin and at survey coordinates: the
// value written and whether it is marked, with --subtract-touching and in the dialog's run.
TEST(RunChoicesTest, SubtractTouchingTakesWhatTouchesFromInsideOnly) {
  struct Outcome {
    const char* value;
    bool marked;
  };
  struct Case {
    const char* name;
    std::vector<Vertex> deduction;
    Outcome touching, plain;
  } cases[] = {
      {"shares a stretch of an edge", {{0, 10}, {10, 10}, {10, 20}, {0, 20}}, {"9900,00", false}, {"10000,00", true}},
      {"shares two edges in a corner", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {"9900,00", false}, {"10000,00", true}},
      {"the outline's own polygon", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {"0,00", false}, {"10000,00", true}},
      {"touches an edge with a vertex", {{0, 50}, {10, 40}, {20, 50}, {10, 60}}, {"9800,00", false},
       {"10000,00", true}},
      {"touches the outline's corner with its own", {{0, 0}, {10, 5}, {10, 10}, {5, 10}}, {"9950,00", false},
       {"10000,00", true}},
      {"an arc touching an edge", {{40, 10, 0}, {60, 10, -1}}, {"9842,92", false}, {"10000,00", true}},
      {"wholly inside", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, {"9900,00", false}, {"9900,00", false}},
      {"touches from outside along an edge", {{100, 10}, {110, 10}, {110, 20}, {100, 20}}, {"10000,00", true},
       {"10000,00", true}},
      {"touches from outside with a vertex", {{100, 50}, {110, 40}, {120, 50}, {110, 60}}, {"10000,00", true},
       {"10000,00", true}},
      {"crosses", {{90, 10}, {110, 10}, {110, 20}, {90, 20}}, {"10000,00", true}, {"10000,00", true}},
      {"along an edge and a millimetre beyond it", {{0, 10}, {10, 10}, {10, 20}, {-0.001, 20}}, {"10000,00", true},
       {"10000,00", true}},
  };
  for (const double offset : {0.0, 32512000.0}) {
    for (const Case& c : cases) {
      std::vector<Vertex> deduction = c.deduction;
      for (Vertex& v : deduction) v.x += offset;
      for (bool touching : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (offset > 0 ? ", survey coordinates" : "") +
                     (touching ? ", --subtract-touching" : ", dialog's run"));
        ParcelMap map;
        map.Outline(offset, 0, offset + 100, 100);
        EntityId label = map.Label(offset + 50, 70);
        map.build().Polyline("GEB", deduction);
        RunChoices choices;
        choices.SubtractTouching = touching;
        map.Run(ParcelMap::Parameters(), nullptr, choices);
        const Outcome& expected = touching ? c.touching : c.plain;
        EXPECT_EQ(map.Text(label), expected.value);
        EXPECT_EQ(map.MarkerSources().size(), expected.marked ? 1u : 0u);
      }
    }
  }
}

// An L-shaped outline: a triangle with its corners on the boundary, whose long edge crosses the
// notch, lies partly outside and is marked.
TEST(RunChoicesTest, SubtractTouchingLooksAtEdgesNotOnlyCorners) {
  ParcelMap map;
  map.build().Polyline("FLURST", {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
  EntityId label = map.Label(10, 30);
  EntityId triangle = map.build().Polyline("GEB", {{0, 0}, {100, 20}, {20, 100}});
  RunChoices choices;
  choices.SubtractTouching = true;
  map.Run(ParcelMap::Parameters(), nullptr, choices);
  EXPECT_EQ(map.Text(label), "7500,00");
  EXPECT_EQ(map.MarkerSources(), std::vector<EntityId>{triangle});
}

}  // namespace
}  // namespace zav::testing
